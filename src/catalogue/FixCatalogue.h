#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// Removing the catalogue's folders that no longer exist on disk. Any thread; each function takes DatabaseLock only
// while its statements run, never while the disk is looked at.

// Full path of a CATALOGS id, each component followed by "/"; "" when the id has no row or its parent chain loops.
QString GetCatalogPathWide(std::int32_t id);

// Where a catalogued folder stands on disk.
enum class TFolderState {
    Present,
    Missing, // gone, while its parent folder is there on a mounted file system
    Unreachable, // the parent is gone too, or lies on a disk or share that is not mounted: nothing can be said
};

// Where disks and shares are mounted: a folder directly inside one of the automount parents ("*" stands for one
// name, as the user's folder in "/media/*") is a mount root, whose absence says only that the disk is not there;
// a folder under a mount point that the table of fstabFile lists is unreachable while that point is not mounted,
// even where its empty mount folder exists.
struct TMountPlaces {
    QStringList automountParents { QStringLiteral("/media"), QStringLiteral("/media/*"), QStringLiteral("/run/media/*"),
        QStringLiteral("/mnt") };
    QString fstabFile = QStringLiteral("/etc/fstab");
};

// The state of a folder path ("/a/b/").
TFolderState FolderStateOnDisk(const QString &path, const TMountPlaces &places = {});

// The folders to remove: every folder whose state is Missing, with all the catalogue's folders below it. A folder
// whose path cannot be made (a loop, a missing parent row) is left alone. stateOf is asked without any lock held.
std::vector<std::int32_t> FindMissingFolders(const std::function<TFolderState(const QString &path)> &stateOf);

// Deletes the folders' rows with their FILES rows and the people tags of those files, in one transaction; returns
// the number of folders deleted. A failure leaves the catalogue as it was (and throws vimbrel::db::Error).
int DeleteCatalogFolders(const std::vector<std::int32_t> &ids);
