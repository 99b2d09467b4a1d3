#include "SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What a later start sends, and what the owner answers once it has been told to show itself.
const QByteArray showRequest = QByteArrayLiteral("show\n");
const QByteArray shownAnswer = QByteArrayLiteral("shown\n");

// A socket address holds 108 bytes with its terminating zero.
constexpr qsizetype longestSocketPath = 100;
// More than a lock file written by any copy holds; what lies beyond is not read.
constexpr qsizetype longestRecord = 4096;
// The lines of the lock file: the owner's process id first, where it listens last. Its first
// five lines are the ones QLockFile writes and reads, so either kind of lock can read the other.
constexpr qsizetype pidLine = 0;
constexpr qsizetype socketLine = 5;

int remainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

QString errorText(int number) { return QString::fromLocal8Bit(std::strerror(number)); }

// The lines of the lock file at `path`, and its owner; empty when it cannot be read, or when it
// could have been written by anyone but this user (root reads its user's).
QList<QByteArray> readRecord(const QString& path, uid_t& fileOwner) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    struct stat info {};
    QByteArray bytes(longestRecord, '\0');
    ssize_t size = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 022) == 0 &&
        (info.st_uid == ::geteuid() || ::geteuid() == 0)) {
        do {
            size = ::pread(fd, bytes.data(), bytes.size(), 0);
        } while (size < 0 && errno == EINTR);
    }
    ::close(fd);
    if (size <= 0) return {};
    fileOwner = info.st_uid;
    bytes.truncate(size);
    return bytes.split('\n');
}

// Whether the socket at `path` is a private one of `owner`'s.
bool isPrivateSocketOf(const QString& path, uid_t owner) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
           info.st_uid == owner && (info.st_mode & 077) == 0;
}

// Whether the process at the other end of a connected local socket runs as `owner`.
bool peerRunsAs(const QLocalSocket& socket, uid_t owner) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == owner;
}

bool isAlive(qint64 pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }
}  // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent), lockPath(QDir(folder).filePath(name + QStringLiteral(".lock"))), socketName(serverNameFor(folder, name)) {}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock, so that a start that finds the lock free finds no socket.
    if (server) server->close();
    releaseLock();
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
        switch (takeLock()) {
        case Take::taken:
            listen();
            recordOwner();
            return Claim::owner;
        case Take::unavailable:
            return Claim::lockUnavailable;
        case Take::held:
            break;
        }
        if (askOwnerToShow(deadline)) return Claim::runningCopyShown;
        if (deadline.hasExpired()) return Claim::runningCopyNotAnswering;
        // The owner may be between taking the lock and listening, or on its way out.
        QThread::msleep(50);
    }
}

bool SingleInstance::isListening() const { return server && server->isListening(); }

qint64 SingleInstance::lockOwnerPid() const {
    uid_t fileOwner = 0;
    const QList<QByteArray> lines = readRecord(lockPath, fileOwner);
    if (lines.size() <= pidLine) return 0;
    bool ok = false;
    const qint64 pid = lines[pidLine].trimmed().toLongLong(&ok);
    return ok && isAlive(pid) ? pid : 0;
}

SingleInstance::Take SingleInstance::takeLock() {
    const QByteArray path = QFile::encodeName(lockPath);
    // Only the holder of the flock ever removes the file (as it lets go), and it is taken only
    // while the name still leads to the file locked: two starters can never both hold it. Each
    // turn round the loop follows an owner that left between the open and the flock.
    for (int turn = 0; turn < 100; ++turn) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            problem = errorText(errno);
            return Take::unavailable;
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            problem = QStringLiteral("not a regular file");
            ::close(fd);
            return Take::unavailable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK || error == EINTR) return Take::held;
            problem = errorText(error);
            return Take::unavailable;
        }
        struct stat named {};
        if (::stat(path.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            ::fchmod(fd, 0600);
            lockDescriptor = fd;
            return Take::taken;
        }
        ::close(fd);
    }
    return Take::held;
}

void SingleInstance::releaseLock() {
    if (lockDescriptor < 0) return;
    // Removed while still held, so that nobody takes this file once it is no longer the lock;
    // a file that someone else put in its place is left alone.
    const QByteArray path = QFile::encodeName(lockPath);
    struct stat held {}, named {};
    if (::fstat(lockDescriptor, &held) == 0 && ::stat(path.constData(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
        ::unlink(path.constData());
    ::close(lockDescriptor);
    lockDescriptor = -1;
}

void SingleInstance::recordOwner() {
    // The first lines as QLockFile writes them; where this copy listens after them.
    QByteArray record = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                        QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                        QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                        QSysInfo::bootUniqueId() + '\n';
    if (isListening()) record += QFile::encodeName(server->fullServerName()) + '\n';
    // A lock that cannot be written is still held: what it says only helps a later start.
    if (::pwrite(lockDescriptor, record.constData(), record.size(), 0) == record.size())
        (void)::ftruncate(lockDescriptor, record.size());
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

QString SingleInstance::ownerServerName(uint& ownerUid) const {
    uid_t fileOwner = ::geteuid();
    const QList<QByteArray> lines = readRecord(lockPath, fileOwner);
    ownerUid = fileOwner;
    if (lines.size() > socketLine) {
        const QString recorded = QFile::decodeName(lines[socketLine]);
        if (recorded.startsWith(QLatin1Char('/')) && isPrivateSocketOf(recorded, fileOwner)) return recorded;
    }
    return socketName;
}

bool SingleInstance::askOwnerToShow(const QDeadlineTimer& deadline) {
    uint ownerUid = 0;
    QLocalSocket socket;
    socket.connectToServer(ownerServerName(ownerUid));
    if (!socket.waitForConnected(remainingMs(deadline))) return false;
    // Only the copy of the user who owns the lock is asked.
    if (!peerRunsAs(socket, ownerUid)) return false;
    socket.write(showRequest);
    socket.flush();
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(remainingMs(deadline))) return false;
    }
    return socket.readLine() == shownAnswer;
}
