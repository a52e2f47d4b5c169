#pragma once

#include "document/VLDocumentController.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class MainWindowController;
class ShellApplicationInfo;
class ShellPanels;
class QWidget;

// The application's delegate: launches, keeps the shared document controller and the application
// information, gives every open document its window and carries out the File commands. One per
// process; the last window closing ends the application once edited documents were reviewed.
class AppDelegate : public QObject, private VLDocumentControllerHost
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    static AppDelegate *shared();

    // Launch: the connect-handle images, then the date library's calendar, locale and zone.
    void applicationWillFinishLaunching();
    // Opens each file in its own window, or an untitled document when there is none.
    void applicationDidFinishLaunching(const QStringList &files);
    void calendarSettings();

    VLDocumentController *documentController() { return &m_documentController; }
    ShellApplicationInfo *applicationInfo();
    QImage leftConnectImage() const { return m_leftConnectImage; }
    QImage righttConnectImage() const { return m_righttConnectImage; }

    // The dialogs; tests give their own (the delegate keeps it).
    void setPanels(std::unique_ptr<ShellPanels> panels);
    ShellPanels *panels() const { return m_panels.get(); }
    // Off in tests: closing the last window then leaves the event loop running.
    void setQuitsWhenLastWindowCloses(bool quits) { m_quitsWhenLastWindowCloses = quits; }

    // File commands.
    VLDocument *newDocument();
    // Opens a package, archive or Microsoft Project XML file in its own window; null after an alert
    // that names the file and the reason, or when the unpack panel was cancelled.
    VLDocument *openDocument(const QString &path);
    void openDocumentFromPanel(QWidget *parent);
    // Saves to the document's file, asking for one first when it has none. False when cancelled or
    // failed (after an alert).
    bool saveDocument(MainWindowController *controller);
    // Reviews every edited document, then closes every window and quits; Cancel stops it all.
    bool terminate();

    // The window's close: an edited document is reviewed (Save, Discard, Cancel) first.
    bool windowShouldClose(MainWindowController *controller);
    // After the close: the window and its views go, then the document.
    void windowDidClose(MainWindowController *controller);

    // The document of the active window (the last opened one when no window of ours is active): what
    // commands without a window of their own act on.
    VLDocument *currentDocument() const;

    const QList<MainWindowController *> &windowControllers() const { return m_windowControllers; }
    MainWindowController *windowControllerForDocument(const VLDocument *document) const;

private:
    void presentError(const QString &message, const QString &details = QString()) override;
    void showDocument(VLDocument *document) override;
    QString unpackLocationForArchive(const UnzipPanelRequest &request) override;
    QWidget *activeWindow() const;

    static AppDelegate *s_shared;
    VLDocumentController m_documentController;
    std::unique_ptr<ShellApplicationInfo> m_applicationInfo;
    std::unique_ptr<ShellPanels> m_panels;
    QImage m_leftConnectImage;
    QImage m_righttConnectImage;
    QList<MainWindowController *> m_windowControllers;
    QString m_openingPath;
    bool m_quitsWhenLastWindowCloses = true;
    bool m_terminating = false;
};
