#pragma once

#include <QtGlobal>

class QPoint;
class QWidget;
class VLDocument;

// Asks where a paste goes relative to the target task (Before, Inside, After) in a menu at the
// pointer; without a target or a view it pastes at the end.
void execPastePositionMenu(VLDocument *document, qint64 targetTaskID, QWidget *view, const QPoint &globalPosition);
