#include "search/SearchEngine.h"

#include "catalogue/BaseFunc.h"
#include "catalogue/workers/DiskFileRecord.h"
#include "core/FileTypes.h"
#include "core/Helpers.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace {

// File dates are whole seconds; a millisecond apart is the same date.
bool sameDate(TDateTime a, TDateTime b)
{
    return std::abs(a - b) < 1.0 / 86400000.0;
}

// A listed folder as the catalogue keeps it: its real path, so a folder reached through links is searched under
// the rows the folder reader made for it.
QString realFolder(const QString &folder)
{
    QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty()) {
        real = folder;
    }
    if (!real.endsWith(QLatin1Char('/'))) {
        real += QLatin1Char('/');
    }
    return real;
}

} // namespace

TSearchEngine::TSearchEngine(TSearchRequest request, std::recursive_mutex *cacheLock)
    : m_request(std::move(request))
    , m_cacheLock(cacheLock)
    , m_mask(QLatin1Char('*') + m_request.NameText + QLatin1Char('*'))
{
    m_anyName = vimbrel::workers::FileMask(QStringLiteral("*")).LikePattern() == m_mask.LikePattern();
    m_filter.NamePattern = m_mask.LikePattern();
    m_filter.InCaption = m_request.SearchInCaption;
    m_filter.PeopleIDs = m_request.PeopleIDs;
    const TComparObj &comparator = m_request.Criteria.SearchComparator;
    m_filter.HasDates = comparator.DateRange(m_filter.DateFrom, m_filter.DateUntil);
    // A row without a date reads as day 0.
    m_filter.NoDate = m_filter.HasDates && comparator.CheckDate(0);
    QStringList types = m_request.Criteria.Extensions;
    if (types.isEmpty()) {
        for (const QStringView extension : PictureExtensions) {
            types.append(extension.toString());
        }
    }
    for (const QString &type : std::as_const(types)) {
        const QString upper = type.toUpper();
        if (!m_types.contains(upper)) {
            m_types.insert(upper);
            m_filter.TypeNames.append(upper);
        }
    }
    // People are tags in the catalogue: files on disk have none yet.
    m_catalogueOnly = m_request.SearchInDatabase || !m_request.PeopleIDs.empty();
}

void TSearchEngine::Run(const StopQuery &stop, const ProgressCall &progress)
{
    m_stop = stop;
    m_progress = progress;
    m_albumsSearched.clear();
    for (const QString &listed : std::as_const(m_request.Folders)) {
        if (stopped()) {
            break;
        }
        const QString folder = realFolder(listed);
        SearchFolder(folder, GetCatalogID(folder), m_request.SearchSubfolders);
    }
    for (const std::int32_t album : m_request.SearchAlbumIDs) {
        if (stopped()) {
            break;
        }
        SearchAlbum(album, m_request.SearchSubAlbums);
    }
    if (!stopped() && m_request.Folders.isEmpty() && m_request.SearchAlbumIDs.empty() && !m_request.PeopleIDs.empty()) {
        SearchPeople();
    }
    saveDimensions();
}

void TSearchEngine::report(TSearchProgress::Stage where, const QString &place)
{
    if (m_progress) {
        m_progress(TSearchProgress { where, place, m_results.Count() });
    }
}

bool TSearchEngine::nameMatches(const TImageFileInfo &record) const
{
    return m_anyName || m_mask.Matches(record.FileName)
        || (m_request.SearchInCaption && m_mask.Matches(record.Caption));
}

void TSearchEngine::SearchFolder(const QString &folder, std::int32_t id, bool recursive)
{
    report(TSearchProgress::Folder, folder);
    if (stopped()) {
        return;
    }
    if (m_catalogueOnly) {
        // The whole tree in one statement: a statement per folder would cost more than its rows.
        takeCatalogueRows(recursive ? TSearchScope::FolderTree : TSearchScope::Folder, id, folder);
        return;
    }
    scanFolder(folder, id);
    if (!recursive) {
        return;
    }
    // Links to folders are not followed (a link to a parent would never end), nor hidden folders, which hold
    // programs' data rather than pictures.
    const QStringList children
        = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : children) {
        if (stopped()) {
            return;
        }
        SearchFolder(folder + name + QLatin1Char('/'), GetChildCatalogID(id, name), true);
    }
}

void TSearchEngine::SearchAlbum(std::int32_t albumId, bool recursive)
{
    m_albumsSearched.insert(albumId);
    report(TSearchProgress::Album, GetAlbumName(albumId));
    if (stopped()) {
        return;
    }
    takeCatalogueRows(TSearchScope::Album, albumId, QString());
    if (!recursive) {
        return;
    }
    for (const TAlbumRow &child : LoadAlbumLevel(albumId)) {
        const bool listed = std::find(m_request.SearchAlbumIDs.begin(), m_request.SearchAlbumIDs.end(), child.ID)
            != m_request.SearchAlbumIDs.end();
        // Listed albums are searched on their own; a loop in the album rows ends here too.
        if (!listed && !m_albumsSearched.contains(child.ID)) {
            if (stopped()) {
                return;
            }
            SearchAlbum(child.ID, true);
        }
    }
}

