#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;
class QLocalSocket;

// One running copy of a program per folder. The copy that holds the lock file's flock owns the
// folder and listens on a local socket; a later start over the same folder finds the lock held,
// asks the owner through that socket to show itself, and goes away.
// Only a live process holds a flock, so a lock file nobody holds is free whatever it contains
// (a copy that was killed, or a power cut before it was written). The owner writes its process
// and where it listens into the lock file, so a later start finds it whatever its own
// environment. Lock file and socket are owner-only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        owner,                    // this copy holds the folder and listens for later starts
        runningCopyShown,         // another copy holds it and answered the request to show itself
        runningCopyNotAnswering,  // another copy holds it but did not answer in time (hung)
        lockUnavailable,          // the lock file cannot be made or used (permissions, not a file)
    };
    Q_ENUM(Claim)

    // `name` names the lock file ("<name>.lock" in the folder) and prefixes the socket's name.
    SingleInstance(const QString& folder, const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder or asks its owner to show itself, trying for at most `patience` (an owner
    // that is still starting answers once its event loop runs). Blocks; call it once.
    [[nodiscard]] Claim claim(std::chrono::milliseconds patience);

    QString lockFilePath() const { return lockPath; }
    QString serverName() const { return socketName; }
    // Whether the owner listens for later starts (it still owns the folder when it cannot).
    bool isListening() const;
    // The live process the lock file names as its owner; 0 when it names none, or one that is gone.
    qint64 lockOwnerPid() const;
    // Why the lock file could not be used, as the system put it (after `lockUnavailable`).
    QString lockProblem() const { return problem; }

    // The socket's name for a folder: a hash of its canonical path, short enough for a socket
    // address, in the user's runtime folder when there is one (Qt's temporary folder otherwise).
    static QString serverNameFor(const QString& folder, const QString& name);

Q_SIGNALS:
    // A later start over the same folder asked this copy to show itself.
    void showRequested();

private:
    enum class Take { taken, held, unavailable };

    [[nodiscard]] Take takeLock();
    void releaseLock();
    void listen();
    void recordOwner();
    // Where the owner says it listens, when the lock file and the socket it names are the
    // same user's and private; this start's own name for the socket otherwise.
    QString ownerServerName(uint& ownerUid) const;
    [[nodiscard]] bool askOwnerToShow(const QDeadlineTimer& deadline);
    void answer(QLocalSocket* socket);

    QString lockPath;
    QString socketName;
    QString problem;
    int lockDescriptor = -1;
    QLocalServer* server = nullptr;
};
