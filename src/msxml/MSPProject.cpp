/*
 * Ties the root of a project file and its WBS mask elements to C++ members, and offers the way in
 * and out of XML. Each class answers a table pairing names in the file with members; reading and
 * writing the whole document are handed to MSPMapping. The export takes the root's namespace and
 * child order from here. The rest carries a resource's productivity through a custom field: a
 * definition on the root declares it, a value on the resource holds it, and both must use the same
 * field ID. A reader checks the declaration before it trusts the values.
 */
#include "MSPProject.h"

#include <algorithm>

using mspbind::attribute;
using mspbind::field;

// The table is static, built on the first call and shared by all objects of the class. That works
// because it holds pointers to members, not the address of a particular object, so nothing about
// one instance may go into it.
const MSPBindings &MSPWBSMasks::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("Level"), &MSPWBSMasks::pLevel),
        field(QStringLiteral("Type"), &MSPWBSMasks::pType),
        field(QStringLiteral("Length"), &MSPWBSMasks::pLength),
        field(QStringLiteral("Separator"), &MSPWBSMasks::pSeparator),
    };
    return table;
}

// The class names run opposite to the element names: this class is what the root binds to
// "WBSMasks", and its single "WBSMask" child is an MSPWBSMasks. Swapping them to match the names
// would break the nesting.
const MSPBindings &MSPWBSMask::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("VerifyUniqueCodes"), &MSPWBSMask::pVerifyUniqueCodes),
        field(QStringLiteral("GenerateCodes"), &MSPWBSMask::pGenerateCodes),
        field(QStringLiteral("Prefix"), &MSPWBSMask::pPrefix),
        field(QStringLiteral("WBSMask"), &MSPWBSMask::pWBSMask),
    };
    return table;
}

