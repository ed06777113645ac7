/*
 * Keeps the catalogue's database in step with the program. It maps folder paths to rows of the
 * CATALOGS tree and back, with CatalogPathCache in front of the reverse lookup, and it maintains
 * the album tree in CATEGORIES. It also reads and writes FILES rows and their PEOPLE_ON_IMAGE
 * tags, and counts files by year, month and day. Almost every function shares dmDark's zMyQuery
 * (through mainQuery) and closes it before setting new SQL and after use, under DatabaseLock or
 * inside a Transaction on dmDark->zCon. GetCatalogPath uses zMyQueryAdd instead, so it can run
 * while a FILES result is still open on the main query.
 */
#include "catalogue/BaseFunc.h"

#include "catalogue/BaseUnit.h"
#include "catalogue/ImageFileList.h"
#include "catalogue/IndexStatistics.h"
#include "catalogue/PeopleList.h"
#include "core/Helpers.h"
#include "platform/db/DatabaseLock.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <algorithm>

using vimbrel::db::DatabaseLockGuard;

// Catalogue id to folder path with a trailing "/", as built by GetCatalogPath. GetCatalogPath
// fills it, including empty results, and ClearCatalogueState empties it.
TCatalogPathCache CatalogPathCache;

namespace {

// Deeper than any real folder or album tree; a longer parent chain is a loop in corrupt rows.
constexpr int kMaxDepth = 1024;

// The one statement object shared by the functions below. A caller replaces its SQL, so any result
// still open on it is lost; this is why readFileRows' folder callback reaches paths through
// zMyQueryAdd.
vimbrel::db::Query &mainQuery()
{
    return dmDark->zMyQuery;
}

// The values of a FILES row that insert and update both write.
const QString kInsertFileSql = QStringLiteral(
    "INSERT INTO FILES(CAPTION, FILENAME, TYPENAME, CATEGORYID, CATALOGID, RATING, ANGLE, VFLIPED, HFLIPED, "
    "WIDTH, HEIGHT, FILEDATE, FILESIZE, ISTHUMB)VALUES(:Caption, :FileName, :TypeName, :CategoryID, :CatalogID, "
    ":Rating, :Angle, :VFliped, :HFliped, :Width, :Height, :FileDate, :FileSize, 0) RETURNING ID");

// Binds the 13 named values that kInsertFileSql and SaveFileRecord's UPDATE both use. ISTHUMB is
// fixed at 0 in the insert, and SaveFileRecord binds FolderIndex, AlbumIndex and ID itself.
void bindRowValues(vimbrel::db::Query &q, const TImageFileInfo *info)
{
    q.setString(QStringLiteral("Caption"), info->Caption);
    q.setString(QStringLiteral("FileName"), info->FileName);
    q.setString(QStringLiteral("TypeName"), info->TypeName);
    q.setInteger(QStringLiteral("CategoryID"), info->CategoryID);
    q.setInteger(QStringLiteral("CatalogID"), info->CatalogID);
    q.setInteger(QStringLiteral("Rating"), info->Rating);
    q.setDouble(QStringLiteral("Angle"), info->Angle);
    q.setInteger(QStringLiteral("VFliped"), info->VFliped);
    q.setInteger(QStringLiteral("HFliped"), info->HFliped);
    q.setInteger(QStringLiteral("Width"), info->Width);
    q.setInteger(QStringLiteral("Height"), info->Height);
    q.setDateTime(QStringLiteral("FileDate"), info->FileDate);
    q.setInteger(QStringLiteral("FileSize"), info->FileSize);
}

} // namespace

// On a miss `path` is left as it was and false is returned. On a hit the cached text, possibly
// empty, is copied into it.
bool TCatalogPathCache::Find(std::int32_t id, QString &path) const
{
    const auto it = m_paths.find(id);
    if (it == m_paths.end()) {
        return false;
    }
    path = it->second;
    return true;
}

