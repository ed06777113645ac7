#pragma once

#include "catalogue/BaseFunc.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// The catalogue statements of a search. Like every catalogue function, each holds DatabaseLock while it runs and
// throws vimbrel::db::Error with Firebird's message when a statement fails.

// Which FILES rows a search asks the catalogue for. The name test is a LIKE pattern (backslash escapes) compared
// with the upper-case name and, with InCaption, the upper-case caption; the caller makes the final test.
struct TFilesSearchFilter {
    QString NamePattern; // empty or "%": any name
    bool InCaption = false;
    QStringList TypeNames; // upper case; empty: any type
    std::vector<std::int32_t> PeopleIDs; // rows tagged with one of them; empty: tagged or not
    // Rows dated from DateFrom to DateUntil, both included, and with NoDate also rows without a date; without
    // HasDates any date.
    bool HasDates = false;
    TDateTime DateFrom = 0;
    TDateTime DateUntil = 0;
    bool NoDate = false;
};

// Where a search looks: the files of one folder or of a folder and every folder below it (CATALOGS id), of one
// album (CATEGORIES id), or of the whole catalogue (id unused).
enum class TSearchScope { Folder, FolderTree, Album, Catalogue };

// A "SELECT * FROM FILES" statement for LoadQueryFileRecords: the rows of the scope that pass the filter, each row
// once however many of the chosen people it is tagged with. Every value is a bound parameter.
struct TSearchFilesQuery {
    TFilesQuery Files;
    TStringParams Strings;
};
TSearchFilesQuery SearchFilesQuery(TSearchScope scope, std::int32_t id, const TFilesSearchFilter &filter);

// Appends the rows of the ids to `into` as LoadQueryFileRecords does, a few hundred rows per statement; an id
// without a row is left out. `stop` is asked between statements.
void LoadFileRecordsByID(
    const std::vector<std::int32_t> &ids, TImageFileList &into, const std::function<bool()> &stop = {});

// Writes the width and height of each record to its row (by ID; records without a row are skipped), in one unit of
// work.
void SaveFileDimensions(const std::vector<const TImageFileInfo *> &records);
