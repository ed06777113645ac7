#pragma once

#include "core/Helpers.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

class TCash;

// The longest texture edge of a 3D thumbnail: the "ThumbQuality" edge capped by GL's limit. Set on the main thread
// before the loader runs; read by the loader.
inline constexpr int kTextureEdgeDefault = 256;
extern std::atomic<int> TextureEdgeLimit;

// The default capacity of the thumbnail cache ("CashSize").
inline constexpr int kCashSizeDefault = 100;

// The JPEG quality of a stored thumbnail.
inline constexpr int kThumbJpegQuality = 90;

// Thumbnails made since the last store are written together once this many wait (each commit is a forced write).
inline constexpr int kStoreBatch = 16;

// One thumbnail of the 3D view: the picture's size and a 24-bit texture whose edges are powers of two, its bytes
// in R, G, B order (the picture's red and blue swapped in a Format_BGR888 image), ready for glTexImage2D with
// GL_RGB. Held by the cache and, through a shared handle, by the tiles that show it, so it outlives its eviction.
class TBmpCash {
public:
    explicit TBmpCash(TCash *owner)
        : Owner(owner)
    {
    }

    // The cache that made it; only compared, the entry may outlive it.
    TCash *const Owner;
    // The whole picture's size; 0 by 0 when it cannot be read.
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // Null when the picture cannot be read.
    QImage Bitmap;

    // Set while a tile shows the entry: the cache neither evicts nor releases it. Any thread.
    bool InUse() const { return m_inUse.load(std::memory_order_acquire); }
    void SetInUse(bool inUse) { m_inUse.store(inUse, std::memory_order_release); }

    // Copies the size and the texture.
    void Assign(const TBmpCash &other);

private:
    std::atomic<bool> m_inUse { false };
};

using TBmpCashHandle = std::shared_ptr<TBmpCash>;

// What SetBitmapToCash throws: "TCash.SetBitmapToCash(<name>): <reason>".
class TCashError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The 3D view's thumbnails, keyed by full file name (exact, as file names are), in use order: a hit moves its
// entry to the front, a new one comes last, eviction takes the first entry not in use. Every accessor holds
// CacheListLock for its whole run. Any thread.
class TCash {
public:
    TCash();
    ~TCash();
    TCash(const TCash &) = delete;
    TCash &operator=(const TCash &) = delete;

    // The thumbnail work: loading an entry, and renaming or deleting files that may be cached. Taken before
    // DatabaseLock and CacheListLock where they nest.
    std::recursive_mutex &CacheLock() { return m_cacheLock; }
    // The list; taken last, and never held while another lock is taken.
    std::recursive_mutex &CacheListLock() { return m_listLock; }

    int Capacity() const;
    void SetCapacity(int count);
    int Count() const;

    // The entry at an index; null out of range.
    TBmpCashHandle GetCashItem(int index) const;
    int IndexOfFile(const QString &fileName) const;
    bool HasFile(const QString &fileName) const;
    TBmpCashHandle FindFile(const QString &fileName) const;
    // Finds the entry and marks it in use in one step, so it cannot be evicted in between; null when absent.
    TBmpCashHandle PinFile(const QString &fileName);
    // The entry keeps its thumbnail under a new name (the file was renamed).
    void RenameCashItem(int index, const QString &newFileName);
    // Removes an entry not in use; false, nothing done, for an entry in use or an index out of range.
    bool ReleaseItem(int index);
    // A file was deleted or rewritten: its entry goes, also while a tile shows it (the tile keeps its own handle).
    // Takes CacheLock, so the loader is not filling the entry meanwhile.
    void ForgetFile(const QString &fileName);
    // A file was renamed or moved: its entry keeps the thumbnail under the new name; an entry already holding the
    // new name (a file overwritten) goes first. Takes CacheLock.
    void RenameFile(const QString &oldName, const QString &newName);
    // Removes every entry (tiles still holding one keep it alive).
    void ClearCash();
    // The names in order, front first (tests and diagnostics).
    QStringList FileNames() const;