// Walks the CATALOGS tree from parent 0, one path component per level, creating any level that is
// missing, and returns the id of the last one. Example: "/home/ann/" becomes "/home/ann", then "",
// "home", "ann". That resolves (0,"") to the root row, then its child "home", then "ann". An empty
// path gives the single component "", so it resolves to the root row.
std::int32_t GetCatalogID(const QString &folderPath)
{
    QString path = folderPath;
    if (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    // From the root down: "/home/ann" is '', "home", "ann"; a path without "/" is a root component of its own.
    const QStringList names = path.split(QLatin1Char('/'));

    // GetChildCatalogID and idByParentAndName take this same lock again inside, so each level's
    // find-or-insert runs while this walk holds it.
    DatabaseLockGuard lock(DatabaseLock);
    std::int32_t parent = 0;
    for (const QString &name : names) {
        parent = GetChildCatalogID(parent, name);
    }
    return parent;
}

QString GetCatalogPath(std::int32_t id)
{
    DatabaseLockGuard lock(DatabaseLock);
    QString path;
    // A cached empty string is returned as well. A path that came back empty or cut short is
    // therefore not looked up again until ClearCatalogueState.
    if (CatalogPathCache.Find(id, path)) {
        return path;
    }
    // zMyQueryAdd and not mainQuery: readFileRows calls this for each row while the FILES result
    // is still open on the main query.
    auto &q = dmDark->zMyQueryAdd;
    QStringList names;
    bool complete = true;
    // Climbs PARENTID links to 0, prepending each NAME. Example: id 5 "ann" (parent 3), then 3
    // "home" (parent 1), then 1 "" (parent 0) gives "", "home", "ann", which becomes "/home/ann/",
    // the inverse of GetCatalogID.
    for (std::int32_t current = id; current != 0;) {
        // More than kMaxDepth levels means a loop in the rows; the path is then given and cached
        // as "".
        if (names.size() >= kMaxDepth) {
            complete = false;
            break;
        }
        q.close();
        q.setSql(QStringLiteral("SELECT NAME, PARENTID FROM CATALOGS WHERE ID = :ID;"));
        q.setInteger(QStringLiteral("ID"), current);
        q.open();
        if (q.eof()) {
            // A missing parent ends the path there, as a missing id gives "".
            q.close();
            break;
        }
        names.prepend(q.field(0).asString());
        current = q.field(1).asInteger();
        q.close();
    }
    path.clear();
    // When a parent row is missing the walk stops with complete still true, so the path is built
    // from the names read so far. For example, with row 3 gone, id 5 gives "ann/".
    if (complete) {
        for (const QString &name : names) {
            path += name + QLatin1Char('/');
        }
    }
    CatalogPathCache.Insert(id, path);
    return path;
}

QString GetAlbumName(std::int32_t id)
{
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = mainQuery();
    q.close();
    q.setSql(QStringLiteral("SELECT NAME FROM CATEGORIES WHERE ID = :ID;"));
    q.setInteger(QStringLiteral("ID"), id);
    q.open();
    // A missing album gives an empty name.
    const QString name = q.eof() ? QString() : q.field(0).asString();
    q.close();
    return name;
}

// Builds a backslash-separated path from the top album down, e.g. album 7 "Beach" under 2
// "Holiday" under 0 gives "Holiday\Beach\". The lock is taken and released once per level, not for
// the whole walk.
QString GetAlbumPath(std::int32_t id)
{
    QString path;
    std::int32_t current = id;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        QString name;
        std::int32_t parent = 0;
        {
            DatabaseLockGuard lock(DatabaseLock);
            auto &q = mainQuery();
            q.close();
            q.setSql(QStringLiteral("SELECT NAME, PARENTID FROM CATEGORIES WHERE ID = :ID;"));
            q.setInteger(QStringLiteral("ID"), current);
            q.open();
            // A missing row leaves name empty and parent 0: its level becomes "\" and the walk
            // ends. So id 0 or an unknown id gives "\".
            if (!q.eof()) {
                name = q.field(0).asString();
                parent = q.field(1).asInteger();
            }
            q.close();
        }
        path.prepend(name + QLatin1Char('\\'));
        if (parent == 0) {
            return path;
        }
        current = parent;
    }
    // Reached only after kMaxDepth levels without reaching parent 0, that is a loop in the rows.
    return QStringLiteral("\\");
}

std::int32_t GetAlbumParentID(std::int32_t id)
{
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = mainQuery();
    q.close();
    q.setSql(QStringLiteral("SELECT PARENTID FROM CATEGORIES WHERE ID = :ID;"));
    q.setInteger(QStringLiteral("ID"), id);
    q.open();
    // 0 both for a top-level album and for an id with no row.
    const std::int32_t parent = q.eof() ? 0 : q.field(0).asInteger();
    q.close();
    return parent;
}

namespace {

// The first id a select by :ParentID and :Name returns; 0 when none.
std::int32_t idByParentAndName(const QString &sql, std::int32_t parentId, const QString &name)
{
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = mainQuery();
    q.close();
    q.setSql(sql);
    q.setInteger(QStringLiteral("ParentID"), parentId);
    q.setString(QStringLiteral("Name"), name);
    q.open();
    // Only the first row is read. The CATEGORIES select orders by ID, so the oldest of duplicate
    // names wins; the CATALOGS select sets no order.
    const std::int32_t id = q.eof() ? 0 : q.field(0).asInteger();
    q.close();
    return id;
}

} // namespace

std::int32_t FindAlbumID(std::int32_t parentId, const QString &name)
{
    return idByParentAndName(
        QStringLiteral("SELECT ID FROM CATEGORIES WHERE PARENTID = :ParentID AND NAME = :Name ORDER BY ID;"), parentId,
        name);
}

// No check for an album of the same name under that parent; FindAlbumID is the lookup. The new id
// comes from RETURNING ID, read as field 0 after execSql.
std::int32_t AddAlbum(const QString &name, std::int32_t parentId)
{
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = mainQuery();
    q.close();
    q.setSql(QStringLiteral("INSERT INTO CATEGORIES(NAME, PARENTID) VALUES(:Name, :ParentID) RETURNING ID"));
    q.setString(QStringLiteral("Name"), name);
    q.setInteger(QStringLiteral("ParentID"), parentId);
    q.execSql();
    const std::int32_t id = q.field(0).asInteger();
    q.close();
    return id;
}

namespace {

// One column of one album row; the value is bound, never written into the text.
void updateAlbum(const QString &sql, std::int32_t id, const QVariant &value)
{
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = mainQuery();
    q.close();
    q.setSql(sql);
    // A QString value binds as a string; anything else binds as an integer through toLongLong.
    // RenameAlbum passes a name, and SetAlbumParent passes an id.
    if (value.typeId() == QMetaType::QString) {
        q.setString(QStringLiteral("Value"), value.toString());
    } else {
        q.setInteger(QStringLiteral("Value"), value.toLongLong());
    }
    q.setInteger(QStringLiteral("ID"), id);
    q.execSql();
    q.close();
}

} // namespace

