#pragma once

#include "catalogue/ImageFileInfo.h"
#include "platform/db/Query.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class TImageFileList;

// Folder paths of CATALOGS ids, filled by GetCatalogPath and kept until exit. Read and changed only under
// DatabaseLock.
class TCatalogPathCache {
public:
    // True and the path when the id is cached.
    bool Find(std::int32_t id, QString &path) const;
    void Insert(std::int32_t id, const QString &path) { m_paths[id] = path; }
    void Remove(std::int32_t id) { m_paths.erase(id); }
    int Count() const { return static_cast<int>(m_paths.size()); }
    void Clear() { m_paths.clear(); }

private:
    std::map<std::int32_t, QString> m_paths;
};

extern TCatalogPathCache CatalogPathCache;

// Every function below may be called from any thread; each holds DatabaseLock (re-entrant) while it runs
// statements and throws vimbrel::db::Error with Firebird's message when one fails.

// CATALOGS id of a full folder path ("/home/ann/" or "/home/ann"); rows for missing components are created, the
// root being the row named '' with PARENTID 0. Names compare exactly. Uses zMyQuery.
std::int32_t GetCatalogID(const QString &folderPath);
// Full path of a CATALOGS id, ending with "/"; "" when the id has no row or its parent chain loops. Uses
// zMyQueryAdd and CatalogPathCache.
QString GetCatalogPath(std::int32_t id);

// Album name, "" when the id has no row.
QString GetAlbumName(std::int32_t id);
// Album names from the top down, each followed by "\"; a lone "\" when the id has no row. Takes the lock per step.
QString GetAlbumPath(std::int32_t id);
// The parent of an album, 0 for a top-level album or an id without a row.
std::int32_t GetAlbumParentID(std::int32_t id);
// The first album of that name (exact) under a parent (0 = top level); 0 when there is none.
std::int32_t FindAlbumID(std::int32_t parentId, const QString &name);
// A new album (parent 0 = top level); returns its id.
std::int32_t AddAlbum(const QString &name, std::int32_t parentId);
void RenameAlbum(std::int32_t id, const QString &name);
void SetFileAlbum(const QString &fileName, std::int32_t folderId, std::int32_t albumId);
// Deletes the album row and takes its files out of it, in one transaction; sub-albums stay.
void DeleteAlbum(std::int32_t id);

// One album of a level: its id and name.
struct TAlbumRow {
    std::int32_t ID = 0;
    QString Name;
};
// The albums under a parent (0 = top level) in CHILDINDEX order; albums of equal index in the order they were made.
std::vector<TAlbumRow> LoadAlbumLevel(std::int32_t parentId);
// Numbers the albums 1, 2, 3, ... in the order given, in one transaction.
void SaveAlbumChildIndexes(const std::vector<std::int32_t> &ids);
// Moves an album under another parent (0 = top level).
void SetAlbumParent(std::int32_t id, std::int32_t parentId);
// Deletes the albums in the order given and takes their files out of them, all in one transaction.
void DeleteAlbums(const std::vector<std::int32_t> &ids);
// The CATALOGS id of a subfolder of a catalogued folder; its row is made when missing.
std::int32_t GetChildCatalogID(std::int32_t parentId, const QString &name);

// A file on disk to be put into an album: its bare name, type (upper-case extension), date and size.
struct TAlbumFileEntry {
    QString FileName;
    QString TypeName;
    TDateTime FileDate = 0;
    std::int64_t FileSize = 0;
};
// Gives the files of a folder an album in one transaction: rows found by exact name are updated, the others are
// inserted. With dropOthers the folder's rows not among the files are deleted (files gone from the folder).
void StoreAlbumFiles(
    std::int32_t catalogId, std::int32_t albumId, const std::vector<TAlbumFileEntry> &files, bool dropOthers);

