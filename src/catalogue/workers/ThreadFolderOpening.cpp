#include "catalogue/workers/ThreadFolderOpening.h"

#include "catalogue/BaseUnit.h"
#include "catalogue/BaseFunc.h"
#include "catalogue/PeopleList.h"
#include "catalogue/ImageFileInfo.h"
#include "core/FileTypes.h"
#include "core/Helpers.h"
#include "platform/db/DatabaseLock.h"
#include "platform/imaging/Imaging.h"

#include <QDateTime>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace {

// Closes a listing on every way out.
struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

std::runtime_error folderError(const QString &folder, int error)
{
    return std::runtime_error(QStringLiteral("The folder \"%1\" cannot be read: %2")
                                  .arg(folder, QString::fromLocal8Bit(std::strerror(error)))
                                  .toStdString());
}

} // namespace

// What the walk found: the entries of ResultFiles that are new files, waiting for their rows.
struct TThreadFolderOpening::Walk {
    std::vector<int> newEntries;
};

TThreadFolderOpening::TThreadFolderOpening()
    : ListWorker(vimbrel::workers::kFolderOpenedEvent)
{
}

TThreadFolderOpening::~TThreadFolderOpening()
{
    Stop();
}

void TThreadFolderOpening::Run()
{
    // A copy of its own: the window may read Folder while the thread runs.
    m_folder = Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
    const int catalogId = GetCatalogID(m_folder);
    loadRows(catalogId);
    if (Terminated()) {
        return;
    }
    Walk walk;
    if (!walkFolder(catalogId, walk)) {
        return;
    }
    storeChanges(walk);
    if (Terminated() || !SortResults() || !FilterResults()) {
        return;
    }
    Report();
}

void TThreadFolderOpening::loadRows(int catalogId)
{
    // One snapshot for the rows and all their tags, instead of a transaction per file's tags.
    vimbrel::db::Transaction unit(dmDark->zCon);
    vimbrel::db::Query &query = dmDark->zMyQuery;
    query.setSql(QStringLiteral("SELECT * FROM FILES WHERE CATALOGID = :CatalogID;"));
    query.setInteger(QStringLiteral("CatalogID"), catalogId);
    query.open();
    // Rows are read as they come: counting them first would keep every row buffered.
    while (!query.eof()) {
        if (Terminated()) {
            query.close();
            unit.commit();
            return;
        }
        auto record = std::make_unique<TImageFileInfo>();
        ReadFilesRow(query, record.get());
        record->CatalogID = catalogId;
        record->FolderPath = m_folder;
        const QString key = m_folder + record->FileName;
        record->FileTypeIndex = GetFileTypeIndex(key);
        ResultFiles.Add(key, record.release());
        query.next();
    }
    query.close();
    // Tags are read only for the files that have any: one query per file would cost more than the rows.
    query.setSql(QStringLiteral("SELECT DISTINCT P.FILE_ID FROM PEOPLE_ON_IMAGE P JOIN FILES F ON F.ID = P.FILE_ID "
                                "WHERE F.CATALOGID = :CatalogID;"));
    query.setInteger(QStringLiteral("CatalogID"), catalogId);
    query.open();
    QSet<std::int32_t> tagged;
    for (query.first(); !query.eof(); query.next()) {
        tagged.insert(query.field(0).asInteger());
    }
    query.close();
    for (int i = 0; i < ResultFiles.Count() && !tagged.isEmpty(); ++i) {
        if (Terminated()) {
            break;
        }
        TImageFileInfo *record = ResultFiles.Objects(i);
        if (tagged.contains(record->ID)) {
            LoadPeopleOnImage(record);
        }
    }
    unit.commit();
}