void RenameAlbum(std::int32_t id, const QString &name)
{
    updateAlbum(QStringLiteral("UPDATE CATEGORIES SET NAME = :Value WHERE ID = :ID;"), id, name);
}

void SetFileAlbum(const QString &fileName, std::int32_t folderId, std::int32_t albumId)
{
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = mainQuery();
    q.close();
    // Matches the file by name within one folder; when no such row exists nothing changes.
    q.setSql(QStringLiteral(
        "UPDATE FILES SET CATEGORYID = :CategoryID WHERE FILENAME = :FileName AND CATALOGID = :CatalogID;"));
    q.setInteger(QStringLiteral("CategoryID"), albumId);
    q.setString(QStringLiteral("FileName"), fileName);
    q.setInteger(QStringLiteral("CatalogID"), folderId);
    q.execSql();
    q.close();
}

// Removes this one CATEGORIES row and moves its files to album 0, both in one unit. Rows whose
// PARENTID is this id are not changed here.
void DeleteAlbum(std::int32_t id)
{
    vimbrel::db::Transaction unit(dmDark->zCon);
    auto &q = mainQuery();
    q.close();
    q.setSql(QStringLiteral("DELETE FROM CATEGORIES WHERE ID = :ID;"));
    q.setInteger(QStringLiteral("ID"), id);
    q.execSql();
    q.close();
    q.setSql(QStringLiteral("UPDATE FILES SET CATEGORYID = 0 WHERE CATEGORYID = :CategoryID;"));
    q.setInteger(QStringLiteral("CategoryID"), id);
    q.execSql();
    q.close();
    unit.commit();
}

std::vector<TAlbumRow> LoadAlbumLevel(std::int32_t parentId)
{
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = mainQuery();
    q.close();
    // CHILDINDEX first, then ID, so albums with equal indexes come out in id order.
    q.setSql(QStringLiteral("SELECT ID, NAME FROM CATEGORIES WHERE PARENTID = :ParentID ORDER BY CHILDINDEX, ID;"));
    q.setInteger(QStringLiteral("ParentID"), parentId);
    q.open();
    std::vector<TAlbumRow> rows;
    for (; !q.eof(); q.next()) {
        rows.push_back({ q.field(0).asInteger(), q.field(1).asString() });
    }
    q.close();
    return rows;
}

// Writes 1-based positions in list order, e.g. ids {12, 4, 9} get CHILDINDEX 1, 2 and 3. The
// statement is set once and re-run with new values for each id.
void SaveAlbumChildIndexes(const std::vector<std::int32_t> &ids)
{
    vimbrel::db::Transaction unit(dmDark->zCon);
    auto &q = mainQuery();
    q.close();
    q.setSql(QStringLiteral("UPDATE CATEGORIES SET CHILDINDEX = :ChildIndex WHERE ID = :ID;"));
    int index = 1;
    for (const std::int32_t id : ids) {
        q.setInteger(QStringLiteral("ChildIndex"), index++);
        q.setInteger(QStringLiteral("ID"), id);
        q.execSql();
    }
    q.close();
    unit.commit();
}

void SetAlbumParent(std::int32_t id, std::int32_t parentId)
{
    updateAlbum(QStringLiteral("UPDATE CATEGORIES SET PARENTID = :Value WHERE ID = :ID;"), id, parentId);
}

void DeleteAlbums(const std::vector<std::int32_t> &ids)
{
    vimbrel::db::Transaction unit(dmDark->zCon);
    for (const std::int32_t id : ids) {
        DeleteAlbum(id);
    }
    unit.commit();
}

// Find-or-create of one folder level. A found id of 0 means no row, so the insert runs and its
// RETURNING ID is the result. The query was already closed by idByParentAndName, so setSql follows
// directly.
std::int32_t GetChildCatalogID(std::int32_t parentId, const QString &name)
{
    DatabaseLockGuard lock(DatabaseLock);
    if (const std::int32_t found = idByParentAndName(
            QStringLiteral("SELECT ID FROM CATALOGS WHERE PARENTID = :ParentID AND NAME = :Name;"), parentId, name)) {
        return found;
    }
    auto &q = mainQuery();
    q.setSql(QStringLiteral("INSERT INTO CATALOGS(NAME, PARENTID) VALUES(:Name, :ParentID) RETURNING ID"));
    q.setString(QStringLiteral("Name"), name);
    q.setInteger(QStringLiteral("ParentID"), parentId);
    q.execSql();
    const std::int32_t id = q.field(0).asInteger();
    q.close();
    return id;
}

