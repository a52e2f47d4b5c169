/*
 * Keeps a load as a list of pieces and works new periods into it, cutting at every boundary so
 * that a stretch shared by both carries the united tasks and the summed units. infuseTimePeriod
 * chooses a route by m_ordered; both routes pass the pieces hit, earliest first, to mergePeriod,
 * which collects the cut parts in a separate list and shortens the period by what it has used.
 * Whatever remains of the period then becomes a piece of its own. Each piece made this way may
 * raise m_maxUnitVal.
 */
#include "model/TMTimePeriodCollection.h"

#include <algorithm>

void TMTimePeriodGroup::addTimePeriod(TMTimePeriod period)
{
    // Worked out before the append, while constLast is still the preceding piece. [0, 5] then [5,
    // 9] keeps the flag, since touching is allowed; [0, 5] then [4, 9] clears it, and later
    // additions cannot bring it back.
    m_ordered = m_ordered && period.hasLength()
        && (m_periods.isEmpty() || m_periods.constLast().EndDate() <= period.StartDate());
    m_periods.append(std::move(period));
}

TMTimePeriodCollection::TMTimePeriodCollection(double maxUnitVal, const QList<TMTimePeriod> &periods)
{
    // The maximum is taken as given, not worked out from the pieces; adding them one by one is
    // what settles m_ordered.
    m_maxUnitVal = maxUnitVal;
    m_periods.reserve(periods.size());
    for (const TMTimePeriod &period : periods)
        addTimePeriod(period);
}

void TMTimePeriodCollection::sortByStartAscending()
{
    std::stable_sort(m_periods.begin(), m_periods.end(), [](const TMTimePeriod &a, const TMTimePeriod &b) {
        return a.StartDate() < b.StartDate();
    });
    // The flag promises more than sorted starts: every piece has length and ends no later than the
    // next one starts. [0, 5] and [3, 8] are sorted but overlap, so the flag stays off.
    m_ordered = true;
    for (qsizetype i = 0; i < m_periods.size() && m_ordered; ++i) {
        m_ordered = m_periods.at(i).hasLength()
            && (i == 0 || m_periods.at(i - 1).EndDate() <= m_periods.at(i).StartDate());
    }
}

TMTimePeriodCollection TMTimePeriodCollection::periodsIntersectingPeriod(const TMTimePeriod &period) const
{
    TMTimePeriodCollection found;
    for (const TMTimePeriod &piece : m_periods) {
        if (TMTimePeriod::intersects(piece, period))
            found.addTimePeriod(piece);
    }
    return found;
}

void TMTimePeriodCollection::infuseTimePeriod(TMTimePeriod period)
{
    // A period without length changes neither the list nor the maximum.
    if (!period.hasLength())
        return;
    if (m_ordered)
        infuseIntoOrdered(period);
    else
        infuseByScan(period);
}

// The pieces hit are one run of the sorted list, found by two binary searches, and the pieces the
// merge makes replace that run in place, so the list stays sorted and a merge costs a search and
// one shift of the list instead of a scan.
void TMTimePeriodCollection::infuseIntoOrdered(TMTimePeriod &period)
{
    const Date start = period.StartDate();
    const Date end = period.EndDate();
    // In a sorted list without overlaps the ends ascend as the starts do, which both searches
    // need. With pieces [0, 5], [5, 9], [9, 12] and a period [5, 10], the first search passes [0,
    // 5] and the second stops at the end of the list, so the last two are hit.
    const auto first = std::partition_point(m_periods.cbegin(), m_periods.cend(),
                                            [start](const TMTimePeriod &piece) { return piece.EndDate() <= start; });
    const auto last = std::partition_point(first, m_periods.cend(),
                                           [end](const TMTimePeriod &piece) { return piece.StartDate() < end; });
    const qsizetype from = first - m_periods.cbegin();
    const qsizetype to = last - m_periods.cbegin();

    QList<TMTimePeriod> pieces;
    // Enough for the worst case: n hits give at most 2n + 1 pieces, as when one piece is cut in
    // three by a period inside it.
    pieces.reserve(2 * (to - from) + 2);
    for (qsizetype i = from; i < to; ++i)
        mergePeriod(period, m_periods.at(i), pieces);
    // Also the path for a period that hits nothing: it goes in whole at the place the searches
    // found.
    if (period.hasLength()) {
        raiseMaxUnitVal(period);
        pieces.append(std::move(period));
    }

    const qsizetype replaced = to - from;
    // The run is first brought to the new length, then overwritten. One piece replaced by three
    // needs two empty slots behind it.
    if (pieces.size() > replaced)
        m_periods.insert(to, pieces.size() - replaced, TMTimePeriod());
    else if (pieces.size() < replaced)
        m_periods.remove(from + pieces.size(), replaced - pieces.size());
    for (qsizetype i = 0; i < pieces.size(); ++i)
        m_periods[from + i] = std::move(pieces[i]);
}

