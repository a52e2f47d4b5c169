/*
 * Lets views reach their window and the application without depending on either. The lookups go
 * from a document or widget to its window's services by run-time casts, and the touch strip calls
 * forward through them, doing nothing when the lookup gives null. The application and the help
 * opener sit in file-wide pointers, null until a constructor or setOpener fills them.
 */
#include "ui/WindowServices.h"

#include "document/VLDocument.h"

#include <QWidget>

namespace {
ApplicationServices *g_application = nullptr;
helppages::Opener g_helpOpener = nullptr;
}

WindowServices *WindowServices::of(const VLDocument *document)
{
    return document ? dynamic_cast<WindowServices *>(document->windowController()) : nullptr;
}

WindowServices *WindowServices::of(const QWidget *widget)
{
    // window() stops at the nearest top-level widget, so a widget inside a popup yields the popup,
    // and the cast gives null unless that is a ServicedWindow.
    const auto *window = widget ? dynamic_cast<const ServicedWindow *>(widget->window()) : nullptr;
    return window ? window->windowServices() : nullptr;
}

ApplicationServices::ApplicationServices()
{
    g_application = this;
}

ApplicationServices::~ApplicationServices()
{
    // A later instance may have taken the pointer over, so only the one still registered clears
    // it.
    if (g_application == this)
        g_application = nullptr;
}

ApplicationServices *ApplicationServices::shared()
{
    return g_application;
}

AlertPanels *ApplicationServices::panels()
{
    return g_application ? g_application->alertPanels() : nullptr;
}

namespace touchstrip {

void completionChanged(const VLDocument *document, double percent)
{
    if (WindowServices *window = WindowServices::of(document))
        window->touchStripCompletionChanged(percent);
}

void colorChanged(const VLDocument *document, const QColor &color)
{
    if (WindowServices *window = WindowServices::of(document))
        window->touchStripColorChanged(color);
}

void assignmentsChanged(const VLDocument *document)
{
    if (WindowServices *window = WindowServices::of(document))
        window->touchStripAssignmentsChanged();
}

void titleEditStarted(const VLDocument *document)
{
    if (WindowServices *window = WindowServices::of(document))
        window->touchStripTitleEditStarted();
}

} // namespace touchstrip

namespace helppages {

void setOpener(Opener opener)
{
    g_helpOpener = opener;
}

void open(QWidget *parent)
{
    if (g_helpOpener)
        g_helpOpener(parent);
}

} // namespace helppages