// Each data member the class declares has its line here, so a new member needs one too. The
// namespace is the one entry bound as an attribute; the others are child elements. The member
// types are optionals and shared pointers, which keeps an element that is absent apart from one
// that holds 0 or an empty text.
const MSPBindings &MSPProject::bindings() const
{
    static const MSPBindings table{
        attribute(QStringLiteral("xmlns"), &MSPProject::xmlns),
        field(QStringLiteral("SaveVersion"), &MSPProject::pSaveVersion),
        field(QStringLiteral("UID"), &MSPProject::pUid),
        field(QStringLiteral("Name"), &MSPProject::pName),
        field(QStringLiteral("Title"), &MSPProject::pTitle),
        field(QStringLiteral("Subject"), &MSPProject::pSubject),
        field(QStringLiteral("Category"), &MSPProject::pCategory),
        field(QStringLiteral("Company"), &MSPProject::pCompany),
        field(QStringLiteral("Manager"), &MSPProject::pManager),
        field(QStringLiteral("Author"), &MSPProject::pAuthor),
        field(QStringLiteral("CreationDate"), &MSPProject::pCreationDate),
        field(QStringLiteral("Revision"), &MSPProject::pRevision),
        field(QStringLiteral("LastSaved"), &MSPProject::pLastSaved),
        field(QStringLiteral("ScheduleFromStart"), &MSPProject::pScheduleFromStart),
        field(QStringLiteral("StartDate"), &MSPProject::pStartDate),
        field(QStringLiteral("FinishDate"), &MSPProject::pFinishDate),
        field(QStringLiteral("FYStartDate"), &MSPProject::pFYStartDate),
        field(QStringLiteral("CriticalSlackLimit"), &MSPProject::pCriticalSlackLimit),
        field(QStringLiteral("CurrencyDigits"), &MSPProject::pCurrencyDigits),
        field(QStringLiteral("CurrencySymbol"), &MSPProject::pCurrencySymbol),
        field(QStringLiteral("CurrencyCode"), &MSPProject::pCurrencyCode),
        field(QStringLiteral("CurrencySymbolPosition"), &MSPProject::pCurrencySymbolPosition),
        field(QStringLiteral("CalendarUID"), &MSPProject::pCalendarUID),
        field(QStringLiteral("DefaultStartTime"), &MSPProject::pDefaultStartTime),
        field(QStringLiteral("DefaultFinishTime"), &MSPProject::pDefaultFinishTime),
        field(QStringLiteral("MinutesPerDay"), &MSPProject::pMinutesPerDay),
        field(QStringLiteral("MinutesPerWeek"), &MSPProject::pMinutesPerWeek),
        field(QStringLiteral("DaysPerMonth"), &MSPProject::pDaysPerMonth),
        field(QStringLiteral("DefaultTaskType"), &MSPProject::pDefaultTaskType),
        field(QStringLiteral("DefaultFixedCostAccrual"), &MSPProject::pDefaultFixedCostAccrual),
        field(QStringLiteral("DefaultStandardRate"), &MSPProject::pDefaultStandardRate),
        field(QStringLiteral("DefaultOvertimeRate"), &MSPProject::pDefaultOvertimeRate),
        field(QStringLiteral("DurationFormat"), &MSPProject::pDurationFormat),
        field(QStringLiteral("WorkFormat"), &MSPProject::pWorkFormat),
        field(QStringLiteral("EditableActualCosts"), &MSPProject::pEditableActualCosts),
        field(QStringLiteral("HonorConstraints"), &MSPProject::pHonorConstraints),
        field(QStringLiteral("EarnedValueMethod"), &MSPProject::pEarnedValueMethod),
        field(QStringLiteral("InsertedProjectsLikeSummary"), &MSPProject::pInsertedProjectsLikeSummary),
        field(QStringLiteral("MultipleCriticalPaths"), &MSPProject::pMultipleCriticalPaths),
        field(QStringLiteral("NewTasksEffortDriven"), &MSPProject::pNewTasksEffortDriven),
        field(QStringLiteral("NewTasksEstimated"), &MSPProject::pNewTasksEstimated),
        field(QStringLiteral("SplitsInProgressTasks"), &MSPProject::pSplitsInProgressTasks),
        field(QStringLiteral("SpreadActualCost"), &MSPProject::pSpreadActualCost),
        field(QStringLiteral("SpreadPercentComplete"), &MSPProject::pSpreadPercentComplete),
        field(QStringLiteral("TaskUpdatesResource"), &MSPProject::pTaskUpdatesResource),
        field(QStringLiteral("FiscalYearStart"), &MSPProject::pFiscalYearStart),
        field(QStringLiteral("WeekStartDay"), &MSPProject::pWeekStartDay),
        field(QStringLiteral("MoveCompletedEndsBack"), &MSPProject::pMoveCompletedEndsBack),
        field(QStringLiteral("MoveRemainingStartsBack"), &MSPProject::pMoveRemainingStartsBack),
        field(QStringLiteral("MoveRemainingStartsForward"), &MSPProject::pMoveRemainingStartsForward),
        field(QStringLiteral("MoveCompletedEndsForward"), &MSPProject::pMoveCompletedEndsForward),
        field(QStringLiteral("BaselineForEarnedValue"), &MSPProject::pBaselineForEarnedValue),
        field(QStringLiteral("AutoAddNewResourcesAndTasks"), &MSPProject::pAutoAddNewResourcesAndTasks),
        field(QStringLiteral("StatusDate"), &MSPProject::pStatusDate),
        field(QStringLiteral("CurrentDate"), &MSPProject::pCurrentDate),
        field(QStringLiteral("MicrosoftProjectServerURL"), &MSPProject::pMicrosoftProjectServerURL),
        field(QStringLiteral("Autolink"), &MSPProject::pAutolink),
        field(QStringLiteral("NewTaskStartDate"), &MSPProject::pNewTaskStartDate),
        field(QStringLiteral("DefaultTaskEVMethod"), &MSPProject::pDefaultTaskEVMethod),
        field(QStringLiteral("ProjectExternallyEdited"), &MSPProject::projectExternallyEdited),
        field(QStringLiteral("ExtendedCreationDate"), &MSPProject::pExtendedCreationDate),
        field(QStringLiteral("ActualsInSync"), &MSPProject::pActualsInSync),
        field(QStringLiteral("RemoveFileProperties"), &MSPProject::pRemoveFileProperties),
        field(QStringLiteral("AdminProject"), &MSPProject::pAdminProject),
        field(QStringLiteral("OutlineCodes"), &MSPProject::pOutlineCodes),
        field(QStringLiteral("WBSMasks"), &MSPProject::pWbsMasks),
        field(QStringLiteral("ExtendedAttributes"), &MSPProject::pExtendedAttributes),
        field(QStringLiteral("Calendars"), &MSPProject::pCalendars),
        field(QStringLiteral("Tasks"), &MSPProject::pTasks),
        field(QStringLiteral("Resources"), &MSPProject::pResources),
        field(QStringLiteral("Assignments"), &MSPProject::pAssignments),
    };
    return table;
}

