#pragma once

#include "MSPProject.h"
#include "platform/Date.h"

#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

// The exchange file as a document: reading a file into an element tree with the texts of the import
// log and of the failure alert, and writing a tree out as a file. The import into a native document
// and its window are the document controller's side; nothing here needs a window.
class XMLProjectDocument
{
public:
    XMLProjectDocument() = default;

    // The tree built by the last export.
    std::shared_ptr<MSPProject> project() const { return m_project; }
    void setProject(std::shared_ptr<MSPProject> project) { m_project = std::move(project); }
    // The XML text produced by the last export.
    std::optional<QString> dataString() const { return m_dataString; }
    void setDataString(const std::optional<QString> &text) { m_dataString = text; }

    // Import log lines written before the file is read, in order; the two "Write to"/"Output" lines only
    // when the native document already has a file.
    static QStringList importStartLog(const QUrl &source, const QUrl &destination = {});
    static QString importEndLog();
    // The two lines that close the log of a failed import.
    static QStringList importFailureLog();
    // The line that closes it when the file is of the format but was refused.
    static QStringList importRefusalLog();
    // The alert of a failed import: no message, this informative text, one button.
    static QString importFailureAlertText(const QUrl &source);
    // The alert's text when the file's structure is not at fault (the plan lies outside the years, the
    // import does not take a form the text uses): it names the file, and the reason follows it.
    static QString importRefusalAlertText(const QUrl &source);
    static QString importFailureAlertButton();

    struct ReadResult
    {
        // The tree when the file is one of the format.
        std::shared_ptr<MSPProject> project;
        // The file could not be read at all: the document controller reports `error`; otherwise a
        // null project takes the failure path of the import.
        bool unreadable = false;
        // The text may well be of the format, but holds what the import does not take (a document type
        // declaration, an entity it does not declare) or is larger than it can hold: `error` says which,
        // and the alert does not blame the file's structure.
        bool refused = false;
        // The read was told to stop: nothing is wrong with the file, and nothing is to be said.
        bool canceled = false;
        QString error;
    };
    // Files larger than this are refused before they are read: the text is held whole while its tree and
    // then the plan are built from it, which together take several times its size.
    static constexpr qint64 kMaxFileBytes = qint64(1) << 30;
    // Reads a file and keeps its tree when it is well-formed XML without a document type declaration and
    // its root declares the format's namespace. Anything but a regular file is refused unread, with
    // what it is.
    // With `progress`, the read and the parse of the text are told within its current stage.
    static ReadResult readFile(const QString &path, ReadProgress *progress = nullptr);
    static ReadResult readBytes(const QByteArray &bytes, ReadProgress *progress = nullptr);

    // "yyyy-MM-dd HH:mm:ss +0000: Velmora Exporter." of the moment, in UTC.
    static QString exporterComment(Date now);
    // The file text of a tree: the declaration, the root "Project" indented, the exporter comment as the
    // root's last child. Keeps the tree in `project` and the text in `dataString`. Empty, with the reason
    // in `error`, when the writer fails or the text does not read back as XML.
    QByteArray exportText(std::shared_ptr<MSPProject> tree, Date now, QString *error = nullptr);
    // Writes the text of a tree to `path`, replacing what is there only once all is written. False, with
    // the reason in `error`, when anything fails; nothing is left at `path` then unless it was there.
    bool saveToFile(const QString &path, std::shared_ptr<MSPProject> tree, Date now, QString *error = nullptr);
    static bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
    // The text exportText makes of a tree, written into the file at `path` as it is (made or emptied
    // first) and flushed to the disk. With `progress`, the text and then the bytes written are told
    // in turn; stopped, it ends at once and answers false without a reason.
    static bool writeText(const MSPProject &tree, Date now, const QString &path, ReadProgress *progress,
                          QString *error = nullptr);

private:
    std::shared_ptr<MSPProject> m_project;
    std::optional<QString> m_dataString;
};
