/*
 * Keeps one shared table from column identifier to cell editor, which registerEditor fills,
 * editorForColumn reads and clear empties.
 */
#include "table/TableCellEditor.h"

#include <QHash>

namespace TableCellEditors {

namespace {
QHash<QString, std::shared_ptr<TableCellEditor>> &registry()
{
    static QHash<QString, std::shared_ptr<TableCellEditor>> editors;
    return editors;
}
} // namespace

void registerEditor(const QString &columnIdentifier, Factory factory)
{
    // An empty factory stores a null entry, which editorForColumn answers like a missing column.
    registry().insert(columnIdentifier, std::shared_ptr<TableCellEditor>(factory ? factory().release() : nullptr));
}

const TableCellEditor *editorForColumn(const QString &columnIdentifier)
{
    const auto found = registry().constFind(columnIdentifier);
    return found == registry().constEnd() ? nullptr : found->get();
}

void clear()
{
    registry().clear();
}

} // namespace TableCellEditors