// A statement on FILES with its parameters, bound by name (values never go into the text).
struct TFilesQuery {
    QString Sql;
    std::vector<std::pair<QString, qint64>> Params;
    std::vector<std::pair<QString, TDateTime>> DateParams;
};
// Text parameters of a statement, bound by name.
using TStringParams = std::vector<std::pair<QString, QString>>;
// The files of an album (0: files in no album).
TFilesQuery AlbumFilesQuery(std::int32_t albumId);
// The files of a timeline node, in date order: every file when year is 0, else the year, the month of the year
// (month above 0) or the day of the month (day above 0).
TFilesQuery TimelineFilesQuery(int year, int month, int day);
// Appends every row of a "SELECT * FROM FILES" statement to `into` as (folder path + file name, record), with its
// people tags, all read in one snapshot: row values, FolderPath from GetCatalogPath, RowSpacing 2.0. Two rows of
// one file give two entries. `stop` is asked between rows; when it says so the rows read so far stay in `into`.
void LoadQueryFileRecords(const TFilesQuery &query, TImageFileList &into, const std::function<bool()> &stop = {});
// The same with text parameters besides the query's own.
void LoadQueryFileRecords(const TFilesQuery &query, const TStringParams &strings, TImageFileList &into,
    const std::function<bool()> &stop = {});

// One level of the timeline: a year, a month or a day, with the number of files dated in it.
struct TDateCount {
    int Value = 0;
    int Count = 0;
};
// Files per year when year is 0, per month of a year when month is 0, else per day of a month; ascending. Files
// without a date are in none.
std::vector<TDateCount> CountFilesByDate(int year, int month);
// Files dated in a year (month 0), a month (day 0) or a day.
int CountFilesOfDate(int year, int month, int day);

// Inserts the record's FILES row (FOLDERINDEX and ALBUMINDEX keep their default) and returns its id.
std::int32_t AddFileRecord(TImageFileInfo *info);
// Appends every FILES row of a folder to `into` as (folder + file name, record), with its people tags, all read in
// one snapshot: row values, CatalogID, FolderPath = folder, RowSpacing 2.0. `stop` is asked between rows; when it
// says so the rows read so far stay in `into`. folder ends with "/".
void LoadFolderFileRecords(
    std::int32_t catalogId, const QString &folder, TImageFileList &into, const std::function<bool()> &stop = {});
// Writes a folder's changes in one unit of work through one prepared statement: the deletion of the rows
// `goneIds` and a row for each record of `added` (its ID is set). Nothing is kept when a statement fails; `stop`
// ends early, keeping what was written. After adding rows, recomputes index statistics the catalogue has outgrown
// (RefreshStaleIndexStatistics), unless the caller does so once after several calls.
void StoreFolderChanges(const std::vector<TImageFileInfo *> &added, const std::vector<std::int32_t> &goneIds,
    const std::function<bool()> &stop = {}, bool refreshStatistics = true);
// The record's FILES id: the row of its file name in its folder when there is one, else a new row. For a record
// that was listed before its row was written.
std::int32_t EnsureFileRecord(TImageFileInfo *info);
// Reads the current row of a "SELECT * FROM FILES" result into the record, by column position (ISTHUMB and THUMB
// skipped; NULL or missing FOLDERINDEX/ALBUMINDEX give -1). Leaves RowSpacing and the tags alone.
void ReadFileRow(const vimbrel::db::Query &query, TImageFileInfo *info);
// Fills the record from its row found by FileName and CatalogID (exact names), with its people tags; false, the
// record unchanged, when there is no row.
bool LoadFileRecord(TImageFileInfo *info);
// Writes every column of the record's row (by ID); does not clear Modified.
void SaveFileRecord(TImageFileInfo *info);
// Rewrites the PEOPLE_ON_IMAGE rows of the record's file in one transaction: each listed person once (the first
// rectangle), then the unlisted tags as they were read. Nothing for a record without a row (ID 0). Does not clear
// PeopleModified.
void SavePeopleOnImage(TImageFileInfo *info);

// A file's row takes a new name (by ID).
void RenameFileRow(std::int32_t id, const QString &fileName);
// Deletes a file's row with its people tags, in one transaction: the row of id when id is above 0, else every row
// of the name in the folder.
void DeleteFileRows(std::int32_t id, const QString &fileName, std::int32_t catalogId);
// A moved file's row follows the file, in one transaction: the rows of the destination name in the destination
// folder (a file that was overwritten) go with their tags, and the source's rows take the destination's folder,
// name and type. Returns the number of rows moved (0 when the source had none).
int MoveFileRow(const QString &fileName, std::int32_t fromCatalogId, const QString &newName, std::int32_t toCatalogId);

// Empties PeopleList and CatalogPathCache, for opening another catalogue in the same process.
void ClearCatalogueState();
