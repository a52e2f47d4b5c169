#pragma once

#include "table/cells/CellSupport.h"

// The predecessors and successors columns: relation text typed in place and reconciled with the
// task's relations of that direction (removed, new lag, created) as one undo step.
class RelationGanttTableCell : public TextCellEditor
{
public:
    enum class Direction { Predecessors, Successors };
    explicit RelationGanttTableCell(Direction direction) : m_direction(direction) {}

    QWidget *createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const override;
    void setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const override;
    Commit commit(QWidget *editor, VLDocument *document, qint64 taskID) const override;

    // Brings the task's relations of the direction into line with the text.
    Commit applyText(const QString &text, VLDocument *document, qint64 taskID) const;

private:
    QString shownText(VLDocument *document, qint64 taskID) const;

    Direction m_direction;
};
