#pragma once

#include "document/VLDocumentController.h"
#include "ui/WindowServices.h"

#include <QFutureWatcherBase>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class OpenProgress;
class DocumentRecovery;
class InstanceChannel;
class MainWindowController;
class ShellApplicationInfo;
class ShellPanels;
class TemplateManager;
class TemplatePreferencesWindowController;
class TerminationSignals;
class QWidget;
struct ExportRequest;

// The application's delegate: launches, keeps the shared document controller and the application
// information, gives every open document its window and carries out the File commands. One per
// process; the last window closing ends the application once edited documents were reviewed.
class AppDelegate : public QObject, public ApplicationServices, private VLDocumentControllerHost
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    static AppDelegate *shared();

    // Launch: the connect-handle images, then the date library's calendar, locale and zone.
    void applicationWillFinishLaunching();
    // Offers back what an earlier run left unsaved, then opens each file in its own window, or an
    // untitled document when there is neither.
    // A package another instance of ours has open is handed to it, to bring its window forward, and
    // is not opened here; the first instance to start listens for such requests.
    // Files are opened from the event loop once it runs; launchFinished() tells when all were tried
    // (at once when there were none).
    void applicationDidFinishLaunching(const QStringList &files);
    // The launch's files are still waiting to be opened.
    bool isLaunching() const { return m_launching; }
    // Every file of the launch went to the instance that had it open: nothing failed, nothing to show.
    bool launchHandedEverythingOver() const { return m_launchHandedEverythingOver; }
    // The channel to other running instances (none in tests unless set; the delegate keeps it).
    void setInstanceChannel(std::unique_ptr<InstanceChannel> channel);
    InstanceChannel *instanceChannel() const { return m_instanceChannel.get(); }
    void calendarSettings();

    VLDocumentController *documentController() { return &m_documentController; }
    ShellApplicationInfo *applicationInfo();
    QImage leftConnectImage() const { return m_leftConnectImage; }
    QImage rightConnectImage() const { return m_rightConnectImage; }

    // The dialogs; tests give their own (the delegate keeps it).
    void setPanels(std::unique_ptr<ShellPanels> panels);
    ShellPanels *panels() const { return m_panels.get(); }
    AlertPanels *alertPanels() const override;
    void documentMoved(const QString &from, const QString &to) override;
    // Off in tests: closing the last window then leaves the event loop running.
    void setQuitsWhenLastWindowCloses(bool quits) { m_quitsWhenLastWindowCloses = quits; }

    // How long after the last edit a document autosaves; 0 turns autosave off. Applies to the
    // windows opened from then on.
    static constexpr int kDefaultAutosaveDelay = 5000;
    void setAutosaveDelay(int milliseconds) { m_autosaveDelay = milliseconds; }
    // How long an open runs before its progress shows (tests show it at once).
    void setOpenProgressDelay(int milliseconds) { m_openProgressDelay = milliseconds; }
    // Where documents keep their recovery copies (the XDG data folder unless set, tests set their own
    // before the first document opens).
    void setRecoveryFolder(const QString &folder);
    DocumentRecovery *recovery();
    // Reopens the recovery copies an earlier run left, after asking; the documents recovered. At most
    // this many windows open at one start: each holds a whole plan, and a folder of hundreds of copies
    // would take gigabytes. The rest stay in the folder for the next start, and an alert says so.
    static constexpr int kRecoveredWindowsAtOnce = 10;
    QList<VLDocument *> recoverDocuments();

    // File commands.
    VLDocument *newDocument();
    // Opens a package, archive or Microsoft Project XML file in its own window; null after an alert
    // that names the file and the reason, or, with nothing said, when the unpack panel or the open's
    // progress was cancelled. A long open shows its progress over `over`'s window (the active window
    // when none is given), or over the whole program when there is no window.
    VLDocument *openDocument(const QString &path, QWidget *over = nullptr);
    // Copies stopped saves left beside a package that opened are judged on a worker once its window
    // shows, and what became of them is told when it is known; a copy found newer than the package
    // goes back under the name, and the window shows it, unless the document was edited or saved
    // meanwhile. Waits until every judging begun so far is settled and told (tests, benchmarks).
    void waitForStoppedSavesJudged();
    void openDocumentFromPanel(QWidget *parent);
    // File ▸ Open Recent: opens the entry; one that is gone leaves the list, with an alert saying so.
    VLDocument *openRecentDocument(const QString &path);
    // Saves to the document's file, asking for one first when it has none, and asking what to do when
    // the package changed on disk since it was read or saved, also when another save got there while
    // this one was under way. False when cancelled or failed (after an alert).
    bool saveDocument(MainWindowController *controller);
    // File ▸ Save: as saveDocument, but a document with its own package unchanged on disk is written on
    // the worker while the window goes on; the title, Open Recent or the alert follow when it ended.
    void startSavingDocument(MainWindowController *controller);
    // Asks where to save, then saves there (an existing package is replaced through the safe save).
    bool saveDocumentAs(MainWindowController *controller);
    // File ▸ Save As…: as saveDocumentAs, but the package is written on the worker while the window
    // goes on; the window takes the package's name, or the alert is shown, once it ended.
    void startSavingDocumentAs(MainWindowController *controller);
    // An untitled copy of the document as it is now, in a window of its own.
    VLDocument *duplicateDocument(MainWindowController *controller);
    // After asking, the document as last saved replaces the edited one in a new window; false when
    // cancelled, when there is nothing to revert or when the file cannot be read (after an alert).
    bool revertDocumentToSaved(MainWindowController *controller);
    // The Export panel, then the export of the window's document.
    bool exportDocumentFromPanel(MainWindowController *controller);
    // Writes the document in the format asked, always under the format's extension. A failure is
    // shown with its reason and leaves any earlier file of that name as it was. The archive holds the
    // document as it is now, unsaved edits included, and leaves its package as last saved.
    bool exportDocument(MainWindowController *controller, const ExportRequest &request);

    // Templates: the manager of the template folder (tests give their own), a new untitled document
    // from one, the window's document saved as a template under a name asked for, and the
    // template preferences window.
    TemplateManager *templateManager();
    VLDocument *openTemplate(const QString &fileName);
    bool saveAsTemplate(MainWindowController *controller);
    TemplatePreferencesWindowController *showTemplatePreferences();
    TemplatePreferencesWindowController *templatePreferencesWindowController() const;

    // Reviews every edited document (Save, Discard, Cancel), then closes every window and quits;
    // Cancel stops it all.
    bool terminate();
    // From now on a termination signal (a logout, a shutdown, a closed terminal, Ctrl+C) ends the
    // program with nothing asked: the edited documents' work is written to their recovery copies, kept
    // for the next start to offer back as after a crash, and the packages' lock files go.
    void endOnTerminationSignals();

    // The window's close: a save in flight ends first, its progress shown while it takes long (Cancel
    // keeps the window, and the save goes on); then an edited document is reviewed (Save, Discard,
    // Cancel).
    bool windowShouldClose(MainWindowController *controller);
    // After the close: the window and its views go, then the document.
    void windowDidClose(MainWindowController *controller);

    // About: the one About window, in front.
    void about();

    // The document of the active window (the last opened one when no window of ours is active): what
    // commands without a window of their own act on.
    VLDocument *currentDocument() const;

    const QList<MainWindowController *> &windowControllers() const { return m_windowControllers; }
    MainWindowController *windowControllerForDocument(const VLDocument *document) const;

