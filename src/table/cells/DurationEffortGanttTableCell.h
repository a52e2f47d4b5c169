#pragma once

#include "table/cells/CellSupport.h"

// The duration and effort columns: a duration text typed in place or a step of one display unit with
// the arrow keys. Only ordinary tasks are edited; milestones and groups show their values read-only.
class DurationEffortGanttTableCell : public TextCellEditor
{
public:
    enum class Amount { Duration, Effort };
    explicit DurationEffortGanttTableCell(Amount amount) : m_amount(amount) {}

    QWidget *createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const override;
    void setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const override;
    Commit commit(QWidget *editor, VLDocument *document, qint64 taskID) const override;
    KeyCommand keyCommand(QWidget *editor, int key, VLDocument *document, qint64 taskID) const override;

private:
    Amount m_amount;
};
