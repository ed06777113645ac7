/*
 * Makes, caches and stores picture thumbnails. A thumbnail texture has power-of-two edges: the
 * picture is read at a reduced size, box-averaged and sharpened by ShrinkBitmap, and stretched up
 * on any axis where the picture is smaller. The texture keeps red and blue swapped, and its JPEG
 * goes to FILES.THUMB. TCash keeps name/entry slots with a name index rebuilt when stale, and
 * loadEntry serves a cached slot, a stored JPEG whose file date matches to the second, or a new
 * thumbnail whose JPEG is queued for StoreThumbs. m_listLock guards the slots, m_cacheLock the
 * folder memo and file work, and m_pendingLock the queue.
 */
#include "catalogue/ThumbCache.h"

#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLock.h"
#include "platform/imaging/Imaging.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

using vimbrel::db::DatabaseLockGuard;

// Read with load() wherever a size is chosen, so a change takes effect on the next thumbnail made.
std::atomic<int> TextureEdgeLimit { kTextureEdgeDefault };

namespace {

using ListGuard = std::lock_guard<std::recursive_mutex>;

// Boxes of more pixels than this are averaged by a plain division: the 16.16 reciprocal (65535 div count) loses
// up to count / 65535 of the value and is 0 from 65536 pixels on, which would darken or blacken the thumbnail.
constexpr int kFixedPointBoxLimit = 256;

// The smallest power of two not below value (value >= 1).
int powerOfTwoAtLeast(int value)
{
    int power = 1;
    while (power < value) {
        // Example: 300 gives 512, 256 stays 256, and 1 stays 1.
        power <<= 1;
    }
    return power;
}

// Nearest-pixel enlargement of a 24-bit image.
QImage stretch(const QImage &source, const QSize &size)
{
    QImage out(size, QImage::Format_BGR888);
    const int sw = source.width();
    const int sh = source.height();
    for (int y = 0; y < size.height(); ++y) {
        // The products go through 64 bits so that y * sh cannot overflow int; example: row 255 of
        // 256, stretched from 200 source rows, reads source row 199.
        const uchar *from = source.constScanLine(int(std::int64_t(y) * sh / size.height()));
        uchar *to = out.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            // Source pixels are taken as 3 bytes each, so the source must already be in a 24-bit
            // layout.
            const uchar *pixel = from + 3 * (std::int64_t(x) * sw / size.width());
            to[3 * x] = pixel[0];
            to[3 * x + 1] = pixel[1];
            to[3 * x + 2] = pixel[2];
        }
    }
    return out;
}

} // namespace

bool SameFileSecond(TDateTime a, TDateTime b)
{
    // Times are in days, so multiplying by 86400 gives seconds; both sides round to the nearest
    // whole second before comparing, which hides sub-second differences between a stored date and
    // the file's.
    return std::llround(a * 86400.0) == std::llround(b * 86400.0);
}

QImage LoadThumbnailSource(const QString &fileName, int minEdge, QSize &fullSize)
{
    // The first read asks for at least the texture limit, and for more when the caller's minEdge
    // is larger.
    const int limit = std::max({ 1, TextureEdgeLimit.load(), minEdge });
    QImage picture = vimbrel::imaging::loadThumbnail(fileName, limit, &fullSize);
    if (picture.isNull() || !fullSize.isValid()) {
        return picture;
    }
    const QSize target = ThumbnailTextureSize(fullSize);
    // No axis asks for more pixels than the picture has. Example: a 4000x600 picture with limit
    // 256 wants 256x64.
    const QSize wanted(std::min(target.width(), fullSize.width()), std::min(target.height(), fullSize.height()));
    if (picture.width() >= wanted.width() && picture.height() >= wanted.height()) {
        return picture;
    }
    // A narrow picture: the short edge decides the scale.
    const double scale
        = std::max(double(wanted.width()) / fullSize.width(), double(wanted.height()) / fullSize.height());
    const int longEdge = std::max(fullSize.width(), fullSize.height());
    // For 4000x600 wanting 256x64, scale is max(0.064, 0.107), so the reread asks for 427 on the
    // long edge; this call fills fullSize again.
    return vimbrel::imaging::loadThumbnail(fileName, int(std::ceil(longEdge * scale)), &fullSize);
}