signals:
    // Every file of the launch was opened, handed over or refused.
    void launchFinished();

private:
    // The settings file could not be written: said over the window in front.
    void tellSettings(const QString &message, const QString &information);
    void presentError(const QString &message, const QString &details = QString()) override;
    void showDocument(VLDocument *document) override;
    void presentNotice(VLDocument *document, const QString &message) override;
    QString unpackLocationForArchive(const UnzipPanelRequest &request) override;
    QWidget *activeWindow() const;
    // Waits for the window's save in flight, showing its progress over the window: false when the
    // person cancelled the wait (the save goes on).
    bool waitForSaveShowingProgress(MainWindowController *controller);
    void prepareAutosave(VLDocument *document);
    // A recovery copy that could not be opened: named with the reason, then deleted or kept for the
    // next start, as the person chooses.
    void keepOrDeleteUnrecoverableCopy(const QString &copy, const QString &reason);
    void cascade(MainWindowController *controller, MainWindowController *previous);
    // Where a new window of `size` goes after the window at `previous`, on a screen whose free area is
    // `available`; it keeps at least `minimum`.
    static QRect nextWindowFrame(const QRect &previous, const QSize &size, const QRect &available, const QSize &minimum);
    // With `inBackground`, answers whether the save was started; its end is told as it comes.
    bool saveDocumentTo(MainWindowController *controller, QString path, bool inBackground = false);
    void closeWithoutReview(MainWindowController *controller);
    // The window of an open cancelled after it was made goes with its document, nothing asked or kept.
    void discardOpened(VLDocument *document);
    // The same for a window that could not get the memory to show its plan, telling why; while an open
    // is under way, once it is through.
    void discardLackingMemory(VLDocument *document);
    // The window's document gives way to `fresh`, read from its package, shown in a window of its own;
    // what the old one held goes unsaved.
    VLDocument *replaceDocument(MainWindowController *controller, std::unique_ptr<VLDocument> fresh);
    void judgeStoppedSavesBeside(VLDocument *document, const QString &path);
    bool handOverToRunningInstance(const QString &path);
    void finishLaunching();
    [[noreturn]] void endForSignal(int signal);
    bool bringForward(const QString &packagePath);

    static AppDelegate *s_shared;
    VLDocumentController m_documentController;
    std::unique_ptr<ShellApplicationInfo> m_applicationInfo;
    std::unique_ptr<ShellPanels> m_panels;
    // Those in use when a signal came, kept alive under any of their dialogs still open.
    std::unique_ptr<ShellPanels> m_panelsBeforeEnding;
    QImage m_leftConnectImage;
    QImage m_rightConnectImage;
    QList<MainWindowController *> m_windowControllers;
    QString m_openingPath;
    // The open under way with its progress: the window it shows is built under that progress, and a
    // notice about the file waits until the open is through.
    OpenProgress *m_openProgress = nullptr;
    QList<std::pair<VLDocument *, QString>> m_pendingNotices;
    // While set, a failed open's alert is kept here instead of shown: the open is tried again.
    QStringList *m_heldErrors = nullptr;
    // The judgings of copies beside opened packages still running.
    QList<QFutureWatcherBase *> m_stoppedSavesJudgings;
    std::unique_ptr<DocumentRecovery> m_recovery;
    QString m_recoveryFolder;
    int m_autosaveDelay = kDefaultAutosaveDelay;
    int m_openProgressDelay = -1;
    bool m_quitsWhenLastWindowCloses = true;
    std::unique_ptr<InstanceChannel> m_instanceChannel;
    std::unique_ptr<TerminationSignals> m_terminationSignals;
    bool m_launchHandedEverythingOver = false;
    bool m_launching = false;
    bool m_terminating = false;
    QPointer<TemplatePreferencesWindowController> m_templatePreferences;
};
