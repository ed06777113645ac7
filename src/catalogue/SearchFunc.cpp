#include "catalogue/SearchFunc.h"

#include "catalogue/BaseUnit.h"
#include "platform/db/DatabaseLock.h"

#include <QMultiHash>
#include <QSet>

#include <algorithm>

using vimbrel::db::DatabaseLockGuard;

namespace {

// ":Prefix0, :Prefix1, ..." for a list of bound values.
QString parameterList(const QString &prefix, qsizetype count)
{
    QStringList names;
    for (qsizetype i = 0; i < count; ++i) {
        names.append(QLatin1Char(':') + prefix + QString::number(i));
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

TSearchFilesQuery SearchFilesQuery(
    TSearchScope scope, const std::vector<std::int32_t> &ids, const TFilesSearchFilter &filter)
{
    TSearchFilesQuery out;
    TFilesQuery &query = out.Files;
    QStringList conditions;
    switch (scope) {
    case TSearchScope::Folders:
        conditions.append(
            QStringLiteral("CATALOGID IN (%1)").arg(parameterList(QStringLiteral("Folder"), std::ssize(ids))));
        for (std::size_t i = 0; i < ids.size(); ++i) {
            query.Params.emplace_back(QStringLiteral("Folder") + QString::number(i), ids[i]);
        }
        break;
    case TSearchScope::Album:
        conditions.append(QStringLiteral("CATEGORYID = :AlbumID"));
        query.Params.emplace_back(QStringLiteral("AlbumID"), ids.empty() ? 0 : ids.front());
        break;
    case TSearchScope::Catalogue:
        break;
    }
    if (!filter.NamePattern.isEmpty() && filter.NamePattern != QStringLiteral("%")) {
        const QString name = QStringLiteral("UPPER(FILENAME) LIKE :FileName ESCAPE '\\'");
        conditions.append(
            filter.InCaption ? QStringLiteral("(%1 OR UPPER(CAPTION) LIKE :FileName ESCAPE '\\')").arg(name) : name);
        out.Strings.emplace_back(QStringLiteral("FileName"), filter.NamePattern);
    }
    if (!filter.TypeNames.isEmpty()) {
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
            query.Params.emplace_back(QStringLiteral("People") + QString::number(i), filter.PeopleIDs[i]);
        }
    }
    if (filter.HasDates) {
        // A range of FILEDATE, so that the date index can serve it.
        conditions.append(filter.NoDate
                ? QStringLiteral("(FILEDATE BETWEEN :DateFrom AND :DateUntil OR FILEDATE IS NULL)")
                : QStringLiteral("FILEDATE BETWEEN :DateFrom AND :DateUntil"));
        query.DateParams
            = { { QStringLiteral("DateFrom"), filter.DateFrom }, { QStringLiteral("DateUntil"), filter.DateUntil } };
    }
    query.Sql = QStringLiteral("SELECT * FROM FILES");
    if (!conditions.isEmpty()) {
        query.Sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    query.Sql += QLatin1Char(';');
    return out;
}

std::vector<std::int32_t> LoadCatalogSubtree(std::int32_t id)
{
    QMultiHash<std::int32_t, std::int32_t> children;
    {
        DatabaseLockGuard lock(DatabaseLock);
        auto &q = dmDark->zMyQuery;
        q.close();
        q.setSql(QStringLiteral("SELECT ID, PARENTID FROM CATALOGS;"));
        q.open();
        for (; !q.eof(); q.next()) {
            children.insert(q.field(1).asInteger(), q.field(0).asInteger());
        }
        q.close();
    }
    std::vector<std::int32_t> out { id };
    QSet<std::int32_t> seen { id };
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (auto it = children.constFind(out[i]); it != children.cend() && it.key() == out[i]; ++it) {
            if (!seen.contains(it.value())) {
                seen.insert(it.value());
                out.push_back(it.value());
            }
        }
    }
    return out;
}

void LoadFileRecordsByID(const std::vector<std::int32_t> &ids, TImageFileList &into, const std::function<bool()> &stop)
{
    // Well below the engine's limit on the values of one IN list.
    constexpr std::size_t kBatch = 256;
    for (std::size_t first = 0; first < ids.size(); first += kBatch) {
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
    unit.commit();
}