// Puts the listed files of folder catalogId into album albumId. A file that already has a row only
// has its CATEGORYID changed, and a file without one gets a new row with no caption or dimensions.
void StoreAlbumFiles(
    std::int32_t catalogId, std::int32_t albumId, const std::vector<TAlbumFileEntry> &files, bool dropOthers)
{
    vimbrel::db::Transaction unit(dmDark->zCon);
    auto &q = mainQuery();
    q.close();
    q.setSql(QStringLiteral("SELECT ID, FILENAME FROM FILES WHERE CATALOGID = :CatalogID;"));
    q.setInteger(QStringLiteral("CatalogID"), catalogId);
    q.open();
    // File name to row id for the whole folder. With duplicate names in the table, the last row
    // read wins.
    QHash<QString, std::int32_t> rows;
    for (; !q.eof(); q.next()) {
        rows.insert(q.field(1).asString(), q.field(0).asInteger());
    }
    q.close();
    for (const TAlbumFileEntry &file : files) {
        const auto row = rows.constFind(file.FileName);
        if (row != rows.cend()) {
            q.setSql(QStringLiteral("UPDATE FILES SET CATEGORYID = :CategoryID WHERE ID = :ID;"));
            q.setInteger(QStringLiteral("CategoryID"), albumId);
            q.setInteger(QStringLiteral("ID"), row.value());
            // Removing the matched name means an entry named twice in `files` finds the row only
            // the first time; the second becomes an insert. What is left in the hash is the
            // folder's rows not named in `files`.
            rows.remove(file.FileName);
        } else {
            q.setSql(QStringLiteral("INSERT INTO FILES(FILENAME, TYPENAME, CATEGORYID, CATALOGID, FILEDATE, FILESIZE, "
                                    "ISTHUMB)VALUES(:FileName, :TypeName, :CategoryID, :CatalogID, :FileDate, "
                                    ":FileSize, 0);"));
            q.setString(QStringLiteral("FileName"), file.FileName);
            q.setString(QStringLiteral("TypeName"), file.TypeName);
            q.setInteger(QStringLiteral("CategoryID"), albumId);
            q.setInteger(QStringLiteral("CatalogID"), catalogId);
            q.setDateTime(QStringLiteral("FileDate"), file.FileDate);
            q.setInteger(QStringLiteral("FileSize"), file.FileSize);
        }
        q.execSql();
        q.close();
    }
    // Deletes every remaining row of the folder, whichever album it was in.
    if (dropOthers) {
        q.setSql(QStringLiteral("DELETE FROM FILES WHERE ID = :ID;"));
        for (const std::int32_t id : std::as_const(rows)) {
            q.setInteger(QStringLiteral("ID"), id);
            q.execSql();
        }
        q.close();
    }
    unit.commit();
}

namespace {

// Reads the rows of an open "SELECT * FROM FILES" result into `into` as (folder + file name, record), RowSpacing
// 2.0, the folder from folderOf (which may complete the record). Rows are read as they come: counting them first
// would keep every row buffered. False when `stopped` ended it early; the rows read so far stay.
bool readFileRows(vimbrel::db::Query &q, TImageFileList &into, const std::function<bool()> &stopped,
    const std::function<QString(TImageFileInfo &)> &folderOf)
{
    for (; !q.eof(); q.next()) {
        // The stop test comes before each row, so a stop leaves all rows read so far in `into`.
        if (stopped()) {
            return false;
        }
        // Held by unique_ptr until Add takes it with release().
        auto record = std::make_unique<TImageFileInfo>();
        ReadFileRow(q, record.get());
        record->RowSpacing = 2.0;
        // folderOf runs after ReadFileRow, so it can use or overwrite the row's CatalogID.
        record->FolderPath = folderOf(*record);
        // For example, "/home/ann/" + "DSC_1000.jpg".
        const QString key = record->FolderPath + record->FileName;
        into.Add(key, record.release());
    }
    return true;
}

void bindParams(vimbrel::db::Query &q, const TFilesQuery &query)
{
    // All integer parameters first, then the date ones; names must match the SQL's :Name
    // placeholders.
    for (const auto &[name, value] : query.Params) {
        q.setInteger(name, value);
    }
    for (const auto &[name, value] : query.DateParams) {
        q.setDateTime(name, value);
    }
}

// The condition on FILEDATE of a year, a month of it or a day of that month (0 leaves a part out), with its
// parameters; empty for year 0. A range of dates rather than parts of them, so that the date index serves it.
TFilesQuery dateCondition(int year, int month, int day)
{
    TFilesQuery out;
    if (year == 0) {
        return out;
    }
    // A part given as 0 becomes 1 for the first day. Example: 2024, 2, 0 gives 2024-02-01; and
    // 2024, 0, 0 gives 2024-01-01.
    const QDate first(year, std::max(month, 1), std::max(day, 1));
    // The end is one unit past the start: for 2024, 2, 0 it is 2024-03-01, and for a whole year
    // 2025-01-01. The range is half-open, as the < in the SQL shows.
    const QDate next = month == 0 ? first.addYears(1) : day == 0 ? first.addMonths(1) : first.addDays(1);
    // A date that does not exist holds no files: an empty range.
    const TDateTime from = first.isValid() ? vimbrel::db::toDateTime(first.startOfDay()) : 0;
    // With both ends 0 for an invalid date such as 2023-02-30, ">= 0 AND < 0" matches no row.
    const TDateTime to = first.isValid() ? vimbrel::db::toDateTime(next.startOfDay()) : 0;
    out.Sql = QStringLiteral(" WHERE FILEDATE >= :FromDate AND FILEDATE < :ToDate");
    out.DateParams = { { QStringLiteral("FromDate"), from }, { QStringLiteral("ToDate"), to } };
    return out;
}

} // namespace

