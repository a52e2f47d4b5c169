#pragma once

#include "model/TMTimePeriod.h"

#include <QList>

// An ordered list of load pieces and the largest unit sum merged into it.
class TMTimePeriodGroup
{
public:
    TMTimePeriodGroup() = default;
    virtual ~TMTimePeriodGroup() = default;
    TMTimePeriodGroup(const TMTimePeriodGroup &) = default;
    TMTimePeriodGroup &operator=(const TMTimePeriodGroup &) = default;
    TMTimePeriodGroup(TMTimePeriodGroup &&) = default;
    TMTimePeriodGroup &operator=(TMTimePeriodGroup &&) = default;

    const QList<TMTimePeriod> &periods() const { return m_periods; }
    qsizetype count() const { return m_periods.size(); }
    void addTimePeriod(TMTimePeriod period);

    double maxUnitVal() const { return m_maxUnitVal; }
    void setMaxUnitVal(double maxUnitVal) { m_maxUnitVal = maxUnitVal; }

    // Where a group would recompute its own span; nothing reads one, so it does nothing.
    virtual void updateVariables() {}

protected:
    QList<TMTimePeriod> m_periods;
    double m_maxUnitVal = 0.0;
    // The pieces run forward, are sorted by start and do not overlap. True for everything the merge
    // builds; a list read back from a file or filled by hand may break it, and then merging falls
    // back to scanning the whole list.
    bool m_ordered = true;
};

// A group that can be sorted, searched and merged into. Merging one period per task builds the
// resource's load: overlaps are cut out into pieces that carry the summed units of both sides.
class TMTimePeriodCollection : public TMTimePeriodGroup
{
public:
    TMTimePeriodCollection() = default;
    // Rebuild from a stored load-collection record: the largest sum as stored, then each piece in
    // stored order.
    TMTimePeriodCollection(double maxUnitVal, const QList<TMTimePeriod> &periods);

    bool operator==(const TMTimePeriodCollection &other) const
    {
        return m_maxUnitVal == other.m_maxUnitVal && m_periods == other.m_periods;
    }

    // Earliest start first; pieces that start together keep their order.
    void sortByStartAscending();
    // The pieces that intersect `period` (TMTimePeriod::intersects), in list order.
    TMTimePeriodCollection periodsIntersectingPeriod(const TMTimePeriod &period) const;

    // Merges `period` into the collection. A period that does not run forward adds nothing: a task
    // of zero length must not leave an empty piece behind, whose summed units would raise
    // maxUnitVal and flatten every other bar of the resource.
    void infuseTimePeriod(TMTimePeriod period);

    // Merges the overlapping pair of the new period and an existing piece: appends the pieces made
    // to `into` and cuts from `period` what has been dealt with.
    void mergePeriod(TMTimePeriod &period, const TMTimePeriod &existing, QList<TMTimePeriod> &into);

    // The nine ways an existing piece can lie against the new period: the first letter compares
    // the starts, the second the ends; A the piece's is earlier, S the same, D later.
    void mergePeriodsWithRatioAA(TMTimePeriod &period, const TMTimePeriod &existing, QList<TMTimePeriod> &into);
    void mergePeriodsWithRatioAS(TMTimePeriod &period, const TMTimePeriod &existing, QList<TMTimePeriod> &into);
    void mergePeriodsWithRatioAD(TMTimePeriod &period, const TMTimePeriod &existing, QList<TMTimePeriod> &into);
    void mergePeriodsWithRatioSA(TMTimePeriod &period, const TMTimePeriod &existing, QList<TMTimePeriod> &into);
    void mergePeriodsWithRatioSS(TMTimePeriod &period, const TMTimePeriod &existing, QList<TMTimePeriod> &into);
    void mergePeriodsWithRatioSD(TMTimePeriod &period, const TMTimePeriod &existing, QList<TMTimePeriod> &into);
    void mergePeriodsWithRatioDA(TMTimePeriod &period, const TMTimePeriod &existing, QList<TMTimePeriod> &into);
    void mergePeriodsWithRatioDS(TMTimePeriod &period, const TMTimePeriod &existing, QList<TMTimePeriod> &into);
    void mergePeriodsWithRatioDD(TMTimePeriod &period, const TMTimePeriod &existing, QList<TMTimePeriod> &into);

private:
    void infuseIntoOrdered(TMTimePeriod &period);
    void infuseByScan(TMTimePeriod &period);
    void raiseMaxUnitVal(const TMTimePeriod &piece);

    void appendExistingPiece(const TMTimePeriod &existing, Date start, Date end, QList<TMTimePeriod> &into);
    void appendNewPiece(const TMTimePeriod &period, Date start, Date end, QList<TMTimePeriod> &into);
    void appendBothPiece(const TMTimePeriod &period, const TMTimePeriod &existing, Date start, Date end,
                         QList<TMTimePeriod> &into);
};
