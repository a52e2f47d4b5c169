#include "app/startup/AppDelegate.h"

#include "app/help/AboutWindowController.h"
#include "app/exchange/DocumentExport.h"
#include "app/exchange/ExportFormats.h"
#include "app/window/MainWindowController.h"
#include "app/startup/RecentDocuments.h"
#include "app/exchange/TemplateWindows.h"
#include "msxml/MSPDocumentExchange.h"
#include "app/startup/InstanceChannel.h"
#include "app/startup/OpenProgress.h"
#include "network/NetworkDiagramPrinting.h"
#include "app/startup/ShellApplicationInfo.h"
#include "app/startup/ShellPanels.h"
#include "app/startup/TerminationSignals.h"
#include "document/DocumentRecovery.h"
#include "document/PackageOpenLock.h"
#include "document/TemplateManager.h"
#include "document/VLDocument.h"
#include "document/VLDocumentPackage.h"
#include "platform/CallWithin.h"
#include "platform/DateLib.h"
#include "platform/FileKind.h"
#include "platform/Localized.h"
#include "platform/MemoryShortage.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/WorkProgress.h"
#include "chart/pane/GanttSplitViewController.h"
#include "table/GanttTableViewController.h"
#include "table/OutlineViewHideableOutline.h"
#include "table/cells/GanttTableCellEditors.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

AppDelegate *AppDelegate::s_shared = nullptr;

namespace {

// The alert's first line over what became of the copies a stopped save left beside a package: its
// text below says, copy by copy, which went and which stayed.
QString stoppedSavesHeading(bool putBack, const QString &name)
{
    return putBack ? TQLocalized::string(QStringLiteral("The document “%1” was put back.")).arg(name)
                   : TQLocalized::string(QStringLiteral("Copies of “%1” were found beside it.")).arg(name);
}

// While the program ends for a signal nobody is there to answer: what would be told is not shown.
class QuietPanels : public ShellPanels
{
public:
    void alert(QWidget *, const QString &, const QString &, const QString &) override {}
};

// When a signal ends the program: how long the recovery copies may go without any of them advancing
// before those still being written are given up (one that advances is waited for: a logout gives tens
// of seconds), then how long a save in flight is given to end once they are written, then how long the
// removal of the packages' lock files and the note are each given. A file system that stops answering
// holds none of it longer.
constexpr int kCopyStallAtSignalMs = 5000;
constexpr int kSaveWaitAtSignalMs = 2000;
constexpr int kLockRemovalAtSignalMs = 500;
constexpr int kNoteAtSignalMs = 500;

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent), m_documentController(this), m_panels(std::make_unique<ShellPanels>()),
      m_recoveryFolder(DocumentRecovery::defaultFolder())
{
    s_shared = this;
    // Microsoft Project XML files open through the exchange layer, which sits above the controller.
    mspdocument::installImport(m_documentController);
    // Told once, as a recovery copy that cannot be written is: the settings post it once until a
    // write succeeds again, and once when they are kept for this run only.
    NotificationCenter::defaultCenter().addObserver(
        static_cast<QObject *>(this), UserDefaults::kWriteFailedNotification, [this](const Notification &notification) {
            tellSettings(TQLocalized::string(QStringLiteral("The settings could not be saved.")),
                         notification.object.toString());
        });
    NotificationCenter::defaultCenter().addObserver(
        static_cast<QObject *>(this), UserDefaults::kKeptForThisRunNotification,
        [this](const Notification &notification) {
            tellSettings(TQLocalized::string(QStringLiteral("The settings are kept for this run only.")),
                         notification.object.toString());
        });
}

void AppDelegate::tellSettings(const QString &message, const QString &information)
{
    QWidget *window = activeWindow();
    if (!window && !m_windowControllers.isEmpty())
        window = m_windowControllers.last()->window();
    m_panels->alert(window, message, information);
}

AppDelegate::~AppDelegate()
{
    // Their workers hold the copies' locks and read files beside the packages.
    for (QFutureWatcherBase *judging : std::as_const(m_stoppedSavesJudgings))
        judging->waitForFinished();
    qDeleteAll(std::exchange(m_stoppedSavesJudgings, {}));
    delete m_templatePreferences.data();
    // Windows (and their views) go before their documents.
    const QList<MainWindowController *> controllers = m_windowControllers;
    m_windowControllers.clear();
    for (MainWindowController *controller : controllers) {
        VLDocument *document = controller->document();
        controller->windowWillClose();
        delete controller->window();
        m_documentController.removeDocument(document);
    }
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
    m_rightConnectImage = QImage(QStringLiteral(":/images/icon_diagram_connect_right"));
}

void AppDelegate::applicationDidFinishLaunching(const QStringList &files)
{
    calendarSettings();
    installGanttTableCellEditors();
    const QList<VLDocument *> recovered = recoverDocuments();
    if (files.isEmpty()) {
        if (recovered.isEmpty())
            newDocument();
        finishLaunching();
        return;
    }
    // The files open from the event loop: a large one takes seconds, and the program answers the
    // desktop meanwhile.
    m_launching = true;
    QMetaObject::invokeMethod(
        this,
        [this, files, recoveredAny = !recovered.isEmpty()] {
            qsizetype handedOver = 0;
            for (const QString &file : files) {
                if (handOverToRunningInstance(file))
                    ++handedOver;
                else
                    openDocument(file);
            }
            m_launchHandedEverythingOver = handedOver == files.size() && !recoveredAny;
            finishLaunching();
        },
        Qt::QueuedConnection);
}

void AppDelegate::finishLaunching()
{
    m_launching = false;
    if (m_instanceChannel && !m_windowControllers.isEmpty())
        m_instanceChannel->listen([this](const QString &path) { return bringForward(path); });
    emit launchFinished();
}

void AppDelegate::setInstanceChannel(std::unique_ptr<InstanceChannel> channel)
{
    m_instanceChannel = std::move(channel);
}

