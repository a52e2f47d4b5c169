#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// What a recovery copy was a copy of: the name the document showed, and for a saved document its
// package with the fingerprint the package had when the document read or last saved it.
struct RecoveryCopyInfo
{
    QString displayName;
    QString packagePath;
    QByteArray packageFingerprint;
    // The document's own copies, whatever folder they went to, share a lineage; each write counts one
    // up, so of two copies of one lineage the lower count is older for certain.
    QByteArray lineage;
    quint64 generation = 0;
};

// The recovery copies of edited documents, in a folder under the user's data folder. Each running
// instance keeps its copies in a session folder of its own and holds a lock on it while it runs, so
// a session folder that nobody holds was left by an instance that ended without closing its
// documents (a crash, a kill): its copies are the ones to offer back.
class DocumentRecovery
{
public:
    // "Recovery" in the application's folder under the XDG data home.
    static QString defaultFolder();

    explicit DocumentRecovery(const QString &folder = defaultFolder());
    // A session that ends normally takes its folder with it.
    ~DocumentRecovery();
    DocumentRecovery(const DocumentRecovery &) = delete;
    DocumentRecovery &operator=(const DocumentRecovery &) = delete;

    QString folder() const { return m_folder; }
    // Whether path lies inside the recovery folder (that of any session, running or not).
    bool holds(const QString &path) const;
    // A fresh package path in this session's folder (made and locked on first use, and made again
    // when it was removed meanwhile); empty when the folder cannot be made.
    QString newCopyPath();
    // Notes in this session's folder that the program was ended from outside (a logout, a shutdown)
    // after it wrote its copies: the next start offers them as kept, not as left by a crash.
    void noteEndedWithCopiesKept();
    // Whether the session a copy was left in noted that.
    static bool wasKeptAtEnd(const QString &copy);

    // The copies of sessions that are no longer running, oldest first. Their sessions stay locked
    // by this instance from now on, so that another instance starting beside it does not offer
    // them too. Of a document's copies only the one written last is listed; `superseded` receives the
    // others, which its lineage proves older.
    QStringList orphanedCopies(QStringList *superseded = nullptr);
    // Moves an orphaned copy into this session, answering its new path (empty on failure).
    QString adopt(const QString &copy);
    // Leaves an orphaned copy where it lies: its session outlives removeOrphanedSessions, so that the
    // next start offers it again.
    void leaveForNextStart(const QString &copy);
    // Removes the orphaned sessions with whatever copies were not adopted or left.
    void removeOrphanedSessions();
    // Moves a copy (adopted or not) into a session folder of its own that no running instance
    // holds, so that neither this session's end nor removeOrphanedSessions takes it: the next start
    // offers it again. False when it could not be moved (it then stays where it is).
    bool keepForNextStart(const QString &copy);

    // What a copy is a copy of, kept in a small file beside it; empty for a copy without one. A link
    // under the file's name is replaced; anything else but a file there refuses, saying what it is.
    static bool writeCopyInfo(const QString &copy, const RecoveryCopyInfo &info, QString *error = nullptr);
    static RecoveryCopyInfo copyInfo(const QString &copy);
    // A new lineage for a document's copies.
    static QByteArray newLineage();
    // Removes a copy with what is kept beside it.
    static void removeCopy(const QString &copy);

private:
    struct Lock;
    bool openSession();

    QString m_folder;
    QString m_session;
    std::unique_ptr<Lock> m_sessionLock;
    std::vector<std::pair<QString, std::unique_ptr<Lock>>> m_orphans;
    QSet<QString> m_leftSessions;
    int m_serial = 0;
};
