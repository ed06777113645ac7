/*
 * Implements the file helpers shared by the copy tests: writing files of a given size with a
 * seeded pattern, reading them back, listing folder entries, and reading device, inode, mtime and
 * mode through stat. PrivateTmpfs mounts a size-limited tmpfs inside a mount namespace that the
 * process enters once. It keeps the reason when it cannot, and detaches the mount on destruction.
 */
#include "CopyFixtures.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace vimbrel::test {

bool writeFile(const QString &path, std::int64_t size, int seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        // Each byte depends on position, seed and position/251, so small different seeds give
        // different content and a test can tell two sources apart by their bytes.
        chunk[i] = static_cast<char>((i * 31 + seed * 7 + i / 251) & 0xff);
    }
    while (size > 0) {
        const std::int64_t n = std::min<std::int64_t>(size, chunk.size());
        if (file.write(chunk.constData(), n) != n) {
            return false;
        }
        size -= n;
    }
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as a marker rather than as empty bytes, so it never equals a real empty
    // file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

FileIdentity identityOf(const QString &path)
{
    struct stat st {};
    FileIdentity id;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        id.device = st.st_dev;
        id.inode = st.st_ino;
        // Seconds and nanoseconds are combined into one 64-bit count, so a copy's time must match
        // to the nanosecond.
        id.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        id.mode = st.st_mode & 07777;
    }
    return id;
}

namespace {

// Leaves the machine's mount namespace once per process, so that the test's mounts stay its own.
bool ownMountNamespace(QString &error)
{
    // The static initializer runs once per process; later calls get the same result, so one
    // failure is reported to every PrivateTmpfs.
    static const QString failure = [] {
        if (::unshare(CLONE_NEWNS) != 0) {
            return QStringLiteral("unshare: ") + QString::fromLocal8Bit(std::strerror(errno));
        }
        // Without making all mounts recursively private, a tmpfs mounted next could propagate back
        // to the machine's namespace.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return QStringLiteral("private mounts: ") + QString::fromLocal8Bit(std::strerror(errno));
        }
        return QString();
    }();
    error = failure;
    return failure.isEmpty();
}

} // namespace

PrivateTmpfs::PrivateTmpfs(std::int64_t bytes)
    : m_path(makeTempFolder(QStringLiteral("tmpfs")))
{
    if (!ownMountNamespace(m_error)) {
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(static_cast<qlonglong>(bytes));
    if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_error = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

PrivateTmpfs::~PrivateTmpfs()
{
    if (m_mounted) {
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
}

bool PrivateTmpfs::remountReadOnly()
{
    return m_mounted
        && ::mount("tmpfs", QFile::encodeName(m_path).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

} // namespace vimbrel::test
