#pragma once

#include <QDeadlineTimer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;
class QLocalSocket;

// One running copy of a program per folder. The copy that holds a lock file in the folder owns
// it and listens on a local socket named after the folder; a later start over the same folder
// finds the lock held, asks the owner through that socket to show itself, and goes away.
// A lock left by a copy that died (killed, power cut) is taken over: the lock's process is gone,
// or it no longer holds the lock file's flock. Lock file and socket are owner-only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        owner,                    // this copy holds the folder and listens for later starts
        runningCopyShown,         // another copy holds it and answered the request to show itself
        runningCopyNotAnswering,  // another copy holds it but did not answer in time (hung)
        lockUnavailable,          // the lock file cannot be made (permissions, full disk)
    };
    Q_ENUM(Claim)

    // `name` names the lock file ("<name>.lock" in the folder) and prefixes the socket's name.
    SingleInstance(const QString& folder, const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder or asks its owner to show itself, trying for at most `patience` (an owner
    // that is still starting answers once its event loop runs). Blocks; call it once.
    [[nodiscard]] Claim claim(std::chrono::milliseconds patience);

    QString lockFilePath() const { return lock.fileName(); }
    QString serverName() const { return socketName; }
    // Whether the owner listens for later starts (it still owns the folder when it cannot).
    bool isListening() const;
    // The process id written in the lock file, 0 when it cannot be read.
    qint64 lockOwnerPid() const;

    // The socket's name for a folder: a hash of its canonical path, short enough for a socket
    // address, in the user's runtime folder when there is one (Qt's temporary folder otherwise).
    static QString serverNameFor(const QString& folder, const QString& name);

Q_SIGNALS:
    // A later start over the same folder asked this copy to show itself.
    void showRequested();

private:
    [[nodiscard]] bool takeLock();
    void listen();
    [[nodiscard]] bool askOwnerToShow(const QDeadlineTimer& deadline);
    void answer(QLocalSocket* socket);

    QLockFile lock;
    QString socketName;
    QLocalServer* server = nullptr;
};
