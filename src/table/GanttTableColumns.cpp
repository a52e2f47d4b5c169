/*
 * Defines the columns of the task table and supplies the text and color of their cells. The
 * position in one fixed list is the column number, while the cell functions work with the
 * identifier string, so a caller turns a number into an identifier first. Cell text comes from the
 * task itself or is formatted with the document's settings. Missing tasks, documents or settings
 * lead to empty results.
 */
#include "table/GanttTableColumns.h"

#include "document/VLDocument.h"
#include "model/DataContainer.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "platform/DateTexts.h"
#include "platform/Localized.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Task.h"
#include "model/TaskHelper.h"
#include "model/TextByKind.h"

#include <QLocale>

namespace GanttTableColumns {

// The order here is the column numbering used by indexOf(), identifier() and title(), so inserting
// an entry shifts all later numbers. The list is built once, on first use, and holds the English
// titles; title() translates them when asked.
const QList<GanttTableColumn> &all()
{
    static const QList<GanttTableColumn> columns{
        {QStringLiteral("title"), QStringLiteral("Title"), true},
        {QStringLiteral("duration"), QStringLiteral("Duration"), false},
        {QStringLiteral("completed"), QStringLiteral("Completed"), false},
        {QStringLiteral("effort"), QStringLiteral("Effort"), false},
        {QStringLiteral("start"), QStringLiteral("Start Date"), false},
        {QStringLiteral("end"), QStringLiteral("End Date"), false},
        {QStringLiteral("uniqueID"), QStringLiteral("ID"), true},
        {QStringLiteral("WBSNumber"), QStringLiteral("WBS Number"), true},
        {QStringLiteral("taskCost"), QStringLiteral("Task Cost"), false},
        {QStringLiteral("totalTaskCost"), QStringLiteral("Total Task Cost"), false},
        {QStringLiteral("resourceCost"), QStringLiteral("Resource Cost"), false},
        {QStringLiteral("assigned"), QStringLiteral("Resources"), false},
        {QStringLiteral("dependents"), QStringLiteral("Successors"), false},
        {QStringLiteral("prerequisite"), QStringLiteral("Predecessors"), false},
        {QStringLiteral("effortDone"), QStringLiteral("Effort Done"), false},
        {QStringLiteral("remainingEffort"), QStringLiteral("Remaining Effort"), false},
        {QStringLiteral("notes"), QStringLiteral("Note"), true},
    };
    return columns;
}

int count()
{
    return int(all().size());
}

// Exact, case-sensitive match: "start" gives 4, and an unknown identifier gives -1. identifier()
// turns that -1 into an empty string, so the two can be chained.
int indexOf(const QString &identifier)
{
    const QList<GanttTableColumn> &columns = all();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].identifier == identifier)
            return i;
    }
    return -1;
}

QString identifier(int column)
{
    return column >= 0 && column < count() ? all()[column].identifier : QString();
}

// The range check makes a stale or negative column number give an empty title instead of reading
// outside the list.
QString title(int column)
{
    return column >= 0 && column < count() ? TQLocalized::string(all()[column].englishTitle) : QString();
}

namespace {

// A task without a date gets an empty cell. The time of day is added only if the settings ask for
// it; without a document the date stands alone.
QString dateText(VLDocument *document, OptionalDate date)
{
    if (!date)
        return {};
    // The wall clock of the date library's zone, in the user's locale, as the date picker shows it.
    const bool withTime = document && document->projectSettings() && document->projectSettings()->timeOfDay();
    return DateTexts::dateTimeText(*date, withTime);
}

// Without settings there is no effort format, so the text is empty and not a raw number of
// seconds.
QString effortText(VLDocument *document, double seconds)
{
    const ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    return settings ? settings->parseEffortNSTimeInterval(seconds) : QString();
}

} // namespace

