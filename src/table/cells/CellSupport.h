#pragma once

#include "table/TableCellEditor.h"
#include "ui/controls/CellSupport.h"

// A cell edited as one line of text: Backspace in an empty field asks to delete the selected tasks.
class TextCellEditor : public TableCellEditor
{
public:
    KeyCommand keyCommand(QWidget *editor, int key, VLDocument *document, qint64 taskID) const override;
};
