#pragma once

#include "model/TextBounds.h"
#include "table/cells/CellSupport.h"

// The title column: renames the task in place, one undo step per changed title. Return asks for a
// new task after this one, Escape hands the keyboard back, Up and Down edit the neighbour's title.
class TitleGanttTableCell : public TextCellEditor
{
public:
    static constexpr int kMaxTitleLength = int(TextBounds::kName);

    QWidget *createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const override;
    void setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const override;
    Commit commit(QWidget *editor, VLDocument *document, qint64 taskID) const override;
    KeyCommand keyCommand(QWidget *editor, int key, VLDocument *document, qint64 taskID) const override;
};
