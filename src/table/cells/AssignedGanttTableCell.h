#pragma once

#include "table/cells/TablePopover.h"
#include "table/TableCellEditor.h"

#include <QPointer>

class QListWidget;

// The list of the project's resources, checked where assigned to the task; a click assigns or removes
// one resource, one undo step per click.
class AssignedGanttTablePopoverController : public TablePopover
{
    Q_OBJECT

public:
    AssignedGanttTablePopoverController(VLDocument *document, qint64 taskID, QWidget *parent = nullptr);

    QListWidget *tableViewResource() const { return m_list; }
    // The resource shown in a row, -1 for none.
    qint64 resourceAtRow(int row) const;
    bool isChecked(int row) const;
    // Assigns the row's resource or removes its assignment.
    void didClickedRow(int row);

private:
    void getAllData();
    void checkStatus(int row);
    void popoverWillClose(bool discard) override;

    QListWidget *m_list;
    QList<qint64> m_data;
};

// The resources column: the names of the assigned resources; a click on a task or milestone opens the
// assignment popover. A group opens nothing.
class AssignedGanttTableCell : public PopoverTableCellEditor
{
public:
    void openPopover(QWidget *view, const QRect &cellRect, VLDocument *document, qint64 taskID) const override;

    // The popover now open from this column, if any.
    static AssignedGanttTablePopoverController *openController();

private:
    static QPointer<AssignedGanttTablePopoverController> s_open;
};
