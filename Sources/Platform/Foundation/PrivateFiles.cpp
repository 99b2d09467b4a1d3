/*
 * Creates folders and files with owner-only modes through POSIX calls on the encoded path, so the
 * umask does not decide who may read them. makeFolder walks up from the target to the first
 * existing ancestor and then creates each missing level outermost first. createPrivately creates a
 * file exclusively and then hands it to restrictFile.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace privatefiles {

bool makeFolder(const QString& path) {
    if (path.isEmpty()) return false;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The missing folders, outermost first.
    QStringList missing;
    for (QString at = absolute; !at.isEmpty() && !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing.prepend(at);
        // At the root, path() returns the same string, so without this stop the walk would never
        // end.
        if (at == QFileInfo(at).path()) break;
    }
    for (const QString& folder : missing) {
        const QByteArray name = QFile::encodeName(folder);
        // EEXIST is accepted in case the folder appeared after the exists() check; the chmod then
        // undoes the umask on mkdir's mode.
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return false;
        ::chmod(name.constData(), 0700);
    }
    const QByteArray name = QFile::encodeName(absolute);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // An existing folder's mode is changed only when the effective user owns it.
    if ((info.st_mode & 0777) != 0700 && info.st_uid == ::geteuid()) ::chmod(name.constData(), 0700);
    return true;
}

void restrictFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // lstat rather than stat: a symlink or any non-regular file is left alone instead of changing
    // its target.
    if (::lstat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if ((info.st_mode & 0777) != 0600) ::chmod(name.constData(), 0600);
}

void createPrivately(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes opening an existing file fail, so its contents stay untouched; fchmod undoes
    // the umask on a newly created one.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    restrictFile(path);
}

}  // namespace privatefiles