bool MakeStoredThumb(const QImage &picture, QImage &texture, QByteArray &jpeg, QString *error)
{
    texture = MakeThumbnail(picture);
    // The texture is also the caller's bitmap and keeps red and blue swapped; the JPEG is encoded
    // from these same swapped bytes, and PictureFromStoredThumb undoes the swap with rgbSwapped.
    SwapRedBlue(texture);
    vimbrel::imaging::SaveOptions options;
    options.jpegQuality = kThumbJpegQuality;
    return vimbrel::imaging::encode(texture, vimbrel::imaging::Format::Jpeg, jpeg, options, error);
}

QImage PictureFromStoredThumb(const QByteArray &jpeg, const QSize &pictureSize, const QSize &box)
{
    if (pictureSize.isEmpty()) {
        return {};
    }
    const QImage texture = vimbrel::imaging::load(jpeg, QStringLiteral("thumb.jpg"));
    if (texture.isNull()) {
        return {};
    }
    // fitted scales the picture into the box without enlarging it: 4000x3000 becomes 200x150 in a
    // 200x200 box and 400x300 in a 400x400 box.
    const QSize fitted = pictureSize.boundedTo(pictureSize.scaled(box, Qt::KeepAspectRatio));
    // The texture's edges are powers of two at least the picture's proportional edges, unless capped lower.
    const QSize proportional = pictureSize.scaled(texture.size(), Qt::KeepAspectRatioByExpanding);
    const QSize available(
        std::min(texture.width(), proportional.width()), std::min(texture.height(), proportional.height()));
    // A texture too small for the fitted size gives a null image rather than an enlarged one.
    // Example: the 256x256 texture of a 4000x3000 picture serves 200x150 but not 400x300.
    if (available.width() < fitted.width() || available.height() < fitted.height()) {
        return {};
    }
    // rgbSwapped restores the colours that MakeStoredThumb swapped.
    return texture.rgbSwapped().scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TBmpCash::Assign(const TBmpCash &other)
{
    Width = other.Width;
    Height = other.Height;
    // Only the size and the bitmap are copied.
    Bitmap = other.Bitmap;
}

TCash::TCash() = default;

TCash::~TCash()
{
    // Clears every slot, pinned ones included.
    ClearCash();
}

int TCash::Capacity() const
{
    ListGuard lock(m_listLock);
    return m_capacity;
}

void TCash::SetCapacity(int count)
{
    ListGuard lock(m_listLock);
    m_capacity = count;
}

int TCash::Count() const
{
    ListGuard lock(m_listLock);
    return int(m_slots.size());
}

void TCash::rebuildIndex() const
{
    m_index.clear();
    m_index.reserve(int(m_slots.size()));
    // The walk goes backwards so that a name held twice maps to its first slot.
    for (int i = int(m_slots.size()) - 1; i >= 0; --i) {
        m_index.insert(m_slots[size_t(i)].Name, i);
    }
    m_indexValid = true;
}

int TCash::indexOf(const QString &fileName) const
{
    // Callers hold m_listLock; the index is mutable so that const lookups can rebuild it.
    if (!m_indexValid) {
        rebuildIndex();
    }
    return m_index.value(fileName, -1);
}

TBmpCashHandle TCash::GetCashItem(int index) const
{
    ListGuard lock(m_listLock);
    if (index < 0 || index >= int(m_slots.size())) {
        return nullptr;
    }
    return m_slots[size_t(index)].Entry;
}

int TCash::IndexOfFile(const QString &fileName) const
{
    ListGuard lock(m_listLock);
    return indexOf(fileName);
}

bool TCash::HasFile(const QString &fileName) const
{
    return IndexOfFile(fileName) >= 0;
}

TBmpCashHandle TCash::FindFile(const QString &fileName) const
{
    ListGuard lock(m_listLock);
    const int index = indexOf(fileName);
    return index < 0 ? nullptr : m_slots[size_t(index)].Entry;
}

TBmpCashHandle TCash::PinFile(const QString &fileName)
{
    ListGuard lock(m_listLock);
    const int index = indexOf(fileName);
    if (index < 0) {
        return nullptr;
    }
    TBmpCashHandle entry = m_slots[size_t(index)].Entry;
    // A pinned entry is skipped by evictOne and refused by ReleaseItem until SetInUse(false) is
    // called.
    entry->SetInUse(true);
    return entry;
}

void TCash::RenameCashItem(int index, const QString &newFileName)
{
    ListGuard lock(m_listLock);
    if (index < 0 || index >= int(m_slots.size())) {
        return;
    }
    m_slots[size_t(index)].Name = newFileName;
    m_indexValid = false;
}

bool TCash::ReleaseItem(int index)
{
    ListGuard lock(m_listLock);
    // An in-use entry is never removed here; a false result tells the caller so.
    if (index < 0 || index >= int(m_slots.size()) || m_slots[size_t(index)].Entry->InUse()) {
        return false;
    }
    m_slots.erase(m_slots.begin() + index);
    m_indexValid = false;
    return true;
}

void TCash::ForgetFile(const QString &fileName)
{
    // m_cacheLock is recursive, as it is also taken through ListGuard, so RenameFile may call this
    // while already holding it.
    std::lock_guard lock(m_cacheLock);
    const int index = IndexOfFile(fileName);
    if (index < 0) {
        return;
    }
    if (const TBmpCashHandle entry = GetCashItem(index)) {
        // Unpinning first lets ReleaseItem remove even a pinned entry.
        entry->SetInUse(false);
    }
    ReleaseItem(index);
}

void TCash::RenameFile(const QString &oldName, const QString &newName)
{
    std::lock_guard lock(m_cacheLock);
    if (oldName == newName) {
        return;
    }
    // Any slot already under the new name is dropped first, so the name stays unique; an uncached
    // oldName gives -1, which RenameCashItem ignores.
    ForgetFile(newName);
    RenameCashItem(IndexOfFile(oldName), newName);
}

void TCash::ClearCash()
{
    ListGuard lock(m_listLock);
    m_slots.clear();
    m_index.clear();
    m_indexValid = true;
}

QStringList TCash::FileNames() const
{
    ListGuard lock(m_listLock);
    QStringList names;
    for (const Slot &slot : m_slots) {
        names.append(slot.Name);
    }
    return names;
}

void TCash::append(const QString &fileName, TBmpCashHandle entry)
{
    ListGuard lock(m_listLock);
    const int existing = indexOf(fileName);
    if (existing >= 0) {
        // Replacing an existing slot keeps one slot per name; the new slot goes last.
        m_slots.erase(m_slots.begin() + existing);
    }
    m_slots.push_back({ fileName, std::move(entry) });
    m_indexValid = false;
}

void TCash::evictOne()
{
    // Frees slots until there is room for one more. Example: with capacity 3 and three slots, the
    // first of them pinned, the second slot goes and two remain. A capacity of 0 or less removes
    // every free slot.
    ListGuard lock(m_listLock);
    // Entries in use stay; with none free the cache grows until tiles let entries go.
    while (int(m_slots.size()) >= m_capacity) {
        const auto free
            = std::find_if(m_slots.begin(), m_slots.end(), [](const Slot &slot) { return !slot.Entry->InUse(); });
        if (free == m_slots.end()) {
            return;
        }
        m_slots.erase(free);
        m_indexValid = false;
    }
}

void TCash::SetBitmapToCash(const QString &fileName)
{
    try {
        loadEntry(fileName);
    } catch (const std::exception &e) {
        // Any failure is rethrown as a TCashError that names the file.
        throw TCashError(
            QStringLiteral("TCash.SetBitmapToCash(%1): %2").arg(fileName, QString::fromUtf8(e.what())).toStdString());
    }
}

void TCash::loadEntry(const QString &fileName)
{
    {
        ListGuard lock(m_listLock);
        const int index = indexOf(fileName);
        if (index >= 0) {
            // A hit moves its slot to the front and loads nothing.
            if (index > 0) {
                Slot hit = std::move(m_slots[size_t(index)]);
                m_slots.erase(m_slots.begin() + index);
                m_slots.insert(m_slots.begin(), std::move(hit));
                m_indexValid = false;
            }
            return;
        }
    }
    {
        ListGuard work(m_cacheLock);
        // Room is made before anything is loaded, since append does not evict.
        evictOne();
    }

    if (!dmDark) {
        throw std::runtime_error("no catalogue is open");
    }
    TDateTime fileDate = 0;
    std::int32_t catalogId = 0;
    QString name;
    {
        ListGuard work(m_cacheLock);
        const QFileInfo info(fileName);
        if (!info.exists() || info.isDir()) {
            return;
        }
        fileDate = GetFileModifiedDate(fileName);
        name = info.fileName();
        const QString folder = fileName.left(fileName.size() - name.size());
        // GetCatalogID runs only when the folder differs from the last one. Example: /pics/a/x.jpg
        // gives the name x.jpg and the folder /pics/a/.
        if (folder != m_lastFolder || m_lastFolder.isEmpty()) {
            m_lastFolderId = GetCatalogID(folder);
            m_lastFolder = folder;
        }
        catalogId = m_lastFolderId;
    }

    // Read outside m_cacheLock; LoadStoredThumb takes DatabaseLock itself.
    const TStoredThumb stored = LoadStoredThumb(name, catalogId);
    // A stored thumbnail counts only when its row says it has one and its date matches the file's
    // to the second; otherwise a new one is built.
    if (stored.Found && stored.IsThumb && SameFileSecond(stored.FileDate, fileDate)) {
        const QImage decoded = vimbrel::imaging::load(stored.Thumb, QStringLiteral("thumb.jpg"));
        // A damaged stored thumbnail is made anew from the picture below.
        if (!decoded.isNull()) {
            auto entry = std::make_shared<TBmpCash>(this);
            entry->Width = stored.Width;
            entry->Height = stored.Height;
            entry->Bitmap = decoded.convertToFormat(QImage::Format_BGR888);
            append(fileName, std::move(entry));
            return;
        }
    }

    ListGuard work(m_cacheLock);
    // The file may have gone while the stored thumbnail was being checked.
    if (!QFileInfo::exists(fileName)) {
        return;
    }
    auto entry = std::make_shared<TBmpCash>(this);
    QSize fullSize;
    const QImage picture = LoadThumbnailSource(fileName, 0, fullSize);
    // An unreadable picture still gets a slot, with no bitmap and nothing queued, so it is not
    // read again while it stays cached.
    if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
        entry->Width = fullSize.isValid() ? fullSize.width() : picture.width();
        entry->Height = fullSize.isValid() ? fullSize.height() : picture.height();
        QByteArray jpeg;
        QString error;
        if (!MakeStoredThumb(picture, entry->Bitmap, jpeg, &error)) {
            throw std::runtime_error(error.toStdString());
        }
        // The JPEG is only queued here; StoreThumbs writes it later.
        std::lock_guard pending(m_pendingLock);
        m_pending.push_back({ fileName, name, catalogId, jpeg, fileDate, entry->Width, entry->Height });
    }
    append(fileName, std::move(entry));
}

