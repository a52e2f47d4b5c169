#pragma once

#include "MSPCustomFieldElements.h"
#include "MSPDateTime.h"
#include "MSPElement.h"

// The task section of a file: the "Tasks" list, every "Task" with its incoming links, and the baseline
// and time-phased elements a task may carry (read whole, used by nothing).

class MSPTimephasedData : public MSPElement
{
public:
    std::optional<qint64> pType;
    std::optional<qint64> pUID;
    std::optional<QString> pStart;
    std::optional<QString> pFinish;
    std::optional<qint64> pUnit;
    std::optional<QString> pValue;

    const MSPBindings &bindings() const override;
};

class MSPBaseline : public MSPElement
{
public:
    std::shared_ptr<MSPTimephasedData> pTimephasedData;
    std::optional<qint64> pNumber;
    std::optional<qint64> pInterim;
    std::optional<QString> pStart;
    std::optional<QString> pFinish;
    std::optional<QString> pDuration;
    std::optional<qint64> pDurationFormat;
    std::optional<qint64> pEstimatedDuration;
    std::optional<QString> pWork;
    std::optional<double> pCost;
    std::optional<double> pBCWS;
    std::optional<double> pBCWP;
    std::optional<double> pFixedCost;

    const MSPBindings &bindings() const override;
};

// One incoming dependency of the task that holds it.
class MSPPredecessorLink : public MSPElement
{
public:
    std::optional<qint64> pPredecessorUID;
    std::optional<qint64> pType;
    std::optional<qint64> pCrossProject;
    std::optional<QString> pCrossProjectName;
    std::optional<qint64> pLinkLag;
    std::optional<qint64> pLagFormat;

    const MSPBindings &bindings() const override;

    // The relation type of the model (0 finish-to-start, 1 finish-to-finish, 2 start-to-finish,
    // 3 start-to-start) for a link "Type" (0 finish-to-finish, 1 finish-to-start, 2 start-to-finish,
    // 3 start-to-start); absent or unknown is finish-to-start.
    static int relationType(std::optional<qint64> linkType);
    // The link "Type" of a relation type of the model; an unknown one gives 0.
    static qint64 linkType(int relationType);
    // Seconds of working time of a "LinkLag" (tenths of a minute; negative for a lead); absent gives 0.
    // No value when the seconds leave the 64-bit range.
    static std::optional<qint64> lagSeconds(std::optional<qint64> linkLag);
    // The "LinkLag" of a lag in seconds: whole seconds, then whole tenths of a minute, both cut toward
    // zero; no value for a lag of exactly 0 (or one that is not finite).
    static std::optional<qint64> linkLag(double lagSeconds);
};

