#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>

class GanttSplitViewController;
class QColor;
class QMainWindow;
class QObject;
class QWidget;
class VLDocument;

// What the views ask of the window that shows their document. The views sit below the window and
// never include it: the main window's controller implements this, and a document without a window
// (headless use) has none, so every caller does without.
class WindowServices
{
public:
    virtual ~WindowServices() = default;

    // The services of the document's window, or null.
    static WindowServices *of(const VLDocument *document);
    // The services of the document window this widget sits in, or null.
    static WindowServices *of(const QWidget *widget);

    virtual VLDocument *document() const = 0;
    virtual QMainWindow *windowWidget() const = 0;
    // The window's controller, for tying the lifetime of something to it.
    virtual QObject *servicesObject() = 0;
    // 0 Gantt chart, 1 network diagram.
    virtual quint64 viewMode() const = 0;
    virtual QMetaObject::Connection whenViewModeChanges(QObject *context, std::function<void()> slot) = 0;
    virtual GanttSplitViewController *ganttSplitViewController() const = 0;
    virtual void synchronizeWindowTitle() = 0;
    virtual void selectionRowsWasChanged(const QList<qint64> &taskIDs, QObject *activeViewController) = 0;
    // The contacts import popover at `anchor`; `imported` hears each resource it adds.
    virtual void showContactsImport(QWidget *anchor, std::function<void(qint64 resourceID)> imported) = 0;

    // The touch strip follows edits made elsewhere.
    virtual void touchStripCompletionChanged(double percent) = 0;
    virtual void touchStripColorChanged(const QColor &color) = 0;
    virtual void touchStripAssignmentsChanged() = 0;
    virtual void touchStripTitleEditStarted() = 0;
};

// A top-level window that runs a document: how a widget inside it finds the window's services.
class ServicedWindow
{
public:
    virtual ~ServicedWindow() = default;
    virtual WindowServices *windowServices() const = 0;
};

// The alerts the views show. The application's panels answer them (tests put their own in).
class AlertPanels
{
public:
    virtual ~AlertPanels() = default;
    // Details, when given, stay folded behind the alert's details button.
    virtual void alert(QWidget *parent, const QString &message, const QString &information,
                       const QString &details = QString()) = 0;
    // Whether to go on with a change that cannot be taken back; Cancel is the default answer.
    virtual bool confirmDestructive(QWidget *parent, const QString &message, const QString &information,
                                    const QString &actionTitle) = 0;
};

// The running application as the views see it: the application delegate is the one instance.
class ApplicationServices
{
public:
    // The running application, or null (headless use).
    static ApplicationServices *shared();
    // Its panels, or null when there is no application.
    static AlertPanels *panels();

    virtual AlertPanels *alertPanels() const = 0;
    // A document's package now lies at `to`, moved there from `from` by the document itself (a rename).
    virtual void documentMoved(const QString &from, const QString &to) = 0;

protected:
    ApplicationServices();
    virtual ~ApplicationServices();
    ApplicationServices(const ApplicationServices &) = delete;
    ApplicationServices &operator=(const ApplicationServices &) = delete;
};

// The help pages. The shell says how it opens them when it is linked in; without it nothing opens.
namespace helppages {

using Opener = void (*)(QWidget *parent);
void setOpener(Opener opener);
void open(QWidget *parent);

} // namespace helppages

// How edits made outside the touch strip bring it up to date: each call reaches the strip of the
// document's own window, and does nothing for a document without a window.
namespace touchstrip {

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
