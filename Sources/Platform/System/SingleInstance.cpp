#include "SingleInstance.h"

#include "Foundation/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>

namespace {
// What a later start sends, and what the owner answers once it has been told to show itself.
const QByteArray showRequest = QByteArrayLiteral("show\n");
const QByteArray shownAnswer = QByteArrayLiteral("shown\n");

// A socket address holds 108 bytes with its terminating zero.
constexpr qsizetype longestSocketPath = 100;

int remainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}
}  // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent), lock(QDir(folder).filePath(name + QStringLiteral(".lock"))), socketName(serverNameFor(folder, name)) {
    // The lock lasts as long as the copy runs: only a dead owner makes it stale, never its age.
    lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock, so that a start that finds the lock free finds no socket.
    if (server) server->close();
    lock.unlock();
}

QString SingleInstance::serverNameFor(const QString& folder, const QString& name) {
    QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty()) canonical = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString base = name + QLatin1Char('-') + QString::fromLatin1(digest);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        const QString path = QDir(runtime).filePath(base);
        if (QFile::encodeName(path).size() <= longestSocketPath) return path;
    }
    return base;
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience) {
    const QDeadlineTimer deadline(patience);
    for (;;) {
        if (takeLock()) {
            listen();
            return Claim::owner;
        }
        if (lock.error() != QLockFile::LockFailedError) return Claim::lockUnavailable;
        if (askOwnerToShow(deadline)) return Claim::runningCopyShown;
        if (deadline.hasExpired()) return Claim::runningCopyNotAnswering;
        // The owner may be between taking the lock and listening, or on its way out.
        QThread::msleep(50);
    }
}

bool SingleInstance::isListening() const { return server && server->isListening(); }

qint64 SingleInstance::lockOwnerPid() const {
    qint64 pid = 0;
    if (!lock.getLockInfo(&pid, nullptr, nullptr)) return 0;
    return pid;
}

bool SingleInstance::takeLock() {
    if (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError) return false;
        // QLockFile takes over a lock whose process is gone. One whose process id was reused
        // by a copy of the same program is stale too when nothing holds the lock file's flock
        // any more; a lock still being written (no process id yet) is left to its writer.
        qint64 pid = 0;
        if (!lock.getLockInfo(&pid, nullptr, nullptr) || !lock.removeStaleLockFile() || !lock.tryLock(0)) return false;
    }
    privatefiles::restrictFile(lock.fileName());
    return true;
}

void SingleInstance::listen() {
    // Whoever holds the lock owns the socket's name: a socket file still there was left by a
    // copy that was killed.
    QLocalServer::removeServer(socketName);
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
            answer(socket);
        }
    });
    server->listen(socketName);
}

void SingleInstance::answer(QLocalSocket* socket) {
    if (!socket->canReadLine()) return;
    const bool asksToShow = socket->readLine() == showRequest;
    if (asksToShow) {
        socket->write(shownAnswer);
        socket->flush();
    }
    socket->disconnectFromServer();
    if (asksToShow) Q_EMIT showRequested();
}

bool SingleInstance::askOwnerToShow(const QDeadlineTimer& deadline) {
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(remainingMs(deadline))) return false;
    socket.write(showRequest);
    socket.flush();
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(remainingMs(deadline))) return false;
    }
    return socket.readLine() == shownAnswer;
}