TFilesQuery AlbumFilesQuery(std::int32_t albumId)
{
    // No ORDER BY: rows come in whatever order the engine gives.
    return { QStringLiteral("SELECT * FROM FILES WHERE CATEGORYID = :CategoryID;"),
        { { QStringLiteral("CategoryID"), albumId } }, {} };
}

TFilesQuery TimelineFilesQuery(int year, int month, int day)
{
    // Year 0 means the whole catalogue, ordered by folder id; any other year means its date range,
    // ordered by date.
    if (year == 0) {
        return { QStringLiteral("SELECT * FROM FILES ORDER BY CATALOGID;"), {}, {} };
    }
    TFilesQuery query = dateCondition(year, month, day);
    query.Sql = QStringLiteral("SELECT * FROM FILES") + query.Sql + QStringLiteral(" ORDER BY FILEDATE;");
    return query;
}

void LoadQueryFileRecords(const TFilesQuery &query, TImageFileList &into, const std::function<bool()> &stop)
{
    // The same load with no string parameters.
    LoadQueryFileRecords(query, {}, into, stop);
}

void LoadQueryFileRecords(
    const TFilesQuery &query, const TStringParams &strings, TImageFileList &into, const std::function<bool()> &stop)
{
    DatabaseLockGuard lock(DatabaseLock);
    // A missing stop function counts as never stopping.
    const auto stopped = [&stop] { return stop && stop(); };
    // One snapshot for the rows and all their tags.
    vimbrel::db::Transaction unit(dmDark->zCon);
    auto &q = mainQuery();
    q.close();
    q.setSql(query.Sql);
    bindParams(q, query);
    for (const auto &[name, value] : strings) {
        q.setString(name, value);
    }
    q.open();
    // Rows are appended after what `into` already holds; `first` marks where the new ones start,
    // so only they get tags.
    const int first = into.Count();
    const bool complete
        = readFileRows(q, into, stopped, [](const TImageFileInfo &record) { return GetCatalogPath(record.CatalogID); });
    q.close();
    // A stopped load keeps its rows but loads no tags.
    if (!complete) {
        unit.commit();
        return;
    }
    // The rows may come from any folder: the tagged files of the whole catalogue are fewer than a query per row.
    q.setSql(QStringLiteral("SELECT DISTINCT FILE_ID FROM PEOPLE_ON_IMAGE;"));
    q.open();
    QSet<std::int32_t> withTags;
    for (q.first(); !q.eof(); q.next()) {
        withTags.insert(q.field(0).asInteger());
    }
    q.close();
    // The loop ends early when no file in the catalogue has tags or when stop asks. Each new
    // record whose ID is in the set gets its tags through LoadPeopleOnImage.
    for (int i = first; i < into.Count() && !withTags.isEmpty() && !stopped(); ++i) {
        if (withTags.contains(into.Objects(i)->ID)) {
            LoadPeopleOnImage(into.Objects(i));
        }
    }
    unit.commit();
}

namespace {

// The years that hold files, from the first up, each counted over its range of the date index: grouping every
// row of the catalogue by its year would read and sort them all.
std::vector<TDateCount> countFilesByYear()
{
    vimbrel::db::Transaction unit(dmDark->zCon);
    auto &q = mainQuery();
    std::vector<TDateCount> out;
    // Finds the year of the earliest FILEDATE, overall or from `from` on; 0 when there is none,
    // which ends the loop below.
    const auto firstFrom = [&q](const TDateTime *from) {
        q.close();
        q.setSql(from
                ? QStringLiteral("SELECT FIRST 1 FILEDATE FROM FILES WHERE FILEDATE >= :FromDate ORDER BY FILEDATE;")
                : QStringLiteral("SELECT FIRST 1 FILEDATE FROM FILES WHERE FILEDATE IS NOT NULL ORDER BY FILEDATE;"));
        if (from) {
            q.setDateTime(QStringLiteral("FromDate"), *from);
        }
        q.open();
        const int year = q.eof() ? 0 : vimbrel::db::toQDateTime(q.field(0).asDateTime()).date().year();
        q.close();
        return year;
    };
    // One count and one seek per year that holds files; years without files are skipped. Example:
    // files dated 2019, 2019 and 2023 give {2019, 2}, then a seek from 2020-01-01 finds 2023 and
    // gives {2023, 1}, and the seek from 2024 finds nothing.
    for (int year = firstFrom(nullptr); year != 0;) {
        const int count = CountFilesOfDate(year, 0, 0);
        if (count > 0) {
            out.push_back({ year, count });
        }
        const TDateTime next = vimbrel::db::toDateTime(QDate(year + 1, 1, 1).startOfDay());
        year = firstFrom(&next);
    }
    unit.commit();
    return out;
}

} // namespace

// Year 0 gives years; a year with month 0 gives its months; otherwise the days of that month. Only
// parts that hold files appear, as pairs of (part, count).
std::vector<TDateCount> CountFilesByDate(int year, int month)
{
    if (year == 0) {
        return countFilesByYear();
    }
    const TFilesQuery query = dateCondition(year, month, 0);
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = mainQuery();
    q.close();
    q.setSql(QStringLiteral("SELECT COUNT(ID), EXTRACT(%1 FROM FILEDATE) FROM FILES")
                 .arg(QLatin1String(month == 0 ? "MONTH" : "DAY"))
        + query.Sql + QStringLiteral(" GROUP BY 2 ORDER BY 2;"));
    bindParams(q, query);
    q.open();
    std::vector<TDateCount> out;
    for (; !q.eof(); q.next()) {
        // Column 2 is the extracted month or day and column 1 the count, so the pair is filled
        // from field 1 then field 0.
        out.push_back({ q.field(1).asInteger(), q.field(0).asInteger() });
    }
    q.close();
    return out;
}