void TCash::ForgetFolders()
{
    ListGuard work(m_cacheLock);
    // The next loadEntry asks GetCatalogID again instead of reusing the remembered folder id.
    m_lastFolder.clear();
    m_lastFolderId = 0;
}

int TCash::PendingThumbs() const
{
    std::lock_guard lock(m_pendingLock);
    return int(m_pending.size());
}

void TCash::QueueStoredThumb(const QString &fullName, std::int32_t catalogId, const QByteArray &jpeg,
    TDateTime fileDate, std::int32_t width, std::int32_t height)
{
    // The name is whatever follows the last '/', or the whole name when there is no '/'.
    const QString name = fullName.mid(fullName.lastIndexOf(QLatin1Char('/')) + 1);
    std::lock_guard lock(m_pendingLock);
    m_pending.push_back({ fullName, name, catalogId, jpeg, fileDate, width, height });
}

QStringList TCash::StoreThumbs()
{
    ListGuard work(m_cacheLock);
    std::vector<PendingThumb> pending;
    {
        std::lock_guard lock(m_pendingLock);
        // Swapping empties the queue at once, so new thumbnails can be queued while these are
        // stored.
        pending.swap(m_pending);
    }
    // Without an open catalogue, the thumbnails taken from the queue are dropped.
    if (pending.empty() || !dmDark) {
        return {};
    }
    try {
        vimbrel::db::Transaction unit(dmDark->zCon);
        // A single unit covering all of them is tried first.
        for (const PendingThumb &thumb : pending) {
            StoreThumb(thumb.FileName, thumb.CatalogId, thumb.Jpeg, thumb.FileDate, thumb.Width, thumb.Height);
        }
        unit.commit();
        return {};
    } catch (const std::exception &) {
        // Nothing of the unit was kept: each on its own, so only the refused ones are lost.
    }
    // Each thumbnail is then stored on its own, and only those that fail add to the returned
    // messages.
    QStringList errors;
    for (const PendingThumb &thumb : pending) {
        try {
            StoreThumb(thumb.FileName, thumb.CatalogId, thumb.Jpeg, thumb.FileDate, thumb.Width, thumb.Height);
        } catch (const std::exception &e) {
            errors.append(
                QStringLiteral("TCash.SetBitmapToCash(%1): %2").arg(thumb.FullName, QString::fromUtf8(e.what())));
        }
    }
    return errors;
}

