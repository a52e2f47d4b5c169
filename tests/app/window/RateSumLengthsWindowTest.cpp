// Lengths worked out from people's rates, where the rates add up to a sum that binary fractions
// cannot hold exactly (0.1 + 0.2 is 0.30000000000000004): the outline, the reports and the exported
// XML show the whole days a plain task of the same length shows, never a second short of them.
#include "../ShellFixture.h"
#include "OutlineTyping.h"

#include "app/exchange/ExportDialog.h"
#include "app/exchange/ExportFormats.h"
#include "app/menus/FileMenu.h"
#include "model/Project.h"
#include "model/Staff.h"
#include "model/Task.h"
#include "print/ReportsWindowController.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "chart/pane/GanttSplitViewController.h"
#include "table/OutlineViewHideableOutline.h"
#include "table/cells/GanttTableCellEditors.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QRegularExpression>

#include <vector>

using namespace shelltest;

namespace {

// A child of the group: its people as (person, units in percent).
using Child = std::vector<std::pair<int, double>>;

struct Case
{
    const char *name;
    double productivity[3]; // of Ann, Ben and Cleo, in percent
    std::vector<Child> children;
    int workHours; // of the group: each child's 120 hours times its rate, summed, Plain's 120 included
};

const Case kCases[] = {
    // One child of two people working at 10 % and 20 %: its rate is 0.1 + 0.2, the group's 0.001 + 0.002.
    {"0.1 + 0.2", {10, 20, 100}, {{{0, 100.0}, {1, 100.0}}}, 156},
    // Five children of one person, one of them also of a second: the group's rate is 0.05 + 0.01.
    {"0.05 + 0.01", {100, 100, 100}, {{{0, 100.0}, {1, 100.0}}, {{0, 100.0}}, {{0, 100.0}}, {{0, 100.0}}, {{0, 100.0}}}, 840},
    // Three children, each of one person working at a third.
    {"three thirds", {100.0 / 3, 100.0 / 3, 100.0 / 3}, {{{0, 100.0}}, {{1, 100.0}}, {{2, 100.0}}}, 240},
};

class RateSumLengthsWindowTest : public ShellTest
{
protected:
    // The group "Play" over the case's children and "Plain", a child without people; every child is
    // typed 15 working days into its duration cell from Monday 15 March 2027, 08:00.
    void open(const Case &c)
    {
        installGanttTableCellEditors(); // as the application does at launch
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        document = controller->document();
        Project *project = document->project();
        testsupport::removeAllTasks(project);
        project->setStartDateValue(testsupport::localDate(2027, 3, 15, 8, 0));
        std::vector<qint64> people;
        for (const char *name : {"Ann", "Ben", "Cleo"}) {
            people.push_back(project->addResource());
            auto *person = dynamic_cast<Staff *>(project->resourceFromID(people.back()));
            person->setTitleValue(QString::fromLatin1(name));
            person->productivity(c.productivity[people.size() - 1]);
        }
        plain = project->addNewTask(kTaskKind, -1);
        QSet<qint64> members{plain};
        std::vector<qint64> children;
        for (size_t i = 0; i < c.children.size(); ++i) {
            children.push_back(project->addNewTask(kTaskKind, children.empty() ? plain : children.back()));
            members.insert(children.back());
        }
        group = project->groupTasks(members);
        ASSERT_GE(group, 0);
        project->taskFromID(group)->setTitle(QStringLiteral("Play"));
        project->taskFromID(plain)->setTitle(QStringLiteral("Plain"));
        for (size_t i = 0; i < children.size(); ++i) {
            auto *task = dynamic_cast<Task *>(project->taskFromID(children[i]));
            task->setTitle(QStringLiteral("Scene %1").arg(i + 1));
            for (const auto &[person, units] : c.children[i]) {
                task->addResourceWithID(people[size_t(person)]);
                task->setAssignment(units, people[size_t(person)]);
            }
        }
        this->children = children;
        controller->window()->resize(1400, 700);
        controller->window()->show();
        testsupport::settle(4, 5);
        for (qint64 id : members)
            typeDuration(id, QStringLiteral("15d"));
    }

