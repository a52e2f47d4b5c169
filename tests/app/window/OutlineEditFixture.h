#pragma once

// A saved plan opened in its real window, its outline's cells edited as a person does: the cell opened,
// typed over and left with a key or a click.

#include "../ShellFixture.h"

#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/ProjectViewController.h"
#include "editing/UndoRedoManager.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Project.h"
#include "model/Task.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "table/OutlineViewHideableOutline.h"
#include "table/TableCellEditor.h"
#include "table/cells/GanttTableCellEditors.h"
#include "testsupport/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTest>

namespace outlineedit {

// Every warning and critical message logged while it lives.
class WarningLog
{
public:
    WarningLog()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&WarningLog::record);
    }
    ~WarningLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList messages;

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current && type != QtDebugMsg && type != QtInfoMsg)
            s_current->messages.append(message);
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, message);
    }
    static inline WarningLog *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// "Survey" and "Design" (tasks), "Approval" (a milestone) and "Build" (a group holding "Walls"), saved
// and opened again, so that the window starts unedited with nothing to undo.
class OutlineEditTest : public shelltest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        installGanttTableCellEditors(); // as the application does at launch
        auto made = VLDocument::initWithType(VLDocument::nativeTypeName());
        Project *plan = made->project();
        testsupport::removeAllTasks(plan);
        plan->setStartDateValue(testsupport::localDate(2026, 3, 2, 8, 0));
        VLDocument *raw = made.get();
        auto add = [&](std::unique_ptr<TaskProtocolMTG> task, const QString &name, qint64 father, int day) {
            const qint64 id = plan->addTask(std::move(task));
            TaskProtocolMTG *added = plan->taskFromID(id);
            added->father(father);
            const Date start = testsupport::localDate(2026, 3, 2 + day, 8, 0);
            added->setStartDateValue(start);
            added->setEndDateValue(added->isMileStone() ? start : start.addingTimeInterval(9 * 3600.0));
            ids.insert(name, id);
            return id;
        };
        add(Task::initWithDefaultsAndTitle(QStringLiteral("Survey"), -1, -1, raw), QStringLiteral("Survey"), -1, 0);
        add(Task::initWithDefaultsAndTitle(QStringLiteral("Design"), -1, -1, raw), QStringLiteral("Design"), -1, 1);
        add(MileStone::initWithDefaultsAndTitle(QStringLiteral("Approval"), -1, -1, raw), QStringLiteral("Approval"), -1, 2);
        const qint64 group =
            add(Group::initWithDefaultsAndTitle(QStringLiteral("Build"), -1, -1, raw), QStringLiteral("Build"), -1, 3);
        add(Task::initWithDefaultsAndTitle(QStringLiteral("Walls"), -1, group, raw), QStringLiteral("Walls"), group, 3);
        plan->formWBSStrings();
        plan->reloadTasks();
        const QString package = path(QStringLiteral("outline.vpj"));
        ASSERT_TRUE(made->saveToURL(package));
        made.reset();
        VLDocument *opened = delegate->openDocument(package);
        ASSERT_NE(opened, nullptr);
        controller = delegate->windowControllerForDocument(opened);
        controller->window()->resize(1900, 800);
        controller->window()->show();
        // Focus moves, and the commits they make, reach only an active window.
        controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        settle();
        // Every column that edits in place is shown, and only those, side by side without scrolling.
        for (int column = 0; column < GanttTableColumns::count(); ++column) {
            const QString identifier = GanttTableColumns::identifier(column);
            const TableCellEditor *editor = TableCellEditors::editorForColumn(identifier);
            const bool wanted = editor && !editor->opensPopover();
            if (identifier != GanttTableColumns::kTitle && outline()->isColumnShown(identifier) != wanted)
                outline()->columnMenu()->actions().at(column)->trigger();
        }
        if (auto *split = qobject_cast<QSplitter *>(
                controller->ganttSplitViewController()->outlineSide()->parentWidget()))
            split->setSizes({1300, 600});
        settle();
    }
    void TearDown() override
    {
        panels->reviewAnswers = {ShellPanels::Review::Discard};
        if (controller)
            controller->window()->close();
        flushDeletes();
        ShellTest::TearDown();
    }

    static void settle() { testsupport::settle(4, 2); }

    VLDocument *document() const { return controller->document(); }
    Project *project() const { return document()->project(); }
    TaskProtocolMTG *task(const QString &name) const { return project()->taskFromID(ids.value(name)); }
    size_t undoSteps() const { return document()->undoManager()->undoArr().size(); }
    OutlineViewHideableOutline *outline() const
    {
        return controller->ganttSplitViewController()->ganttTableViewController()->ganttOutlineView();
    }
    GanttView *chart() const { return controller->ganttSplitViewController()->projectViewController()->ganttView(); }
    QModelIndex cell(const QString &name, const QString &column) const
    {
        return dynamic_cast<GanttTableModel *>(outline()->model())
            ->indexForTask(ids.value(name), GanttTableColumns::indexOf(column));
    }
    // Opens the cell as a person does (chosen, then edited) and answers its editor.
    QWidget *open(const QString &name, const QString &column)
    {
        const QModelIndex index = cell(name, column);
        outline()->scrollTo(index);
        outline()->setCurrentIndex(index);
        outline()->edit(index);
        settle();
        return outline()->indexWidget(index);
    }
    // The line the person types into: the editor itself, or the line of a date field.
    static QLineEdit *lineOf(QWidget *editor)
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            return line;
        return editor ? editor->findChild<QLineEdit *>() : nullptr;
    }
    // Types over the cell's text and leaves it with the key; false when the cell opened no editor.
    bool typeInto(const QString &name, const QString &column, const QString &text, Qt::Key leaveWith = Qt::Key_Return)
    {
        QLineEdit *line = lineOf(open(name, column));
        if (!line)
            return false;
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
        QTest::keyClick(line, leaveWith);
        settle();
        return true;
    }
    QString refusal() const
    {
        const QLabel *said = outline()->refusalLabel();
        return said && said->isVisible() ? said->text() : QString();
    }

    MainWindowController *controller = nullptr;
    QHash<QString, qint64> ids;
};

} // namespace outlineedit
