#include "catalogue/workers/ThreadFolderOpening.h"

#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/IndexStatistics.h"
#include "platform/db/DatabaseLock.h"
#include "catalogue/ImageFileInfo.h"
#include "catalogue/workers/DiskFileRecord.h"
#include "core/FileTypes.h"
#include "core/Helpers.h"
#include "platform/imaging/Imaging.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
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
    int undecodable = 0;
    QString firstUndecodable;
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
    // A folder reached through symbolic links is catalogued once, under its real path; the list keeps the path
    // the user took.
    QString real = QFileInfo(m_folder).canonicalFilePath();
    if (real.isEmpty()) {
        real = m_folder;
    } else if (!real.endsWith(QLatin1Char('/'))) {
        real += QLatin1Char('/');
    }
    const int catalogId = GetCatalogID(real);
    loadRows(catalogId);
    if (Terminated()) {
        return;
    }
    Walk walk;
    if (!walkFolder(catalogId, walk)) {
        return;
    }
    const std::vector<std::int32_t> goneIds = dropGone();
    if (walk.undecodable > 0) {
        SetNotice(QStringLiteral("%1 entries of this folder are not shown: their names are not valid UTF-8 (\"%2\").")
                      .arg(walk.undecodable)
                      .arg(walk.firstUndecodable));
    }
    if (Terminated() || !SortResults() || !FilterResults()) {
        return;
    }
    // The rows are written after the list is shown, in its order, so the first screen's land first: the worker
    // keeps copies, the records become the window's.
    std::vector<std::pair<QString, TImageFileInfo>> added;
    added.reserve(walk.newEntries.size());
    for (const auto &entry : ResultFiles()) {
        if (!entry.Info->IsFolder && entry.Info->ID == 0) {
            added.emplace_back(entry.Path, *entry.Info);
        }
    }
    Report();
    storeRows(added, goneIds);
}

void TThreadFolderOpening::loadRows(int catalogId)
{
    TImageFileList &files = ResultFiles();
    const int first = files.Count();
    LoadFolderFileRecords(catalogId, m_folder, files, [this] { return Terminated(); });
    for (int i = first; i < files.Count(); ++i) {
        files.Objects(i)->FileTypeIndex = GetFileTypeIndex(files.Strings(i));
    }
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
        if (QFile::encodeName(name) != QByteArrayView(entry->d_name)) {
            // A name that is not valid in the system's encoding could never be found again by the name stored.
            ++walk.undecodable;
            if (walk.firstUndecodable.isEmpty()) {
                walk.firstUndecodable = name;
            }
            continue;
        }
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
            ResultFiles().Add(path, record.release());
            continue;
        }
        if (!isFile || !vimbrel::imaging::canRead(name)) {
            continue;
        }
        const int known = ResultFiles().IndexOf(path);
        if (known >= 0) {
            // Nothing of a catalogued file is refreshed from the disk.
            ResultFiles().Objects(known)->Matched = 1;
            continue;
        }
        if (!haveStat && fstatat(dirFd, entry->d_name, &info, 0) != 0) {
            continue; // gone since it was listed
        }
        // The EXIF orientation is read when the row is written, after the list is shown.
        auto record = NewDiskFileRecord(m_folder, name, static_cast<std::int64_t>(info.st_size),
            FileDateOfSeconds(info.st_mtime), catalogId, false);
        walk.newEntries.push_back(ResultFiles().Add(path, record.release()));
    }
    return true;
}

std::vector<std::int32_t> TThreadFolderOpening::dropGone()
{
    TImageFileList &files = ResultFiles();
    std::vector<std::int32_t> goneIds;
    for (int i = files.Count() - 1; i >= 0; --i) {
        if (!files.Objects(i)->Matched) {
            goneIds.push_back(files.Objects(i)->ID);
            files.Delete(i);
        }
    }
    return goneIds;
}

void TThreadFolderOpening::storeRows(
    std::vector<std::pair<QString, TImageFileInfo>> &added, const std::vector<std::int32_t> &goneIds)
{
    std::vector<TImageFileInfo *> records;
    records.reserve(added.size());
    for (auto &entry : added) {
        records.push_back(&entry.second);
    }
    // Unit by unit: the turns of a unit's pictures are read, then its rows written and handed over.
    std::size_t first = 0;
    do {
        const std::size_t end = std::min(added.size(), first + kRowChunk);
        std::vector<vimbrel::workers::TStoredRow> rows;
        rows.reserve(end - first);
        for (std::size_t i = first; i < end && !Terminated(); ++i) {
            TImageFileInfo &record = added[i].second;
            vimbrel::workers::TStoredRow row { added[i].first };
            if (AutoRotate) {
                // A picture whose metadata cannot be read simply has no orientation.
                vimbrel::imaging::ImageParams params;
                if (vimbrel::imaging::readParams(added[i].first, params) && params.hasExif) {
                    OrientationToTransform(params.orientation, &record);
                    row.Turned = true;
                }
            }
            rows.push_back(row);
        }
        const std::vector<TImageFileInfo *> unit(
            records.begin() + std::ptrdiff_t(first), records.begin() + std::ptrdiff_t(end));
        // Index statistics are looked at once, after the last unit: each look costs several statements.
        StoreFolderChanges(
            unit, first == 0 ? goneIds : std::vector<std::int32_t>(), [this] { return Terminated(); }, false);
        rows.resize(std::min(rows.size(),
            std::size_t(std::count_if(unit.begin(), unit.end(), [](const TImageFileInfo *r) { return r->ID != 0; }))));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TImageFileInfo &record = *unit[i];
            rows[i].ID = record.ID;
            rows[i].Angle = record.Angle;
            rows[i].VFliped = record.VFliped;
            rows[i].HFliped = record.HFliped;
        }
        if (!rows.empty()) {
            RowsStored(std::move(rows));
        }
        first = end;
    } while (first < added.size() && !Terminated());
    if (!added.empty()) {
        vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
        RefreshStaleIndexStatistics(dmDark->zCon);
    }
}