// Written to the root on export and, without its scheme, searched for by isMSPDIDocument; a change
// here alters both what is written and what is recognised.
QString MSPProject::mspdiNamespace()
{
    return QStringLiteral("http://schemas.microsoft.com/project");
}

// These are the child elements takeExportSnapshot can set on the root, so the two have to be kept
// in step when the export gains a field. The namespace is missing from the list because it is an
// attribute.
const QStringList &MSPProject::exportOrder()
{
    // The order of the format's own application, which readers that validate the schema expect.
    static const QStringList order{
        QStringLiteral("SaveVersion"),
        QStringLiteral("Title"),
        QStringLiteral("ScheduleFromStart"),
        QStringLiteral("StartDate"),
        QStringLiteral("FinishDate"),
        QStringLiteral("CurrencyDigits"),
        QStringLiteral("CurrencySymbol"),
        QStringLiteral("CurrencyCode"),
        QStringLiteral("CurrencySymbolPosition"),
        QStringLiteral("CalendarUID"),
        QStringLiteral("WeekStartDay"),
        QStringLiteral("AutoAddNewResourcesAndTasks"),
        QStringLiteral("ProjectExternallyEdited"),
        QStringLiteral("ExtendedAttributes"),
        QStringLiteral("Calendars"),
        QStringLiteral("Tasks"),
        QStringLiteral("Resources"),
        QStringLiteral("Assignments"),
    };
    return order;
}

// Creates no tree of its own and adds no check that the root belongs to the format: a caller that
// cares asks isMSPDIDocument on the result.
std::shared_ptr<MSPProject> MSPProject::fromXml(const QByteArray &bytes, QString *error, bool *refused,
                                                ReadProgress *progress)
{
    return MSPMapping::readDocument<MSPProject>(bytes, error, refused, progress);
}

// A stopped write leaves the text empty, and so the bytes: with `progress`, empty bytes mean there
// is no document to save.
QByteArray MSPProject::toXml(const QString &trailingComment, ReadProgress *progress) const
{
    return toXmlText(trailingComment, progress).toUtf8();
}

QString MSPProject::toXmlText(const QString &trailingComment, ReadProgress *progress) const
{
    // The lists' entries make nearly all of the text: they measure how far the write got.
    const qint64 entries = (pExtendedAttributes ? pExtendedAttributes->pExtendedAttribute.size() : 0)
        + (pCalendars ? pCalendars->pCalendar.size() : 0) + (pTasks ? pTasks->pTask.size() : 0)
        + (pResources ? pResources->pResource.size() : 0) + (pAssignments ? pAssignments->pAssignment.size() : 0);
    // A list that is absent counts as 0. With 4 calendars, 101 tasks, 4 resources, 150 assignments
    // and no extended attributes the total is 259. The root's name is given here explicitly.
    return MSPMapping::writeText(*this, QStringLiteral("Project"), trailingComment, progress, entries);
}

