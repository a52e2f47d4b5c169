#pragma once

#include "MSPCalendarElements.h"
#include "MSPCustomFieldElements.h"
#include "MSPElement.h"
#include "MSPResourceElements.h"
#include "MSPTaskElements.h"

#include <QByteArray>
#include <QStringList>

class VLDocument;

class MSPWBSMasks : public MSPElement
{
public:
    std::optional<qint64> pLevel;
    std::optional<qint64> pType;
    std::optional<QString> pLength;
    std::optional<QString> pSeparator;

    const MSPBindings &bindings() const override;
};

class MSPWBSMask : public MSPElement
{
public:
    std::optional<qint64> pVerifyUniqueCodes;
    std::optional<qint64> pGenerateCodes;
    std::optional<QString> pPrefix;
    std::shared_ptr<MSPWBSMasks> pWBSMask;

    const MSPBindings &bindings() const override;
};

// The root element "Project" of a file.
class MSPProject : public MSPElement
{
public:
    std::optional<QString> xmlns;
    std::optional<qint64> pSaveVersion;
    std::optional<QString> pUid;
    std::optional<QString> pName;
    std::optional<QString> pTitle;
    std::optional<QString> pSubject;
    std::optional<QString> pCategory;
    std::optional<QString> pCompany;
    std::optional<QString> pManager;
    std::optional<QString> pAuthor;
    std::optional<QString> pCreationDate;
    std::optional<qint64> pRevision;
    std::optional<QString> pLastSaved;
    std::optional<qint64> pScheduleFromStart;
    std::optional<QString> pStartDate;
    std::optional<QString> pFinishDate;
    std::optional<QString> pFYStartDate;
    std::optional<qint64> pCriticalSlackLimit;
    std::optional<qint64> pCurrencyDigits;
    std::optional<QString> pCurrencySymbol;
    std::optional<QString> pCurrencyCode;
    std::optional<qint64> pCurrencySymbolPosition;
    std::optional<qint64> pCalendarUID;
    std::optional<QString> pDefaultStartTime;
    std::optional<QString> pDefaultFinishTime;
    std::optional<qint64> pMinutesPerDay;
    std::optional<qint64> pMinutesPerWeek;
    std::optional<qint64> pDaysPerMonth;
    std::optional<qint64> pDefaultTaskType;
    std::optional<qint64> pDefaultFixedCostAccrual;
    std::optional<double> pDefaultStandardRate;
    std::optional<double> pDefaultOvertimeRate;
    std::optional<qint64> pDurationFormat;
    std::optional<qint64> pWorkFormat;
    std::optional<qint64> pEditableActualCosts;
    std::optional<qint64> pHonorConstraints;
    std::optional<qint64> pEarnedValueMethod;
    std::optional<qint64> pInsertedProjectsLikeSummary;
    std::optional<qint64> pMultipleCriticalPaths;
    std::optional<qint64> pNewTasksEffortDriven;
    std::optional<qint64> pNewTasksEstimated;
    std::optional<qint64> pSplitsInProgressTasks;
    std::optional<qint64> pSpreadActualCost;
    std::optional<qint64> pSpreadPercentComplete;
    std::optional<qint64> pTaskUpdatesResource;
    std::optional<qint64> pFiscalYearStart;
    std::optional<qint64> pWeekStartDay;
    std::optional<qint64> pMoveCompletedEndsBack;
    std::optional<qint64> pMoveRemainingStartsBack;
    std::optional<qint64> pMoveRemainingStartsForward;
    std::optional<qint64> pMoveCompletedEndsForward;
    std::optional<qint64> pBaselineForEarnedValue;
    std::optional<qint64> pAutoAddNewResourcesAndTasks;
    std::optional<QString> pStatusDate;
    std::optional<QString> pCurrentDate;
    std::optional<qint64> pMicrosoftProjectServerURL;
    std::optional<qint64> pAutolink;
    std::optional<qint64> pNewTaskStartDate;
    std::optional<qint64> pDefaultTaskEVMethod;
    std::optional<qint64> projectExternallyEdited;
    std::optional<QString> pExtendedCreationDate;
    std::optional<qint64> pActualsInSync;
    std::optional<qint64> pRemoveFileProperties;
    std::optional<qint64> pAdminProject;
    std::shared_ptr<MSPOutlineCodes> pOutlineCodes;
    std::shared_ptr<MSPWBSMask> pWbsMasks;
    std::shared_ptr<MSPExtendedAttributes> pExtendedAttributes;
    std::shared_ptr<MSPCalendars> pCalendars;
    std::shared_ptr<MSPTasks> pTasks;
    std::shared_ptr<MSPResources> pResources;
    std::shared_ptr<MSPAssignments> pAssignments;

    const MSPBindings &bindings() const override;

    // The namespace every file of the format declares on its root.
    static QString mspdiNamespace();
    // Child order of the root written on export.
    static const QStringList &exportOrder();

    // The tree of a whole file. Null, with the reason in `error`, when the bytes are not well-formed XML
    // or carry a document type declaration. The text's own encoding declaration (or byte-order mark)
    // decides how it is decoded.
    static std::shared_ptr<MSPProject> fromXml(const QByteArray &bytes, QString *error = nullptr, bool *refused = nullptr,
                                               ReadProgress *progress = nullptr);
    // The XML declaration and the root element "Project" (whatever `nodeName` holds); `trailingComment`,
    // when not empty, becomes the root's last child. With `progress`, told as the entries of the lists
    // are written; stopped, it answers nothing.
    QByteArray toXml(const QString &trailingComment = {}, ReadProgress *progress = nullptr) const;
    // The same text before it is encoded as UTF-8.
    QString toXmlText(const QString &trailingComment = {}, ReadProgress *progress = nullptr) const;

    // A file of the format: the root declares a namespace that contains the format's host and path,
    // whatever scheme stands in front.
    bool isMSPDIDocument() const;

    // A work resource's productivity, for which the format has no field, travels in a resource number
    // field that the file declares under an alias of its own: other programs show it as that field and
    // go on reading the standard fields as they mean them.
    static std::shared_ptr<MSPExtendedAttributes> productivityDefinition();
    static std::shared_ptr<MSPExtendedAttribute> productivityValue(double percent);
    // Whether the file declares that field, as the export writes it.
    bool declaresProductivity() const;
    // The productivity in percent a resource carries in that field; nothing when it carries none or
    // its text is no number. Only meaningful where the file declares the field.
    static std::optional<double> productivityOf(const MSPResource &resource);

    // --- conversion with the model (MSPProjectImport.cpp, MSPProjectExport.cpp) ---
    // Builds the project of a fresh document from this tree; see mspconvert::importInto.
    bool importInto(VLDocument *document, QStringList *log, QString *error = nullptr) const;
    // The tree written for a document; see mspconvert::exportProject.
    static std::shared_ptr<MSPProject> exportProject(VLDocument *document);
};