// Compares the identifier with one column after another and returns at the first match. An
// identifier that matches nothing ends at the empty text at the bottom, so a new column also needs
// a branch here to show anything.
QString readOnlyText(const QString &identifier, VLDocument *document, const TaskProtocolMTG *task)
{
    if (!task)
        return {};
    const ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    if (identifier == QLatin1String("title"))
        return task->title();
    if (identifier == QLatin1String("uniqueID"))
        return QString::number(task->uniqueID());
    if (identifier == QLatin1String("WBSNumber"))
        return task->WBSString();
    // The generic lambda is compiled for each task type that textByKind() passes to it, so every
    // such type must have a method of this name. The same holds for the other calls of this form
    // below.
    if (identifier == QLatin1String("duration"))
        return textByKind(task, [](auto *t) { return t->durationStringValue(); });
    if (identifier == QLatin1String("effort"))
        return textByKind(task, [](auto *t) { return t->effortStringValue(); });
    if (identifier == QLatin1String("completed"))
        return textByKind(task, [](auto *t) { return t->completedStringValue(); });
    if (identifier == QLatin1String("taskCost"))
        return textByKind(task, [](auto *t) { return t->taskCostStringValue(); });
    if (identifier == QLatin1String("totalTaskCost"))
        return textByKind(task, [](auto *t) { return t->totalTaskCostStringValue(); });
    // The currency belongs to the settings, so without them the cost cannot be written and the
    // cell stays empty.
    if (identifier == QLatin1String("resourceCost"))
        return settings ? settings->currency().stringLikeCostFromDouble(task->resourcesCost()) : QString();
    if (identifier == QLatin1String("start"))
        return dateText(document, task->startDate());
    if (identifier == QLatin1String("end"))
        return dateText(document, task->endDate());
    if (identifier == QLatin1String("assigned"))
        return TaskHelper::resourcesStringWithTask(task);
    if (identifier == QLatin1String("dependents"))
        return TaskHelper::dependenciesStringWithTask(task);
    if (identifier == QLatin1String("prerequisite"))
        return TaskHelper::prerequisitesStringWithTask(task);
    // A milestone has no effort done and no remaining effort: its cells stay empty.
    if (const auto *tg = dynamic_cast<const TaskProtocolTG *>(task)) {
        if (identifier == QLatin1String("effortDone"))
            return effortText(document, tg->effortDone());
        if (identifier == QLatin1String("remainingEffort"))
            return effortText(document, tg->effortRemaining());
    }
    // The note cell shows a picture, not the text.
    return {};
}

// Without a data container or a task the color is a default-constructed, invalid QColor.
QColor textColor(const QString &identifier, VLDocument *document, const TaskProtocolMTG *task)
{
    DataContainer *data = document ? document->dataContainer() : nullptr;
    if (!data || !task)
        return {};
    // Decides which cells get the color of text that is not enabled. The two cost columns named
    // here get it for every task, effort done and remaining effort only for a group: "effortDone"
    // of a plain task keeps the enabled color.
    const bool derived = identifier == QLatin1String("totalTaskCost") || identifier == QLatin1String("resourceCost")
        || (task->isGroup() && (identifier == QLatin1String("effortDone") || identifier == QLatin1String("remainingEffort")));
    return derived ? data->notEnabledTextColor(task) : data->enabledTextColor(task);
}

// These are names of task properties, not column identifiers: the column "start" corresponds to
// "startDate" here, "completed" to "complited" and "assigned" to the names beginning with
// "resources". The two sets cannot replace each other, and as plain strings they are not checked
// by the compiler, so a changed spelling would go unnoticed at build time.
const QList<QString> &observedKeyPaths()
{
    static const QList<QString> paths{
        QStringLiteral("title"), QStringLiteral("WBSString"), QStringLiteral("startDate"), QStringLiteral("endDate"),
        QStringLiteral("duration"), QStringLiteral("effort"), QStringLiteral("effortDone"),
        QStringLiteral("complited"), QStringLiteral("taskCost"), QStringLiteral("resourcesCost"),
        QStringLiteral("resources"), QStringLiteral("resourcesValue"), QStringLiteral("resourcesName"),
        QStringLiteral("relations"), QStringLiteral("notes"), QStringLiteral("fixedTaskType"),
    };
    return paths;
}

} // namespace GanttTableColumns