// For a list that is not known to be sorted and disjoint: take the pieces hit earliest first, take
// them out, and append what the merge makes at the end.
void TMTimePeriodCollection::infuseByScan(TMTimePeriod &period)
{
    QList<qsizetype> hitIndexes;
    for (qsizetype i = 0; i < m_periods.size(); ++i) {
        if (TMTimePeriod::intersects(m_periods.at(i), period))
            hitIndexes.append(i);
    }
    QList<TMTimePeriod> hits;
    hits.reserve(hitIndexes.size());
    for (qsizetype index : std::as_const(hitIndexes))
        hits.append(m_periods.at(index));
    std::stable_sort(hits.begin(), hits.end(), [](const TMTimePeriod &a, const TMTimePeriod &b) {
        return a.StartDate() < b.StartDate();
    });
    // Removing from the back keeps the smaller indexes still to come valid.
    for (auto it = hitIndexes.crbegin(); it != hitIndexes.crend(); ++it)
        m_periods.removeAt(*it);

    QList<TMTimePeriod> pieces;
    for (const TMTimePeriod &hit : std::as_const(hits))
        mergePeriod(period, hit, pieces);
    if (period.hasLength()) {
        raiseMaxUnitVal(period);
        pieces.append(std::move(period));
    }
    m_periods.append(std::move(pieces));
}

// The two letters tell how the existing piece's start, then its end, lies to the period's: A
// before, S the same, D after. Existing [8, 12] and period [10, 16] give AA: the piece starts
// before the period and ends before it.
void TMTimePeriodCollection::mergePeriod(TMTimePeriod &period, const TMTimePeriod &existing,
                                         QList<TMTimePeriod> &into)
{
    const Date ps = period.StartDate(), pe = period.EndDate();
    const Date es = existing.StartDate(), ee = existing.EndDate();
    if (es < ps) {
        if (ee < pe)
            mergePeriodsWithRatioAA(period, existing, into);
        else if (ee == pe)
            mergePeriodsWithRatioAS(period, existing, into);
        else
            mergePeriodsWithRatioAD(period, existing, into);
    } else if (es == ps) {
        if (ee < pe)
            mergePeriodsWithRatioSA(period, existing, into);
        else if (ee == pe)
            mergePeriodsWithRatioSS(period, existing, into);
        else
            mergePeriodsWithRatioSD(period, existing, into);
    } else {
        if (ee < pe)
            mergePeriodsWithRatioDA(period, existing, into);
        else if (ee == pe)
            mergePeriodsWithRatioDS(period, existing, into);
        else
            mergePeriodsWithRatioDD(period, existing, into);
    }
}

// With units 50 on [8, 12] and 100 on [10, 16], this gives [8, 10] at 50 and [10, 12] at 150, and
// leaves [12, 16] for the next hit. The start moves last because the pieces are cut from the old
// one.
void TMTimePeriodCollection::mergePeriodsWithRatioAA(TMTimePeriod &period, const TMTimePeriod &existing,
                                                     QList<TMTimePeriod> &into)
{
    appendExistingPiece(existing, existing.StartDate(), period.StartDate(), into);
    appendBothPiece(period, existing, period.StartDate(), existing.EndDate(), into);
    period.setStartDate(existing.EndDate());
}

void TMTimePeriodCollection::mergePeriodsWithRatioAS(TMTimePeriod &period, const TMTimePeriod &existing,
                                                     QList<TMTimePeriod> &into)
{
    appendExistingPiece(existing, existing.StartDate(), period.StartDate(), into);
    appendBothPiece(period, existing, period.StartDate(), period.EndDate(), into);
    period.setStartDate(period.EndDate());
}

void TMTimePeriodCollection::mergePeriodsWithRatioAD(TMTimePeriod &period, const TMTimePeriod &existing,
                                                     QList<TMTimePeriod> &into)
{
    appendExistingPiece(existing, existing.StartDate(), period.StartDate(), into);
    appendBothPiece(period, existing, period.StartDate(), period.EndDate(), into);
    appendExistingPiece(existing, period.EndDate(), existing.EndDate(), into);
    period.setStartDate(period.EndDate());
}

