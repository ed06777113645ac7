/*
 * Writes changed picture records back to the catalogue. WriteBackRecord handles one record and
 * turns each failure into a count. writeBackTogether tries a whole list in one transaction and
 * restores the flags when any record fails. SaveChangedRecords clears both lists, tries the batch,
 * falls back to one-by-one writing and frees every record.
 */
#include "mainwindow/browse/SaveChangedRecords.h"

#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/ImageFileList.h"
#include "core/ExceptionText.h"
#include "platform/db/Connection.h"

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <vector>
#include <memory>

bool WriteBackRecord(TImageFileInfo *record, const QString &path, TSaveReport &report)
{
    if (!record || record->IsFolder || (!record->Modified && !record->PeopleModified)) {
        return true;
    }
    std::exception_ptr failure;
    if (record->ID == 0) {
        // Listed before its row was written, and the writing was cut short.
        try {
            record->ID = EnsureFileRecord(record);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // A failed row creation skips the row write, and since ID stays 0 the people tags are skipped
    // too.
    if (record->Modified && !failure) {
        try {
            SaveFileRecord(record);
            record->Modified = 0;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (record->PeopleModified && record->ID != 0) {
        try {
            SavePeopleOnImage(record);
            record->PeopleModified = 0;
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        // The post-increment tests the old count, so only the report's first failure sets
        // FirstError.
        if (report.Failed++ == 0) {
            report.FirstError = path + QStringLiteral(": ") + ExceptionText(failure);
        }
        return false;
    }
    ++report.Written;
    return true;
}

namespace {

// Writes every changed record in one unit of work: a commit per record costs more than the record. False, and
// every record as it was, when one of them fails; then they are written one by one.
bool writeBackTogether(const std::vector<TImageFileList::Entry> &entries, TSaveReport &report)
{
    struct Before {
        TImageFileInfo *Record;
        std::int32_t ID;
        std::uint8_t Modified;
        std::uint8_t PeopleModified;
    };
    std::vector<Before> changed;
    for (const TImageFileList::Entry &entry : entries) {
        TImageFileInfo *record = entry.Info;
        if (record && !record->IsFolder && (record->Modified || record->PeopleModified)) {
            changed.push_back({ record, record->ID, record->Modified, record->PeopleModified });
        }
    }
    // Fewer than two changed records gain nothing from a unit, and without the connection there is
    // none; the caller then writes them one by one.
    if (changed.size() < 2 || !dmDark) {
        return false;
    }
    TSaveReport together;
    try {
        vimbrel::db::Transaction unit(dmDark->zCon);
        for (const TImageFileList::Entry &entry : entries) {
            if (!WriteBackRecord(entry.Info, entry.Path, together)) {
                // Throwing leaves the try before commit() is reached.
                throw std::runtime_error("a record was refused");
            }
        }
        unit.commit();
        report = together;
        return true;
    } catch (...) {
        // IDs and flags go back to their values before the unit, so the one-by-one pass writes
        // every record again, including rows whose ID was given inside it.
        for (const Before &before : changed) {
            before.Record->ID = before.ID;
            before.Record->Modified = before.Modified;
            before.Record->PeopleModified = before.PeopleModified;
        }
        return false;
    }
}

} // namespace

TSaveReport SaveChangedRecords(TImageFileList &sourceFiles, TImageFileList &shownFiles)
{
    TSaveReport report;
    // Shown is cleared before its records are taken and freed, so it never refers to a deleted
    // record.
    shownFiles.Clear();
    std::vector<TImageFileList::Entry> entries = sourceFiles.TakeAll();
    if (!writeBackTogether(entries, report)) {
        for (const TImageFileList::Entry &entry : entries) {
            WriteBackRecord(entry.Info, entry.Path, report);
        }
    }
    for (const TImageFileList::Entry &entry : entries) {
        delete entry.Info;
    }
    return report;
}

QString SaveFailureText(const TSaveReport &report)
{
    if (report.Failed == 0) {
        return {};
    }
    return QStringLiteral("The changes of %1 file(s) could not be saved to the catalogue.\n%2")
        .arg(report.Failed)
        .arg(report.FirstError);
}
