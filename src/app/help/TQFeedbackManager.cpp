/*
 * Composes a feedback message and hands it to the desktop's mail program, with a saved copy of the
 * current project when the person agrees. The question box leads either to a plain message or to
 * one with a copy; both start from the same text and end in one launch step. That step does not
 * wait for the outcome: a failed launch comes back through a callback, which raises an alert.
 * Folders made for copies are remembered in the shared manager and deleted as the application
 * quits, because the mail program may read the attachment long after the launch.
 */
#include "app/help/TQFeedbackManager.h"

#include "app/help/AboutWindowController.h"
#include "app/startup/AppDelegate.h"
#include "app/window/MainWindowController.h"
#include "app/startup/ShellApplicationInfo.h"
#include "app/startup/ShellPanels.h"
#include "document/VLDocument.h"
#include "document/WorkWithFileSystem.h"
#include "platform/ApplicationInfo.h"
#include "platform/Date.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "print/PrintDocumentCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

TQFeedbackManager &TQFeedbackManager::shared()
{
    static TQFeedbackManager manager;
    return manager;
}

TQFeedbackManager::TQFeedbackManager()
    : m_launcher(DesktopLauncher::start)
{
}

void TQFeedbackManager::setMailLauncher(MailLauncher launcher)
{
    // An empty launcher brings the default back, so compose() can call m_launcher without checking
    // it.
    m_launcher = launcher ? std::move(launcher) : MailLauncher(DesktopLauncher::start);
}

QString TQFeedbackManager::recipient() const
{
    AppDelegate *delegate = AppDelegate::shared();
    // The result is used as the mail address. Without a delegate it is empty, and the message then
    // opens with no recipient filled in.
    return delegate ? delegate->applicationInfo()->supportPath() : QString();
}

QString TQFeedbackManager::subject() const
{
    return TQLocalized::string(QStringLiteral("Feedback on %1")).arg(AboutWindowController::applicationName());
}

QString TQFeedbackManager::feedbackBody() const
{
    // Numbers, colons and line breaks stay outside the translated strings, so the block keeps its
    // layout in every language and only the labels change.
    return TQLocalized::string(QStringLiteral("Please, do not delete the text below")) + QStringLiteral(":\n\n")
           + QStringLiteral("1. ") + TQLocalized::string(QStringLiteral("Device model")) + QStringLiteral(": ")
           + deviceModelString(dmiProductName()) + QStringLiteral("\n") + QStringLiteral("2. ")
           + TQLocalized::string(QStringLiteral("System version")) + QStringLiteral(": ") + systemVersion()
           + QStringLiteral("\n") + QStringLiteral("3. ") + TQLocalized::string(QStringLiteral("App version"))
           + QStringLiteral(": ") + ApplicationInfo::shortVersionString();
}

QString TQFeedbackManager::deviceModelString(const QString &dmiProductName)
{
    const QString name = dmiProductName.trimmed();
    return name.isEmpty() ? QStringLiteral("unknown (%1)").arg(name) : name;
}

QString TQFeedbackManager::dmiProductName()
{
    QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One short line; anything longer is not a product name.
    return QString::fromUtf8(file.read(256)).trimmed();
}

QString TQFeedbackManager::systemVersion()
{
    return QSysInfo::kernelVersion();
}

QStringList TQFeedbackManager::mailArguments(const QString &recipient, const QString &subject, const QString &body,
                                             const QString &attachmentPath)
{
    // Mail addresses take CRLF line breaks; every character outside the unreserved set is encoded,
    // so "&", "=", "?" and "#" in the texts stay text.
    auto encode = [](QString text) {
        // The order matters: CRLF becomes LF first, or the next step would turn one break into
        // two. "a\r\nb\rc" goes through "a\nb\nc" to "a\r\nb\r\nc" and is encoded as
        // "a%0D%0Ab%0D%0Ac".
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    QStringList arguments{QStringLiteral("--utf8")};
    // Option and path are separate list entries, so a path with spaces needs no quoting.
    if (!attachmentPath.isEmpty())
        arguments << QStringLiteral("--attach") << attachmentPath;
    // All three values go into one arg() call, which fills the places in a single pass. Chained
    // calls would take a "%20" in an already encoded value for a place to fill. An empty recipient
    // gives "mailto:?subject=…".
    arguments << QStringLiteral("mailto:%1?subject=%2&body=%3")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(recipient, "@")), encode(subject), encode(body));
    return arguments;
}

QString TQFeedbackManager::messageText(const QString &errorLog) const
{
    // The blank lines leave room to write above the block. With the log "E1" the text is two line
    // breaks, "E1", one line break, then the system information.
    QString text = QStringLiteral("\n\n");
    if (!errorLog.isEmpty())
        text += errorLog + QStringLiteral("\n");
    return text + feedbackBody();
}

