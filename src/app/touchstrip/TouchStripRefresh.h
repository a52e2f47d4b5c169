#pragma once

#include "ui/WindowServices.h"

class TouchBarManager;
class VLDocument;

// The touch strip of the document's window, or null for a document without a window. The views
// reach the strip through touchstrip:: in ui/WindowServices.h, which the
// window controller answers.
namespace touchstrip {

TouchBarManager *managerOf(const VLDocument *document);

} // namespace touchstrip
