#pragma once

#include <QtGlobal>

#include <functional>

class QMenu;
class QPoint;
class QWidget;
class VLDocument;

// Where a paste goes relative to a target task: Before, Inside, After. The target is asked for when
// an item is chosen, so a menu kept open still pastes at the task the row shows then.
QMenu *makePastePositionMenu(VLDocument *document, std::function<qint64()> targetTaskID, QWidget *parent);

// The single "Paste" that pastes with no target task.
QMenu *makePasteMenu(VLDocument *document, QWidget *parent);

// Asks where a paste goes in a position menu at the pointer; without a target or a view it pastes at
// the end.
void execPastePositionMenu(VLDocument *document, qint64 targetTaskID, QWidget *view, const QPoint &globalPosition);
