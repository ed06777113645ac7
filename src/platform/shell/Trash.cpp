/*
 * Moves files into a trash by rename only. moveToTrash uses the home trash when the file shares a
 * device with the data folder, and otherwise a trash at the top of the file's mount.
 * moveToTrashFolder claims a free name by creating the .trashinfo exclusively, writes it, and then
 * renames the file into files/ without replacing anything. Any failure after the claim removes the
 * info file again, so info/ and files/ stay paired.
 */
#include "platform/shell/Trash.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vimbrel::shell {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool isRealFolder(const QByteArray &path, struct stat *info)
{
    // lstat does not follow links, so a symbolic link to a folder does not count as a folder.
    return ::lstat(path.constData(), info) == 0 && S_ISDIR(info->st_mode);
}

// A folder of the trash, made private when missing; false when it cannot be a folder.
bool ensureFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (isRealFolder(native, &info)) {
        return true;
    }
    // A new folder is private to the user, subject to the process umask.
    if (::mkdir(native.constData(), 0700) == 0) {
        return true;
    }
    // Another process may have made the folder in the meantime; it is accepted only if it is a
    // real folder.
    return errno == EEXIST && isRealFolder(native, &info);
}

// The names tried for a file in the trash: the name itself, then name.2.ext, name.3.ext, ...
QString candidateName(const QString &name, int attempt)
{
    if (attempt == 1) {
        return name;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name without a dot, or whose only dot leads it, gets the number at the end: ".bashrc"
    // becomes ".bashrc.2". "a.tar.gz" becomes "a.tar.2.gz".
    if (dot <= 0) {
        return name + QLatin1Char('.') + QString::number(attempt);
    }
    return name.left(dot) + QLatin1Char('.') + QString::number(attempt) + name.mid(dot);
}

int renameNoReplaceNative(const QByteArray &from, const QByteArray &to)
{
#ifdef RENAME_NOREPLACE
    // renameat2 with RENAME_NOREPLACE refuses an existing destination in the same call.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // EINVAL or ENOSYS fall through to the check-then-rename path below. Every other error,
    // including EEXIST, is returned as it is.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
#endif
    struct stat info {};
    // lstat makes even a dangling link at the destination count as taken.
    if (::lstat(to.constData(), &info) == 0) {
        return EEXIST;
    }
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

int renameNoReplace(const QString &from, const QString &to)
{
    return renameNoReplaceNative(QFile::encodeName(from), QFile::encodeName(to));
}

QString homeTrashFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is treated like an unset one.
    if (data.isEmpty() || QDir::isRelativePath(data)) {
        data = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(data) + QStringLiteral("/Trash");
}

QString topdirTrashFolder(const QString &topdir)
{
    const QString root = QDir::cleanPath(topdir);
    const QString shared = root + QStringLiteral("/.Trash");
    const QString uid = QString::number(::getuid());
    struct stat info {};
    // A shared .Trash counts only as a real folder with the sticky bit, so no other user can take our part.
    if (isRealFolder(QFile::encodeName(shared), &info) && (info.st_mode & S_ISVTX) != 0) {
        // Our part is a uid-named subfolder of the shared .Trash, made private when it is missing.
        const QString own = shared + QLatin1Char('/') + uid;
        if (ensureFolder(own)) {
            return own;
        }
    }
    // This fallback is used when .Trash is absent or not sticky, or when our subfolder in it
    // cannot be used.
    const QString own = root + QStringLiteral("/.Trash-") + uid;
    return ensureFolder(own) ? own : QString();
}

TrashOutcome moveToTrashFolder(const QString &path, const QString &trashFolder, const QString &topdir)
{
    TrashOutcome outcome;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString files = trashFolder + QStringLiteral("/files");
    const QString infos = trashFolder + QStringLiteral("/info");
    // mkpath makes the trash folder itself, and ensureFolder makes sure files and info are real
    // folders and private when new.
    if (!QDir().mkpath(trashFolder) || !ensureFolder(files) || !ensureFolder(infos)) {
        outcome.Error = QStringLiteral("the trash folder %1 cannot be made").arg(trashFolder);
        return outcome;
    }
    QString recorded = absolute;
    if (!topdir.isEmpty()) {
        const QString root = QDir::cleanPath(topdir);
        // Only a path strictly below topdir is made relative: "/mnt/usb/a/b.txt" under "/mnt/usb"
        // is recorded as "a/b.txt".
        if (absolute.startsWith(root + QLatin1Char('/'))) {
            recorded = absolute.mid(root.size() + 1);
        }
    }
    // The date is local time to the second with no zone, and the path is percent-encoded except
    // for "/".
    const QByteArray text = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(recorded, "/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + "\n";

    const QString name = QFileInfo(absolute).fileName();
    // Candidates are tried from attempt 1 up to 9999, then the search gives up.
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const QString candidate = candidateName(name, attempt);
        const QByteArray infoPath = QFile::encodeName(infos + QLatin1Char('/') + candidate + ".trashinfo");
        // The info file is the claim on the name: made exclusively, so two deleters never pick the same one.
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            outcome.Error = systemError(errno);
            return outcome;
        }
        const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
        // errno is saved before close(), which could change it.
        const int writeError = errno;
        ::close(fd);
        if (!written) {
            ::unlink(infoPath.constData());
            outcome.Error = systemError(writeError);
            return outcome;
        }
        const QString target = files + QLatin1Char('/') + candidate;
        const int error = renameNoReplaceNative(QFile::encodeName(absolute), QFile::encodeName(target));
        if (error == 0) {
            outcome.Ok = true;
            outcome.TrashedPath = target;
            return outcome;
        }
        ::unlink(infoPath.constData());
        if (error != EEXIST) {
            outcome.Error = systemError(error);
            return outcome;
        }
    }
    outcome.Error = QStringLiteral("no free name in %1").arg(files);
    return outcome;
}

TrashOutcome moveToTrash(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat file {};
    // lstat means a symbolic link is trashed itself, not its target; a missing path stops here
    // with the system's message.
    if (::lstat(QFile::encodeName(absolute).constData(), &file) != 0) {
        TrashOutcome outcome;
        outcome.Error = systemError(errno);
        return outcome;
    }
    const QString home = homeTrashFolder();
    // The data folder is made first: the home trash belongs on its file system.
    const QString homeParent = QFileInfo(home).path();
    QDir().mkpath(homeParent);
    struct stat data {};
    // When the device number matches the data folder's, the home trash is used with no topdir, so
    // the recorded Path stays absolute.
    if (::stat(QFile::encodeName(homeParent).constData(), &data) == 0 && data.st_dev == file.st_dev) {
        return moveToTrashFolder(absolute, home);
    }
    // This is the mount root holding the file's folder, which is where the topdir trash lives.
    const QString topdir = QStorageInfo(QFileInfo(absolute).absolutePath()).rootPath();
    const QString trash = topdir.isEmpty() ? QString() : topdirTrashFolder(topdir);
    if (trash.isEmpty()) {
        TrashOutcome outcome;
        outcome.Error = QStringLiteral("the file system of %1 has no trash").arg(absolute);
        return outcome;
    }
    return moveToTrashFolder(absolute, trash, topdir);
}

} // namespace vimbrel::shell
