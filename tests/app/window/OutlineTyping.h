#pragma once

#include "table/OutlineViewHideableOutline.h"

#include <QLineEdit>
#include <QTest>

// Types the text over the cell's own and leaves the edit with Return, as a person does; false when the
// cell opened no line to type into.
inline bool typeIntoCell(OutlineViewHideableOutline *outline, const QModelIndex &index, const QString &text)
{
    outline->setColumnHidden(index.column(), false);
    outline->setCurrentIndex(index);
    outline->edit(index);
    auto *line = qobject_cast<QLineEdit *>(outline->indexWidget(index));
    if (!line)
        return false;
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    return true;
}