QSize ThumbnailTextureSize(const QSize &source)
{
    // Limits below 4 are raised to 4.
    const int limit = std::max(4, TextureEdgeLimit.load());
    const bool wide = source.width() > source.height();
    const int longEdge = wide ? source.width() : source.height();
    const int shortEdge = wide ? source.height() : source.width();
    if (longEdge <= 0 || shortEdge <= 0) {
        return {};
    }
    // Example with limit 512: for 600x100, the long edge is 512 and the proportional short edge is
    // round(512*100/600) = 85, rounded up to 128, giving 512x128; 3000x2000 gives 512x512.
    const int longTarget = longEdge < 4 ? 4 : powerOfTwoAtLeast(std::min(limit, longEdge));
    const int proportional = std::max(4, int(std::nearbyint(double(longTarget) * shortEdge / longEdge)));
    const int shortTarget = powerOfTwoAtLeast(std::min(limit, proportional));
    return wide ? QSize(longTarget, shortTarget) : QSize(shortTarget, longTarget);
}

QImage MakeThumbnail(const QImage &source)
{
    const QSize target = ThumbnailTextureSize(source.size());
    if (target.isEmpty()) {
        return {};
    }
    // Neither axis is enlarged here: 600x100 bound for 512x128 shrinks to 512x100, and stretch
    // then makes it 512x128.
    QImage shrunk(
        std::min(target.width(), source.width()), std::min(target.height(), source.height()), QImage::Format_BGR888);
    ShrinkBitmap(source, shrunk);
    if (shrunk.size() == target) {
        return shrunk;
    }
    return stretch(shrunk, target);
}

