/*
 * Maps Backspace to a delete command only while the line edit is empty; everything else gives
 * None.
 */
#include "table/cells/CellSupport.h"

TableCellEditor::KeyCommand TextCellEditor::keyCommand(QWidget *editor, int key, VLDocument *, qint64) const
{
    const auto *line = qobject_cast<QLineEdit *>(editor);
    if (key == Qt::Key_Backspace && line && line->text().isEmpty())
        return KeyCommand::DeleteTask;
    return KeyCommand::None;
}