int CountFilesOfDate(int year, int month, int day)
{
    // Year 0 gives an empty condition, so the whole FILES table is counted.
    const TFilesQuery query = dateCondition(year, month, day);
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = mainQuery();
    q.close();
    q.setSql(QStringLiteral("SELECT COUNT(ID) FROM FILES") + query.Sql + QLatin1Char(';'));
    bindParams(q, query);
    q.open();
    const int count = q.eof() ? 0 : q.field(0).asInteger();
    q.close();
    return count;
}

// Inserts a new row and returns its id; info->ID is not set here, unlike StoreFolderChanges.
std::int32_t AddFileRecord(TImageFileInfo *info)
{
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = mainQuery();
    q.close();
    q.setSql(kInsertFileSql);
    bindRowValues(q, info);
    q.execSql();
    const std::int32_t id = q.field(0).asInteger();
    q.close();
    return id;
}

void LoadFolderFileRecords(
    std::int32_t catalogId, const QString &folder, TImageFileList &into, const std::function<bool()> &stop)
{
    DatabaseLockGuard lock(DatabaseLock);
    const auto stopped = [&stop] { return stop && stop(); };
    // One snapshot for the rows and all their tags, instead of a transaction per file's tags.
    vimbrel::db::Transaction unit(dmDark->zCon);
    auto &q = mainQuery();
    q.close();
    q.setSql(QStringLiteral("SELECT * FROM FILES WHERE CATALOGID = :CatalogID;"));
    q.setInteger(QStringLiteral("CatalogID"), catalogId);
    q.open();
    const int first = into.Count();
    // Every row is given this folder's id and the folder text passed in, without a GetCatalogPath
    // lookup per row.
    const bool complete = readFileRows(q, into, stopped, [&](TImageFileInfo &record) {
        record.CatalogID = catalogId;
        return folder;
    });
    q.close();
    if (!complete) {
        unit.commit();
        return;
    }
    // All the folder's tags in one read, starting from its FILES rows and going through the tags' file index: a
    // join that started from the tags would read every tag of the catalogue. The outer join fixes that order
    // whatever the index statistics say.
    q.setSql(
        QStringLiteral("SELECT P.FILE_ID, P.PEOPLE_ID, P.TOP_VAL, P.LEFT_VAL, P.BOTTOM_VAL, P.RIGHT_VAL FROM FILES F "
                       "LEFT JOIN PEOPLE_ON_IMAGE P ON P.FILE_ID = F.ID WHERE F.CATALOGID = :CatalogID AND "
                       "P.ID IS NOT NULL ORDER BY P.FILE_ID, P.ID"));
    q.setInteger(QStringLiteral("CatalogID"), catalogId);
    q.open();
    QHash<std::int32_t, TImageFileInfo *> byId;
    // The id map is built only when at least one tag row came back, and only from the records this
    // call added.
    if (!q.eof()) {
        for (int i = first; i < into.Count(); ++i) {
            byId.insert(into.Objects(i)->ID, into.Objects(i));
        }
    }
    for (; !q.eof() && !stopped(); q.next()) {
        // A tag whose file is not among this call's records gives null here and is skipped.
        if (TImageFileInfo *record = byId.value(q.field(0).asInteger())) {
            AddPeopleTag(record, q.field(1).asInteger(), q.field(2).asInteger(), q.field(3).asInteger(),
                q.field(4).asInteger(), q.field(5).asInteger());
        }
    }
    q.close();
    unit.commit();
}

void StoreFolderChanges(const std::vector<TImageFileInfo *> &added, const std::vector<std::int32_t> &goneIds,
    const std::function<bool()> &stop, bool refreshStatistics)
{
    // Nothing to store: no transaction is opened.
    if (added.empty() && goneIds.empty()) {
        return;
    }
    const auto stopped = [&stop] { return stop && stop(); };
    DatabaseLockGuard lock(DatabaseLock);
    // One unit of work for the whole folder: a commit per row would cost more than the rows themselves.
    vimbrel::db::Transaction unit(dmDark->zCon);
    auto &q = mainQuery();
    q.close();
    q.setSql(QStringLiteral("DELETE FROM FILES WHERE ID = :ID;"));
    // Deletions run before insertions. A stop ends either loop, but the rows already written are
    // still committed below.
    for (const std::int32_t id : goneIds) {
        if (stopped()) {
            break;
        }
        q.setInteger(QStringLiteral("ID"), id);
        q.execSql();
    }
    q.close();
    q.setSql(kInsertFileSql);
    for (TImageFileInfo *record : added) {
        if (stopped()) {
            break;
        }
        bindRowValues(q, record);
        q.execSql();
        // Each inserted record gets its new id from RETURNING ID; records not reached after a stop
        // keep the ID they had.
        record->ID = q.field(0).asInteger();
    }
    q.close();
    unit.commit();
    // Runs after the commit, and only when rows were to be added and the caller asked for it.
    if (!added.empty() && refreshStatistics) {
        RefreshStaleIndexStatistics(dmDark->zCon);
    }
}

