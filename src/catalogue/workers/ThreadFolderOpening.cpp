#include "catalogue/workers/ThreadFolderOpening.h"

#include "catalogue/BaseFunc.h"
#include "catalogue/ImageFileInfo.h"
#include "core/FileTypes.h"
#include "core/Helpers.h"
#include "platform/imaging/Imaging.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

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
    // The rows are written after the list is shown: the worker keeps copies, the records become the window's.
    std::vector<std::pair<QString, TImageFileInfo>> added;
    added.reserve(walk.newEntries.size());
    for (const int index : walk.newEntries) {
        added.emplace_back(ResultFiles().Strings(index), *ResultFiles().Objects(index));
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
    StoreFolderChanges(
        records, goneIds, [this] { return Terminated(); }, kRowChunk,
        [this, &added](std::size_t first, std::size_t count) {
            std::vector<std::pair<QString, std::int32_t>> ids;
            ids.reserve(count);
            for (std::size_t i = first; i < first + count; ++i) {
                ids.emplace_back(added[i].first, added[i].second.ID);
            }
            RowsStored(std::move(ids));
        });
}
