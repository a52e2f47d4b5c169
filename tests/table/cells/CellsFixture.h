/*
 * Fixture for tests that edit tasks through the table's cell editors. Its helpers run an editor
 * through the sequence the table uses, createEditor(), setEditorData() and commit(), without
 * needing a view. A test typically takes state() and steps() before an edit and compares them
 * after it and after an undo. Tests that need the real view call makeTable() themselves.
 */
#pragma once

#include "../TableFixture.h"
#include "testsupport/TestSupport.h"

#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "model/Relation.h"
#include "model/TaskHelper.h"
#include "table/GanttTableColumns.h"
#include "table/cells/GanttTableCellEditors.h"

namespace cellstest {

using schedtest::NotificationRecorder;
using testsupport::localDate;


// The outline with every cell editor registered, over "A,B,m1,G{x}" unless a test builds its own.
class CellsTest : public tabletest::TableTest
{
protected:
    // The base SetUp() clears the editor registry, so the editors can only be installed after it.
    // The base TearDown() clears them again.
    void SetUp() override
    {
        TableTest::SetUp();
        installGanttTableCellEditors();
        build(QStringLiteral("A,B,m1,G{x}"));
    }

    const TableCellEditor *cell(const QString &column) const { return TableCellEditors::editorForColumn(column); }
    int column(const QString &identifier) const { return GanttTableColumns::indexOf(identifier); }

    // The cell's editor as the outline opens it, given `text` as if typed, then committed.
    TableCellEditor::Commit type(const QString &columnID, const QString &name, const QString &text)
    {
        const TableCellEditor *editor = cell(columnID);
        std::unique_ptr<QWidget> widget(editor->createEditor(&parent, document.get(), id(name)));
        // A cell may open no editor, as for groups in some columns. The message makes that show up
        // as a refusal instead of a crash.
        if (!widget)
            return {false, QStringLiteral("no editor")};
        editor->setEditorData(widget.get(), document.get(), id(name));
        auto *line = qobject_cast<QLineEdit *>(widget.get());
        // The text is replaced by insert() and not setText(), because insert() checks the result
        // against the line edit's validator, as typing does.
        line->selectAll();
        line->del();
        line->insert(text);
        return editor->commit(widget.get(), document.get(), id(name));
    }
    // Commits the text the editor starts with, as if the person left the cell without typing.
    TableCellEditor::Commit leaveAsShown(const QString &columnID, const QString &name)
    {
        // Expects a cell that opens an editor; there is no fallback as in type().
        const TableCellEditor *editor = cell(columnID);
        std::unique_ptr<QWidget> widget(editor->createEditor(&parent, document.get(), id(name)));
        editor->setEditorData(widget.get(), document.get(), id(name));
        return editor->commit(widget.get(), document.get(), id(name));
    }

    // Everything the cells can change, for "undo restores exactly".
    QString state() const
    {
        // One line per task in order of position, so a moved task changes the text as much as an
        // edited one.
        QStringList lines;
        for (TaskProtocolMTG *t : project->tasksSortedByPosition(project->projectTasks())) {
            QStringList resources;
            for (auto it = t->resources().cbegin(); it != t->resources().cend(); ++it)
                resources << QString::number(it.key());
            // Sorted so that the order in which the container yields its keys cannot make two
            // equal states differ.
            resources.sort();
            lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11")
                         .arg(t->title())
                         .arg(t->duration())
                         .arg(t->effort())
                         .arg(t->startDate() ? t->startDate()->timeIntervalSinceReferenceDate() : -1)
                         .arg(t->endDate() ? t->endDate()->timeIntervalSinceReferenceDate() : -1)
                         .arg(double(t->completedValue()))
                         .arg(t->taskCost())
                         .arg(TaskHelper::prerequisitesStringWithTask(t))
                         .arg(TaskHelper::dependenciesStringWithTask(t))
                         .arg(resources.join(QLatin1Char(',')))
                         .arg(t->notes());
        }
        return lines.join(QLatin1Char('\n'));
    }
    // The total on the undo stack; subtract an earlier reading to count the steps of one edit.
    size_t steps() const { return document->undoManager()->undoArr().size(); }

    // Parent of the editors opened without a view. The helpers hold each editor in a unique_ptr,
    // which deletes it before this widget goes, so it is not deleted twice.
    QWidget parent;
};

} // namespace cellstest
