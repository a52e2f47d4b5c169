#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

// The channel between running instances of one user: the first one listens on a local socket in the
// user's runtime folder; a later one that finds a package held asks it to bring that package's window
// to the front instead of refusing to open it.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    // Asked with a checked absolute package path; true when a window of it was brought forward.
    using RaiseHandler = std::function<bool(const QString &packagePath)>;
    enum class Answer { Taken, Refused, Unreachable };

    // The socket of this user's instances: inside the runtime folder, which only the user may enter.
    static QString defaultServerName();
    // The longest request a peer may send; anything longer is dropped unanswered.
    static constexpr int kMaxRequestBytes = 4096;

    explicit InstanceChannel(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Starts listening unless another instance answers on the socket already. A socket file that
    // nobody answers on is what a crashed instance left: it is removed first.
    bool listen(RaiseHandler handler);
    bool isListening() const;
    QString serverName() const { return m_serverName; }

    // The second start's side: asks the listening instance to bring the package's window forward.
    Answer askToRaise(const QString &packagePath, int timeoutMilliseconds = 3000) const;

    // Why a request is refused, or empty when it holds one absolute path to an existing package.
    static QString requestPath(const QByteArray &request, QString *why = nullptr);
    static QByteArray requestFor(const QString &packagePath);

private:
    void accept();
    void read(QLocalSocket *socket);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
    RaiseHandler m_handler;
};