bool AppDelegate::handOverToRunningInstance(const QString &path)
{
    if (!m_instanceChannel || VLDocumentController::documentKindForPath(path) != VLDocumentController::DocumentKind::Native
        || m_documentController.documentForURL(path))
        return false;
    const QString package = VLDocumentController::canonicalPackagePath(path);
    if (!QFileInfo(package).isDir())
        return false;
    // Free here: opening takes it as usual. Held elsewhere: the holder is asked; when it cannot be
    // reached, opening refuses with the holder's process as before.
    if (PackageOpenLock::acquire(package))
        return false;
    return m_instanceChannel->askToRaise(package) == InstanceChannel::Answer::Taken;
}

bool AppDelegate::bringForward(const QString &packagePath)
{
    VLDocument *document = m_documentController.documentForURL(packagePath);
    MainWindowController *controller = document ? windowControllerForDocument(document) : nullptr;
    if (!controller)
        return false;
    QWidget *window = controller->window();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    return true;
}

void AppDelegate::setRecoveryFolder(const QString &folder)
{
    m_recovery.reset();
    m_recoveryFolder = folder;
}

DocumentRecovery *AppDelegate::recovery()
{
    if (!m_recovery)
        m_recovery = std::make_unique<DocumentRecovery>(m_recoveryFolder);
    return m_recovery.get();
}

QList<VLDocument *> AppDelegate::recoverDocuments()
{
    QList<VLDocument *> recovered;
    QStringList superseded;
    const QStringList copies = recovery()->orphanedCopies(&superseded);
    if (copies.isEmpty()) {
        recovery()->removeOrphanedSessions();
        return recovered;
    }
    qsizetype left = 0;
    const bool keptAtEnd = std::all_of(copies.begin(), copies.end(), &DocumentRecovery::wasKeptAtEnd);
    // Of copies of one package that nothing orders, the newest goes back over it.
    QHash<QString, QString> newestForPackage;
    for (const QString &copy : copies) {
        if (const QString package = DocumentRecovery::copyInfo(copy).packagePath; !package.isEmpty())
            newestForPackage.insert(QFileInfo(package).absoluteFilePath(), copy);
    }
    // The lineages whose latest copy did not come back: their older copies stay for the next start.
    QSet<QByteArray> unrecovered;
    if (m_panels->offerRecovery(activeWindow(), int(copies.size()), keptAtEnd)) {
        for (const QString &copy : copies) {
            const QByteArray lineage = DocumentRecovery::copyInfo(copy).lineage;
            if (recovered.size() >= kRecoveredWindowsAtOnce) {
                recovery()->leaveForNextStart(copy);
                unrecovered.insert(lineage);
                ++left;
                continue;
            }
            // Taken into this run's folder first: a second crash keeps it recoverable.
            const QString adopted = recovery()->adopt(copy);
            QString error;
            QString lost;
            std::unique_ptr<VLDocument> document =
                adopted.isEmpty() ? nullptr : VLDocument::recoverFromCopy(adopted, &error, &lost);
            if (!document) {
                if (adopted.isEmpty())
                    error = TQLocalized::string(QStringLiteral("The copy could not be taken out of the folder it was left in."));
                keepOrDeleteUnrecoverableCopy(adopted.isEmpty() ? copy : adopted, error);
                unrecovered.insert(lineage);
                continue;
            }
            // A saved document's work goes back over its package, unless another running instance
            // or a window here has it open, or a newer copy of it does: then it comes back untitled,
            // under a name of its own, to be saved elsewhere.
            if (!document->fileURL().isEmpty()) {
                const QString package = document->fileURL();
                std::shared_ptr<PackageOpenLock> lock =
                    m_documentController.documentForURL(package) || newestForPackage.value(package) != copy
                    ? nullptr
                    : PackageOpenLock::acquire(package);
                if (lock) {
                    document->setOpenLock(std::move(lock));
                } else {
                    document->setFileURL(QString());
                    document->setDisplayName(QFileInfo(package).completeBaseName());
                }
            }
            VLDocument *added = m_documentController.addDocument(std::move(document));
            showDocument(added);
            recovered.append(added);
            if (!lost.isEmpty()) {
                MainWindowController *controller = windowControllerForDocument(added);
                m_panels->alert(controller ? controller->window() : activeWindow(),
                                TQLocalized::string(QStringLiteral("Some files of “%1” could not be recovered."))
                                    .arg(added->displayName()),
                                lost);
            }
        }
    }
    for (const QString &copy : std::as_const(superseded)) {
        if (unrecovered.contains(DocumentRecovery::copyInfo(copy).lineage))
            recovery()->keepForNextStart(copy);
    }
    recovery()->removeOrphanedSessions();
    if (left > 0)
        m_panels->alert(activeWindow(),
                        TQLocalized::string(QStringLiteral("%1 of the %2 recovered documents were opened."))
                            .arg(recovered.size())
                            .arg(recovered.size() + left),
                        TQLocalized::string(QStringLiteral("The other %1 stay in %2 and are offered again at the next "
                                                           "start, %3 at a time."))
                            .arg(left)
                            .arg(QDir::toNativeSeparators(recovery()->folder()))
                            .arg(kRecoveredWindowsAtOnce));
    return recovered;
}

void AppDelegate::keepOrDeleteUnrecoverableCopy(const QString &copy, const QString &reason)
{
    const RecoveryCopyInfo info = DocumentRecovery::copyInfo(copy);
    const QString name = !info.packagePath.isEmpty() ? QFileInfo(info.packagePath).fileName()
        : !info.displayName.isEmpty()                ? info.displayName
                                                     : TQLocalized::string(QStringLiteral("Untitled"));
    // Kept unless the person deletes it: it is offered again at the next start, and can be taken
    // out of the folder by hand meanwhile.
    const bool remove = m_panels->confirmDestructive(
        activeWindow(), TQLocalized::string(QStringLiteral("The unsaved work of “%1” could not be recovered.")).arg(name),
        (reason.isEmpty() ? TQLocalized::string(QStringLiteral("Its recovery copy cannot be read.")) : reason)
            + QStringLiteral("\n\n")
            + TQLocalized::string(QStringLiteral("The copy stays in %1 and is offered again at the next start until you "
                                                 "delete it."))
                  .arg(QDir::toNativeSeparators(recovery()->folder())),
        TQLocalized::string(QStringLiteral("Delete Copy")));
    if (remove)
        DocumentRecovery::removeCopy(copy);
    else
        recovery()->keepForNextStart(copy);
}

