/*
 * Ties documents to windows for the life of the process. Documents come from m_documentController,
 * showDocument gives a document its window controller, and m_windowControllers lists the windows
 * that are still open. Closing runs in two steps: windowShouldClose settles unsaved changes, then
 * windowDidClose takes the controller off the list and leaves the deletions to the event loop.
 * Dialogs go through m_panels, so that object can be exchanged without touching the commands. A
 * window is deleted before its document, because its views still refer to it.
 */
#include "app/AppDelegate.h"

#include "app/MainWindowController.h"
#include "app/ShellApplicationInfo.h"
#include "app/ShellPanels.h"
#include "document/VLDocument.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "table/cells/GantTableCellEditors.h"

#include <QApplication>
#include <QFileInfo>

AppDelegate *AppDelegate::s_shared = nullptr;

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent), m_documentController(this), m_panels(std::make_unique<ShellPanels>())
{
    // The newest delegate becomes the shared one; shared() gives null before this and after that
    // delegate is destroyed.
    s_shared = this;
}

AppDelegate::~AppDelegate()
{
    // Windows (and their views) go before their documents.
    const QList<MainWindowController *> controllers = m_windowControllers;
    // The list is emptied before any window goes, so a windowDidClose arriving during the
    // deletions finds no entry and returns; the loop works on the copy.
    m_windowControllers.clear();
    for (MainWindowController *controller : controllers) {
        // The document is fetched while the controller is still intact, as it is needed after the
        // window has been deleted.
        VLDocument *document = controller->document();
        controller->windowWillClose();
        delete controller->window();
        m_documentController.removeDocument(document);
    }
    // A delegate created later may have taken over the pointer; it is left alone then.
    if (s_shared == this)
        s_shared = nullptr;
}

AppDelegate *AppDelegate::shared()
{
    return s_shared;
}

void AppDelegate::applicationWillFinishLaunching()
{
    // No iCloud on this platform: no Documents folder to prepare.
    m_leftConnectImage = QImage(QStringLiteral(":/images/icon_diagram_connect_left"));
    m_righttConnectImage = QImage(QStringLiteral(":/images/icon_diagram_connect_right"));
}

void AppDelegate::applicationDidFinishLaunching(const QStringList &files)
{
    // Calendar and cell editors are set up before the first document is created or opened below.
    calendarSettings();
    installGantTableCellEditors();
    if (files.isEmpty()) {
        newDocument();
        return;
    }
    for (const QString &file : files)
        openDocument(file);
}

void AppDelegate::calendarSettings()
{
    DateLib::setupCurrent();
}

ShellApplicationInfo *AppDelegate::applicationInfo()
{
    // Created on first use and kept, so later calls return the same object; the delegate owns it.
    if (!m_applicationInfo)
        m_applicationInfo = std::make_unique<ShellApplicationInfo>();
    return m_applicationInfo.get();
}

void AppDelegate::setPanels(std::unique_ptr<ShellPanels> panels)
{
    // Null brings back the standard dialogs, so m_panels is never null and its callers don't
    // check. The previous set is destroyed here, and pointers taken earlier from panels() die with
    // it.
    m_panels = panels ? std::move(panels) : std::make_unique<ShellPanels>();
}

QWidget *AppDelegate::activeWindow() const
{
    return QApplication::activeWindow();
}

VLDocument *AppDelegate::newDocument()
{
    VLDocument *document = m_documentController.newDocument();
    if (document)
        showDocument(document);
    return document;
}

VLDocument *AppDelegate::openDocument(const QString &path)
{
    // presentError reads this path to name the file in its title. Both ways out clear it, so a
    // later error unrelated to opening gets the general title.
    m_openingPath = path;
    if (!QFileInfo::exists(path)) {
        presentError(TQLocalized::string(QStringLiteral("The file does not exist.")));
        m_openingPath.clear();
        return nullptr;
    }
    QString error;
    VLDocument *document = m_documentController.openDocumentWithContentsOfURL(path, true, &error);
    m_openingPath.clear();
    return document;
}

void AppDelegate::openDocumentFromPanel(QWidget *parent)
{
    // A cancelled panel gives an empty list and nothing happens. A file that fails to open doesn't
    // stop the ones after it.
    for (const QString &path : m_panels->openPaths(parent))
        openDocument(path);
}

