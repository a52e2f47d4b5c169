#include "app/startup/InstanceChannel.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {

constexpr char kRequestHeader[] = "velmora-raise 1\n";
constexpr char kTaken[] = "taken\n";
constexpr char kRefused[] = "refused\n";
// A peer that connects and says nothing does not keep its socket for long.
constexpr int kRequestTimeout = 2000;

} // namespace

QString InstanceChannel::defaultServerName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .absoluteFilePath(QStringLiteral("velmora-instance"));
}

InstanceChannel::InstanceChannel(QString serverName, QObject *parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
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
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(500)) {
        probe.abort();
        return false;
    }
    // Nobody answered: a socket file still there is a crashed instance's.
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(8);
    if (!m_server->listen(m_serverName)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_handler = std::move(handler);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    return true;
}

void InstanceChannel::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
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

InstanceChannel::Answer InstanceChannel::askToRaise(const QString &packagePath, int timeoutMilliseconds) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMilliseconds))
        return Answer::Unreachable;
    socket.write(requestFor(packagePath));
    if (!socket.waitForBytesWritten(timeoutMilliseconds))
        return Answer::Unreachable;
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < 64) {
        if (!socket.waitForReadyRead(timeoutMilliseconds))
            break;
        answer += socket.readAll();
    }
    answer += socket.readAll();
    if (answer.isEmpty())
        return Answer::Unreachable;
    return answer == kTaken ? Answer::Taken : Answer::Refused;
}