void ShrinkBitmap(const QImage &source, QImage &destination)
{
    // RGB32 and ARGB32 hold B, G, R in their first three bytes, as the 24-bit layout does: read in place.
    const bool wide = Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        && (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32);
    const QImage src
        = wide || source.format() == QImage::Format_BGR888 ? source : source.convertToFormat(QImage::Format_BGR888);
    // Bytes per source pixel: 4 when the image is read in place, else 3.
    const int stride = wide ? 4 : 3;
    if (destination.format() != QImage::Format_BGR888) {
        // A destination in another format is replaced by a 24-bit image of the same size.
        destination = QImage(destination.size(), QImage::Format_BGR888);
    }
    const int dw = destination.width();
    const int dh = destination.height();
    const int sw = src.width();
    const int sh = src.height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) {
        return;
    }
    // Box k covers source pixels from bound[k] up to bound[k + 1], the bounds taken in single precision.
    const auto bounds = [](int sourceSize, int destinationSize) {
        // Example: 10 source pixels into 4 give bounds 0, 2, 5, 7 and 10, so the boxes hold 2, 3,
        // 2 and 3 pixels.
        const float step = float(sourceSize) / float(destinationSize);
        std::vector<int> bound(size_t(destinationSize) + 1);
        for (int k = 0; k <= destinationSize; ++k) {
            bound[size_t(k)] = std::min(int(float(k) * step), sourceSize);
        }
        return bound;
    };
    const std::vector<int> xs = bounds(sw, dw);
    const std::vector<int> ys = bounds(sh, dh);
    std::vector<std::int64_t> sums(size_t(dw) * 3);
    for (int y = 0; y < dh; ++y) {
        const int top = std::min(ys[size_t(y)], sh - 1);
        // Each box spans at least one row, and below at least one column, which matters when
        // enlarging makes two bounds coincide.
        const int bottom = std::max(ys[size_t(y) + 1], top + 1);
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = top; sy < bottom; ++sy) {
            const uchar *line = src.constScanLine(sy);
            for (int x = 0; x < dw; ++x) {
                const int left = std::min(xs[size_t(x)], sw - 1);
                const int right = std::max(xs[size_t(x) + 1], left + 1);
                std::int64_t *sum = &sums[size_t(x) * 3];
                for (const uchar *p = line + stride * left, *end = line + stride * right; p < end; p += stride) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
        }
        uchar *out = destination.scanLine(y);
        for (int x = 0; x < dw; ++x) {
            const int left = std::min(xs[size_t(x)], sw - 1);
            // count repeats the box width and height used for the sums; boxes of up to
            // kFixedPointBoxLimit pixels use the 16.16 reciprocal, and larger ones a plain
            // division.
            const std::int64_t count = std::int64_t(std::max(xs[size_t(x) + 1], left + 1) - left) * (bottom - top);
            const std::int64_t *sum = &sums[size_t(x) * 3];
            for (int c = 0; c < 3; ++c) {
                out[3 * x + c]
                    = count <= kFixedPointBoxLimit ? uchar((sum[c] * (65535 / count)) >> 16) : uchar(sum[c] / count);
            }
        }
    }
    if (dh <= 2) {
        return;
    }
    // In place, top to bottom: the upper diagonals are already sharpened, the lower ones not yet.
    for (int y = 1; y < dh - 1; ++y) {
        const uchar *above = destination.constScanLine(y - 1);
        const uchar *below = destination.constScanLine(y + 1);
        uchar *line = destination.scanLine(y);
        for (int x = 1; x < dw - 1; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int i = 3 * x + c;
                // The weights sum to 8, so flat areas keep their value: all 100 gives (1200 - 400)
                // / 8 = 100. The edge rows and columns are not sharpened.
                const int value = (12 * line[i] - above[i - 3] - above[i + 3] - below[i - 3] - below[i + 3]) / 8;
                line[i] = uchar(std::clamp(value, 0, 255));
            }
        }
    }
}

