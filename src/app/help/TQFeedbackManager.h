#pragma once

#include "app/help/DesktopLauncher.h"

#include <QString>
#include <QStringList>

#include <functional>

class QMessageBox;
class VLDocument;

// Feedback by e-mail: a message to the maker's support, composed in the person's mail program through
// xdg-email, with a block of system information and, when the person agrees, an anonymised copy of
// the current project attached. One shared manager for the whole run.
class TQFeedbackManager
{
public:
    static TQFeedbackManager &shared();

    // Starts the mail program with the argument list (no shell); `failed` hears when no mail program
    // could take the message. The default runs xdg-email; tests give their own.
    using MailLauncher = std::function<void(const QString &program, const QStringList &arguments,
                                            DesktopLauncher::Failure failed)>;
    void setMailLauncher(MailLauncher launcher);

    // Asks whether to attach the current document (as a sheet on its window), then composes; without a
    // document it composes plainly at once. Answers the question's box, null when none was asked.
    // When no mail program takes the message, an alert says so, with the address to write to and
    // where the attached copy lies. True once the message was handed to the mail helper.
    QMessageBox *feedbackSheetAlert(const QString &errorLog);
    bool feedback(const QString &errorLog);
    // Attaches an anonymised copy saved into a temporary folder of its own; when the copy cannot be
    // saved the message goes without it and says so.
    bool feedbackIncludeFileDocument(VLDocument *document, const QString &errorLog);

    QString recipient() const;
    QString subject() const;
    QString feedbackBody() const;

    // The arguments for xdg-email: the attachment, then one mailto address whose subject and body
    // are percent-encoded UTF-8 with CRLF line breaks. No recipient while the address is empty.
    static QStringList mailArguments(const QString &recipient, const QString &subject, const QString &body,
                                     const QString &attachmentPath = QString());
    // The machine as the DMI tables name it, "unknown ()" when they cannot be read.
    static QString deviceModelString(const QString &dmiProductName);
    static QString dmiProductName();
    static QString systemVersion();

    // The folders of attached copies; the mail program reads them after xdg-email returns, so they
    // go when the application quits.
    // Where those folders are made: the system's temporary folder unless set.
    void setTemporaryRoot(const QString &folder) { m_temporaryRoot = folder; }
    const QStringList &temporaryFolders() const { return m_temporaryFolders; }
    void removeTemporaryFolders();

private:
    TQFeedbackManager();
    bool compose(const QString &text, const QString &attachmentPath);
    QString messageText(const QString &errorLog) const;

    MailLauncher m_launcher;
    QStringList m_temporaryFolders;
    QString m_temporaryRoot;
    bool m_cleanupConnected = false;
};
