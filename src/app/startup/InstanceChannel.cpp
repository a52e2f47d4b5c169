#include "app/startup/InstanceChannel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kRequestHeader[] = "velmora-raise 1\n";
constexpr char kTaken[] = "taken\n";
constexpr char kRefused[] = "refused\n";
// The longest answer read: "refused" and a little.
constexpr int kMaxAnswerBytes = 64;
// A peer that connects and says nothing does not keep its socket for long.
constexpr int kRequestTimeout = 2000;
// How long a listening instance has to take a connection before its socket counts as left by a crash.
constexpr int kProbeTimeout = 500;
// Names tried beside the socket's own when something that cannot be removed lies there.
constexpr int kNamesBeside = 3;

// Whether a socket of this user's lies under the name; anything else there (nothing, another user's
// socket, a file, a folder, a link) is not one to talk to.
bool isOwnSocket(const QString &name)
{
    struct stat entry {};
    return ::lstat(QFile::encodeName(name).constData(), &entry) == 0 && S_ISSOCK(entry.st_mode)
        && entry.st_uid == ::geteuid();
}

// Whether the process at the other end is of this user, as the kernel tells: a socket file of ours
// may still be served by a stranger's process after it was swapped under the name.
bool peerIsThisUser(const QLocalSocket &socket)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && size == sizeof peer && peer.uid == ::geteuid();
}

// Whether the folder is this user's and closed to everyone else: only there may the socket be made,
// so that nobody else can put a socket, a link or anything in its place or watch it come and go.
bool isPrivateFolder(const QString &folder, bool followLink)
{
    if (!QDir::isAbsolutePath(folder))
        return false;
    const QByteArray path = QFile::encodeName(folder);
    struct stat entry {};
    const int looked = followLink ? ::stat(path.constData(), &entry) : ::lstat(path.constData(), &entry);
    return looked == 0 && S_ISDIR(entry.st_mode) && entry.st_uid == ::geteuid() && (entry.st_mode & 077) == 0;
}

int remaining(const QDeadlineTimer &deadline)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX));
}

} // namespace

QString InstanceChannel::privateFolder()
{
    // The session's runtime folder, as the user's session set it up.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime, true))
        return QDir::cleanPath(runtime);
    // Else a folder of its own in the temporary folder, made closed; one that was there already counts
    // only as a real folder of this user's that nobody else may enter.
    const QString temporary = QDir::tempPath();
    if (!QDir::isAbsolutePath(temporary))
        return {};
    const QString own = QDir(temporary).absoluteFilePath(QStringLiteral("velmora-%1").arg(::geteuid()));
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return isPrivateFolder(own, false) ? own : QString();
}

QString InstanceChannel::defaultServerName()
{
    const QString folder = privateFolder();
    return folder.isEmpty() ? QString() : QDir(folder).absoluteFilePath(QStringLiteral("velmora-instance"));
}

InstanceChannel::InstanceChannel(QString serverName, int answerDeadlineMilliseconds, QObject *parent)
    : QObject(parent), m_serverName(std::move(serverName)), m_answerDeadline(answerDeadlineMilliseconds)
{
}

QStringList InstanceChannel::serverNames() const
{
    if (m_serverName.isEmpty())
        return {};
    QStringList names{m_serverName};
    for (int index = 2; index < 2 + kNamesBeside; ++index)
        names.append(m_serverName + QLatin1Char('.') + QString::number(index));
    return names;
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::isListening() const
{
    return m_server && m_server->isListening();
}

bool InstanceChannel::listen(RaiseHandler handler)
{
    if (isListening())
        return true;
    // A name of no folder of this user's own (none could be had, or a relative one, which the server
    // would place in the temporary folder) is not listened on: the program goes on without the channel.
    if (m_serverName.isEmpty() || !isPrivateFolder(QFileInfo(m_serverName).path(), true)) {
        qWarning("Velmora runs without its single-instance channel: no folder of this user's own that "
                 "only it may enter (mode 0700) holds its socket%s%s.",
                 m_serverName.isEmpty() ? "" : " at ", qUtf8Printable(m_serverName));
        return false;
    }
    const QStringList names = serverNames();
    for (const QString &name : names) {
        if (!isOwnSocket(name))
            continue;
        QLocalSocket probe;
        probe.connectToServer(name);
        const bool live = probe.waitForConnected(kProbeTimeout) && peerIsThisUser(probe);
        probe.abort();
        if (live)
            return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(8);
    for (const QString &name : names) {
        // No instance of ours answers: whatever lies there gives way, unless it cannot be removed.
        if ((::unlink(QFile::encodeName(name).constData()) == 0 || errno == ENOENT) && m_server->listen(name)) {
            m_handler = std::move(handler);
            connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
            return true;
        }
    }
    delete m_server;
    m_server = nullptr;
    return false;
}

void InstanceChannel::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Another user's process that reached the socket is not listened to.
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        socket->setReadBufferSize(kMaxRequestBytes + 1);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        QTimer::singleShot(kRequestTimeout, socket, [socket] { socket->abort(); });
        read(socket);
    }
}