bool TThreadFolderOpening::walkFolder(int catalogId, Walk &walk)
{
    const QByteArray nativeFolder = QFile::encodeName(m_folder);
    std::unique_ptr<DIR, DirCloser> dir(opendir(nativeFolder.constData()));
    if (!dir) {
        // Removed, unmounted or forbidden: its rows stay for when it comes back.
        throw folderError(m_folder, errno);
    }
    const int dirFd = dirfd(dir.get());
    for (;;) {
        if (Terminated()) {
            return false;
        }
        errno = 0;
        const dirent *entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0) {
                throw folderError(m_folder, errno);
            }
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0) {
            continue;
        }
        const QString name = QFile::decodeName(entry->d_name);
        bool isDir = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        struct stat info {};
        bool haveStat = false;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // Links count as what they point at; a dangling one is skipped.
            if (fstatat(dirFd, entry->d_name, &info, 0) != 0) {
                continue;
            }
            haveStat = true;
            isDir = S_ISDIR(info.st_mode);
            isFile = S_ISREG(info.st_mode);
        }
        const QString path = m_folder + name;
        if (isDir) {
            if (!haveStat && fstatat(dirFd, entry->d_name, &info, 0) != 0) {
                info = {};
            }
            auto record = std::make_unique<TImageFileInfo>();
            record->IsFolder = 1;
            record->FileName = name;
            record->RowSpacing = 2.0;
            record->Matched = 1;
            record->FileDate
                = info.st_mtime != 0 ? vimbrel::db::toDateTime(QDateTime::fromSecsSinceEpoch(info.st_mtime)) : 0;
            record->CatalogID = catalogId;
            ResultFiles.Add(path, record.release());
            continue;
        }
        if (!isFile || !vimbrel::imaging::canRead(name)) {
            continue;
        }
        const int known = ResultFiles.IndexOf(path);
        if (known >= 0) {
            // Nothing of a catalogued file is refreshed from the disk.
            ResultFiles.Objects(known)->Matched = 1;
            continue;
        }
        if (!haveStat && fstatat(dirFd, entry->d_name, &info, 0) != 0) {
            continue; // gone since it was listed
        }
        auto record = std::make_unique<TImageFileInfo>();
        record->FileName = name;
        record->FileTypeIndex = GetFileTypeIndex(path);
        record->FileSize = static_cast<std::int64_t>(info.st_size);
        record->RowSpacing = 2.0;
        record->CatalogID = catalogId;
        record->FolderPath = m_folder;
        record->FileDate = GetFileModifiedDate(path);
        record->TypeName = GetUpperExt(name);
        record->Matched = 1;
        if (AutoRotate) {
            // A picture whose metadata cannot be read simply has no orientation.
            vimbrel::imaging::ImageParams params;
            if (vimbrel::imaging::readParams(path, params) && params.hasExif) {
                OrientationToTransform(params.orientation, record.get());
            }
        }
        walk.newEntries.push_back(ResultFiles.Add(path, record.release()));
    }
    return true;
}

void TThreadFolderOpening::storeChanges(const Walk &walk)
{
    std::vector<int> gone;
    for (int i = 0; i < ResultFiles.Count(); ++i) {
        if (!ResultFiles.Objects(i)->Matched) {
            gone.push_back(i);
        }
    }
    if (walk.newEntries.empty() && gone.empty()) {
        return;
    }
    // One unit of work for the whole folder: a commit per row would cost more than the rows themselves.
    {
        vimbrel::db::Transaction unit(dmDark->zCon);
        for (const int index : walk.newEntries) {
            if (Terminated()) {
                break;
            }
            TImageFileInfo *record = ResultFiles.Objects(index);
            record->ID = AddFileRecord(record);
        }
        vimbrel::db::Query &query = dmDark->zMyQuery;
        query.setSql(QStringLiteral("DELETE FROM FILES WHERE ID = :ID;"));
        for (const int index : gone) {
            if (Terminated()) {
                break;
            }
            query.setInteger(QStringLiteral("ID"), ResultFiles.Objects(index)->ID);
            query.execSql();
        }
        unit.commit();
    }
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        ResultFiles.Delete(*it);
    }
}