// Returns the id of the row with this name in this folder, or inserts one. The lock is held across
// the lookup and the insert; AddFileRecord takes it again inside.
std::int32_t EnsureFileRecord(TImageFileInfo *info)
{
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = mainQuery();
    q.close();
    q.setSql(QStringLiteral("SELECT ID FROM FILES WHERE FILENAME = :FileName AND CATALOGID = :CatalogID;"));
    q.setString(QStringLiteral("FileName"), info->FileName);
    q.setInteger(QStringLiteral("CatalogID"), info->CatalogID);
    q.open();
    const std::int32_t found = q.eof() ? 0 : q.field(0).asInteger();
    q.close();
    return found != 0 ? found : AddFileRecord(info);
}

void ReadFileRow(const vimbrel::db::Query &q, TImageFileInfo *info)
{
    // Reads SELECT * by column position, so it depends on the FILES column order: columns 0 to 13
    // here, then 16 and 17.
    info->ID = q.field(0).asInteger();
    info->Caption = q.field(1).asString();
    info->FileName = q.field(2).asString();
    info->TypeName = q.field(3).asString();
    info->CategoryID = q.field(4).asInteger();
    info->CatalogID = q.field(5).asInteger();
    info->SetRating(q.field(6).asInteger());
    info->Angle = q.field(7).asDouble();
    info->VFliped = q.field(8).asInteger() != 0;
    info->HFliped = q.field(9).asInteger() != 0;
    info->Width = q.field(10).asInteger();
    info->Height = q.field(11).asInteger();
    info->FileDate = q.field(12).asDateTime();
    info->FileSize = q.field(13).asInt64();
    // Old rows hold NULL in the columns added later: read as 0, that is no custom order.
    info->FolderIndex = q.fieldCount() > 16 ? q.field(16).asInteger() - 1 : -1;
    info->AlbumIndex = q.fieldCount() > 17 ? q.field(17).asInteger() - 1 : -1;
}

bool LoadFileRecord(TImageFileInfo *info)
{
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = mainQuery();
    q.close();
    const QString text = QStringLiteral("SELECT * FROM FILES WHERE FILENAME = :FileName AND CatalogID = :CatalogID;");
    // setSql runs only when the text differs from the one already set, so repeated calls keep the
    // statement that is set.
    if (q.firstLine() != text) {
        q.setSql(text);
    }
    q.setString(QStringLiteral("FileName"), info->FileName);
    q.setInteger(QStringLiteral("CatalogID"), info->CatalogID);
    q.open();
    // No row: false, with info left as it was.
    if (q.eof()) {
        q.close();
        return false;
    }
    ReadFileRow(q, info);
    q.close();
    LoadPeopleOnImage(info);
    return true;
}

void SaveFileRecord(TImageFileInfo *info)
{
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = mainQuery();
    q.close();
    q.setSql(QStringLiteral(
        "UPDATE FILES SET FILENAME = :FileName, CAPTION = :Caption, TYPENAME = :TypeName, CATEGORYID = :CategoryID, "
        "CATALOGID = :CatalogID, RATING = :Rating, ANGLE = :Angle, VFLIPED = :VFliped, HFLIPED = :HFliped, "
        "WIDTH = :Width, HEIGHT = :Height, FILEDATE = :FileDate, FILESIZE = :FileSize, FOLDERINDEX = :FolderIndex, "
        "ALBUMINDEX = :AlbumIndex WHERE ID = :ID;"));
    bindRowValues(q, info);
    // Written one higher, so -1 (no custom order) is stored as 0. The widening to qint64 keeps the
    // +1 from overflowing int.
    q.setInteger(QStringLiteral("FolderIndex"), static_cast<qint64>(info->FolderIndex) + 1);
    q.setInteger(QStringLiteral("AlbumIndex"), static_cast<qint64>(info->AlbumIndex) + 1);
    q.setInteger(QStringLiteral("ID"), info->ID);
    q.execSql();
    q.close();
}

void SavePeopleOnImage(TImageFileInfo *info)
{
    // A record without a row has nowhere to hang tags.
    if (info->ID == 0) {
        return;
    }
    vimbrel::db::Transaction unit(dmDark->zCon);
    auto &q = mainQuery();
    q.close();
    // All the file's tags are deleted and then written again from the record, in one unit.
    q.setSql(QStringLiteral("DELETE FROM PEOPLE_ON_IMAGE WHERE FILE_ID = :FileID;"));
    q.setInteger(QStringLiteral("FileID"), info->ID);
    q.execSql();
    q.close();
    // The second statement object holds the insert so it can be re-run for each tag with new
    // values.
    auto &add = dmDark->zMyQueryAdd;
    add.close();
    add.setSql(QStringLiteral("INSERT INTO PEOPLE_ON_IMAGE(FILE_ID, PEOPLE_ID, TOP_VAL, LEFT_VAL, BOTTOM_VAL, "
                              "RIGHT_VAL) VALUES(:FileID, :PeopleID, :Top, :Left, :Bottom, :Right);"));
    QSet<std::int32_t> written;
    const auto insert
        = [&](std::int32_t personID, std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right) {
              // A person tagged twice on one picture is stored once, with the first rectangle.
              if (written.contains(personID)) {
                  return;
              }
              written.insert(personID);
              add.setInteger(QStringLiteral("FileID"), info->ID);
              add.setInteger(QStringLiteral("PeopleID"), personID);
              add.setInteger(QStringLiteral("Top"), top);
              add.setInteger(QStringLiteral("Left"), left);
              add.setInteger(QStringLiteral("Bottom"), bottom);
              add.setInteger(QStringLiteral("Right"), right);
              add.execSql();
          };
    // Listed tags are written first, so a person tagged in both lists keeps the listed rectangle.
    // A PeopleIndex outside PeopleList is skipped.
    for (const TPeopleOnImage &tag : info->People) {
        if (tag.PeopleIndex >= 0 && tag.PeopleIndex < PeopleList.Count()) {
            insert(PeopleList.ID(tag.PeopleIndex), tag.Top, tag.Left, tag.Bottom, tag.Right);
        }
    }
    for (const TUnlistedPeopleTag &tag : info->UnlistedPeople) {
        insert(tag.PeopleID, tag.Top, tag.Left, tag.Bottom, tag.Right);
    }
    add.close();
    unit.commit();
}

