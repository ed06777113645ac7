/*
 * Finds catalogue folders whose directories are gone from disk and deletes them with their files
 * and tags. FolderStateOnDisk tells a folder that is truly missing from one on a disk that is
 * simply not mounted, using the automount patterns and the mount points of the fstab table.
 * FindMissingFolders reads the CATALOGS tree under DatabaseLock, asks stateOf about each path
 * without the lock, and extends the result to every descendant. DeleteCatalogFolders then removes
 * the rows in one transaction and drops the ids from CatalogPathCache.
 */
#include "catalogue/FixCatalogue.h"

#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "platform/db/DatabaseLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <map>
#include <set>

using vimbrel::db::DatabaseLockGuard;

namespace {

// Mount points the table lists, other than the root and pseudo entries.
QStringList listedMountPoints(const QString &fstabFile)
{
    QStringList points;
    QFile file(fstabFile);
    // An unreadable table yields no points, and the fstab check then passes every folder.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return points;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromLocal8Bit(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
        // The second field is the mount point; entries whose point is not absolute, and the root
        // itself, are skipped.
        if (fields.size() < 2 || !fields[1].startsWith(u'/') || fields[1] == u"/") {
            continue;
        }
        // The table writes blanks in names as \040.
        QString point = fields[1];
        point.replace(QStringLiteral("\\040"), QStringLiteral(" "));
        points.append(QDir::cleanPath(point));
    }
    return points;
}

// True when a folder path matches a pattern whose "*" components stand for any one name.
bool matchesPlace(const QString &folder, const QString &pattern)
{
    const QStringList a = folder.split(u'/');
    const QStringList b = QDir::cleanPath(pattern).split(u'/');
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (b[i] != u"*" && a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

bool isUnder(const QString &path, const QString &folder)
{
    // The added "/" keeps "/data2" from counting as under "/data".
    return path == folder || path.startsWith(folder + u'/');
}

} // namespace

QString GetCatalogPathWide(std::int32_t id)
{
    return GetCatalogPath(id);
}

TFolderState FolderStateOnDisk(const QString &path, const TMountPlaces &places)
{
    // cleanPath drops the trailing "/", so "/a/b/" becomes "/a/b" with parent "/a".
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(u'/')) {
        return TFolderState::Unreachable;
    }
    if (QFileInfo(clean).isDir()) {
        return TFolderState::Present;
    }
    const QString parent = QFileInfo(clean).path();
    // With the parent gone too, a deleted folder cannot be told from an absent disk.
    if (!QFileInfo(parent).isDir()) {
        return TFolderState::Unreachable;
    }
    for (const QString &pattern : places.automountParents) {
        if (matchesPlace(parent, pattern)) {
            return TFolderState::Unreachable;
        }
    }
    QStringList mounted;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        mounted.append(QDir::cleanPath(volume.rootPath()));
    }
    for (const QString &point : listedMountPoints(places.fstabFile)) {
        if (isUnder(clean, point) && !mounted.contains(point)) {
            return TFolderState::Unreachable;
        }
    }
    const QStorageInfo storage(parent);
    // Missing only when the parent's file system answers; an invalid or not-ready volume leaves
    // the state unknown.
    return storage.isValid() && storage.isReady() ? TFolderState::Missing : TFolderState::Unreachable;
}

std::vector<std::int32_t> FindMissingFolders(const std::function<TFolderState(const QString &path)> &stateOf)
{
    // The whole tree is read under the lock, so path building and disk checks below run without
    // it.
    std::map<std::int32_t, std::int32_t> parents;
    {
        DatabaseLockGuard lock(DatabaseLock);
        auto &q = dmDark->zMyQuery;
        q.close();
        q.setSql(QStringLiteral("SELECT ID, PARENTID FROM CATALOGS;"));
        for (q.open(); !q.eof(); q.next()) {
            parents[q.field(0).asInteger()] = q.field(1).asInteger();
        }
        q.close();
    }
    std::set<std::int32_t> missing;
    for (const auto &[id, parent] : parents) {
        (void)parent;
        const QString path = GetCatalogPathWide(id);
        // Only whole paths from the root; a chain that ends early names nothing on disk.
        if (path.startsWith(u'/') && stateOf(path) == TFolderState::Missing) {
            missing.insert(id);
        }
    }
    // A folder below a removed one goes with it: its rows would point at nothing.
    std::vector<std::int32_t> result;
    for (const auto &[id, parent] : parents) {
        (void)parent;
        std::int32_t current = id;
        // The step limit ends the walk on a parent loop after at most parents.size()+1 steps.
        // Example: rows 1→0, 2→1, 3→2 with 2 missing: id 3 reaches 2 and is kept, id 1 reaches 0
        // and is not. Ids come out ascending since the map is ordered.
        for (std::size_t steps = 0; current != 0 && steps <= parents.size(); ++steps) {
            if (missing.count(current)) {
                result.push_back(id);
                break;
            }
            const auto up = parents.find(current);
            current = up == parents.end() ? 0 : up->second;
        }
    }
    return result;
}

int DeleteCatalogFolders(const std::vector<std::int32_t> &ids)
{
    if (ids.empty()) {
        return 0;
    }
    vimbrel::db::Transaction unit(dmDark->zCon);
    auto &q = dmDark->zMyQuery;
    // Tags first, then files, then the folder row, so no statement leaves rows pointing at ones
    // already deleted.
    const QString statements[] = {
        QStringLiteral("DELETE FROM PEOPLE_ON_IMAGE WHERE FILE_ID IN (SELECT ID FROM FILES WHERE CATALOGID = :ID);"),
        QStringLiteral("DELETE FROM FILES WHERE CATALOGID = :ID;"),
        QStringLiteral("DELETE FROM CATALOGS WHERE ID = :ID;"),
    };
    for (const std::int32_t id : ids) {
        for (const QString &sql : statements) {
            q.close();
            q.setSql(sql);
            q.setInteger(QStringLiteral("ID"), id);
            q.execSql();
        }
    }
    q.close();
    unit.commit();
    // Cache entries are dropped only after the commit, so a delete that throws keeps them.
    for (const std::int32_t id : ids) {
        CatalogPathCache.Remove(id);
    }
    return static_cast<int>(ids.size());
}
