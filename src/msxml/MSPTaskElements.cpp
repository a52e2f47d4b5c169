/*
 * Ties the child elements of a project file's task section to C++ fields, and converts task and
 * link values between the file's codes and units and those of the model. Each element class hands
 * out one shared, constant table that pairs element names with member pointers; the conversions
 * work on values already held in the fields. On import, absent or unknown codes become a default
 * or no value at all. On export, the helpers supply type codes, lags, IDs, child orders and a
 * ready project summary task.
 */
#include "MSPTaskElements.h"

#include <cmath>
#include <limits>

using mspbind::field;

// The table holds member pointers, not addresses inside one object, so a single copy serves every
// object of the class. Each name must match the element name in the file exactly.
const MSPBindings &MSPTimephasedData::bindings() const
{
    // Built on the first call and kept until the program ends, which is why a reference to it can
    // be returned. The language guards this first build against concurrent callers.
    static const MSPBindings table{
        field(QStringLiteral("Type"), &MSPTimephasedData::pType),
        field(QStringLiteral("UID"), &MSPTimephasedData::pUID),
        field(QStringLiteral("Start"), &MSPTimephasedData::pStart),
        field(QStringLiteral("Finish"), &MSPTimephasedData::pFinish),
        field(QStringLiteral("Unit"), &MSPTimephasedData::pUnit),
        field(QStringLiteral("Value"), &MSPTimephasedData::pValue),
    };
    return table;
}

// TimephasedData is bound to a shared pointer because it is a nested element with a table of its
// own; the other names bind plain optional values. Start, Finish, Duration and Work stay text,
// while the costs are numbers.
const MSPBindings &MSPBaseline::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("TimephasedData"), &MSPBaseline::pTimephasedData),
        field(QStringLiteral("Number"), &MSPBaseline::pNumber),
        field(QStringLiteral("Interim"), &MSPBaseline::pInterim),
        field(QStringLiteral("Start"), &MSPBaseline::pStart),
        field(QStringLiteral("Finish"), &MSPBaseline::pFinish),
        field(QStringLiteral("Duration"), &MSPBaseline::pDuration),
        field(QStringLiteral("DurationFormat"), &MSPBaseline::pDurationFormat),
        field(QStringLiteral("EstimatedDuration"), &MSPBaseline::pEstimatedDuration),
        field(QStringLiteral("Work"), &MSPBaseline::pWork),
        field(QStringLiteral("Cost"), &MSPBaseline::pCost),
        field(QStringLiteral("BCWS"), &MSPBaseline::pBCWS),
        field(QStringLiteral("BCWP"), &MSPBaseline::pBCWP),
        field(QStringLiteral("FixedCost"), &MSPBaseline::pFixedCost),
    };
    return table;
}

// Type and LinkLag are bound as the raw values of the file. They need relationType() and
// lagSeconds() before they mean anything to the model.
const MSPBindings &MSPPredecessorLink::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("PredecessorUID"), &MSPPredecessorLink::pPredecessorUID),
        field(QStringLiteral("Type"), &MSPPredecessorLink::pType),
        field(QStringLiteral("CrossProject"), &MSPPredecessorLink::pCrossProject),
        field(QStringLiteral("CrossProjectName"), &MSPPredecessorLink::pCrossProjectName),
        field(QStringLiteral("LinkLag"), &MSPPredecessorLink::pLinkLag),
        field(QStringLiteral("LagFormat"), &MSPPredecessorLink::pLagFormat),
    };
    return table;
}

