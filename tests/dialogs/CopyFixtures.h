#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <sys/types.h>

namespace vimbrel::test {

// Writes a file of size bytes whose content depends on seed; false when it cannot be written.
bool writeFile(const QString &path, std::int64_t size, int seed = 0);
QByteArray readFile(const QString &path);
// The names in a folder, dot-files included, sorted.
QStringList folderEntries(const QString &folder);

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t mtimeNs = 0;
    unsigned mode = 0;
};
FileIdentity identityOf(const QString &path);

// A small tmpfs of this process's own: mounted at a new folder in a mount namespace only this process (and the
// threads it starts afterwards) sees, unmounted when destroyed. Needs the right to mount; available() says
// whether it could be made.
class PrivateTmpfs {
public:
    explicit PrivateTmpfs(std::int64_t bytes);
    ~PrivateTmpfs();
    PrivateTmpfs(const PrivateTmpfs &) = delete;
    PrivateTmpfs &operator=(const PrivateTmpfs &) = delete;

    bool available() const { return m_mounted; }
    QString path() const { return m_path; }
    QString whyNot() const { return m_error; }
    bool remountReadOnly();

private:
    QString m_path;
    QString m_error;
    bool m_mounted = false;
};

} // namespace vimbrel::test
