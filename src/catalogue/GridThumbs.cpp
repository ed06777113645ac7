/*
 * Produces grid thumbnails from three sources in turn: the in-memory kept set, the catalogue's
 * stored thumbnail, and a fresh decode of the file. A fresh decode also makes a stored thumbnail,
 * queued in the shared TCash batch and written once kStoreBatch are pending or when Flush is
 * called. folderId caches the last folder's catalogue id under m_folderLock, so consecutive files
 * of one folder share a single lookup.
 */
#include "catalogue/GridThumbs.h"

#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/ThumbCache.h"
#include "core/Helpers.h"
#include "platform/imaging/Imaging.h"

#include <algorithm>

TGridThumbs::TGridThumbs(TCash &cash)
    : m_cash(cash)
{
}

std::int32_t TGridThumbs::folderId(const QString &folder)
{
    std::lock_guard lock(m_folderLock);
    // An empty name never counts as cached, so the first call always looks up.
    if (folder != m_lastFolder || m_lastFolder.isEmpty()) {
        m_lastFolderId = GetCatalogID(folder);
        m_lastFolder = folder;
    }
    return m_lastFolderId;
}

QImage TGridThumbs::Decode(const QString &path, const QSize &box)
{
    // The longer side, at least 1: a 200x150 box gives edge 200, which also keys the kept set.
    const int edge = std::max(1, std::max(box.width(), box.height()));
    vimbrel::imaging::KeptThumbnails::Key key;
    if (!vimbrel::imaging::KeptThumbnails::keyOf(path, edge, key)) {
        return {};
    }
    if (QImage kept = m_kept.find(key); !kept.isNull()) {
        return kept;
    }
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    const QString name = path.mid(slash + 1);
    std::int32_t catalogId = 0;
    TDateTime fileDate = 0;
    if (dmDark && slash >= 0) {
        catalogId = folderId(path.left(slash + 1));
        fileDate = GetFileModifiedDate(path);
        const TStoredThumb stored = LoadStoredThumb(name, catalogId);
        // The stored copy is used only when its date matches the file's to the second; otherwise
        // the picture is decoded again.
        if (stored.Found && stored.IsThumb && SameFileSecond(stored.FileDate, fileDate)) {
            const QSize size(stored.Width, stored.Height);
            QImage picture = PictureFromStoredThumb(stored.Thumb, size, box);
            if (!picture.isNull()) {
                picture = vimbrel::imaging::fitThumbnail(std::move(picture), box, size);
                m_kept.insert(key, picture);
                return picture;
            }
        }
    }
    QSize fullSize;
    const QImage picture = LoadThumbnailSource(path, edge, fullSize);
    if (picture.isNull()) {
        return {};
    }
    // catalogId stays 0 without a data module or a path with a folder, and then nothing is queued.
    if (catalogId != 0 && fullSize.isValid()) {
        QImage texture;
        QByteArray jpeg;
        if (MakeStoredThumb(picture, texture, jpeg, nullptr)) {
            m_cash.QueueStoredThumb(path, catalogId, jpeg, fileDate, fullSize.width(), fullSize.height());
            if (m_cash.PendingThumbs() >= kStoreBatch) {
                Flush();
            }
        }
    }
    QImage thumbnail = vimbrel::imaging::fitThumbnail(picture, box, fullSize);
    m_kept.insert(key, thumbnail);
    return thumbnail;
}

void TGridThumbs::Flush()
{
    if (dmDark && m_cash.PendingThumbs() > 0) {
        m_cash.StoreThumbs();
    }
}