// PredecessorLink is bound to a list, so one task can hold many links, whereas Baseline,
// OutlineCode and TimephasedData each bind a single pointer. Start, Finish, Duration and Work are
// held as text, so a malformed duration shows up only when importKind() parses it. A new element
// needs a field in the class and a line here, and its name in taskOrder() if its place on export
// matters.
const MSPBindings &MSPTask::bindings() const
{
    // "ActualWorkProtected" and "ActualOvertimeWorkProtected" have fields but no binding: no element
    // text becomes a duration object, so they are skipped on reading like any unknown element.
    static const MSPBindings table{
        field(QStringLiteral("UID"), &MSPTask::pUID),
        field(QStringLiteral("ID"), &MSPTask::pID),
        field(QStringLiteral("Name"), &MSPTask::pName),
        field(QStringLiteral("Type"), &MSPTask::pType),
        field(QStringLiteral("IsNull"), &MSPTask::pIsNull),
        field(QStringLiteral("CreateDate"), &MSPTask::pCreateDate),
        field(QStringLiteral("Contact"), &MSPTask::pContact),
        field(QStringLiteral("WBS"), &MSPTask::pWBS),
        field(QStringLiteral("WBSLevel"), &MSPTask::pWBSLevel),
        field(QStringLiteral("OutlineNumber"), &MSPTask::pOutlineNumber),
        field(QStringLiteral("OutlineLevel"), &MSPTask::pOutlineLevel),
        field(QStringLiteral("Priority"), &MSPTask::pPriority),
        field(QStringLiteral("Start"), &MSPTask::pStart),
        field(QStringLiteral("Finish"), &MSPTask::pFinish),
        field(QStringLiteral("Duration"), &MSPTask::pDuration),
        field(QStringLiteral("DurationFormat"), &MSPTask::pDurationFormat),
        field(QStringLiteral("Work"), &MSPTask::pWork),
        field(QStringLiteral("Stop"), &MSPTask::pStop),
        field(QStringLiteral("Resume"), &MSPTask::pResume),
        field(QStringLiteral("ResumeValid"), &MSPTask::pResumeValid),
        field(QStringLiteral("EffortDriven"), &MSPTask::pEffortDriven),
        field(QStringLiteral("Recurring"), &MSPTask::pRecurring),
        field(QStringLiteral("OverAllocated"), &MSPTask::pOverAllocated),
        field(QStringLiteral("Estimated"), &MSPTask::pEstimated),
        field(QStringLiteral("Milestone"), &MSPTask::pMilestone),
        field(QStringLiteral("Summary"), &MSPTask::pSummary),
        field(QStringLiteral("Critical"), &MSPTask::pCritical),
        field(QStringLiteral("IsSubproject"), &MSPTask::pIsSubproject),
        field(QStringLiteral("IsSubprojectReadOnly"), &MSPTask::pIsSubprojectReadOnly),
        field(QStringLiteral("SubprojectName"), &MSPTask::pSubprojectName),
        field(QStringLiteral("ExternalTask"), &MSPTask::pExternalTask),
        field(QStringLiteral("ExternalTaskProject"), &MSPTask::pExternalTaskProject),
        field(QStringLiteral("EarlyStart"), &MSPTask::pEarlyStart),
        field(QStringLiteral("EarlyFinish"), &MSPTask::pEarlyFinish),
        field(QStringLiteral("LateStart"), &MSPTask::pLateStart),
        field(QStringLiteral("LateFinish"), &MSPTask::pLateFinish),
        field(QStringLiteral("StartVariance"), &MSPTask::pStartVariance),
        field(QStringLiteral("FinishVariance"), &MSPTask::pFinishVariance),
        field(QStringLiteral("WorkVariance"), &MSPTask::pWorkVariance),
        field(QStringLiteral("FreeSlack"), &MSPTask::pFreeSlack),
        field(QStringLiteral("TotalSlack"), &MSPTask::pTotalSlack),
        field(QStringLiteral("FixedCost"), &MSPTask::pFixedCost),
        field(QStringLiteral("FixedCostAccrual"), &MSPTask::pFixedCostAccrual),
        field(QStringLiteral("PercentComplete"), &MSPTask::pPercentComplete),
        field(QStringLiteral("PercentWorkComplete"), &MSPTask::pPercentWorkComplete),
        field(QStringLiteral("Cost"), &MSPTask::pCost),
        field(QStringLiteral("OvertimeCost"), &MSPTask::pOvertimeCost),
        field(QStringLiteral("OvertimeWork"), &MSPTask::pOvertimeWork),
        field(QStringLiteral("ActualStart"), &MSPTask::pActualStart),
        field(QStringLiteral("ActualFinish"), &MSPTask::pActualFinish),
        field(QStringLiteral("ActualDuration"), &MSPTask::pActualDuration),
        field(QStringLiteral("ActualCost"), &MSPTask::pActualCost),
        field(QStringLiteral("ActualOvertimeCost"), &MSPTask::pActualOvertimeCost),
        field(QStringLiteral("ActualWork"), &MSPTask::pActualWork),
        field(QStringLiteral("ActualOvertimeWork"), &MSPTask::pActualOvertimeWork),
        field(QStringLiteral("RegularWork"), &MSPTask::pRegularWork),
        field(QStringLiteral("RemainingDuration"), &MSPTask::pRemainingDuration),
        field(QStringLiteral("RemainingCost"), &MSPTask::pRemainingCost),
        field(QStringLiteral("RemainingWork"), &MSPTask::pRemainingWork),
        field(QStringLiteral("RemainingOvertimeCost"), &MSPTask::pRemainingOvertimeCost),
        field(QStringLiteral("RemainingOvertimeWork"), &MSPTask::pRemainingOvertimeWork),
        field(QStringLiteral("ACWP"), &MSPTask::pACWP),
        field(QStringLiteral("CV"), &MSPTask::pCV),
        field(QStringLiteral("ConstraintType"), &MSPTask::pConstraintType),
        field(QStringLiteral("CalendarUID"), &MSPTask::pCalendarUID),
        field(QStringLiteral("ConstraintDate"), &MSPTask::pConstraintDate),
        field(QStringLiteral("Deadline"), &MSPTask::pDeadline),
        field(QStringLiteral("LevelAssignments"), &MSPTask::pLevelAssignments),
        field(QStringLiteral("LevelingCanSplit"), &MSPTask::pLevelingCanSplit),
        field(QStringLiteral("LevelingDelay"), &MSPTask::pLevelingDelay),
        field(QStringLiteral("LevelingDelayFormat"), &MSPTask::pLevelingDelayFormat),
        field(QStringLiteral("PreLeveledStart"), &MSPTask::pPreLeveledStart),
        field(QStringLiteral("PreLeveledFinish"), &MSPTask::pPreLeveledFinish),
        field(QStringLiteral("Hyperlink"), &MSPTask::pHyperlink),
        field(QStringLiteral("HyperlinkAddress"), &MSPTask::pHyperlinkAddress),
        field(QStringLiteral("HyperlinkSubAddress"), &MSPTask::pHyperlinkSubAddress),
        field(QStringLiteral("IgnoreResourceCalendar"), &MSPTask::pIgnoreResourceCalendar),
        field(QStringLiteral("Notes"), &MSPTask::pNotes),
        field(QStringLiteral("HideBar"), &MSPTask::pHideBar),
        field(QStringLiteral("Rollup"), &MSPTask::pRollup),
        field(QStringLiteral("BCWS"), &MSPTask::pBCWS),
        field(QStringLiteral("BCWP"), &MSPTask::pBCWP),
        field(QStringLiteral("PhysicalPercentComplete"), &MSPTask::pPhysicalPercentComplete),
        field(QStringLiteral("EarnedValueMethod"), &MSPTask::pEarnedValueMethod),
        field(QStringLiteral("PredecessorLink"), &MSPTask::pPredecessorLink),
        field(QStringLiteral("Baseline"), &MSPTask::pBaseline),
        field(QStringLiteral("IsPublished"), &MSPTask::pIsPublished),
        field(QStringLiteral("StatusManager"), &MSPTask::pStatusManager),
        field(QStringLiteral("CommitmentStart"), &MSPTask::pCommitmentStart),
        field(QStringLiteral("CommitmentFinish"), &MSPTask::pCommitmentFinish),
        field(QStringLiteral("CommitmentType"), &MSPTask::pCommitmentType),
        field(QStringLiteral("OutlineCode"), &MSPTask::pOutlineCode),
        field(QStringLiteral("TimephasedData"), &MSPTask::pTimephasedData),
        field(QStringLiteral("Active"), &MSPTask::pActive),
        field(QStringLiteral("Manual"), &MSPTask::pManual),
    };
    return table;
}