bool TQFeedbackManager::compose(const QString &text, const QString &attachmentPath)
{
    const QString address = recipient();
    // The callback holds copies of the address and the path, as it may run after this method has
    // returned.
    m_launcher(QStringLiteral("xdg-email"), mailArguments(address, subject(), text, attachmentPath),
               [address, attachmentPath](const QString &reason) {
                   AppDelegate *delegate = AppDelegate::shared();
                   if (!delegate || !delegate->panels())
                       return;
                   QString information = reason;
                   if (!address.isEmpty())
                       information += QLatin1Char(' ')
                                      + TQLocalized::string(QStringLiteral("Write to %1 from your mail program.")).arg(address);
                   if (!attachmentPath.isEmpty())
                       information += QLatin1Char(' ')
                                      + TQLocalized::string(QStringLiteral("The copy of the project lies at %1."))
                                            .arg(QDir::toNativeSeparators(attachmentPath));
                   // Looked up when the failure arrives, so the alert sits on the window of the
                   // document that is current then, or on none.
                   VLDocument *document = delegate->currentDocument();
                   MainWindowController *window = document ? delegate->windowControllerForDocument(document) : nullptr;
                   delegate->panels()->alert(window ? window->window() : nullptr,
                                             TQLocalized::string(QStringLiteral("No mail program could be started for the feedback.")),
                                             information);
               });
    // Says only that the launcher was called; a failure is reported by the callback and never by
    // this value.
    return true;
}

bool TQFeedbackManager::feedback(const QString &errorLog)
{
    return compose(messageText(errorLog), QString());
}

bool TQFeedbackManager::feedbackIncludeFileDocument(VLDocument *document, const QString &errorLog)
{
    QString text = messageText(errorLog);
    if (!document)
        return compose(text, QString());
    // Only this copy may be saved and attached. Saving `document` itself would break the promise
    // in the question box that names and notes are replaced.
    std::unique_ptr<VLDocument> copy = reportsDocument(*document);

    // A new UUID for each message keeps copies apart, so two made on the same day can bear the
    // same file name without one overwriting the other.
    const QString folder = QDir(m_temporaryRoot.isEmpty() ? QDir::tempPath() : m_temporaryRoot)
                               .filePath(QStringLiteral("velmora-feedback-%1")
                                             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    QString error;
    QString saved;
    if (QDir().mkpath(folder)) {
        // One connection serves the whole run, however many copies are made. While there is no
        // application object the flag stays false, and the next call tries again.
        if (!m_cleanupConnected && QCoreApplication::instance()) {
            m_cleanupConnected = true;
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             [] { TQFeedbackManager::shared().removeTemporaryFolders(); });
        }
        // Noted before saving, so that the folder is removed at quit even when the save fails.
        m_temporaryFolders << folder;
        const Date today = Date::now();
        // The copy is named after the day, so the document's own file name does not show in the
        // attachment.
        QString name = QStringLiteral("Untitled-%1")
                           .arg(DateLib::locale().toString(today.toQDateTime().toTimeZone(DateLib::timeZone()),
                                                           QStringLiteral("dd-MM-yyyy")));
        while (QFileInfo::exists(QDir(folder).filePath(name + QStringLiteral(".vpj"))))
            name = WorkWithFileSystem::newNameToFile(name);
        const QString path = QDir(folder).filePath(name + QStringLiteral(".vpj"));
        if (copy->saveToURL(path, &error))
            saved = path;
    } else {
        error = TQLocalized::string(QStringLiteral("No temporary folder could be made."));
    }
    // `saved` is set only after a successful save, so this covers both a missing folder and a
    // failed save. The message still goes out, with the reason below the system information.
    if (saved.isEmpty()) {
        text += QStringLiteral("\n\n")
                + TQLocalized::string(QStringLiteral("The copy of the project could not be attached: %1")).arg(error);
    }
    return compose(text, saved);
}

QMessageBox *TQFeedbackManager::feedbackSheetAlert(const QString &errorLog)
{
    AppDelegate *delegate = AppDelegate::shared();
    VLDocument *document = delegate ? delegate->currentDocument() : nullptr;
    MainWindowController *controller = document ? delegate->windowControllerForDocument(document) : nullptr;
    // A sheet needs a window to sit on, so without one the plain message goes out at once and the
    // caller gets null.
    if (!document || !controller) {
        feedback(errorLog);
        return nullptr;
    }
    auto *box = new QMessageBox(controller->window());
    box->setObjectName(QStringLiteral("feedbackQuestion"));
    box->setIcon(QMessageBox::Question);
    box->setText(TQLocalized::string(QStringLiteral("Do you want to send a copy file to the developers?")));
    box->setInformativeText(TQLocalized::string(
        QStringLiteral("All task names, resource names and notes will be replaced to protect confidential information")));
    QPushButton *without = box->addButton(TQLocalized::string(QStringLiteral("Send without File")),
                                          QMessageBox::NoRole);
    QPushButton *include = box->addButton(TQLocalized::string(QStringLiteral("Include File")), QMessageBox::YesRole);
    box->addButton(TQLocalized::string(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box->setDefaultButton(include);
    box->setWindowModality(Qt::WindowModal);
    // The box deletes itself once closed, so a caller must not keep the returned pointer beyond
    // that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MainWindowController> window = controller;
    // The answer comes after this method has returned, hence the copied log and the guarded window
    // pointer. The document is asked for anew at the click; if window or document is gone, Include
    // File sends nothing. Cancel matches neither branch.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [=](QAbstractButton *button) {
        if (button == without)
            TQFeedbackManager::shared().feedback(errorLog);
        else if (button == include && window && window->document())
            TQFeedbackManager::shared().feedbackIncludeFileDocument(window->document(), errorLog);
    });
    box->open();
    return box;
}

void TQFeedbackManager::removeTemporaryFolders()
{
    // Must not run while a mail program may still need an attachment. The list is emptied even if
    // a folder could not be removed, so there is no second try.
    for (const QString &folder : std::as_const(m_temporaryFolders))
        QDir(folder).removeRecursively();
    m_temporaryFolders.clear();
}
