#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;

// The channel between running instances of one user: the first one listens on a local socket in the
// user's runtime folder; a later one that finds a package held asks it to bring that package's window
// to the front instead of refusing to open it. Both sides talk only to a process of the same user: a
// runtime folder others can reach (one set to /tmp) must not let them learn paths or hold a start.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    // Asked with a checked absolute package path; true when a window of it was brought forward.
    using RaiseHandler = std::function<bool(const QString &packagePath)>;
    enum class Answer { Taken, Refused, Unreachable };

    // The folder of this user's instance socket, which only the user may enter: the runtime folder when
    // it is so, else "velmora-UID" made in the temporary folder. Empty when neither is.
    static QString privateFolder();
    // The socket of this user's instances inside that folder; empty when there is none.
    static QString defaultServerName();
    // The longest request a peer may send; anything longer is dropped unanswered.
    static constexpr int kMaxRequestBytes = 4096;
    // How long a second start waits for the whole exchange before it opens the package itself.
    static constexpr int kAnswerDeadlineMilliseconds = 3000;

    explicit InstanceChannel(QString serverName = defaultServerName(),
                             int answerDeadlineMilliseconds = kAnswerDeadlineMilliseconds, QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Starts listening unless another instance of this user answers on the socket already, or the name
    // is not in a folder of this user's own (logged, and the program goes on without). Whatever
    // else lies under the name (a socket nobody answers on, left by a crash; another user's socket; a
    // file or a link) is removed first; what cannot be (a folder) is passed by for a name beside it.
    bool listen(RaiseHandler handler);
    bool isListening() const;
    QString serverName() const { return m_serverName; }
    // The socket's name and the few beside it, in the order both sides try them.
    QStringList serverNames() const;

    // The second start's side: asks the listening instance to bring the package's window forward.
    // Only a socket of this user served by a process of this user is told the path or believed; the
    // whole exchange ends within the answer deadline.
    Answer askToRaise(const QString &packagePath) const;

    // Why a request is refused, or empty when it holds one absolute path to an existing package.
    static QString requestPath(const QByteArray &request, QString *why = nullptr);
    static QByteArray requestFor(const QString &packagePath);

private:
    void accept();
    void read(QLocalSocket *socket);
    Answer ask(const QString &name, const QString &packagePath, const QDeadlineTimer &deadline) const;

    QString m_serverName;
    int m_answerDeadline;
    QLocalServer *m_server = nullptr;
    RaiseHandler m_handler;
};
