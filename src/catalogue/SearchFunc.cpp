/*
 * Builds parameterised FILES statements for searches, and loads or updates FILES rows.
 * SearchFilesQuery gathers one condition for each active part of the filter and joins them with
 * AND behind a FROM that depends on the scope. It puts integer and date values into the
 * TFilesQuery and string values into the separate Strings list, and the caller binds both.
 * LoadFileRecordsByID turns an id list into IN statements for LoadQueryFileRecords, and
 * SaveFileDimensions writes sizes back in one unit of work.
 */
#include "catalogue/SearchFunc.h"

#include "catalogue/BaseUnit.h"
#include "platform/db/DatabaseLock.h"

#include <algorithm>

using vimbrel::db::DatabaseLockGuard;

namespace {

// ":Prefix0, :Prefix1, ..." for a list of bound values.
QString parameterList(const QString &prefix, qsizetype count)
{
    QStringList names;
    for (qsizetype i = 0; i < count; ++i) {
        // Example: prefix "Type" and count 3 give ":Type0, :Type1, :Type2"; count 0 gives an empty
        // string, which callers avoid by testing for empty lists first.
        names.append(QLatin1Char(':') + prefix + QString::number(i));
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

TSearchFilesQuery SearchFilesQuery(TSearchScope scope, std::int32_t id, const TFilesSearchFilter &filter)
{
    TSearchFilesQuery out;
    TFilesQuery &query = out.Files;
    QStringList conditions;
    QString from = QStringLiteral("FILES");
    switch (scope) {
    case TSearchScope::Folder:
        conditions.append(QStringLiteral("CATALOGID = :ScopeID"));
        break;
    case TSearchScope::FolderTree:
        // The folders found from the top down, each joined to its files through the folder index. The depth
        // bound ends a loop in corrupt parent links; the rows it repeats are the caller's to drop.
        query.Sql = QStringLiteral("WITH RECURSIVE TREE (FOLDERID, DEPTH) AS (SELECT ID, 0 FROM CATALOGS WHERE ID = "
                                   ":ScopeID UNION ALL SELECT C.ID, TREE.DEPTH + 1 FROM CATALOGS C JOIN TREE ON "
                                   "C.PARENTID = TREE.FOLDERID WHERE TREE.DEPTH < 1000) ");
        // The WITH clause is already in Sql, and the SELECT appended at the end follows it,
        // reading FILES through the tree instead of through a ScopeID condition.
        from = QStringLiteral("TREE JOIN FILES ON FILES.CATALOGID = TREE.FOLDERID");
        break;
    case TSearchScope::Album:
        conditions.append(QStringLiteral("CATEGORYID = :ScopeID"));
        break;
    case TSearchScope::Catalogue:
        break;
    }
    if (scope != TSearchScope::Catalogue) {
        // Catalogue is the only scope whose SQL has no :ScopeID placeholder, so it alone binds no
        // ScopeID.
        query.Params.emplace_back(QStringLiteral("ScopeID"), id);
    }
    // "%" alone matches every name, so it adds no condition.
    if (!filter.NamePattern.isEmpty() && filter.NamePattern != QStringLiteral("%")) {
        const QString name = QStringLiteral("UPPER(FILENAME) LIKE :FileName ESCAPE '\\'");
        // Both LIKE tests use the single :FileName parameter, which is bound once.
        conditions.append(
            filter.InCaption ? QStringLiteral("(%1 OR UPPER(CAPTION) LIKE :FileName ESCAPE '\\')").arg(name) : name);
        out.Strings.emplace_back(QStringLiteral("FileName"), filter.NamePattern);
    }
    if (!filter.TypeNames.isEmpty()) {
        // TYPENAME is upper-cased only on the row side, so TypeNames must already be upper case to
        // match.
        conditions.append(QStringLiteral("UPPER(TYPENAME) IN (%1)")
                              .arg(parameterList(QStringLiteral("Type"), filter.TypeNames.size())));
        for (qsizetype i = 0; i < filter.TypeNames.size(); ++i) {
            out.Strings.emplace_back(QStringLiteral("Type") + QString::number(i), filter.TypeNames[i]);
        }
    }
    if (!filter.PeopleIDs.empty()) {
        // A picture tagged with two of the people is one row, not two.
        conditions.append(QStringLiteral("EXISTS (SELECT 1 FROM PEOPLE_ON_IMAGE P WHERE P.FILE_ID = FILES.ID AND "
                                         "P.PEOPLE_ID IN (%1))")
                              .arg(parameterList(QStringLiteral("People"), std::ssize(filter.PeopleIDs))));
        for (std::size_t i = 0; i < filter.PeopleIDs.size(); ++i) {
            // People ids are integers and go to Params; names and types go to Strings.
            query.Params.emplace_back(QStringLiteral("People") + QString::number(i), filter.PeopleIDs[i]);
        }
    }
    if (filter.HasDates) {
        // A range of FILEDATE, so that the date index can serve it.
        conditions.append(filter.NoDate
                ? QStringLiteral("(FILEDATE BETWEEN :DateFrom AND :DateUntil OR FILEDATE IS NULL)")
                : QStringLiteral("FILEDATE BETWEEN :DateFrom AND :DateUntil"));
        // BETWEEN includes both ends; with NoDate, a row without a FILEDATE passes too.
        query.DateParams
            = { { QStringLiteral("DateFrom"), filter.DateFrom }, { QStringLiteral("DateUntil"), filter.DateUntil } };
    }
    // Using += keeps a FolderTree WITH clause in front. Example for Folder with a name pattern:
    // SELECT FILES.* FROM FILES WHERE CATALOGID = :ScopeID AND UPPER(FILENAME) LIKE :FileName
    // ESCAPE '\'.
    query.Sql += QStringLiteral("SELECT FILES.* FROM ") + from;
    if (!conditions.isEmpty()) {
        query.Sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    query.Sql += QLatin1Char(';');
    return out;
}

void LoadFileRecordsByID(const std::vector<std::int32_t> &ids, TImageFileList &into, const std::function<bool()> &stop)
{
    // Well below the engine's limit on the values of one IN list.
    constexpr std::size_t kBatch = 256;
    // Example: 600 ids give statements of 256, 256 and 88 values; an empty list runs none.
    for (std::size_t first = 0; first < ids.size(); first += kBatch) {
        // stop is asked before each batch and is also handed on to LoadQueryFileRecords.
        if (stop && stop()) {
            return;
        }
        const std::size_t count = std::min(kBatch, ids.size() - first);
        TFilesQuery query;
        query.Sql = QStringLiteral("SELECT * FROM FILES WHERE ID IN (%1);")
                        .arg(parameterList(QStringLiteral("ID"), static_cast<qsizetype>(count)));
        for (std::size_t i = 0; i < count; ++i) {
            query.Params.emplace_back(QStringLiteral("ID") + QString::number(i), ids[first + i]);
        }
        LoadQueryFileRecords(query, into, stop);
    }
}

void SaveFileDimensions(const std::vector<const TImageFileInfo *> &records)
{
    if (records.empty()) {
        return;
    }
    DatabaseLockGuard lock(DatabaseLock);
    vimbrel::db::Transaction unit(dmDark->zCon);
    auto &q = dmDark->zMyQuery;
    q.close();
    // The statement is set once and then re-executed with new values for each record.
    q.setSql(QStringLiteral("UPDATE FILES SET WIDTH = :Width, HEIGHT = :Height WHERE ID = :ID;"));
    for (const TImageFileInfo *record : records) {
        if (record->ID == 0) {
            continue;
        }
        q.setInteger(QStringLiteral("Width"), record->Width);
        q.setInteger(QStringLiteral("Height"), record->Height);
        q.setInteger(QStringLiteral("ID"), record->ID);
        q.execSql();
    }
    q.close();
    // Nothing is committed until every update has run.
    unit.commit();
}
