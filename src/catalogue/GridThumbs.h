#pragma once

#include "platform/imaging/KeptThumbnails.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <mutex>

class TCash;

// The thumbnail grid's pictures, made once: kept in memory while the file is unchanged, else taken from the
// catalogue's stored thumbnail (the one the 3D view's cache reads) while its date is the file's, else made from the
// picture, which also gives the stored thumbnail; those wait in the 3D cache's batch and are written in one unit
// of work per batch, by whichever thread fills it or when the grid's loading runs empty. The catalogue lock is
// never held across a decode. Any thread.
class TGridThumbs {
public:
    // cash outlives this object.
    explicit TGridThumbs(TCash &cash);

    // The grid's decoder: a thumbnail of the file fitted into box with the whole picture's size noted; null when the
    // file cannot be read.
    QImage Decode(const QString &path, const QSize &box);
    // Writes the stored thumbnails made so far; those that cannot be written are made again next time.
    void Flush();

    vimbrel::imaging::KeptThumbnails &Kept() { return m_kept; }

private:
    std::int32_t folderId(const QString &folder);

    TCash &m_cash;
    vimbrel::imaging::KeptThumbnails m_kept;
    std::mutex m_folderLock;
    QString m_lastFolder; // guarded by m_folderLock
    std::int32_t m_lastFolderId = 0;
};
