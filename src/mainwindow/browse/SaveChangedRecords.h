#pragma once

#include <QString>

class TImageFileInfo;
class TImageFileList;

// What writing back the records of a list did; the caller reports failures to the user once.
struct TSaveReport {
    int Written = 0; // records with a row or people write that succeeded
    int Failed = 0; // records one of whose writes failed
    QString FirstError; // the first failure's text, with the file it concerned
};

// Writes every changed record of the current source back to the catalogue and frees all records. The records
// are first taken out of both lists (shownFiles shares them, sourceFiles owns them), so neither list ever points
// at a freed record; each record is written (its row when Modified, its people tags when PeopleModified; folders
// never), a failure of one does not stop the others, and the written flags are cleared. Both lists are empty
// afterwards. Main thread; each write takes the catalogue lock.
TSaveReport SaveChangedRecords(TImageFileList &sourceFiles, TImageFileList &shownFiles);

// Writes one record back (its row when Modified, its people tags when PeopleModified; nothing for a folder) and
// clears the flags of what was written; a failure is counted in report, never thrown. True when nothing failed.
bool WriteBackRecord(TImageFileInfo *record, const QString &path, TSaveReport &report);

// The one-line message for a report with failures; empty when nothing failed.
QString SaveFailureText(const TSaveReport &report);