void InstanceChannel::read(QLocalSocket *socket)
{
    if (socket->property("answered").toBool())
        return;
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    if (request.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    // The request is the header line and one path line; wait for both.
    if (request.count('\n') < 2) {
        socket->setProperty("request", request);
        return;
    }
    socket->setProperty("answered", true);
    const QString path = requestPath(request);
    const bool taken = !path.isEmpty() && m_handler && m_handler(path);
    socket->write(taken ? kTaken : kRefused);
    socket->flush();
    socket->disconnectFromServer();
}

QByteArray InstanceChannel::requestFor(const QString &packagePath)
{
    return QByteArray(kRequestHeader) + packagePath.toUtf8() + '\n';
}

QString InstanceChannel::requestPath(const QByteArray &request, QString *why)
{
    auto refuse = [why](const char *reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return QString();
    };
    if (request.size() > kMaxRequestBytes)
        return refuse("too long");
    if (!request.startsWith(kRequestHeader))
        return refuse("not a request");
    const QByteArray line = request.mid(int(sizeof(kRequestHeader)) - 1);
    if (line.count('\n') != 1 || !line.endsWith('\n'))
        return refuse("not one line");
    const QByteArray bytes = line.chopped(1);
    const QString path = QString::fromUtf8(bytes);
    if (path.toUtf8() != bytes)
        return refuse("not UTF-8");
    for (QChar c : path) {
        if (c.category() == QChar::Other_Control)
            return refuse("control character");
    }
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return refuse("not a clean absolute path");
    const QFileInfo package(path);
    if (!package.isDir() || package.suffix().compare(QLatin1String("vpj"), Qt::CaseInsensitive) != 0)
        return refuse("not a package");
    return path;
}

InstanceChannel::Answer InstanceChannel::askToRaise(const QString &packagePath) const
{
    // One deadline for every step and name: a peer that trickles bytes does not hold the start.
    const QDeadlineTimer deadline(m_answerDeadline);
    Answer answer = Answer::Unreachable;
    for (const QString &name : serverNames()) {
        if (deadline.hasExpired())
            break;
        if (!isOwnSocket(name))
            continue;
        switch (ask(name, packagePath, deadline)) {
        case Answer::Taken:
            return Answer::Taken;
        case Answer::Refused:
            answer = Answer::Refused;
            break;
        case Answer::Unreachable:
            break;
        }
    }
    return answer;
}

InstanceChannel::Answer InstanceChannel::ask(const QString &name, const QString &packagePath,
                                             const QDeadlineTimer &deadline) const
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(remaining(deadline)) || !peerIsThisUser(socket))
        return Answer::Unreachable;
    socket.write(requestFor(packagePath));
    if (!socket.waitForBytesWritten(remaining(deadline)))
        return Answer::Unreachable;
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < kMaxAnswerBytes && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(remaining(deadline)))
            break;
        answer += socket.read(kMaxAnswerBytes);
    }
    // An answer is a whole line; anything short of one counts as nobody answering.
    if (!answer.contains('\n'))
        return Answer::Unreachable;
    return answer == kTaken ? Answer::Taken : Answer::Refused;
}