// The list holds shared pointers, so code that keeps a single task also keeps it alive after the
// list is gone.
const MSPBindings &MSPTasks::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("Task"), &MSPTasks::pTask),
    };
    return table;
}

// The two numberings differ only in that 0 and 1 change places. Together with linkType() a known
// code survives the round trip: file type 0 gives 1 here, and linkType(1) gives 0 again.
int MSPPredecessorLink::relationType(std::optional<qint64> linkType)
{
    if (!linkType)
        return 0;
    switch (*linkType) {
    case 0:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    // File type 1 has no case of its own and gets its 0 here, together with unknown codes. A
    // further code needs its own case above, or it is silently read as finish-to-start.
    default:
        return 0;
    }
}

// Reverse of relationType(); a change to one mapping must be made in the other too, or links
// change their type between reading and writing.
qint64 MSPPredecessorLink::linkType(int relationType)
{
    switch (relationType) {
    case 0:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    // Relation type 1 gets its file code 0 here. An unknown relation type, say 7, gets the same 0
    // and therefore reads back as 1.
    default:
        return 0;
    }
}

// A tenth of a minute is 6 seconds, so the stored number is multiplied by 6: 4800 gives 28800
// seconds, which is 8 hours, and a lead of -600 gives -3600.
std::optional<qint64> MSPPredecessorLink::lagSeconds(std::optional<qint64> linkLag)
{
    // An absent lag is a valid lag of zero. The empty result is kept for overflow, so callers can
    // tell the two apart.
    if (!linkLag)
        return 0;
    qint64 seconds = 0;
    // The builtin returns true when the product does not fit in 64 bits. A plain multiplication
    // would be undefined behaviour for such a number.
    if (__builtin_mul_overflow(*linkLag, qint64(6), &seconds))
        return std::nullopt;
    return seconds;
}