void TSearchEngine::SearchPeople()
{
    report(TSearchProgress::AllDatabase, QString());
    takeCatalogueRows(TSearchScope::Catalogue, 0, QString());
    report(TSearchProgress::AllDatabase, QString());
}

void TSearchEngine::takeCatalogueRows(TSearchScope scope, std::int32_t id, const QString &below)
{
    TImageFileList rows;
    const TSearchFilesQuery query = SearchFilesQuery(scope, id, m_filter);
    LoadQueryFileRecords(query.Files, query.Strings, rows);
    for (TImageFileList::Entry &entry : rows.TakeAll()) {
        std::unique_ptr<TImageFileInfo> record(entry.Info);
        // A row of a folder the catalogue cannot place names no file.
        if (record->FolderPath.isEmpty() || m_results.IndexOf(entry.Path) >= 0) {
            continue;
        }
        // Hidden folders are left out below a listed folder, as on disk.
        if (!below.isEmpty() && record->FolderPath.indexOf(QStringLiteral("/."), below.size() - 1) >= 0) {
            continue;
        }
        if (!nameMatches(*record) || !m_types.contains(record->TypeName.toUpper())) {
            continue;
        }
        // The row of a file deleted meanwhile stays: only the folder reader, which sees the whole folder, drops it.
        if (!QFileInfo(entry.Path).isFile() || !MatchesProperties(*record)) {
            continue;
        }
        record->FileTypeIndex = GetFileTypeIndex(entry.Path);
        m_results.Add(entry.Path, record.release());
    }
}

void TSearchEngine::scanFolder(const QString &folder, std::int32_t id)
{
    // Every row of the folder, so that a file whose row the name test would not return still keeps that row.
    std::unordered_map<QString, std::unique_ptr<TImageFileInfo>> rows;
    {
        TImageFileList loaded;
        LoadFolderFileRecords(id, folder, loaded);
        for (const TImageFileList::Entry &entry : loaded.TakeAll()) {
            rows[entry.Info->FileName].reset(entry.Info);
        }
    }
    std::vector<TImageFileInfo *> added;
    // Files and links to files; hidden files too.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString &name : names) {
        const QString path = folder + name;
        if (!m_types.contains(GetUpperExt(name)) || m_results.IndexOf(path) >= 0) {
            continue;
        }
        const auto row = rows.find(name);
        if (row != rows.end()) {
            std::unique_ptr<TImageFileInfo> record = std::move(row->second);
            rows.erase(row);
            if (nameMatches(*record) && MatchesProperties(*record)) {
                record->FileTypeIndex = GetFileTypeIndex(path);
                m_results.Add(path, record.release());
            }
            continue;
        }
        if (!m_mask.Matches(name)) {
            continue;
        }
        std::unique_ptr<TImageFileInfo> record = NewDiskFileRecord(
            folder, name, QFileInfo(path).size(), GetFileModifiedDate(path), id, m_request.AutoRotate);
        if (MatchesProperties(*record)) {
            added.push_back(record.get());
            m_results.Add(path, record.release());
        }
    }
    // One unit of work for the folder's new rows.
    StoreFolderChanges(added, {});
}

bool TSearchEngine::MatchesProperties(TImageFileInfo &record)
{
    const TComparObj &comparator = m_request.Criteria.SearchComparator;
    if (comparator.DimensionsActive) {
        const QString path = record.FolderPath + record.FileName;
        if (!sameDate(GetFileModifiedDate(path), record.FileDate) || record.Width == 0 || record.Height == 0) {
            int width = 0;
            int height = 0;
            {
                std::unique_lock<std::recursive_mutex> lock;
                if (m_cacheLock) {
                    lock = std::unique_lock(*m_cacheLock);
                }
                GetImageDimensions(path, width, height);
            }
            if (width != record.Width || height != record.Height) {
                record.Modified = 1;
            }
            record.Width = width;
            record.Height = height;
        }
        if (!comparator.CheckWidth(record.Width) || !comparator.CheckHeight(record.Height)) {
            return false;
        }
    }
    return comparator.CheckSize(record.FileSize) && comparator.CheckDate(record.FileDate)
        && comparator.CheckRating(record.Rating);
}

void TSearchEngine::saveDimensions()
{
    std::vector<TImageFileInfo *> changed;
    for (const TImageFileList::Entry &entry : m_results) {
        if (entry.Info->Modified) {
            changed.push_back(entry.Info);
        }
    }
    SaveFileDimensions({ changed.begin(), changed.end() });
    // Written: showing the results has nothing left to write back.
    for (TImageFileInfo *record : changed) {
        record->Modified = 0;
    }
}