void RenameFileRow(std::int32_t id, const QString &fileName)
{
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = mainQuery();
    q.close();
    q.setSql(QStringLiteral("UPDATE FILES SET FILENAME = :Name WHERE ID = :ID;"));
    q.setString(QStringLiteral("Name"), fileName);
    q.setInteger(QStringLiteral("ID"), id);
    q.execSql();
    q.close();
}

namespace {

// Runs one statement of a unit of work with the name and folder parameters it names.
void execFileStatement(const QString &sql, const QString &fileName, std::int32_t catalogId, std::int32_t id = 0)
{
    auto &q = mainQuery();
    q.close();
    q.setSql(sql);
    // A positive id binds only :ID; otherwise :Name and :CatalogID are bound. The SQL passed must
    // use the matching placeholders.
    if (id > 0) {
        q.setInteger(QStringLiteral("ID"), id);
    } else {
        q.setString(QStringLiteral("Name"), fileName);
        q.setInteger(QStringLiteral("CatalogID"), catalogId);
    }
    q.execSql();
    q.close();
}

} // namespace

void DeleteFileRows(std::int32_t id, const QString &fileName, std::int32_t catalogId)
{
    vimbrel::db::Transaction unit(dmDark->zCon);
    // Tags first, then the file row, in one unit: by id when known, otherwise by name within the
    // folder.
    if (id > 0) {
        execFileStatement(QStringLiteral("DELETE FROM PEOPLE_ON_IMAGE WHERE FILE_ID = :ID;"), {}, 0, id);
        execFileStatement(QStringLiteral("DELETE FROM FILES WHERE ID = :ID;"), {}, 0, id);
    } else {
        execFileStatement(QStringLiteral("DELETE FROM PEOPLE_ON_IMAGE WHERE FILE_ID IN (SELECT ID FROM FILES WHERE "
                                         "FILENAME = :Name AND CATALOGID = :CatalogID);"),
            fileName, catalogId);
        execFileStatement(QStringLiteral("DELETE FROM FILES WHERE FILENAME = :Name AND CATALOGID = :CatalogID;"),
            fileName, catalogId);
    }
    unit.commit();
}

int MoveFileRow(const QString &fileName, std::int32_t fromCatalogId, const QString &newName, std::int32_t toCatalogId)
{
    // Same name in the same folder: nothing is done, and 0 is returned.
    if (fileName == newName && fromCatalogId == toCatalogId) {
        return 0;
    }
    vimbrel::db::Transaction unit(dmDark->zCon);
    // Any row already at the target name and folder, with its tags, is removed first, so the moved
    // row does not sit beside a second row of the same name there.
    execFileStatement(QStringLiteral("DELETE FROM PEOPLE_ON_IMAGE WHERE FILE_ID IN (SELECT ID FROM FILES WHERE "
                                     "FILENAME = :Name AND CATALOGID = :CatalogID);"),
        newName, toCatalogId);
    execFileStatement(
        QStringLiteral("DELETE FROM FILES WHERE FILENAME = :Name AND CATALOGID = :CatalogID;"), newName, toCatalogId);
    auto &q = mainQuery();
    q.close();
    q.setSql(QStringLiteral("UPDATE FILES SET FILENAME = :NewName, CATALOGID = :NewCatalogID, TYPENAME = :TypeName "
                            "WHERE FILENAME = :Name AND CATALOGID = :CatalogID;"));
    q.setString(QStringLiteral("NewName"), newName);
    q.setInteger(QStringLiteral("NewCatalogID"), toCatalogId);
    // The type is recomputed from the new name's extension, since a rename may change it.
    q.setString(QStringLiteral("TypeName"), GetUpperExt(newName));
    q.setString(QStringLiteral("Name"), fileName);
    q.setInteger(QStringLiteral("CatalogID"), fromCatalogId);
    q.execSql();
    // The number of source rows moved; 0 when no row had the old name in the old folder.
    const int moved = int(q.rowsAffected());
    q.close();
    unit.commit();
    return moved;
}

void ClearCatalogueState()
{
    DatabaseLockGuard lock(DatabaseLock);
    // Empties both caches under the database lock. Afterwards GetCatalogPath reads CATALOGS again,
    // and SavePeopleOnImage finds no listed person until PeopleList is filled again.
    PeopleList.Clear();
    CatalogPathCache.Clear();
}