std::optional<qint64> MSPPredecessorLink::linkLag(double lagSeconds)
{
    // The limit lies just below 2^63, about 9.223e18, because converting a double outside the
    // range of qint64 is undefined behaviour. NaN and the infinities fail the finite test.
    if (lagSeconds == 0 || !std::isfinite(lagSeconds) || std::fabs(lagSeconds) >= 9.2e18)
        return std::nullopt;
    // Both cuts go toward zero: 100.9 becomes 100 and then 16, and -100.9 becomes -16. A nonzero
    // lag of less than 6 seconds, such as 3, gives a present value of 0, not an empty one.
    return qint64(std::trunc(lagSeconds)) / 6;
}

bool MSPTask::isProjectSummaryTask() const
{
    // Both fields must be present as well as zero; an absent UID or ID is not taken for 0.
    return pUID && *pUID == 0 && pID && *pID == 0;
}

std::optional<MSPTask::Kind> MSPTask::importKind() const
{
    // Tested before the duration is read, so a summary task whose duration is unreadable is still
    // a group.
    if (pSummary && *pSummary == 1)
        return GroupKind;
    // Stays 0 when the element is absent, which is how a task without a duration ends up as a
    // milestone below.
    double duration = 0;
    if (pDuration) {
        const std::optional<double> seconds = MSPDateTime::durationSeconds(*pDuration);
        // An unreadable duration is kept apart from a zero one, otherwise damaged text would turn
        // a task into a milestone. This comes before the Milestone test, so a flag of 1 does not
        // rescue such an element.
        if (!seconds)
            return std::nullopt;
        duration = *seconds;
    }
    // The flag makes a milestone even of an element lasting 3600 seconds, and a flag of 0 does not
    // keep a zero duration from making one.
    if ((pMilestone && *pMilestone == 1) || duration == 0)
        return MileStoneKind;
    return TaskKind;
}

std::optional<int> MSPTask::fixedTaskType(std::optional<qint64> type)
{
    if (!type)
        return std::nullopt;
    // File types 0 and 2 fall together on 0, so their difference is lost on import: a type 0 read
    // here is written by typeForFixedTaskType() as 2.
    switch (*type) {
    case 0:
    case 2:
        return 0;
    case 1:
        return 1;
    default:
        return std::nullopt;
    }
}

qint64 MSPTask::typeForFixedTaskType(int fixedTaskType)
{
    switch (fixedTaskType) {
    case 0:
        return 2;
    case 1:
        return 1;
    default:
        return 0;
    }
}

int MSPTask::wbsLevelWithWbs(const QString &wbs)
{
    // Empty parts are dropped before counting, so "1..3" and ".1.3" both give 2, and a trailing
    // point adds nothing.
    return int(wbs.split(QLatin1Char('.'), Qt::SkipEmptyParts).size());
}

qint64 MSPTask::exportedID(qint64 currentPosition)
{
    // Position 0 gets ID 1 and position 4 gets ID 5. The largest 64-bit value is returned
    // unchanged, because adding one would be signed overflow.
    return currentPosition < std::numeric_limits<qint64>::max() ? currentPosition + 1 : currentPosition;
}

// The two elements use different units, so only FixedCost is divided: 12345 there gives 123.45,
// while a Cost of 12345 stays 12345.
std::optional<double> MSPTask::importedCost(Kind kind) const
{
    switch (kind) {
    case TaskKind:
        if (pFixedCost)
            return *pFixedCost / 100.0;
        // No value, not 0, so the caller can tell a missing fixed cost from one of nothing. A Cost
        // that is present does not change this for a task.
        return std::nullopt;
    case MileStoneKind:
        // Our export writes a milestone's cost as "FixedCost"; other writers fill "Cost" and leave a
        // zero "FixedCost".
        if (pFixedCost && *pFixedCost != 0)
            return *pFixedCost / 100.0;
        // Reached when FixedCost is absent or zero, so a zero there does not hide a real amount:
        // FixedCost 0 with Cost 50 gives 50.
        if (pCost)
            return *pCost;
        // FixedCost can only be zero by now, so the milestone has a known cost of nothing, as
        // opposed to no cost element at all.
        if (pFixedCost)
            return 0.0;
        return std::nullopt;
    case GroupKind:
        // A group looks at Cost alone and passes on its absence; a FixedCost it may carry is
        // ignored.
        return pCost;
    }
    // Reached only when kind holds a number outside the enumeration.
    return std::nullopt;
}

