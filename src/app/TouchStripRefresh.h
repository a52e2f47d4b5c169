#pragma once

#include <QColor>

class TouchBarManager;
class VLDocument;

// How edits made outside the touch strip bring it up to date: each call reaches the strip of the
// document's own window, and does nothing for a document without a window.
namespace touchstrip {

TouchBarManager *managerOf(const VLDocument *document);

// The completion slider shows this completion (percent).
void completionChanged(const VLDocument *document, double percent);
// The colour strip marks this colour.
void colorChanged(const VLDocument *document, const QColor &color);
// The resource strip is rebuilt and shows the last selected task's assignments.
void assignmentsChanged(const VLDocument *document);
// A title cell began editing: 0.1 s later the move buttons and collapse segments follow. The refresh
// is dropped when the window goes first.
void titleEditStarted(const VLDocument *document);

} // namespace touchstrip