void AppDelegate::prepareAutosave(VLDocument *document)
{
    document->setAutosavePostponer([] { return QGuiApplication::mouseButtons() != Qt::NoButton; });
    if (m_autosaveDelay > 0) {
        // A folder that cannot be made now is asked for again at each autosave, which fails and
        // says why until it can.
        const auto copyPath = [this](QString *error) {
            const QString path = recovery()->newCopyPath();
            if (path.isEmpty() && error)
                *error = TQLocalized::string(QStringLiteral("The recovery folder “%1” cannot be written."))
                             .arg(QDir::toNativeSeparators(recovery()->folder()));
            return path;
        };
        document->setRecoveryPathSource(copyPath);
        if (document->recoveryURL().isEmpty())
            document->setRecoveryURL(copyPath(nullptr));
    }
    document->setAutosaveDelay(m_autosaveDelay);
}

void AppDelegate::calendarSettings()
{
    DateLib::setupCurrent();
}

ShellApplicationInfo *AppDelegate::applicationInfo()
{
    if (!m_applicationInfo)
        m_applicationInfo = std::make_unique<ShellApplicationInfo>();
    return m_applicationInfo.get();
}

AlertPanels *AppDelegate::alertPanels() const
{
    return m_panels.get();
}

void AppDelegate::documentMoved(const QString &from, const QString &to)
{
    RecentDocuments::replace(from, to);
}