    OutlineViewHideableOutline *outline() const
    {
        return controller->ganttSplitViewController()->ganttTableViewController()->ganttOutlineView();
    }
    QModelIndex indexOf(qint64 id, const char *column) const
    {
        return outline()->tableModel()->indexForTask(id, GanttTableColumns::indexOf(QString::fromLatin1(column)));
    }
    // Types the text into the task's duration cell as a person does.
    void typeDuration(qint64 id, const QString &text)
    {
        const QModelIndex index = indexOf(id, "duration");
        ASSERT_TRUE(index.isValid());
        ASSERT_TRUE(typeIntoCell(outline(), index, text));
        testsupport::settle(4, 5);
    }

    QString cell(qint64 id, const char *column) const { return indexOf(id, column).data(Qt::DisplayRole).toString(); }

    // The report's row of the named item, its cells joined by tabs.
    QString reportRow(int report, const QString &name)
    {
        controller->reportsAction()->trigger();
        ReportsWindowController *window = controller->reportsWindowController();
        if (!window)
            return {};
        window->reportsViewController()->selectReport(report);
        const QString text = window->reportsViewController()->reportsWebView()->toPlainText();
        window->close();
        flushDeletes();
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (line.contains(name))
                return line;
        }
        return {};
    }

    // The plan as File > Export writes it in Microsoft Project XML.
    QString exportedXML()
    {
        const QString file = path(QStringLiteral("Play.xml"));
        QFile::remove(file);
        panels->exportAnswers.push_back({file, ExportFormats::MicrosoftProjectXML, 0});
        controller->fileMenu()->itemExport()->trigger();
        waitForBackgroundExports();
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? QString::fromUtf8(read.readAll()) : QString();
    }
    static QString taskElement(const QString &xml, const QString &name)
    {
        static const QRegularExpression task(QStringLiteral("<Task>(.*?)</Task>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        for (const QRegularExpressionMatch &m : task.globalMatch(xml)) {
            if (m.captured(1).contains(QStringLiteral("<Name>") + name + QStringLiteral("</Name>")))
                return m.captured(1);
        }
        return {};
    }
    static QString element(const QString &task, const char *name)
    {
        const QRegularExpression pattern(QStringLiteral("<%1>(.*?)</%1>").arg(QString::fromLatin1(name)));
        return pattern.match(task).captured(1);
    }

    MainWindowController *controller = nullptr;
    VLDocument *document = nullptr;
    qint64 plain = -1, group = -1;
    std::vector<qint64> children;
};

} // namespace

TEST_F(RateSumLengthsWindowTest, RatesThatBinaryCannotHoldGiveTheWholeDaysOfAPlainTask)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        open(c);
        ASSERT_NE(group, -1);
        const QString days = cell(plain, "duration");
        ASSERT_FALSE(days.isEmpty());
        EXPECT_EQ(cell(group, "duration"), days);
        EXPECT_EQ(cell(group, "end"), cell(plain, "end"));
        for (qint64 child : children) {
            EXPECT_EQ(cell(child, "duration"), days);
            EXPECT_EQ(cell(child, "end"), cell(plain, "end"));
        }

        // The group's row in the short and the full task report shows the plain task's days.
        for (int report : {0, 1}) {
            SCOPED_TRACE(report);
            const QString row = reportRow(report, QStringLiteral("Play"));
            ASSERT_FALSE(row.isEmpty());
            EXPECT_TRUE(row.contains(days)) << row.toStdString();
        }

        const QString xml = exportedXML();
        const QString exported = taskElement(xml, QStringLiteral("Play"));
        ASSERT_FALSE(exported.isEmpty());
        EXPECT_EQ(element(exported, "Duration"), QStringLiteral("PT120H0M0S"));
        EXPECT_EQ(element(exported, "Finish"), QStringLiteral("2027-04-02T17:00:00"));
        EXPECT_EQ(element(exported, "Work"), QStringLiteral("PT%1H0M0S").arg(c.workHours));
        for (int i = 1; i <= int(children.size()); ++i) {
            const QString scene = taskElement(xml, QStringLiteral("Scene %1").arg(i));
            EXPECT_EQ(element(scene, "Duration"), QStringLiteral("PT120H0M0S")) << i;
            EXPECT_EQ(element(scene, "Finish"), QStringLiteral("2027-04-02T17:00:00")) << i;
        }
    }
}