    // Loads a file's thumbnail into the cache: a cached name only moves to the front; otherwise the catalogue's
    // stored thumbnail is taken while its FILEDATE equals the file's, else the thumbnail is made from the picture
    // and kept to be written back with ISTHUMB, FILEDATE, WIDTH and HEIGHT by StoreThumbs. A picture that cannot
    // be read gets an entry without texture; a file that does not exist gets none. When the cache is full and
    // every entry is in use it grows until entries are released. Throws TCashError on catalogue and encoding
    // failures. The loader's thread; takes CacheLock, then DatabaseLock, then CacheListLock.
    void SetBitmapToCash(const QString &fileName);
    // Thumbnails made and not yet written.
    int PendingThumbs() const;
    // Keeps a stored thumbnail made elsewhere (the grid's) to be written with the others by StoreThumbs. Any
    // thread; takes no lock but the pending list's own.
    void QueueStoredThumb(const QString &fullName, std::int32_t catalogId, const QByteArray &jpeg, TDateTime fileDate,
        std::int32_t width, std::int32_t height);
    // Writes the thumbnails made since the last call in one unit of work; when that fails, each on its own, so
    // one refused row costs only its own. Returns a "TCash.SetBitmapToCash(<name>): <reason>" message for each
    // that could not be written (it is made again next time). Takes CacheLock, then DatabaseLock.
    QStringList StoreThumbs();
    // Forgets the folder ids remembered since the last call (the loader calls it whenever its queue runs empty),
    // so that catalogue changes made meanwhile are seen. Takes CacheLock.
    void ForgetFolders();

private:
    struct Slot {
        QString Name;
        TBmpCashHandle Entry;
    };
    struct PendingThumb {
        QString FullName;
        QString FileName;
        std::int32_t CatalogId = 0;
        QByteArray Jpeg;
        TDateTime FileDate = 0;
        std::int32_t Width = 0;
        std::int32_t Height = 0;
    };

    // Callers hold m_listLock.
    int indexOf(const QString &fileName) const;
    void rebuildIndex() const;
    void append(const QString &fileName, TBmpCashHandle entry);
    void evictOne();
    void loadEntry(const QString &fileName);

    mutable std::recursive_mutex m_cacheLock;
    mutable std::recursive_mutex m_listLock;
    std::vector<Slot> m_slots;
    mutable QHash<QString, int> m_index;
    mutable bool m_indexValid = true;
    int m_capacity = kCashSizeDefault;
    // Guarded by m_pendingLock, taken alone.
    mutable std::mutex m_pendingLock;
    std::vector<PendingThumb> m_pending;
    // The last folder's CATALOGS id: a queue is mostly one folder. Guarded by m_cacheLock.
    QString m_lastFolder;
    std::int32_t m_lastFolderId = 0;
};

// File dates are compared to the whole second they were stored with.
bool SameFileSecond(TDateTime a, TDateTime b);

// The texture size of a thumbnail of a picture of the given size under TextureEdgeLimit: the long edge is the
// next power of two of the picture's (at most the limit, at least 4), the short edge that of the proportional
// short edge (at least 4).
QSize ThumbnailTextureSize(const QSize &source);

// The picture through the imaging layer's thumbnail path, big enough on both axes that the shrink to its texture
// size never has to enlarge what the whole picture would have filled, and at least minEdge on its long side where
// the picture has it. fullSize: the whole picture's size.
QImage LoadThumbnailSource(const QString &fileName, int minEdge, QSize &fullSize);

// The stored form of a thumbnail: its texture made from a picture loaded by LoadThumbnailSource (MakeThumbnail,
// red and blue swapped) and that texture as JPEG. False with the encoder's message when it cannot be encoded.
bool MakeStoredThumb(const QImage &picture, QImage &texture, QByteArray &jpeg, QString *error);

// A picture from a stored thumbnail: the JPEG's texture with red and blue put back and its proportions restored to
// the whole picture's size, fitted into box. Null when the JPEG cannot be read, or when the texture is smaller
// than the fitted picture would be (a lower "ThumbQuality" made it): it would look blurred.
QImage PictureFromStoredThumb(const QByteArray &jpeg, const QSize &pictureSize, const QSize &box);

// A 24-bit thumbnail of the picture, ThumbnailTextureSize big: box-shrunk and sharpened to at most the texture
// size, then stretched (nearest pixel) to it. A null image for an empty picture.
QImage MakeThumbnail(const QImage &source);

// Fills destination (24-bit, its size set) with source (RGB32 and ARGB32 read as they are, other formats as
// 24-bit) shrunk by box averages in 16.16 fixed point, then, when
// the destination has more than 2 rows, sharpens its inner pixels in place: (12 * p - the four diagonal
// neighbours) / 8, truncated and clamped.
void ShrinkBitmap(const QImage &source, QImage &destination);

// Exchanges the first and third byte of every pixel of a 24-bit image.
void SwapRedBlue(QImage &bitmap);

// The catalogue's stored thumbnail of a file, read by file name and folder id under DatabaseLock.
struct TStoredThumb {
    bool Found = false; // the file has a FILES row
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    TDateTime FileDate = 0;
    bool IsThumb = false;
    QByteArray Thumb;
};
TStoredThumb LoadStoredThumb(const QString &fileName, std::int32_t catalogId);
// Writes THUMB (a JPEG), ISTHUMB = 1, FILEDATE, WIDTH and HEIGHT of a file's row; nothing when it has none.
void StoreThumb(const QString &fileName, std::int32_t catalogId, const QByteArray &jpeg, TDateTime fileDate,
    std::int32_t width, std::int32_t height);