// Both orders follow the format's own application (the published schema's sequence), which readers
// that validate the schema expect.
const QStringList &MSPTask::projectSummaryOrder()
{
    // The names must agree with those in bindings(), since the text is all that connects an entry
    // here to its field.
    static const QStringList order{
        QStringLiteral("UID"),           QStringLiteral("ID"),
        QStringLiteral("Name"),          QStringLiteral("Active"),
        QStringLiteral("Manual"),        QStringLiteral("Type"),
        QStringLiteral("IsNull"),        QStringLiteral("OutlineLevel"),
        QStringLiteral("Priority"),      QStringLiteral("Start"),
        QStringLiteral("Finish"),        QStringLiteral("Duration"),
        QStringLiteral("Work"),          QStringLiteral("Milestone"),
        QStringLiteral("Summary"),       QStringLiteral("PercentComplete"),
        QStringLiteral("PercentWorkComplete"), QStringLiteral("ActualWork"),
        QStringLiteral("RemainingWork"), QStringLiteral("LevelingCanSplit"),
        QStringLiteral("IgnoreResourceCalendar"),
    };
    return order;
}

const QStringList &MSPTask::taskOrder()
{
    // Contains the names of projectSummaryOrder() in the same relative order, plus those for
    // ordinary tasks, such as constraints, notes and links. FixedCost is listed and Cost is not,
    // so a cost meant for export belongs in pFixedCost, in hundredths.
    static const QStringList order{
        QStringLiteral("UID"),
        QStringLiteral("ID"),
        QStringLiteral("Name"),
        QStringLiteral("Active"),
        QStringLiteral("Manual"),
        QStringLiteral("Type"),
        QStringLiteral("IsNull"),
        QStringLiteral("OutlineLevel"),
        QStringLiteral("Priority"),
        QStringLiteral("Start"),
        QStringLiteral("Finish"),
        QStringLiteral("Duration"),
        QStringLiteral("DurationFormat"),
        QStringLiteral("Work"),
        QStringLiteral("Milestone"),
        QStringLiteral("Summary"),
        QStringLiteral("FixedCost"),
        QStringLiteral("PercentComplete"),
        QStringLiteral("PercentWorkComplete"),
        QStringLiteral("ActualDuration"),
        QStringLiteral("ActualWork"),
        QStringLiteral("RemainingDuration"),
        QStringLiteral("RemainingWork"),
        QStringLiteral("ConstraintType"),
        QStringLiteral("ConstraintDate"),
        QStringLiteral("LevelingCanSplit"),
        QStringLiteral("IgnoreResourceCalendar"),
        QStringLiteral("Notes"),
        QStringLiteral("PredecessorLink"),
    };
    return order;
}

std::shared_ptr<MSPTask> MSPTask::projectSummaryTask(Date start, Date finish, double durationSeconds)
{
    // Each call makes a new object for the caller. Name, PercentComplete and PercentWorkComplete
    // appear in its child order but are left unset here.
    auto task = std::make_shared<MSPTask>();
    task->nodeName = QStringLiteral("Task");
    task->nodesOrder = projectSummaryOrder();
    // UID 0 with ID 0 is the mark isProjectSummaryTask() looks for. exportedID() gives 1 for
    // position 0, so ordinary tasks from there on do not collide with it.
    task->pUID = 0;
    task->pID = 0;
    task->pType = 0;
    task->pIsNull = 0;
    task->pPriority = 500;
    task->pStart = MSPDateTime::dateText(start);
    // A finish earlier than the start is raised to the start, so the written span does not run
    // backwards.
    task->pFinish = MSPDateTime::dateText(std::max(start, finish));
    task->pDuration = MSPDuration::durationText(durationSeconds);
    task->pWork = MSPDuration::durationText(0);
    task->pActualWork = MSPDuration::durationText(0);
    task->pRemainingWork = MSPDuration::durationText(durationSeconds);
    task->pMilestone = 0;
    // With this flag importKind() returns GroupKind for the task whatever its duration, even for a
    // project of zero length.
    task->pSummary = 1;
    task->pLevelingCanSplit = 1;
    task->pIgnoreResourceCalendar = 1;
    task->pActive = 1;
    task->pManual = 0;
    task->pOutlineLevel = 0;
    return task;
}