bool MSPProject::isMSPDIDocument() const
{
    // Section 1 onwards is everything after the "://", so a root declaring the namespace with http
    // or https matches alike. Computed once, as the namespace is constant.
    static const QString hostAndPath = mspdiNamespace().section(QStringLiteral("://"), 1);
    // A root without a namespace is not of the format. The search is case-sensitive and accepts
    // text before and after the match.
    return xmlns && xmlns->contains(hostAndPath);
}

namespace {

// The resources' "Number1" field of the format, and the alias that tells it holds a productivity.
const QString &productivityFieldID()
{
    // Shared by the writing and the reading side. With another ID, the productivities in files
    // exported before would no longer be found.
    static const QString id = QStringLiteral("205521008");
    return id;
}

// Kept out of localisation on purpose of the comparison in declaresProductivity: a translated
// alias would not be recognised by a program running in another language.
const QString &productivityAlias()
{
    static const QString alias = QStringLiteral("Productivity");
    return alias;
}

} // namespace

// Makes a new element at each call, for the export to put in the root's list. The same class
// serves as the list and as its entry, hence the node name in the singular here. The field name is
// not looked at when reading back; the ID and the alias are.
std::shared_ptr<MSPExtendedAttributes> MSPProject::productivityDefinition()
{
    auto definition = std::make_shared<MSPExtendedAttributes>();
    definition->nodeName = QStringLiteral("ExtendedAttribute");
    definition->nodesOrder = QStringList{QStringLiteral("FieldID"), QStringLiteral("FieldName"), QStringLiteral("Alias")};
    definition->pFieldID = productivityFieldID();
    definition->pFieldName = QStringLiteral("Number1");
    definition->pAlias = productivityAlias();
    return definition;
}

// The value is the percentage itself: 80 % is written as 80, not as the share 0.8 that "MaxUnits"
// would use. The export calls this only for a work resource whose productivity differs from 100,
// so a resource without a value is one at the normal rate.
std::shared_ptr<MSPExtendedAttribute> MSPProject::productivityValue(double percent)
{
    auto value = std::make_shared<MSPExtendedAttribute>();
    value->nodeName = QStringLiteral("ExtendedAttribute");
    value->nodesOrder = QStringList{QStringLiteral("FieldID"), QStringLiteral("Value")};
    value->pFieldID = productivityFieldID();
    value->pValue = msptext::writeReal(percent);
    return value;
}

// Both the ID and the alias have to match in the same definition. The field is an ordinary number
// field that another program may fill with something else, and the alias tells the two uses apart.
// An absent ID or alias equals no text, and null entries are passed over.
bool MSPProject::declaresProductivity() const
{
    if (!pExtendedAttributes)
        return false;
    const auto &definitions = pExtendedAttributes->pExtendedAttribute;
    return std::any_of(definitions.cbegin(), definitions.cend(), [](const std::shared_ptr<MSPExtendedAttributes> &definition) {
        return definition && definition->pFieldID == productivityFieldID() && definition->pAlias == productivityAlias();
    });
}

std::optional<double> MSPProject::productivityOf(const MSPResource &resource)
{
    // The first entry with the field's ID and a value decides. An entry without a value is passed
    // over, but one whose text is no number ends the search, even if a later entry would be
    // readable. Spaces around the number are dropped, so " 80 " reads as 80.
    for (const std::shared_ptr<MSPExtendedAttribute> &attribute : resource.pExtendedAttributeValues) {
        if (attribute && attribute->pFieldID == productivityFieldID() && attribute->pValue)
            return msptext::readReal(attribute->pValue->trimmed());
    }
    // Nothing, rather than 0 or 100, so that the caller can tell a resource without the field from
    // one that carries such a number.
    return std::nullopt;
}
