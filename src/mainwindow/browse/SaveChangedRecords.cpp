#include "mainwindow/browse/SaveChangedRecords.h"

#include "catalogue/BaseFunc.h"
#include "catalogue/ImageFileList.h"
#include "core/ExceptionText.h"

#include <exception>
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
        if (report.Failed++ == 0) {
            report.FirstError = path + QStringLiteral(": ") + ExceptionText(failure);
        }
        return false;
    }
    ++report.Written;
    return true;
}

TSaveReport SaveChangedRecords(TImageFileList &sourceFiles, TImageFileList &shownFiles)
{
    TSaveReport report;
    shownFiles.Clear();
    std::vector<TImageFileList::Entry> entries = sourceFiles.TakeAll();
    for (const TImageFileList::Entry &entry : entries) {
        std::unique_ptr<TImageFileInfo> record(entry.Info);
        WriteBackRecord(record.get(), entry.Path, report);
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