void TMTimePeriodCollection::mergePeriodsWithRatioSA(TMTimePeriod &period, const TMTimePeriod &existing,
                                                     QList<TMTimePeriod> &into)
{
    appendBothPiece(period, existing, period.StartDate(), existing.EndDate(), into);
    period.setStartDate(existing.EndDate());
}

void TMTimePeriodCollection::mergePeriodsWithRatioSS(TMTimePeriod &period, const TMTimePeriod &existing,
                                                     QList<TMTimePeriod> &into)
{
    appendBothPiece(period, existing, period.StartDate(), period.EndDate(), into);
    // Here the end is pulled back to the start; the other cases that use up the period push the
    // start to the end. Either way it has no length left, so the caller adds no tail.
    period.setEndDate(period.StartDate());
}

void TMTimePeriodCollection::mergePeriodsWithRatioSD(TMTimePeriod &period, const TMTimePeriod &existing,
                                                     QList<TMTimePeriod> &into)
{
    appendBothPiece(period, existing, period.StartDate(), period.EndDate(), into);
    appendExistingPiece(existing, period.EndDate(), existing.EndDate(), into);
    period.setStartDate(period.EndDate());
}

// The stretch before the existing piece belongs to the new period alone. Period [8, 16] over [10,
// 12] gives [8, 10], the shared [10, 12], and leaves [12, 16].
void TMTimePeriodCollection::mergePeriodsWithRatioDA(TMTimePeriod &period, const TMTimePeriod &existing,
                                                     QList<TMTimePeriod> &into)
{
    appendNewPiece(period, period.StartDate(), existing.StartDate(), into);
    appendBothPiece(period, existing, existing.StartDate(), existing.EndDate(), into);
    period.setStartDate(existing.EndDate());
}

void TMTimePeriodCollection::mergePeriodsWithRatioDS(TMTimePeriod &period, const TMTimePeriod &existing,
                                                     QList<TMTimePeriod> &into)
{
    appendNewPiece(period, period.StartDate(), existing.StartDate(), into);
    appendBothPiece(period, existing, existing.StartDate(), existing.EndDate(), into);
    period.setStartDate(period.EndDate());
}

// The existing piece outlasts the period, so its tail keeps its own tasks and units: period [12,
// 16] over [14, 20] gives [12, 14], [14, 16] and [16, 20].
void TMTimePeriodCollection::mergePeriodsWithRatioDD(TMTimePeriod &period, const TMTimePeriod &existing,
                                                     QList<TMTimePeriod> &into)
{
    appendNewPiece(period, period.StartDate(), existing.StartDate(), into);
    appendBothPiece(period, existing, existing.StartDate(), period.EndDate(), into);
    appendExistingPiece(existing, period.EndDate(), existing.EndDate(), into);
    period.setStartDate(period.EndDate());
}

void TMTimePeriodCollection::raiseMaxUnitVal(const TMTimePeriod &piece)
{
    m_maxUnitVal = std::max(m_maxUnitVal, piece.unitsSumValue());
}

void TMTimePeriodCollection::appendExistingPiece(const TMTimePeriod &existing, Date start, Date end,
                                                 QList<TMTimePeriod> &into)
{
    // The sum is passed on as it is, so a piece without one stays without one and counts as 0 only
    // for the maximum.
    into.append(TMTimePeriod(start, end, existing.tasksIDs(), existing.unitsSum()));
    raiseMaxUnitVal(into.constLast());
}

void TMTimePeriodCollection::appendNewPiece(const TMTimePeriod &period, Date start, Date end,
                                            QList<TMTimePeriod> &into)
{
    into.append(TMTimePeriod(start, end, period.tasksIDs(), period.unitsSum()));
    raiseMaxUnitVal(into.constLast());
}

// The shared piece always gets a sum, an absent one counting as 0: 50 and none give 50. A task
// found in both lists is listed once, but the units of both are still added.
void TMTimePeriodCollection::appendBothPiece(const TMTimePeriod &period, const TMTimePeriod &existing, Date start,
                                             Date end, QList<TMTimePeriod> &into)
{
    into.append(TMTimePeriod(start, end, TMTimePeriod::unitedTasksIDs(existing.tasksIDs(), period.tasksIDs()),
                             existing.unitsSumValue() + period.unitsSumValue()));
    raiseMaxUnitVal(into.constLast());
}
