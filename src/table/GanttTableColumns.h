#pragma once

#include <QColor>
#include <QList>
#include <QString>

class VLDocument;
class TaskProtocolMTG;

// One column of the task outline: its identifier (what stored states and cell editors name), its
// English title and whether it shows on a first start. The title column is always shown.
struct GanttTableColumn
{
    QString identifier;
    QString englishTitle;
    bool shownAtFirst = false;
};

namespace GanttTableColumns {

// The seventeen columns in their first-start order.
const QList<GanttTableColumn> &all();
int count();
// Index of an identifier in `all`, -1 when unknown.
int indexOf(const QString &identifier);
QString identifier(int column);
// The localised header title.
QString title(int column);
inline const QString kTitle = QStringLiteral("title");

// What the outline shows itself when no cell editor answers: the read-only texts of every column.
QString readOnlyText(const QString &identifier, VLDocument *document, const TaskProtocolMTG *task);
// Read-only columns and group rows of derived values draw in the "not enabled" colour.
QColor textColor(const QString &identifier, VLDocument *document, const TaskProtocolMTG *task);

// The key paths of a task whose change may alter any cell of its row.
const QList<QString> &observedKeyPaths();

} // namespace GanttTableColumns
