#pragma once

#include "catalogue/ImageFileList.h"
#include "catalogue/SearchFunc.h"
#include "catalogue/workers/FileMask.h"
#include "search/SearchComparator.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// What the property frames of the search bar choose: the picture types and the five property conditions.
// Nothing chosen restricts nothing: every picture type, no condition, sizes not read.
struct TSearchCriteria {
    TSearchCriteria() { SearchComparator.SetDimensionsActive(false); }
    QStringList Extensions; // upper case, without the dot; empty: every picture extension
    TComparObj SearchComparator;
};

// One search as the main window hands it over: what to look for and where. Folders, albums and people combine:
// the listed folders, then the listed albums; the whole catalogue only when neither is listed and people are.
struct TSearchRequest {
    QString NameText; // the name as typed, "*" and "?" allowed; found anywhere in the name (or caption)
    QStringList Folders; // each ending with "/"
    bool SearchInCaption = false;
    bool SearchSubfolders = true;
    // Only files the catalogue knows; otherwise the folders are read from disk and new pictures are catalogued.
    // A search for people is always a catalogue search.
    bool SearchInDatabase = true;
    bool SearchSubAlbums = true;
    std::vector<std::int32_t> PeopleIDs;
    std::vector<std::int32_t> SearchAlbumIDs;
    TSearchCriteria Criteria;
    bool AutoRotate = false; // "AutoRotateByEXIFInfo": pictures catalogued by the search take their EXIF orientation
};

// Where a search is, for its window.
struct TSearchProgress {
    enum Stage { Folder, Album, AllDatabase };
    Stage Where = Folder;
    QString Place; // the folder, or the album's name
    int Found = 0; // pictures found so far
};

// Runs one search on the calling thread and collects what it finds in SearchResults: records keyed by full path,
// each picture once, each matching the name (letter case aside), the types, the people and the
// property conditions. Catalogue rows are read in one go per folder or album; a disk search catalogues the
// pictures it finds that have no row, reusing a row that exists. Picture sizes read from the files are written to
// their rows when the search ends. Catalogue errors escape as vimbrel::db::Error; what was found stays.
class TSearchEngine {
public:
    using StopQuery = std::function<bool()>;
    using ProgressCall = std::function<void(const TSearchProgress &)>;

    // cacheLock: the thumbnail work's lock, held while a picture's size is read; may be null.
    explicit TSearchEngine(TSearchRequest request, std::recursive_mutex *cacheLock = nullptr);

    // stop is asked at the start of each folder and album and before each subfolder; progress is told at each.
    // A catalogue search reads a listed folder's whole tree at once and tells only the listed folder.
    void Run(const StopQuery &stop = {}, const ProgressCall &progress = {});

    TImageFileList &SearchResults() { return m_results; }

    // The steps of Run, for a folder (ending with "/") and its CATALOGS id, an album, or the whole catalogue.
    void SearchFolder(const QString &folder, std::int32_t id, bool recursive);
    void SearchAlbum(std::int32_t albumId, bool recursive);
    void SearchPeople();
    // The property conditions; with dimensions in force, a picture whose size is unknown or whose file changed
    // has its size read from the file (a changed size marks the record Modified).
    bool MatchesProperties(TImageFileInfo &record);

private:
    bool stopped() const { return m_stop && m_stop(); }
    void report(TSearchProgress::Stage where, const QString &place);
    bool nameMatches(const TImageFileInfo &record) const;
    // Takes the rows of a catalogue query that are pictures on disk and pass every test; below: the listed folder
    // whose tree is searched (empty for albums and people).
    void takeCatalogueRows(TSearchScope scope, std::int32_t id, const QString &below);
    void scanFolder(const QString &folder, std::int32_t id);
    void saveDimensions();

    TSearchRequest m_request;
    std::recursive_mutex *m_cacheLock;
    vimbrel::workers::FileMask m_mask;
    bool m_anyName = true;
    TFilesSearchFilter m_filter;
    QSet<QString> m_types;
    bool m_catalogueOnly = true;
    QSet<std::int32_t> m_albumsSearched;
    TImageFileList m_results { TImageFileList::OwnsRecords, true };
    StopQuery m_stop;
    ProgressCall m_progress;
};
