#pragma once

#include "table/cells/CellSupport.h"

// The completion and task-cost columns: a number typed in place and read whole when the edit ends.
// Group rows are read-only; a milestone is 0 or 100 per cent complete.
class CompletedCostGanttTableCell : public TextCellEditor
{
public:
    enum class Amount { Completed, TaskCost };
    explicit CompletedCostGanttTableCell(Amount amount) : m_amount(amount) {}

    QWidget *createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const override;
    void setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const override;
    Commit commit(QWidget *editor, VLDocument *document, qint64 taskID) const override;

private:
    Amount m_amount;
};
