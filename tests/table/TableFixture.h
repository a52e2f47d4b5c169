#pragma once

#include "editing/EditingFixture.h"

#include "platform/UserDefaults.h"
#include "model/Relation.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "table/OutlineViewHideableOutline.h"
#include "table/TableCellEditor.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace tabletest {

using schedtest::brokenOutline;
using schedtest::NotificationRecorder;

// A title editor as the cells issue registers one: a line edit that renames through the setter.
class LineTitleEditor : public TableCellEditor
{
public:
    QWidget *createEditor(QWidget *parent, VLDocument *, qint64) const override { return new QLineEdit(parent); }
    void setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const override
    {
        static_cast<QLineEdit *>(editor)->setText(document->project()->taskFromID(taskID)->title());
    }
    Commit commit(QWidget *editor, VLDocument *document, qint64 taskID) const override
    {
        TaskProtocolMTG *task = document->project()->taskFromID(taskID);
        const QString text = static_cast<QLineEdit *>(editor)->text();
        if (!task || text == task->title())
            return {};
        task->title(text);
        return {true, {}};
    }
};

// The editing fixture with the outline of its document, in a settings file of its own.
class TableTest : public editingtest::EditingTest
{
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        ASSERT_TRUE(settingsDir.isValid());
        UserDefaults::setStandardFileForTesting(settingsDir.filePath(QStringLiteral("defaults.ini")));
        TableCellEditors::clear();
    }
    void TearDown() override
    {
        controller.reset();
        TableCellEditors::clear();
        UserDefaults::setStandardFileForTesting(QString());
        EditingTest::TearDown();
    }

    // The outline of the document as it stands, shown at a size where every row is visible.
    void makeTable()
    {
        controller = std::make_unique<GanttTableViewController>(document.get());
        outline()->resize(900, 600);
        outline()->show();
    }
    // The rows named, the first three a chain (A before B before C), shown with every row read (and
    // so observed).
    void showChainOfThree(const QString &names)
    {
        build(names);
        ASSERT_TRUE(Relation::createDefaultFrom(id("A"), id("B"), document.get()));
        ASSERT_TRUE(Relation::createDefaultFrom(id("B"), id("C"), document.get()));
        makeTable();
        QCoreApplication::processEvents();
        outline()->viewport()->repaint();
    }
    OutlineViewHideableOutline *outline() const { return controller->ganttOutlineView(); }
    GanttTableModel *model() const { return controller->model(); }
    QModelIndex row(const QString &name, int column = 0) const { return model()->indexForTask(id(name), column); }
    // The names of the shown rows from top to bottom.
    QStringList shownRows() const
    {
        QStringList names;
        for (QModelIndex index = model()->index(0, 0); index.isValid(); index = outline()->indexBelow(index))
            names << model()->task(index)->title();
        return names;
    }
    QStringList selectedNames() const
    {
        QStringList names;
        for (qint64 selected : organizer->selectedTaskID())
            names << project->taskFromID(selected)->title();
        return names;
    }

    QTemporaryDir settingsDir;
    std::unique_ptr<GanttTableViewController> controller;
};

} // namespace tabletest