void SwapRedBlue(QImage &bitmap)
{
    // Only 24-bit images are changed; any other image is left untouched.
    if (bitmap.depth() != 24) {
        return;
    }
    for (int y = 0; y < bitmap.height(); ++y) {
        uchar *p = bitmap.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x, p += 3) {
            std::swap(p[0], p[2]);
        }
    }
}

TStoredThumb LoadStoredThumb(const QString &fileName, std::int32_t catalogId)
{
    TStoredThumb stored;
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = dmDark->zMyQuery;
    q.close();
    q.setSql(QStringLiteral("SELECT Width, Height, FileDate, IsThumb, Thumb FROM Files WHERE FileName = :FileName "
                            "AND CatalogID = :CatalogID;"));
    q.setString(QStringLiteral("FileName"), fileName);
    q.setInteger(QStringLiteral("CatalogID"), catalogId);
    q.open();
    // Only the first matching row is read, and a row without a stored thumbnail leaves Thumb
    // empty.
    if (!q.eof()) {
        stored.Found = true;
        stored.Width = q.field(0).asInteger();
        stored.Height = q.field(1).asInteger();
        stored.FileDate = q.field(2).asDateTime();
        stored.IsThumb = q.field(3).asInteger() != 0;
        if (stored.IsThumb) {
            stored.Thumb = q.field(4).asBlob();
        }
    }
    q.close();
    return stored;
}

void StoreThumb(const QString &fileName, std::int32_t catalogId, const QByteArray &jpeg, TDateTime fileDate,
    std::int32_t width, std::int32_t height)
{
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = dmDark->zMyQuery;
    q.close();
    // FILEDATE is written along with the thumbnail, so a later LoadStoredThumb finds it matching
    // to the second; rows are matched by name within their folder.
    q.setSql(QStringLiteral("UPDATE FILES SET THUMB = :Thumb, ISTHUMB = 1, FILEDATE = :FileDate, WIDTH = :Width, "
                            "HEIGHT = :Height WHERE FILENAME = :FileName AND CATALOGID = :CatalogID;"));
    q.setBlob(QStringLiteral("Thumb"), jpeg);
    q.setDateTime(QStringLiteral("FileDate"), fileDate);
    q.setInteger(QStringLiteral("Width"), width);
    q.setInteger(QStringLiteral("Height"), height);
    q.setString(QStringLiteral("FileName"), fileName);
    q.setInteger(QStringLiteral("CatalogID"), catalogId);
    q.execSql();
}
