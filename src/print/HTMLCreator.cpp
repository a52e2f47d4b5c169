/*
 * Turns a document's plan into one of three HTML tables: a short task report, a full one, and one
 * that lists each resource with its tasks. The index given to reportPage chooses the table. A Page
 * object gathers the document's project and settings, opens the table in begin(), takes rows cell
 * by cell and closes the HTML in finish(), so those calls must come in that order. Values are
 * escaped where they are read, and the cell writer adds them as they are. A progress callback that
 * answers false abandons the report, which reaches callers as nullopt or an empty string.
 */
#include "print/HTMLCreator.h"

#include "document/VLDocument.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/DateTexts.h"
#include "print/ReportDateTexts.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/Localized.h"
#include "model/TaskHelper.h"
#include "model/TextByKind.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <optional>

// The stylesheet sits in the shell's resources, which a static library registers by hand.
static void registerReportResources()
{
    // The initialiser of a local static runs once, however many reports ask for the stylesheet.
    // The function stands outside the unnamed namespace because Q_INIT_RESOURCE cannot be used
    // inside one.
    static const bool registered = [] {
        Q_INIT_RESOURCE(app);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// Cell openings.
const QString kPlain = QStringLiteral("<td>");
const QString kCentred = QStringLiteral("<td style = \"text-align: center;\">");
const QString kWrapping = QStringLiteral("<td style = \"word-wrap: break-word; max-width: 200px;\">");
const QString kWrappingCentred =
    QStringLiteral("<td style = \"word-wrap: break-word; max-width: 200px; text-align: center;\">");
const QString kRegular = QStringLiteral("<td style = \"font-family: SFProText-Regular;\">");
const QString kRegularCentred = QStringLiteral("<td style = \"font-family: SFProText-Regular; text-align: center;\">");
const QString kRegularWrapping =
    QStringLiteral("<td style = \"word-wrap: break-word; font-family: SFProText-Regular; max-width: 200px;\">");
const QString kRegularWrappingCompact =
    QStringLiteral("<td style = \"word-wrap:break-word; font-family:SFProText-Regular; max-width: 200px;\">");
const QString kRegularWrappingCentred = QStringLiteral(
    "<td style = \"word-wrap: break-word; font-family: SFProText-Regular; max-width: 200px; text-align: center;\">");
// Amounts never break over lines, whatever the locale groups their digits with.
const QString kAmount = QStringLiteral("<td style = \"white-space: nowrap;\">");
const QString kRegularAmount = QStringLiteral("<td style = \"font-family: SFProText-Regular; white-space: nowrap;\">");
const QString kRegularPreWrapping = QStringLiteral("<td style = \"white-space: pre-wrap; word-wrap: break-word; "
                                                   "font-family: SFProText-Regular; max-width: 200px;\">");

// The contents of a spacing cell.
const QString kSpaces = QStringLiteral("&nbsp; &nbsp; &nbsp;");

// The title is the key looked up for translation, not the text shown; the width is a percentage of
// the table.
struct Column
{
    const char *title;
    double width;
};

// What a task cell shows. A new entry needs its own case in taskValue, or its cells come out
// empty.
enum class Value { ID, WBS, Title, Completed, Duration, Start, End, Successors, Predecessors, Assigned, Cost };

// The openings are references to the constants above, so whatever is bound here must live as long
// as the column tables do.
struct TaskColumn
{
    Column column;
    const QString &taskOpening;
    const QString &groupOpening;
    Value value;
};

// The order is also the order of the project's own row, which taskReport writes by hand: moving,
// adding or removing a column here means changing that row as well. The widths add up to 100.
const TaskColumn kShortColumns[] = {
    {{"ID", 3}, kWrappingCentred, kRegularWrappingCentred, Value::ID},
    {{"WBS Number", 4}, kCentred, kRegularCentred, Value::WBS},
    {{"Title", 25}, kWrapping, kRegularWrapping, Value::Title},
    {{"Completed", 6}, kPlain, kRegular, Value::Completed},
    {{"Duration", 12}, kPlain, kRegular, Value::Duration},
    {{"Start Date", 17}, kPlain, kRegular, Value::Start},
    {{"End Date", 17}, kPlain, kRegular, Value::End},
    {{"assigned", 8}, kWrapping, kRegularWrappingCompact, Value::Assigned},
    {{"Total Task Cost", 8}, kAmount, kRegularAmount, Value::Cost},
};

// The same rule of order holds here, with Successors and Predecessors standing before the assigned
// column. Group titles use the pre-wrap opening, which keeps runs of spaces and line breaks that
// HTML would otherwise collapse.
const TaskColumn kFullColumns[] = {
    {{"ID", 3}, kWrappingCentred, kRegularWrappingCentred, Value::ID},
    {{"WBS Number", 4}, kCentred, kRegularCentred, Value::WBS},
    {{"Title", 27}, kWrapping, kRegularPreWrapping, Value::Title},
    {{"Completed", 5}, kPlain, kRegular, Value::Completed},
    {{"Duration", 5}, kPlain, kRegular, Value::Duration},
    {{"Start Date", 25}, kPlain, kRegular, Value::Start},
    {{"End Date", 25}, kPlain, kRegular, Value::End},
    {{"Successors", 3}, kWrapping, kRegularWrapping, Value::Successors},
    {{"Predecessors", 3}, kWrapping, kRegularWrapping, Value::Predecessors},
    {{"assigned", 4}, kWrapping, kRegularWrapping, Value::Assigned},
    {{"Total Task Cost", 6}, kAmount, kRegularAmount, Value::Cost},
};

// Eight columns, matched by hand in reportPage by both the resource rows and the task rows below
// them.
const Column kResourceColumns[] = {
    {"ID", 3},       {"WBS Number", 2}, {"Resource name", 30}, {"Completed", 8},
    {"Duration", 8}, {"Start", 20},     {"End", 20},           {"Total Cost", 8},
};

// The first letter of every word upper case, the others lower case.
QString capitalized(const QString &text)
{
    QString result = text.toLower();
    // Digits count as part of a word, everything else that is not a letter ends one: "assigned to"
    // becomes "Assigned To", while "2nd" stays "2nd" because the digit has already used up the
    // word's start.
    bool wordStart = true;
    for (QChar &c : result) {
        if (c.isLetterOrNumber()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return result;
}

QString columnTitle(const char *key)
{
    const QString title = TQLocalized::string(QString::fromUtf8(key));
    // The test is on the key, not on the translation, so it holds in every language. The other
    // titles keep the case their translation has.
    return qstrcmp(key, "assigned") == 0 ? capitalized(title) : title;
}

// What one page reads of its document, gathered once.
class Page
{
public:
    // A null document is allowed: project and settings stay null, and the text methods below
    // answer empty strings instead of reading through them.
    explicit Page(VLDocument *document) : m_document(document)
    {
        m_project = document ? document->project() : nullptr;
        m_settings = document ? document->projectSettings() : nullptr;
        m_withTime = m_settings && m_settings->timeOfDay();
        m_dates.emplace(m_withTime);
    }

    Project *project() const { return m_project; }
    ProjectSettings *settings() const { return m_settings; }

    QString dateText(OptionalDate date) const
    {
        // The date and time as the fields and the diagram show them.
        return m_document && date ? m_dates->text(*date).toHtmlEscaped() : QString();
    }
    QString durationText(double seconds) const
    {
        // Without settings there is no format for a duration, so the cell stays empty.
        if (!m_settings)
            return {};
        // Most tasks of a plan share a handful of durations.
        const auto found = m_durations.constFind(seconds);
        if (found != m_durations.cend())
            return *found;
        const QString text = m_settings->parseDurationNSTimeInterval(seconds).toHtmlEscaped();
        // The text is stored already escaped, so a hit can go straight into a cell. Entries are
        // keyed by the exact number of seconds and stay for the life of the page; a change of the
        // duration format while a page is being built would not reach them.
        m_durations.insert(seconds, text);
        return text;
    }
    QString costText(double amount) const
    {
        return m_settings ? m_settings->currency().stringLikeCostFromDouble(amount).toHtmlEscaped() : QString();
    }

    // Creates the row builder, so it must run before any row, cell or finish(). `widthClosing`
    // ends the style attribute and the tag: with "%; \">" a width of 3 gives style = "width: 3.0%;
    // "> and then the title.
    void begin(const char *reportTitle, const Column *columns, size_t count, const QString &widthClosing)
    {
        QString head = QStringLiteral("<html>");
        head += QLatin1Char('\n') + HTMLCreator::reportsStylesheet();
        head += QStringLiteral("\n<center>");
        head += QStringLiteral("\n<header>");
        const QString title = m_project ? m_project->title().toHtmlEscaped() : QString();
        head += QStringLiteral("\n<h1>") + TQLocalized::string(QString::fromUtf8(reportTitle)) + QStringLiteral(": ")
                + title + QStringLiteral("</h1>");
        head += QStringLiteral("\n</header>");
        head += QStringLiteral("\n<table class = \"Report\">");
        head += QStringLiteral("\n\n<tr>");
        for (size_t i = 0; i < count; ++i) {
            head += QStringLiteral("\n<th span = \"1\" style = \"width: ") + HTMLCreator::widthText(columns[i].width)
                    + widthClosing + columnTitle(columns[i].title) + QStringLiteral("</th>");
        }
        head += QStringLiteral("\n</tr>");
        m_builder.emplace(head);
    }

    // A negative count is raised to 0 first, since converted to size_t it would ask for an
    // enormous number of rows.
    void reserveRows(qsizetype count) { m_builder->reserveRows(size_t(std::max<qsizetype>(0, count))); }
    void beginRow() { m_builder->beginRow(); }
    void endRow() { m_builder->endRow(); }
    // The value is already escaped.
    void cell(const QString &opening, const QString &value) { m_builder->cell(opening, value); }

    ReportPage finish()
    {
        QString tail = QStringLiteral("\n</table>");
        tail += QStringLiteral("\n</center>");
        // The moment is read when the page is closed, after the rows, and shows a time of day
        // under the same setting as the dates in the table.
        const QString now = m_document ? DateTexts::dateTimeText(Date::now(), m_withTime).toHtmlEscaped() : QString();
        tail += QStringLiteral("\n<p style = \"margin-left: 5em;\">") + TQLocalized::string(QStringLiteral("Exported"))
                + QLatin1Char(' ') + now + QStringLiteral("</p>") + QStringLiteral("\n</html>");
        return m_builder->finish(tail);
    }

private:
    VLDocument *m_document = nullptr;
    Project *m_project = nullptr;
    ProjectSettings *m_settings = nullptr;
    bool m_withTime = false;
    // Made with the page: the zone and locale of the moment.
    mutable std::optional<ReportDateTexts> m_dates;
    // Mutable so that the const durationText can fill it.
    mutable QHash<double, QString> m_durations;
    // Empty until begin() has the head to make it with.
    std::optional<ReportPageBuilder> m_builder;
};

// Shared by the task reports and the task rows of the resource report. Every text is returned
// escaped, as cell() expects; the ID is plain digits and needs none.
QString taskValue(const Page &page, const TaskProtocolMTG *task, Value value)
{
    switch (value) {
    case Value::ID: return QString::number(task->uniqueID());
    case Value::WBS: return task->WBSString().toHtmlEscaped();
    case Value::Title: return task->title().toHtmlEscaped();
    case Value::Completed:
        return textByKind(task, [](auto *t) { return t->completedStringValue(); }).toHtmlEscaped();
    // A milestone shows a duration of zero whatever its stored duration is.
    case Value::Duration: return page.durationText(task->isMileStone() ? 0.0 : task->duration());
    case Value::Start: return page.dateText(task->startDate());
    case Value::End: return page.dateText(task->endDate());
    case Value::Successors: return TaskHelper::dependenciesStringWithTask(task).toHtmlEscaped();
    case Value::Predecessors: return TaskHelper::prerequisitesStringWithTask(task).toHtmlEscaped();
    case Value::Assigned: return TaskHelper::assignedResourcesWithTask(task).toHtmlEscaped();
    case Value::Cost:
        return textByKind(task, [](auto *t) { return t->totalTaskCostStringValue(); }).toHtmlEscaped();
    }
    return {};
}

// N comes from the column table itself, so the header always has as many titles as the task rows
// have cells.
template<size_t N>
std::optional<ReportPage> taskReport(VLDocument *document, const char *reportTitle, const TaskColumn (&columns)[N],
                   const QString &widthClosing, bool full, const HTMLCreator::RowProgress &progress)
{
    Page page(document);
    Column header[N];
    for (size_t i = 0; i < N; ++i)
        header[i] = columns[i].column;
    page.begin(reportTitle, header, N, widthClosing);

    const Project *project = page.project();
    // The first row is the project's own. It is written even without a project, then with empty
    // cells, so the table keeps its shape.
    page.beginRow();
    const QString &emptyLead = full ? kRegularCentred : kRegular;
    page.cell(emptyLead, QString());
    page.cell(emptyLead, QString());
    page.cell(kRegular, project ? project->title().toHtmlEscaped() : QString());
    page.cell(kRegular, project ? project->completedStringValue().toHtmlEscaped() : QString());
    page.cell(kRegular, project ? page.durationText(project->duration()) : QString());
    page.cell(kRegular, project ? page.dateText(project->startDate()) : QString());
    page.cell(kRegular, project ? page.dateText(project->endDate()) : QString());
    // Blanks for the columns a project has no value for: Successors, Predecessors and assigned in
    // the full report, assigned alone in the short one. With the two leading blanks, five values
    // and the cost that makes 2 + 5 + 3 + 1 = 11 cells, or 2 + 5 + 1 + 1 = 9.
    for (int i = 0; i < (full ? 3 : 1); ++i)
        page.cell(kRegular, QString());
    page.cell(kRegularAmount, project ? project->totalCostString().toHtmlEscaped() : QString());
    page.endRow();

    if (project) {
        const QList<TaskProtocolMTG *> tasks = project->tasksSortedByPosition(project->projectTasks());
        // The one more is the project's row, already written above.
        page.reserveRows(tasks.size() + 1);
        qsizetype written = 0;
        for (const TaskProtocolMTG *task : tasks) {
            // Called before each row with the number of tasks already passed, so for 10 tasks it
            // hears 0 to 9 and never 10. A null entry is counted too, which keeps the count in
            // step with the list's size.
            if (progress && !progress(written++, tasks.size()))
                return std::nullopt;
            if (!task)
                continue;
            page.beginRow();
            for (const TaskColumn &column : columns)
                page.cell(task->isGroup() ? column.groupOpening : column.taskOpening,
                          taskValue(page, task, column.value));
            page.endRow();
        }
    }
    return page.finish();
}

} // namespace

QString HTMLCreator::reportsStylesheet()
{
    // Must come before the file is opened, or the resource path may not exist yet.
    registerReportResources();
    QFile file(QStringLiteral(":/app/ReportsCSS.css"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    // Finds an encoding only from a byte order mark at the start here; without one the stylesheet
    // is read as UTF-8.
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(data);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder(data);
    // Known only after decoding. One invalid sequence drops the whole stylesheet, and the report
    // then goes out unstyled rather than with garbled rules.
    return decoder.hasError() ? QString() : text;
}

QString HTMLCreator::widthText(double width)
{
    // A whole number gets a decimal part: 3 becomes "3.0", while 12.5 stays "12.5" and an exponent
    // form is left alone. QString::number ignores the locale, so the separator is the point that
    // CSS requires.
    QString text = QString::number(width, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString HTMLCreator::taskShortReports(VLDocument *document)
{
    // An empty callback tests false and is never called, so the report runs to its end.
    return report(0, document, {});
}

QString HTMLCreator::taskFullReports(VLDocument *document)
{
    return report(1, document, {});
}

QString HTMLCreator::resourcesReports(VLDocument *document)
{
    return report(2, document, {});
}

QString HTMLCreator::report(int index, VLDocument *document, const RowProgress &progress)
{
    const std::optional<ReportPage> page = reportPage(index, document, progress);
    // A stopped report gives an empty string, never part of a page.
    return page ? page->html() : QString();
}

// Index 0 is the short task report and 1 the full one; any other index gives the resource report.
std::optional<ReportPage> HTMLCreator::reportPage(int index, VLDocument *document, const RowProgress &progress)
{
    if (index == 0)
        return taskReport(document, "Task Report (Short)", kShortColumns, QStringLiteral("%; \">"), false, progress);
    if (index == 1)
        return taskReport(document, "Task Report (Full)", kFullColumns, QStringLiteral("%;\">"), true, progress);
    Page page(document);
    page.begin("Resource Report", kResourceColumns, std::size(kResourceColumns), QStringLiteral("%;\">"));
    if (Project *project = page.project()) {
        // Rows are counted in a pass of their own, so that progress has its total from the first
        // call: two resources with 3 and 0 tasks make 4 + 1 = 5. Both passes must leave out the
        // same resources, those whose ID finds none.
        qsizetype total = 0;
        for (qint64 resourceID : project->resourcesOrder()) {
            if (ResourceProtocolGSME *resource = project->resourceFromID(resourceID))
                total += 1 + resource->tasks().size();
        }
        page.reserveRows(total);
        qsizetype written = 0;
        for (qint64 resourceID : project->resourcesOrder()) {
            ResourceProtocolGSME *resource = project->resourceFromID(resourceID);
            if (!resource)
                continue;
            if (progress && !progress(written++, total))
                return std::nullopt;
            page.beginRow();
            page.cell(kCentred, QString::number(resourceID));
            page.cell(kPlain, QString());
            page.cell(kRegular, resource->title().toHtmlEscaped());
            // Completed, Duration, Start and End have no value for a resource; these cells hold
            // spaces instead.
            for (int i = 0; i < 4; ++i)
                page.cell(kPlain, kSpaces);
            page.cell(kRegularAmount, page.costText(resource->totalCost()));
            page.endRow();
            const QList<qint64> taskIDs(resource->tasks().cbegin(), resource->tasks().cend());
            for (TaskProtocolMTG *task : project->tasksSortedByPosition(taskIDs)) {
                // Resource rows and task rows share one count, matching how the total was made.
                if (progress && !progress(written++, total))
                    return std::nullopt;
                if (!task)
                    continue;
                page.beginRow();
                page.cell(kCentred, QString::number(task->uniqueID()));
                page.cell(kCentred, task->WBSString().toHtmlEscaped());
                page.cell(kPlain, task->title().toHtmlEscaped());
                page.cell(kPlain, taskValue(page, task, Value::Completed));
                page.cell(kPlain, taskValue(page, task, Value::Duration));
                page.cell(kPlain, taskValue(page, task, Value::Start));
                page.cell(kPlain, taskValue(page, task, Value::End));
                // The cost is this resource's share for the task, not the task's total that the
                // task reports show, so a task listed under two resources has a separate amount in
                // each place.
                page.cell(kAmount, page.costText(resource->costForTask(task->uniqueID())));
                page.endRow();
            }
        }
    }
    return page.finish();
}