bool AppDelegate::saveDocument(MainWindowController *controller)
{
    VLDocument *document = controller ? controller->document() : nullptr;
    if (!document)
        return false;
    QString error;
    bool saved = false;
    if (document->fileURL().isEmpty()) {
        QString path = m_panels->savePath(controller->window(), document->displayName());
        if (path.isEmpty())
            return false;
        // Only the part after the last dot counts: "plan.VPJ" stays as it is, "plan" becomes
        // "plan.vpj" and "plan.v2" becomes "plan.v2.vpj".
        if (QFileInfo(path).suffix().compare(QLatin1String("vpj"), Qt::CaseInsensitive) != 0)
            path += QStringLiteral(".vpj");
        saved = document->saveToURL(path, &error);
    } else {
        saved = document->saveDocument(&error);
    }
    if (!saved) {
        m_panels->alert(controller->window(),
                        TQLocalized::string(QStringLiteral("The document “%1” could not be saved."))
                            .arg(document->displayName()),
                        error);
        return false;
    }
    // A first save gives the document its file, so the window title is brought up to date
    // afterwards.
    controller->synchronizeWindowTitle();
    return true;
}

bool AppDelegate::windowShouldClose(MainWindowController *controller)
{
    VLDocument *document = controller->document();
    // While terminate() closes the windows, their changes have already been reviewed, so nobody is
    // asked twice.
    if (m_terminating || !document || !document->isDocumentEdited() || document->isDiscardable())
        return true;
    switch (m_panels->reviewChanges(controller->window(), document->displayName())) {
    case ShellPanels::Review::Save:
        // A cancelled or failed save returns false, which keeps the window open and the changes
        // with it.
        return saveDocument(controller);
    case ShellPanels::Review::Discard:
        return true;
    case ShellPanels::Review::Cancel:
        break;
    }
    return false;
}

void AppDelegate::windowDidClose(MainWindowController *controller)
{
    // Removal doubles as the guard: a second call for the same controller stops here, so window
    // and document are deleted once.
    if (!m_windowControllers.removeOne(controller))
        return;
    VLDocument *document = controller->document();
    MainWindow *window = controller->window();
    window->hide();
    // Out of the window's own close handling: the window and all its views go, then the document.
    QMetaObject::invokeMethod(
        this,
        [this, window, document] {
            // Runs on a later turn of the event loop, since the window can't be deleted while its
            // own close handling is on the stack. The list is tested at that point, so a window
            // opened in the meantime keeps the application running.
            delete window;
            m_documentController.removeDocument(document);
            if (m_windowControllers.isEmpty() && m_quitsWhenLastWindowCloses)
                QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}

bool AppDelegate::terminate()
{
    // All reviews come before the first close: Cancel at the third window leaves all three open,
    // though saves already made stay.
    for (MainWindowController *controller : std::as_const(m_windowControllers)) {
        if (!windowShouldClose(controller))
            return false;
    }
    m_terminating = true;
    // Closing a window can shorten m_windowControllers through windowDidClose, so the loop walks a
    // copy.
    const QList<MainWindowController *> controllers = m_windowControllers;
    for (MainWindowController *controller : controllers)
        controller->window()->close();
    m_terminating = false;
    // Covers only a start with no windows at all; otherwise the deferred step in windowDidClose
    // quits after the last one.
    if (m_windowControllers.isEmpty() && controllers.isEmpty() && m_quitsWhenLastWindowCloses)
        QCoreApplication::quit();
    return true;
}

VLDocument *AppDelegate::currentDocument() const
{
    // An active dialog is no controller's window, so it too leads to the document controller's
    // answer below.
    QWidget *active = activeWindow();
    for (MainWindowController *controller : m_windowControllers) {
        if (controller->window() == active)
            return controller->document();
    }
    return m_documentController.currentDocument();
}

MainWindowController *AppDelegate::windowControllerForDocument(const VLDocument *document) const
{
    for (MainWindowController *controller : m_windowControllers) {
        if (controller->document() == document)
            return controller;
    }
    return nullptr;
}

void AppDelegate::presentError(const QString &message, const QString &details)
{
    QString title = TQLocalized::string(QStringLiteral("The document could not be opened."));
    // With "/tmp/plan.vpj" being opened the title names "plan.vpj". The message itself goes below
    // the title as the informative text.
    if (!m_openingPath.isEmpty())
        title = TQLocalized::string(QStringLiteral("The document “%1” could not be opened."))
                    .arg(QFileInfo(m_openingPath).fileName());
    m_panels->alert(activeWindow(), title, message, details);
}

void AppDelegate::showDocument(VLDocument *document)
{
    // A document has one window at most: showing it again brings the existing one forward.
    if (MainWindowController *existing = windowControllerForDocument(document)) {
        existing->window()->raise();
        existing->window()->activateWindow();
        return;
    }
    auto *controller = new MainWindowController();
    m_windowControllers.append(controller);
    controller->setDocument(document);
    controller->window()->setWindowIcon(applicationInfo()->appIcon());
    controller->window()->show();
}

QString AppDelegate::unpackLocationForArchive(const UnzipPanelRequest &request)
{
    return m_panels->unpackPath(activeWindow(), request);
}
