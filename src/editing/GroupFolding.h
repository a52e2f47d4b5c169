#pragma once

#include <QList>
#include <QString>

class VLDocument;

// Folding of summary tasks. A summary task keeps its collapsed state; whichever view a person folds
// it in (the outline, the chart's triangle, a menu) asks here, and every view follows kChanged, whose
// object lists the identifiers whose state changed. Folding records no undo step.
namespace GroupFolding {

inline const QString kChanged = QStringLiteral("GroupsCollapsedChanged");

// Collapses or expands the listed summary tasks of the document's project; answers those it changed.
QList<qint64> setCollapsed(VLDocument *document, const QList<qint64> &taskIDs, bool collapsed);

} // namespace GroupFolding