class MSPTask : public MSPElement
{
public:
    std::optional<qint64> pUID;
    std::optional<qint64> pID;
    std::optional<QString> pName;
    std::optional<qint64> pType;
    std::optional<qint64> pIsNull;
    std::optional<QString> pCreateDate;
    std::optional<QString> pContact;
    std::optional<QString> pWBS;
    std::optional<QString> pWBSLevel;
    std::optional<QString> pOutlineNumber;
    std::optional<qint64> pOutlineLevel;
    std::optional<qint64> pPriority;
    std::optional<QString> pStart;
    std::optional<QString> pFinish;
    std::optional<QString> pDuration;
    std::optional<qint64> pDurationFormat;
    std::optional<QString> pWork;
    std::optional<QString> pStop;
    std::optional<QString> pResume;
    std::optional<qint64> pResumeValid;
    std::optional<qint64> pEffortDriven;
    std::optional<qint64> pRecurring;
    std::optional<qint64> pOverAllocated;
    std::optional<qint64> pEstimated;
    std::optional<qint64> pMilestone;
    std::optional<qint64> pSummary;
    std::optional<qint64> pCritical;
    std::optional<qint64> pIsSubproject;
    std::optional<qint64> pIsSubprojectReadOnly;
    std::optional<QString> pSubprojectName;
    std::optional<qint64> pExternalTask;
    std::optional<QString> pExternalTaskProject;
    std::optional<QString> pEarlyStart;
    std::optional<QString> pEarlyFinish;
    std::optional<QString> pLateStart;
    std::optional<QString> pLateFinish;
    std::optional<qint64> pStartVariance;
    std::optional<qint64> pFinishVariance;
    std::optional<double> pWorkVariance;
    std::optional<qint64> pFreeSlack;
    std::optional<qint64> pTotalSlack;
    std::optional<double> pFixedCost;
    std::optional<QString> pFixedCostAccrual;
    std::optional<qint64> pPercentComplete;
    std::optional<qint64> pPercentWorkComplete;
    std::optional<double> pCost;
    std::optional<QString> pOvertimeCost;
    std::optional<QString> pOvertimeWork;
    std::optional<QString> pActualStart;
    std::optional<QString> pActualFinish;
    std::optional<QString> pActualDuration;
    std::optional<double> pActualCost;
    std::optional<double> pActualOvertimeCost;
    std::optional<QString> pActualWork;
    std::optional<QString> pActualOvertimeWork;
    std::optional<QString> pRegularWork;
    std::optional<QString> pRemainingDuration;
    std::optional<double> pRemainingCost;
    std::optional<QString> pRemainingWork;
    std::optional<double> pRemainingOvertimeCost;
    std::optional<QString> pRemainingOvertimeWork;
    std::optional<double> pACWP;
    std::optional<double> pCV;
    std::optional<qint64> pConstraintType;
    std::optional<qint64> pCalendarUID;
    std::optional<QString> pConstraintDate;
    std::optional<QString> pDeadline;
    std::optional<qint64> pLevelAssignments;
    std::optional<qint64> pLevelingCanSplit;
    std::optional<qint64> pLevelingDelay;
    std::optional<qint64> pLevelingDelayFormat;
    std::optional<QString> pPreLeveledStart;
    std::optional<QString> pPreLeveledFinish;
    std::optional<QString> pHyperlink;
    std::optional<QString> pHyperlinkAddress;
    std::optional<QString> pHyperlinkSubAddress;
    std::optional<qint64> pIgnoreResourceCalendar;
    std::optional<QString> pNotes;
    std::optional<qint64> pHideBar;
    std::optional<qint64> pRollup;
    std::optional<double> pBCWS;
    std::optional<double> pBCWP;
    std::optional<qint64> pPhysicalPercentComplete;
    std::optional<qint64> pEarnedValueMethod;
    QList<std::shared_ptr<MSPPredecessorLink>> pPredecessorLink;
    // Never read from a file nor written.
    std::optional<MSPDuration> pActualWorkProtected;
    // Never read from a file nor written.
    std::optional<MSPDuration> pActualOvertimeWorkProtected;
    std::shared_ptr<MSPBaseline> pBaseline;
    std::optional<qint64> pIsPublished;
    std::optional<QString> pStatusManager;
    std::optional<QString> pCommitmentStart;
    std::optional<QString> pCommitmentFinish;
    std::optional<qint64> pCommitmentType;
    std::shared_ptr<MSPOutlineCode> pOutlineCode;
    std::shared_ptr<MSPTimephasedData> pTimephasedData;
    std::optional<qint64> pActive;
    std::optional<qint64> pManual;

    const MSPBindings &bindings() const override;

    // Kinds of task of the model.
    enum Kind { MileStoneKind = 1, TaskKind = 2, GroupKind = 3 };

    // The file's own summary of the whole project: UID 0 with ID 0.
    bool isProjectSummaryTask() const;
    // Group when "Summary" is 1; otherwise milestone when "Milestone" is 1 or the duration is zero or
    // absent; otherwise task. No value when "Duration" holds a text that is not a duration.
    std::optional<Kind> importKind() const;
    // Fixed type of the model (0 fixed effort, 1 fixed duration) of a task "Type"; no value for an
    // absent or unknown one.
    static std::optional<int> fixedTaskType(std::optional<qint64> type);
    // The task "Type" written for a fixed type of the model: fixed effort 2, fixed duration 1, other 0.
    static qint64 typeForFixedTaskType(int fixedTaskType);
    // The number of non-empty parts of a WBS code between "." characters ("1.2.3" gives 3, "" 0).
    static int wbsLevelWithWbs(const QString &wbs);
    // The "ID" written for a task at an outline position: ID 0 belongs to the project summary task, so
    // the first task is 1.
    static qint64 exportedID(qint64 currentPosition);
    // The cost of the model held by an element: "FixedCost" in hundredths when present, otherwise
    // "Cost" as it stands; a task reads only "FixedCost".
    std::optional<double> importedCost(Kind kind) const;

    // The project summary task written first on export, spanning the project from its start to its
    // finish with the project's working duration.
    static std::shared_ptr<MSPTask> projectSummaryTask(Date start, Date finish, double durationSeconds);
    // Child orders written on export.
    static const QStringList &projectSummaryOrder();
    static const QStringList &taskOrder();
};

class MSPTasks : public MSPElement
{
public:
    QList<std::shared_ptr<MSPTask>> pTask;

    const MSPBindings &bindings() const override;
};