void AppDelegate::setPanels(std::unique_ptr<ShellPanels> panels)
{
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

VLDocument *AppDelegate::openDocument(const QString &given, QWidget *over)
{
    // "Plan.vpj/", as a shell completes a folder, names the package, not a nameless file inside it.
    QString path = given;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    m_openingPath = path;
    // A recovery copy belongs to the recovery folder: opened in place it would be saved there, and
    // removed under that window once the document it is a copy of is saved.
    if (recovery()->holds(path)) {
        presentError(TQLocalized::string(QStringLiteral("It is a recovery copy that Velmora keeps of unsaved work, so it is "
                                                        "not opened as a document. While the document it belongs to is "
                                                        "open, that work is in its window; otherwise Velmora offers it "
                                                        "back at its next start.")));
        m_openingPath.clear();
        return nullptr;
    }
    // A save stopped between its two renames leaves the package under another name: it is put back
    // before anything looks for it, and the person is told once the open is through. Beside a package
    // that lies under its name, reading it and the copies may take many seconds: it opens as it is, and
    // the copies are judged away from this thread once its window shows.
    const bool native = VLDocumentController::documentKindForPath(path) == VLDocumentController::DocumentKind::Native;
    struct stat named {};
    const bool judgeLater = native && ::lstat(QFile::encodeName(path).constData(), &named) == 0 && S_ISDIR(named.st_mode)
        && !m_documentController.documentForURL(path) && VLDocumentPackage::hasCopiesOfStoppedSaves(path);
    VLDocumentPackage::StoppedSaves stopped =
        native && !judgeLater ? VLDocument::restoreInterruptedSave(path) : VLDocumentPackage::StoppedSaves{};
    // Copies kept beside a package that opened are told too; beside one that did not, the failure tells them.
    const auto tellRestored = [&](VLDocument *opened) {
        if (stopped.told.isEmpty() || (!stopped.putBack && !opened))
            return;
        MainWindowController *controller = opened ? windowControllerForDocument(opened) : nullptr;
        const QString name = QFileInfo(path).fileName();
        m_panels->alert(controller ? controller->window() : activeWindow(),
                        stoppedSavesHeading(stopped.putBack, name), stopped.told);
    };
    if (!QFileInfo::exists(path)) {
        // Copies a stopped save left beside the name are told of, with what can be done with them.
        const QString undecodable = FileKind::undecodableName(path);
        presentError(!stopped.told.isEmpty() ? stopped.told
                     : undecodable.isEmpty() ? TQLocalized::string(QStringLiteral("The file does not exist."))
                                             : undecodable);
        m_openingPath.clear();
        return nullptr;
    }
    QString error;
    // Over the window the open was asked from; at the start, over the whole program.
    OpenProgress progress(over ? over->window() : activeWindow(), QFileInfo(path).fileName(),
                          m_openProgressDelay >= 0 ? m_openProgressDelay : OpenProgress::kShowAfterMs);
    const size_t documentsBefore = m_documentController.documents().size();
    OpenProgress *outer = std::exchange(m_openProgress, &progress);
    QStringList heldErrors;
    m_heldErrors = judgeLater ? &heldErrors : nullptr;
    m_documentController.setStoppedSavesLeftToCaller(judgeLater);
    VLDocument *document = m_documentController.openDocumentWithContentsOfURL(path, true, &error, progress.reader());
    m_documentController.setStoppedSavesLeftToCaller(false);
    m_heldErrors = nullptr;
    bool settledFirst = false;
    if (judgeLater && !document && !progress.reader()->stopped()) {
        // The package under the name does not open: the copies decide what does, before it is read again.
        stopped = VLDocument::restoreInterruptedSave(path);
        settledFirst = true;
        document = m_documentController.openDocumentWithContentsOfURL(path, true, &error, progress.reader());
    }
    m_openProgress = outer;
    const QList<std::pair<VLDocument *, QString>> notices = std::exchange(m_pendingNotices, {});
    // A Cancel taken while the window was built, or while the bar stood at its end: the plan does not
    // stay. A package open already, only brought to the front, stays as it was.
    const bool added = document && m_documentController.documents().size() > documentsBefore;
    if (!progress.finish() && added) {
        discardOpened(document);
        document = nullptr;
    }
    // A window that could not get the memory to show the plan goes now, and says why.
    if (MainWindowController *controller = added && document ? windowControllerForDocument(document) : nullptr;
        controller && controller->lackedMemory()) {
        discardLackingMemory(document);
        document = nullptr;
    }
    for (const auto &[noticed, message] : notices) {
        if (noticed == document)
            presentNotice(noticed, message);
    }
    m_openingPath.clear();
    tellRestored(document);
    if (document && judgeLater && !settledFirst)
        judgeStoppedSavesBeside(document, path);
    if (document)
        RecentDocuments::note(path);
    return document;
}

void AppDelegate::judgeStoppedSavesBeside(VLDocument *document, const QString &path)
{
    using Judged = std::shared_ptr<VLDocumentPackage::StoppedSavesJudged>;
    // The folder under the name as it opened: a save meanwhile swaps another one in.
    struct stat opened {};
    ::lstat(QFile::encodeName(path).constData(), &opened);
    auto *judging = new QFutureWatcher<Judged>();
    m_stoppedSavesJudgings.append(judging);
    connect(judging, &QFutureWatcherBase::finished, this, [this, judging, document, path, opened] {
        m_stoppedSavesJudgings.removeOne(judging);
        judging->deleteLater();
        const Judged judged = judging->result();
        const auto &documents = m_documentController.documents();
        const bool open = std::any_of(documents.begin(), documents.end(),
                                      [document](const auto &item) { return item.get() == document; })
            && m_documentController.documentForURL(path) == document;
        struct stat now {};
        const bool sameFolder = ::lstat(QFile::encodeName(path).constData(), &now) == 0 && now.st_dev == opened.st_dev
            && now.st_ino == opened.st_ino;
        // Work on the document since it opened stays: nothing moves under it.
        const bool mayPutBack = open && sameFolder && !document->isDocumentEdited() && !document->isSaving();
        const VLDocumentPackage::StoppedSaves settled = VLDocumentPackage::settleStoppedSaves(*judged, nullptr, mayPutBack);
        MainWindowController *controller = open ? windowControllerForDocument(document) : nullptr;
        QString told = settled.told;
        if (settled.putBack && controller) {
            // The window showed the package that now lies aside under a visible name.
            auto fresh = std::make_unique<VLDocument>();
            QString error;
            if (fresh->readFromURL(path, &error, nullptr, false)) {
                VLDocument *added = replaceDocument(controller, std::move(fresh));
                controller = windowControllerForDocument(added);
            } else {
                told += QStringLiteral("\n\n") + error;
            }
        }
        if (told.isEmpty())
            return;
        const QString name = QFileInfo(path).fileName();
        m_panels->alert(controller ? controller->window() : activeWindow(),
                        stoppedSavesHeading(settled.putBack, name), told);
    });
    judging->setFuture(QtConcurrent::run([path] { return VLDocumentPackage::judgeStoppedSaves(path); }));
}

void AppDelegate::waitForStoppedSavesJudged()
{
    while (!m_stoppedSavesJudgings.isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
}

VLDocument *AppDelegate::replaceDocument(MainWindowController *controller, std::unique_ptr<VLDocument> fresh)
{
    VLDocument *document = controller->document();
    fresh->updateChangeCount(VLDocument::kChangeCleared);
    fresh->setOpenLock(document->openLock());
    // What the old one held is thrown away, not autosaved on the way out.
    document->setAutosaveDelay(0);
    document->updateChangeCount(VLDocument::kChangeCleared);
    closeWithoutReview(controller);
    VLDocument *added = m_documentController.addDocument(std::move(fresh));
    showDocument(added);
    return added;
}

void AppDelegate::discardOpened(VLDocument *document)
{
    if (MainWindowController *controller = windowControllerForDocument(document)) {
        m_windowControllers.removeOne(controller);
        // The frame kept for the file stays as it was: this window never really opened.
        const QString frameKey =
            document->fileURL().isEmpty() ? QString() : MainWindowController::frameKeyForFile(document->fileURL());
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        const QByteArray frame = frameKey.isEmpty() ? QByteArray() : defaults.dataForKey(frameKey);
        controller->windowWillClose();
        if (!frameKey.isEmpty()) {
            if (frame.isEmpty())
                defaults.removeObjectForKey(frameKey);
            else
                defaults.setData(frame, frameKey);
        }
        delete controller->window();
    }
    m_documentController.removeDocument(document);
}

void AppDelegate::discardLackingMemory(VLDocument *document)
{
    MainWindowController *controller = windowControllerForDocument(document);
    if (!controller || !controller->lackedMemory())
        return;
    // An alert over the window (that of its recovery copy, say) is answered first: it lives in a
    // frame further down, and would go with the window.
    bool alertOver = false;
    for (QObject *above = QApplication::activeModalWidget(); above && !alertOver; above = above->parent())
        alertOver = above == controller->window();
    if (m_openProgress || alertOver) {
        QTimer::singleShot(50, this, [this, document] { discardLackingMemory(document); });
        return;
    }
    const QString name = document->fileURL().isEmpty() ? document->displayName() : QFileInfo(document->fileURL()).fileName();
    discardOpened(document);
    m_panels->alert(activeWindow(), TQLocalized::string(QStringLiteral("The document “%1” could not be opened.")).arg(name),
                    MemoryShortage::openRefusal(name));
}

VLDocument *AppDelegate::openRecentDocument(const QString &path)
{
    if (!QFileInfo::exists(path) && !VLDocumentPackage::hasCopiesOfStoppedSaves(path)) {
        RecentDocuments::remove(path);
        m_panels->alert(activeWindow(),
                        TQLocalized::string(QStringLiteral("The document “%1” could not be opened.")).arg(QFileInfo(path).fileName()),
                        TQLocalized::string(QStringLiteral("It is no longer at %1, so it was taken off Open Recent."))
                            .arg(QDir::toNativeSeparators(path)));
        return nullptr;
    }
    return openDocument(path);
}

void AppDelegate::openDocumentFromPanel(QWidget *parent)
{
    for (const QString &path : m_panels->openPaths(parent))
        openDocument(path, parent);
}

bool AppDelegate::saveDocument(MainWindowController *controller)
{
    VLDocument *document = controller ? controller->document() : nullptr;
    if (!document)
        return false;
    if (document->fileURL().isEmpty())
        return saveDocumentAs(controller);
    // Where nothing can be written (a read-only file system) neither a save nor a replacing one can
    // work: only saving elsewhere is offered.
    if (const QString reason = document->packageFolderNotWritable(); !reason.isEmpty())
        return m_panels->saveElsewhere(controller->window(), document->displayName(),
                                       QFileInfo(document->fileURL()).absolutePath(), reason)
            && saveDocumentAs(controller);
    // A change already on disk is asked about at once; otherwise the save checks again while it holds
    // the package's lock, and a save elsewhere in between is asked about the same way.
    bool changed = document->packageChangedOnDisk();
    // A package marked read-only is replaced only when the person says so.
    if (!changed && document->packageIsReadOnly()) {
        switch (m_panels->replaceReadOnlyPackage(controller->window(), document->displayName())) {
        case ShellPanels::DiskChange::Overwrite:
            return saveDocumentTo(controller, document->fileURL());
        case ShellPanels::DiskChange::SaveAs:
            return saveDocumentAs(controller);
        case ShellPanels::DiskChange::Cancel:
            return false;
        }
    }
    if (!changed) {
        QString error;
        if (document->saveDocument(&error, &changed)) {
            controller->synchronizeWindowTitle();
            RecentDocuments::note(document->fileURL());
            return true;
        }
        if (!changed) {
            m_panels->alert(controller->window(),
                            TQLocalized::string(QStringLiteral("The document “%1” could not be saved.")).arg(document->displayName()),
                            error);
            return false;
        }
    }
    switch (m_panels->packageChangedOnDisk(controller->window(), document->displayName())) {
    case ShellPanels::DiskChange::Overwrite:
        break;
    case ShellPanels::DiskChange::SaveAs:
        return saveDocumentAs(controller);
    case ShellPanels::DiskChange::Cancel:
        return false;
    }
    return saveDocumentTo(controller, document->fileURL());
}

void AppDelegate::startSavingDocument(MainWindowController *controller)
{
    VLDocument *document = controller ? controller->document() : nullptr;
    if (!document)
        return;
    // A save in flight (a Save As among them) is followed by this one without waiting for it: the
    // window stays free, and this one checks the package that save leaves once it saved.
    if (!document->isSaving()) {
        if (document->fileURL().isEmpty()) {
            startSavingDocumentAs(controller);
            return;
        }
        // Where the save has to ask first (the package changed on disk, is read-only or lies where nothing
        // can be written) it asks as before.
        if (document->packageChangedOnDisk() || document->packageIsReadOnly()
            || !document->packageFolderNotWritable().isEmpty()) {
            saveDocument(controller);
            return;
        }
    }
    QPointer<MainWindowController> window(controller);
    document->startSaveDocument([this, window, document](bool saved, const QString &error, bool changed) {
        if (saved) {
            RecentDocuments::note(document->fileURL());
            if (window)
                window->synchronizeWindowTitle();
            return;
        }
        if (!window)
            return;
        if (!changed) {
            m_panels->alert(window->window(),
                            TQLocalized::string(QStringLiteral("The document “%1” could not be saved.")).arg(document->displayName()),
                            error);
            return;
        }
        // Another save got to the package meanwhile: asked about once this one has fully ended.
        QMetaObject::invokeMethod(
            this,
            [this, window] {
                if (window)
                    saveDocument(window);
            },
            Qt::QueuedConnection);
    });
}

bool AppDelegate::saveDocumentAs(MainWindowController *controller)
{
    VLDocument *document = controller ? controller->document() : nullptr;
    if (!document)
        return false;
    QString path = m_panels->savePath(controller->window(), document->displayName());
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().compare(QLatin1String("vpj"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".vpj");
    return saveDocumentTo(controller, path);
}

void AppDelegate::startSavingDocumentAs(MainWindowController *controller)
{
    VLDocument *document = controller ? controller->document() : nullptr;
    if (!document)
        return;
    // A save in flight is not waited for: this one follows it (see VLDocument::startSaveToURL).
    QString path = m_panels->savePath(controller->window(), document->displayName());
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().compare(QLatin1String("vpj"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".vpj");
    saveDocumentTo(controller, path, true);
}

bool AppDelegate::saveDocumentTo(MainWindowController *controller, QString path, bool inBackground)
{
    VLDocument *document = controller->document();
    path = QFileInfo(path).absoluteFilePath();
    QString error;
    // A package inside another one would be lost in it; a package open in another window would end
    // up with two documents writing over each other.
    const QString outer = PackageSaveDialog::enclosingPackage(path);
    VLDocument *other = m_documentController.documentForURL(path);
    if (!outer.isEmpty())
        error = TQLocalized::string(QStringLiteral("A project cannot be saved inside the project “%1”."))
                    .arg(QFileInfo(outer).fileName());
    else if (other && other != document)
        error = TQLocalized::string(QStringLiteral("“%1” is open in another window. Close it there first, or choose another name."))
                    .arg(QFileInfo(path).fileName());
    // Nor is a package that another running instance has open written over.
    std::shared_ptr<PackageOpenLock> lock;
    if (error.isEmpty()) {
        lock = PackageOpenLock::acquire(path, &error);
    }
    const auto alert = [this](MainWindowController *window, VLDocument *saving, const QString &reason) {
        m_panels->alert(window->window(),
                        TQLocalized::string(QStringLiteral("The document “%1” could not be saved.")).arg(saving->displayName()),
                        reason);
    };
    if (inBackground && error.isEmpty()) {
        QPointer<MainWindowController> window(controller);
        // The lock passes to the document once the package is its file; a failed save lets it go.
        auto held = std::make_shared<std::shared_ptr<PackageOpenLock>>(std::move(lock));
        const bool started = document->startSaveToURL(
            path,
            [window, document, path, held, alert](bool saved, const QString &reason, bool) {
                if (saved) {
                    document->setOpenLock(std::move(*held));
                    RecentDocuments::note(path);
                    if (window)
                        window->synchronizeWindowTitle();
                    return;
                }
                held->reset();
                if (window)
                    alert(window, document, reason);
            },
            &error);
        if (!started)
            alert(controller, document, error);
        return started;
    }
    const bool saved = error.isEmpty() && document->saveToURL(path, &error);
    if (saved)
        document->setOpenLock(std::move(lock));
    if (!saved) {
        alert(controller, document, error);
        return false;
    }
    controller->synchronizeWindowTitle();
    RecentDocuments::note(path);
    return true;
}

bool AppDelegate::windowShouldClose(MainWindowController *controller)
{
    VLDocument *document = controller->document();
    // A save in flight ends first: it may leave nothing to ask about.
    if (document && !waitForSaveShowingProgress(controller))
        return false;
    if (m_terminating || !document || !document->isDocumentEdited() || document->isDiscardable())
        return true;
    switch (m_panels->reviewChanges(controller->window(), document->displayName())) {
    case ShellPanels::Review::Save:
        return saveDocument(controller);
    case ShellPanels::Review::Discard:
        return true;
    case ShellPanels::Review::Cancel:
        break;
    }
    return false;
}

bool AppDelegate::waitForSaveShowingProgress(MainWindowController *controller)
{
    VLDocument *document = controller->document();
    if (!document->isSaving())
        return true;
    // A slow disk may take long: the window stays painted and the bar shows how much is written. It
    // names the package being written, which a Save As names only once it is written.
    QPointer<MainWindow> window(controller->window());
    const QString name = QFileInfo(document->savingURL()).fileName();
    WorkProgress progress(window, QStringLiteral("SaveWaitProgress"), name,
                          TQLocalized::string(QStringLiteral("Saving “%1”… The window closes once it is saved; Cancel "
                                                             "keeps it open while the save goes on."))
                              .arg(name),
                          1);
    while (!document->waitForSave(WorkProgress::turnEveryMs() / 2)) {
        qint64 written = 0;
        qint64 total = 0;
        document->saveProgress(&written, &total);
        if (total > 0 && total != progress.total())
            progress.setTotal(total);
        if (!progress.step(written) || !window)
            return false;
    }
    // A Cancel taken as the save ended keeps the window too.
    return progress.finish() && window;
}

void AppDelegate::windowDidClose(MainWindowController *controller)
{
    if (!m_windowControllers.removeOne(controller))
        return;
    VLDocument *document = controller->document();
    MainWindow *window = controller->window();
    window->hide();
    // Out of the window's own close handling: the window and all its views go, then the document.
    QMetaObject::invokeMethod(
        this,
        [this, window, document] {
            delete window;
            m_documentController.removeDocument(document);
            if (m_windowControllers.isEmpty() && m_quitsWhenLastWindowCloses)
                QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}

bool AppDelegate::terminate()
{
    // Every edited document is asked about: a package changes only when the person says so. Waiting
    // for a save lets events through, which may open or close windows meanwhile.
    const QList<MainWindowController *> reviewed = m_windowControllers;
    for (MainWindowController *controller : reviewed) {
        if (m_windowControllers.contains(controller) && !windowShouldClose(controller))
            return false;
    }
    m_terminating = true;
    const QList<MainWindowController *> controllers = m_windowControllers;
    for (MainWindowController *controller : controllers)
        controller->window()->close();
    m_terminating = false;
    if (m_windowControllers.isEmpty() && controllers.isEmpty() && m_quitsWhenLastWindowCloses)
        QCoreApplication::quit();
    return true;
}

void AppDelegate::endOnTerminationSignals()
{
    if (!m_terminationSignals)
        m_terminationSignals = std::make_unique<TerminationSignals>([this](int signal) { endForSignal(signal); });
}

void AppDelegate::endForSignal(int signal)
{
    // The session is ending: nobody is there to answer a question, and the signal may have come into
    // a dialog's loop, which is never returned to. What was not saved goes to the recovery copies
    // first, from what the documents hold (a copy already written that holds it is kept as it is), and
    // is made durable before anything asks the packages' folders; the next start offers it back. A
    // copy is waited for while it advances, however slowly. A save in flight is given a few seconds
    // after that: one that cannot end (its package held by another process, or on a share that stopped
    // answering) leaves its document unsaved, and its thread ends with the process. The packages' lock
    // files go where that can be done in time, so that no other instance finds them held by a process
    // that is gone; nothing is asked of a folder where a save is still being written (it may be held
    // on a share), whose lock files name this process, which the next start judges gone. The note that
    // the copies were kept is written only once every copy was.
    m_panelsBeforeEnding = std::exchange(m_panels, std::make_unique<QuietPanels>());
    QElapsedTimer waited;
    waited.start();
    const auto left = [&waited](qint64 bound) { return int(std::max<qint64>(0, bound - waited.elapsed())); };
    const auto &documents = m_documentController.documents();
    QList<VLDocument *> ending;
    for (const std::unique_ptr<VLDocument> &document : documents) {
        document->startCopyBeforeEnding();
        ending.append(document.get());
        TerminationSignals::endingAdvances();
    }
    const QList<VLDocument *> copied =
        VLDocument::finishCopiesBeforeEnding(ending, kCopyStallAtSignalMs, [] { TerminationSignals::endingAdvances(); });
    const bool kept = copied.size() == ending.size();
    // Only where the copy ended: a save that ends removes its document's copy, which waits for it.
    const qint64 savesUntil = waited.elapsed() + kSaveWaitAtSignalMs;
    for (VLDocument *document : copied)
        document->waitForSave(left(savesUntil));
    // By their paths alone (as saved to, and as the lock found them): asking the file system there is
    // what is to be avoided.
    QSet<QString> foldersBeingWritten;
    for (VLDocument *document : ending) {
        if (const QString package = document->packageBeingWritten(); !package.isEmpty()) {
            foldersBeingWritten.insert(QFileInfo(package).absolutePath());
            if (const std::shared_ptr<PackageOpenLock> lock = document->openLock())
                foldersBeingWritten.insert(QFileInfo(lock->packagePath()).absolutePath());
        }
    }
    const qint64 locksUntil = waited.elapsed() + kLockRemovalAtSignalMs;
    for (VLDocument *document : ending) {
        const std::shared_ptr<PackageOpenLock> lock = document->openLock();
        // Kept, not let go: letting the last holder go removes the file.
        if (lock && foldersBeingWritten.contains(QFileInfo(lock->packagePath()).absolutePath()))
            continue;
        if (lock)
            lock->removeFileWithin(left(locksUntil));
        document->setOpenLock(nullptr);
    }
    if (m_recovery && kept)
        callWithin(kNoteAtSignalMs, [recovery = m_recovery.get()] { recovery->noteEndedWithCopiesKept(); });
    m_instanceChannel.reset();
    TerminationSignals::endBy(signal);
}

void AppDelegate::about()
{
    ShellApplicationInfo *info = applicationInfo();
    AboutWindowController::defaultController()->showWindow(info->sitePath(), info->supportPath());
}

VLDocument *AppDelegate::currentDocument() const
{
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
    if (m_heldErrors) {
        m_heldErrors->append(message);
        return;
    }
    QString title = TQLocalized::string(QStringLiteral("The document could not be opened."));
    if (!m_openingPath.isEmpty())
        title = TQLocalized::string(QStringLiteral("The document “%1” could not be opened."))
                    .arg(QFileInfo(m_openingPath).fileName());
    m_panels->alert(activeWindow(), title, message, details);
}

void AppDelegate::presentNotice(VLDocument *document, const QString &message)
{
    // Told once the open is through, and only if the plan stays.
    if (m_openProgress) {
        m_pendingNotices.append({document, message});
        return;
    }
    MainWindowController *controller = windowControllerForDocument(document);
    QString title = TQLocalized::string(QStringLiteral("The plan does not keep everything the file holds as it was."));
    if (!m_openingPath.isEmpty())
        title = TQLocalized::string(QStringLiteral("The plan does not keep everything “%1” holds as it was."))
                    .arg(QFileInfo(m_openingPath).fileName());
    m_panels->alert(controller ? controller->window() : activeWindow(), title, message);
}

void AppDelegate::showDocument(VLDocument *document)
{
    if (MainWindowController *existing = windowControllerForDocument(document)) {
        existing->window()->raise();
        existing->window()->activateWindow();
        return;
    }
    MainWindowController *previous = m_windowControllers.isEmpty() ? nullptr : m_windowControllers.last();
    auto *controller = new MainWindowController();
    m_windowControllers.append(controller);
    controller->setDocument(document);
    // Not at once: the window's own build may be what ran out, and it is still on the stack.
    connect(controller, &MainWindowController::memoryRanOut, this,
            [this, document] { discardLackingMemory(document); }, Qt::QueuedConnection);
    prepareAutosave(document);
    cascade(controller, previous);
    controller->window()->setWindowIcon(applicationInfo()->appIcon());
    // Built under the open's progress: its Cancel is heard until the plan is drawn.
    if (OpenProgress *progress = m_openProgress)
        controller->showBuildingViews([progress](int done, int total) { return progress->building(done, total); });
    else
        controller->window()->show();
}

void AppDelegate::cascade(MainWindowController *controller, MainWindowController *previous)
{
    // A window that reopens at its own saved frame stays there.
    VLDocument *document = controller->document();
    if (!previous || (!document->fileURL().isEmpty()
                      && !UserDefaults::standardUserDefaults()
                              .dataForKey(MainWindowController::frameKeyForFile(document->fileURL()))
                              .isEmpty()))
        return;
    MainWindow *window = controller->window();
    const QScreen *screen = previous->window()->screen() ? previous->window()->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    window->setGeometry(nextWindowFrame(previous->window()->geometry(), window->geometry().size(), available,
                                        window->minimumSize()));
}

QRect AppDelegate::nextWindowFrame(const QRect &previous, const QSize &size, const QRect &available, const QSize &minimum)
{
    // One title bar's step down and to the right of the last window.
    constexpr int kStep = 28;
    auto within = [&available](QRect frame) {
        frame.setRight(std::min(frame.right(), available.right()));
        frame.setBottom(std::min(frame.bottom(), available.bottom()));
        return frame;
    };
    QRect frame(previous.topLeft() + QPoint(kStep, kStep), size);
    if (!available.isValid())
        return frame;
    // Near the edge of the screen a window gives up width and height to keep the step; only once it
    // would be smaller than half the screen does the run start again in the corner.
    frame = within(frame);
    const QSize smallest = minimum.expandedTo(available.size() / 2).boundedTo(available.size());
    if (frame.width() < smallest.width() || frame.height() < smallest.height())
        frame = within(QRect(available.topLeft() + QPoint(kStep, kStep), size));
    return frame;
}

QString AppDelegate::unpackLocationForArchive(const UnzipPanelRequest &request)
{
    return m_panels->unpackPath(activeWindow(), request);
}

VLDocument *AppDelegate::duplicateDocument(MainWindowController *controller)
{
    VLDocument *document = controller ? controller->document() : nullptr;
    if (!document)
        return nullptr;
    QString error;
    std::unique_ptr<VLDocument> copy = document->duplicateDocument(&error);
    if (!copy) {
        m_panels->alert(controller->window(),
                        TQLocalized::string(QStringLiteral("The document “%1” could not be duplicated.")).arg(document->displayName()),
                        error);
        return nullptr;
    }
    VLDocument *added = m_documentController.addDocument(std::move(copy));
    showDocument(added);
    return added;
}

void AppDelegate::closeWithoutReview(MainWindowController *controller)
{
    const bool terminating = m_terminating;
    m_terminating = true; // no review: the person already chose
    controller->window()->close();
    m_terminating = terminating;
}

bool AppDelegate::revertDocumentToSaved(MainWindowController *controller)
{
    VLDocument *document = controller ? controller->document() : nullptr;
    if (document)
        document->waitForSave(); // the last save is the one reverted to
    if (!document || document->fileURL().isEmpty() || !document->isDocumentEdited())
        return false;
    if (!m_panels->confirmRevert(controller->window(), document->displayName()))
        return false;
    // Read first: a package that cannot be read leaves the edited document as it is.
    auto saved = std::make_unique<VLDocument>();
    QString error;
    if (!saved->readFromURL(document->fileURL(), &error)) {
        m_panels->alert(controller->window(),
                        TQLocalized::string(QStringLiteral("The document “%1” could not be reverted.")).arg(document->displayName()),
                        error);
        return false;
    }
    replaceDocument(controller, std::move(saved));
    return true;
}

bool AppDelegate::exportDocumentFromPanel(MainWindowController *controller)
{
    VLDocument *document = controller ? controller->document() : nullptr;
    if (!document || !document->project())
        return false;
    const ExportRequest request = m_panels->exportRequest(
        controller->window(), document->fileURL().isEmpty() ? document->displayName() : document->fileURL());
    if (request.path.isEmpty())
        return false;
    return exportDocument(controller, request);
}

bool AppDelegate::exportDocument(MainWindowController *controller, const ExportRequest &request)
{
    VLDocument *document = controller ? controller->document() : nullptr;
    if (!document || !document->project() || request.path.isEmpty())
        return false;
    const QString path = ExportFormats::pathWithExtension(QFileInfo(request.path).absoluteFilePath(), request.format);
    QString error;
    bool written = false;
    switch (request.format) {
    case ExportFormats::MicrosoftProjectXML:
    case ExportFormats::Archive: {
        // Written on a worker while the window goes on; a failure, or what other programs will not
        // read as the plan holds it, is told once it ended.
        QPointer<MainWindowController> window(controller);
        const QString name = document->displayName();
        auto notice = std::make_shared<QString>();
        written = DocumentExport::startFileExport(
            this, controller->window(), document, request.format, path,
            [this, window, name, notice, file = QFileInfo(path).fileName()](bool done, const QString &reason) {
                if (!done && !reason.isEmpty())
                    m_panels->alert(window ? window->window() : nullptr,
                                    TQLocalized::string(QStringLiteral("The document “%1” could not be exported.")).arg(name),
                                    reason);
                else if (done && !notice->isEmpty())
                    m_panels->alert(window ? window->window() : nullptr,
                                    TQLocalized::string(QStringLiteral("Other programs do not read everything “%1” holds as the plan has it."))
                                        .arg(file),
                                    *notice);
            },
            &error, notice.get());
        break;
    }
    case ExportFormats::PDF:
    case ExportFormats::PNG:
    case ExportFormats::TIFF:
    case ExportFormats::JPEG:
        if (request.content == ExportFormats::NetworkDiagram) {
            // One page or one picture of the whole diagram.
            written = exportNetworkDiagram(document, path,
                                           QByteArray(ExportFormats::formats().at(request.format).extension), &error,
                                           controller->window());
            if (!written && error.isEmpty())
                return false; // cancelled
            break;
        }
        written = DocumentExport::exportChartAndOutline(
            document, ExportFormats::printContentType(request.content), request.format, path,
            [this, controller](const QStringList &existing) { return m_panels->confirmReplaceFiles(controller->window(), existing); },
            &error, nullptr, controller->window());
        if (!written && error.isEmpty())
            return false; // the person kept the files there
        break;
    default:
        return false;
    }
    if (!written)
        m_panels->alert(controller->window(),
                        TQLocalized::string(QStringLiteral("The document “%1” could not be exported.")).arg(document->displayName()),
                        error);
    return written;
}

TemplateManager *AppDelegate::templateManager()
{
    return applicationInfo()->templateManager();
}

VLDocument *AppDelegate::openTemplate(const QString &fileName)
{
    QString error;
    std::unique_ptr<VLDocument> document = templateManager()->openTemplate(fileName, &error);
    if (!document) {
        m_panels->alert(activeWindow(),
                        TQLocalized::string(QStringLiteral("The template “%1” could not be opened.")).arg(QFileInfo(fileName).completeBaseName()),
                        error);
        return nullptr;
    }
    VLDocument *added = m_documentController.addDocument(std::move(document));
    showDocument(added);
    if (MainWindowController *controller = windowControllerForDocument(added)) {
        if (GanttSplitViewController *split = controller->ganttSplitViewController()) {
            if (GanttTableViewController *table = split->ganttTableViewController())
                if (OutlineViewHideableOutline *outline = table->ganttOutlineView())
                    outline->sizeToFitAllColumn();
        }
    }
    return added;
}

bool AppDelegate::saveAsTemplate(MainWindowController *controller)
{
    VLDocument *document = controller ? controller->document() : nullptr;
    if (!document)
        return false;
    QString proposed = document->displayName();
    if (proposed.endsWith(QLatin1String(".vpj"), Qt::CaseInsensitive))
        proposed.chop(4);
    const QString typed = m_panels->templateName(controller->window(), proposed);
    if (typed.isEmpty())
        return false;
    QString error;
    if (!templateManager()->saveTemplate(typed, document, &error)) {
        m_panels->alert(controller->window(),
                        TQLocalized::string(QStringLiteral("The document could not be saved as a template.")), error);
        return false;
    }
    controller->synchronizeWindowTitle();
    return true;
}

TemplatePreferencesWindowController *AppDelegate::showTemplatePreferences()
{
    if (m_templatePreferences && m_templatePreferences->isVisible()) {
        m_templatePreferences->raise();
        m_templatePreferences->activateWindow();
        return m_templatePreferences;
    }
    delete m_templatePreferences.data();
    m_templatePreferences = new TemplatePreferencesWindowController(templateManager());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_templatePreferences->move(screen->availableGeometry().center() - m_templatePreferences->rect().center());
    m_templatePreferences->show();
    return m_templatePreferences;
}

TemplatePreferencesWindowController *AppDelegate::templatePreferencesWindowController() const
{
    return m_templatePreferences;
}
