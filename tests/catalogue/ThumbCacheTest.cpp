/*
 * Checks thumbnail making and the TCash thumbnail cache. The first tests call
 * ThumbnailTextureSize, MakeThumbnail and ShrinkBitmap directly, on grey images whose pixels are
 * read back byte by byte. The fixture opens a temporary catalogue and writes JPEG files, with or
 * without a FILES row. Each cache test feeds paths to SetBitmapToCash, which either takes a stored
 * thumbnail or makes one and queues it, and then calls StoreThumbs to write the queue and collect
 * error messages. Further tests cover reuse while the file date matches the stored one,
 * TGridThumbs sharing stored thumbnails with the cache, eviction around pinned entries, and a
 * single refused row among several.
 */
#include "catalogue/BaseFunc.h"
#include "catalogue/ThumbCache.h"
#include "core/Helpers.h"
#include "platform/db/DatabaseLock.h"
#include "platform/imaging/Imaging.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "catalogue/GridThumbs.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

using vimbrel::test::TempCatalogue;

namespace {

// A grey picture from rows of values.
QImage grey(const std::vector<std::vector<int>> &rows)
{
    // Width comes from the first row and height from the row count, so rows must be non-empty and
    // each at least as long as the first; every pixel gets the same value in all three channels.
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int v = rows[size_t(y)][size_t(x)];
            image.setPixel(x, y, qRgb(v, v, v));
        }
    }
    return image;
}

// Reads the three bytes of pixel (x, y) straight from the scan line, so the bitmap must have three
// bytes per pixel, as the BGR888 destinations below do; the channels are checked to be equal, so
// byte order does not matter and the first one is returned.
int greyAt(const QImage &bitmap, int x, int y)
{
    const uchar *p = bitmap.constScanLine(y) + 3 * x;
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
    return p[0];
}

} // namespace

TEST(MakeThumbnail, EdgesArePowersOfTwoUnderTheLimit)
{
    struct Case {
        QSize picture;
        QSize texture;
    };
    // The expected sizes follow from scaling the short edge with the long one and rounding each up
    // to a power of two within the limit: 3000 by 1000 gives 1000 * 256 / 3000 = 85.3, so 128; for
    // 100 by 60 the long edge rounds up to 128 and 60 * 128 / 100 = 76.8 also gives 128.
    const Case cases[] = {
        { { 3000, 2000 }, { 256, 256 } }, // the proportional short edge 171 goes up to 256
        { { 3000, 1000 }, { 256, 128 } },
        { { 1000, 3000 }, { 128, 256 } },
        { { 100, 60 }, { 128, 128 } },
        { { 2, 2 }, { 4, 4 } },
        { { 10000, 100 }, { 256, 4 } }, // the short edge is at least 4
        { { 300, 300 }, { 256, 256 } },
    };
    for (const Case &c : cases) {
        // Puts the picture size into any failure message from this loop.
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.picture.width()).arg(c.picture.height()).toStdString());
        EXPECT_EQ(ThumbnailTextureSize(c.picture), c.texture);
    }
    // Made whole: the shrink keeps what is smaller than the texture and the stretch fills the rest.
    QImage picture(100, 60, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 50));
    const QImage thumb = MakeThumbnail(picture);
    ASSERT_EQ(thumb.size(), QSize(128, 128));
    // Three bytes per pixel, the layout that greyAt and the cache tests read directly.
    EXPECT_EQ(thumb.format(), QImage::Format_BGR888);
    EXPECT_EQ(thumb.pixel(127, 127), qRgb(199, 99, 49)); // the box average of one pixel loses its last step

    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(Qt::white);
    EXPECT_EQ(MakeThumbnail(big).size(), QSize(256, 256));
    // Even a picture below the minimum comes out at the 4 by 4 floor.
    EXPECT_EQ(MakeThumbnail(QImage(2, 2, QImage::Format_RGB32)).size(), QSize(4, 4));

    // TextureEdgeLimit is global state read by ThumbnailTextureSize, so it is put back straight
    // after; the check in between is an EXPECT rather than an ASSERT, so a failure cannot skip the
    // restore and leak the lower limit into later tests.
    TextureEdgeLimit = 64;
    EXPECT_EQ(ThumbnailTextureSize({ 3000, 2000 }), QSize(64, 64));
    TextureEdgeLimit = kTextureEdgeDefault;
}

TEST(ShrinkBitmap, AveragesBoxesInFixedPointAndSharpensInPlace)
{
    struct Case {
        const char *name;
        std::vector<std::vector<int>> source;
        QSize size;
        std::vector<std::tuple<int, int, int>> expected; // x, y, value
    };
    // Each case shrinks a grey picture into a destination of the given size and checks only the
    // listed pixels; the uneven boxes lose the same last step as the fixed-point case, since (10 +
    // 20) / 2 = 15 gives 14 and (30 + 40 + 50) / 3 = 40 gives 39.
    const Case cases[] = {
        // 2 by 2 boxes: 65535 div 4 = 16383, (100 * 16383) >> 16 = 24, not 25.
        { "fixed point", { { 10, 20, 0, 0 }, { 30, 40, 0, 0 }, { 0, 0, 255, 255 }, { 0, 0, 255, 255 } }, { 2, 2 },
            { { 0, 0, 24 }, { 1, 0, 0 }, { 1, 1, 254 } } },
        // 5 to 2: bounds 0, 2, 5 (step 2.5); boxes of 2 and 3 pixels.
        { "uneven boxes", { { 10, 20, 30, 40, 50 } }, { 2, 1 }, { { 0, 0, 14 }, { 1, 0, 39 } } },
        // Kept size, one-pixel boxes (v becomes v - 1), then (12p - diagonals) / 8 on the inner pixels; row 2
        // already sees row 1 sharpened: (12 * 99 - 129 - 3 * 99) / 8 = 95.25, where the unsharpened 119 would
        // give 96.5.
        { "sharpen",
            { { 100, 100, 100, 100, 100 }, { 100, 120, 100, 100, 100 }, { 100, 100, 100, 100, 100 },
                { 100, 100, 100, 100, 100 } },
            { 5, 4 }, { { 0, 0, 99 }, { 1, 1, 129 }, { 2, 1, 99 }, { 2, 2, 95 }, { 0, 1, 99 }, { 4, 3, 99 } } },
        // Clamped both ways; truncated toward zero.
        { "clamp", { { 0, 0, 0 }, { 0, 255, 0 }, { 0, 0, 0 } }, { 3, 3 }, { { 1, 1, 255 } } },
        { "clamp low", { { 255, 0, 255 }, { 0, 0, 0 }, { 255, 0, 255 } }, { 3, 3 }, { { 1, 1, 0 } } },
        // (12 * 99 - 391) / 8 = 99.625.
        { "truncate", { { 99, 0, 99 }, { 0, 100, 0 }, { 99, 0, 98 } }, { 3, 3 }, { { 1, 1, 99 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The caller makes the destination at the target size; ShrinkBitmap takes the size from it
        // and writes into it.
        QImage destination(c.size, QImage::Format_BGR888);
        ShrinkBitmap(grey(c.source), destination);
        // The size must come through the call unchanged.
        ASSERT_EQ(destination.size(), c.size);
        for (const auto &[x, y, value] : c.expected) {
            EXPECT_EQ(greyAt(destination, x, y), value) << x << "," << y;
        }
    }
}

TEST(ShrinkBitmap, LargeBoxesKeepTheirBrightness)
{
    // 300 by 300 pixels in one box: the 16.16 reciprocal would give 65535 div 90000 = 0, a black thumbnail.
    QImage source(600, 600, QImage::Format_RGB32);
    source.fill(qRgb(200, 200, 200));
    // Each of the 2 by 2 pixels covers a 300 by 300 box of the source, 90000 pixels.
    QImage destination(QSize(2, 2), QImage::Format_BGR888);
    ShrinkBitmap(source, destination);
    // The full 200 is expected, without the one-step loss that the small boxes above show.
    EXPECT_EQ(greyAt(destination, 0, 0), 200);
    EXPECT_EQ(greyAt(destination, 1, 1), 200);
}

// The cache over a real catalogue and real picture files.
class ThumbCacheTest : public ::testing::Test {
protected:
    // The catalogue is opened before anything touches FILES; the folder gets a trailing slash so
    // that names can be appended directly, and the same string serves GetCatalogID.
    void SetUp() override
    {
        catalogue.open();
        folder = vimbrel::test::makeTempFolder(QStringLiteral("cash")) + QLatin1Char('/');
    }

    // A JPEG file of the picture; with a FILES row when catalogued.
    QString picture(const QString &name, const QImage &image, bool catalogued = true)
    {
        // Quality 95 keeps the fill colours close to their values, within the colour thresholds
        // the tests use.
        vimbrel::test::JpegSpec spec = vimbrel::test::jpegSpec(image.width(), image.height());
        spec.image = image;
        spec.quality = 95;
        EXPECT_TRUE(vimbrel::test::writeJpeg(folder + name, spec));
        if (catalogued) {
            TImageFileInfo info;
            info.FileName = name;
            info.TypeName = QStringLiteral("JPG");
            info.CatalogID = GetCatalogID(folder);
            // The row's date is the file's modification date at the moment of writing; touching
            // the file later makes the two differ.
            info.FileDate = GetFileModifiedDate(folder + name);
            AddFileRecord(&info);
        }
        return folder + name;
    }

    // A catalogued 64 by 48 pattern whose texture is 64 by 64: the long edge 64 is already a power
    // of two and 48 rounds up to 64.
    QString file(const QString &name) { return picture(name, vimbrel::test::testPattern(64, 48), true); }

    // The thumbnail bytes stored for the name under this folder's catalogue ID; empty when none
    // were stored.
    QByteArray storedThumb(const QString &name) { return LoadStoredThumb(name, GetCatalogID(folder)).Thumb; }

    TempCatalogue catalogue;
    QString folder;
    // Declared last, so it is built after the catalogue it writes to and destroyed before it.
    TCash cash;
};

TEST_F(ThumbCacheTest, StoresTheThumbnailRedBlueSwappedAndHandsItOverReadyForGl)
{
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = picture(QStringLiteral("red.jpg"), red);
    // Makes the thumbnail and queues it; nothing reaches the catalogue until StoreThumbs, which
    // returns one message per failed file.
    cash.SetBitmapToCash(path);
    EXPECT_EQ(cash.PendingThumbs(), 1);
    EXPECT_TRUE(cash.StoreThumbs().isEmpty());

    // FindFile returns a shared handle to the entry; Width and Height are the picture's own size,
    // while the bitmap has the texture size.
    const TBmpCashHandle entry = cash.FindFile(path);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Width, 300);
    EXPECT_EQ(entry->Height, 200);
    ASSERT_EQ(entry->Bitmap.size(), QSize(256, 256));
    // The thresholds leave room for the loss of the quality 95 JPEG.
    const uchar *bytes = entry->Bitmap.constScanLine(100) + 3 * 100;
    EXPECT_GT(bytes[0], 230); // R, G, B in memory
    EXPECT_LT(bytes[2], 25);

    const TStoredThumb stored = LoadStoredThumb(QStringLiteral("red.jpg"), GetCatalogID(folder));
    EXPECT_TRUE(stored.IsThumb);
    EXPECT_EQ(stored.Width, 300);
    EXPECT_EQ(stored.Height, 200);
    // The row's date matches the file's, which is what lets a later SetBitmapToCash take this
    // thumbnail instead of making it again.
    EXPECT_DOUBLE_EQ(stored.FileDate, GetFileModifiedDate(path));
    const QImage decoded = vimbrel::imaging::load(stored.Thumb, QStringLiteral("thumb.jpg"));
    ASSERT_EQ(decoded.size(), QSize(256, 256));
    // The stored thumbnail decodes with red and blue exchanged relative to the picture.
    const QColor colour = decoded.pixelColor(128, 128);
    EXPECT_GT(colour.blue(), 230);
    EXPECT_LT(colour.red(), 25);
}

TEST_F(ThumbCacheTest, ReusesTheStoredThumbnailUntilTheFileChanges)
{
    const QString path = file(QStringLiteral("a.jpg"));
    cash.SetBitmapToCash(path);
    cash.StoreThumbs();
    const QByteArray made = storedThumb(QStringLiteral("a.jpg"));
    ASSERT_FALSE(made.isEmpty());

    // A stored thumbnail of a known look: taken as it is while the date matches.
    QImage marker(8, 8, QImage::Format_RGB32);
    marker.fill(Qt::green);
    QByteArray markerJpeg;
    ASSERT_TRUE(vimbrel::imaging::encode(marker, vimbrel::imaging::Format::Jpeg, markerJpeg));
    const std::int32_t catalogId = GetCatalogID(folder);
    const TStoredThumb before = LoadStoredThumb(QStringLiteral("a.jpg"), catalogId);
    // Overwrites the stored thumbnail with an 8 by 8 green marker under the same date and a 640 by
    // 480 size that the file does not have, so taking it from the catalogue shows in both the
    // bitmap and Width.
    StoreThumb(QStringLiteral("a.jpg"), catalogId, markerJpeg, before.FileDate, 640, 480);
    // ClearCash empties the memory only, so the next SetBitmapToCash has to look in the catalogue.
    cash.ClearCash();
    cash.SetBitmapToCash(path);
    TBmpCashHandle entry = cash.FindFile(path);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Bitmap.size(), QSize(8, 8));
    EXPECT_EQ(entry->Width, 640);
    // The catalogue is left holding exactly the marker bytes.
    EXPECT_EQ(storedThumb(QStringLiteral("a.jpg")), markerJpeg);

    // A cached name is not read again, whatever the catalogue holds.
    cash.SetBitmapToCash(path);
    // The same handle comes back: the entry was found by name and neither replaced nor reloaded.
    EXPECT_EQ(cash.FindFile(path), entry);

    // Touched: made anew from the file and written back with the new date.
    QFile touched(path);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // Moving the modification time an hour back makes the file's date differ from the stored
    // FileDate.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    touched.close();
    cash.ClearCash();
    cash.SetBitmapToCash(path);
    cash.StoreThumbs();
    entry = cash.FindFile(path);
    ASSERT_TRUE(entry);
    // Made from the 64 by 48 file, so a 64 by 64 texture, and the row now holds the real size and
    // the new date.
    EXPECT_EQ(entry->Bitmap.size(), QSize(64, 64));
    EXPECT_EQ(entry->Width, 64);
    const TStoredThumb after = LoadStoredThumb(QStringLiteral("a.jpg"), catalogId);
    EXPECT_NE(after.Thumb, markerJpeg);
    EXPECT_EQ(after.Width, 64);
    EXPECT_EQ(after.Height, 48);
    EXPECT_DOUBLE_EQ(after.FileDate, GetFileModifiedDate(path));
}

TEST_F(ThumbCacheTest, GridKeepsThumbnailsTakesTheStoredOneAndMakesThemAgainWhenTheFileChanges)
{
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = picture(QStringLiteral("g.jpg"), red);
    const std::int32_t catalogId = GetCatalogID(folder);
    const QSize box(100, 100);
    // Samples the centre pixel, away from the edges.
    const auto colourOf = [](const QImage &image) { return image.pixelColor(image.width() / 2, image.height() / 2); };
    // A 256 by 256 single-colour JPEG, the size the cache makes for a 300 by 200 picture, stored
    // as a thumbnail whose colour shows where a shown image came from.
    const auto texture = [](const QColor &colour) {
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray jpeg;
        EXPECT_TRUE(vimbrel::imaging::encode(image, vimbrel::imaging::Format::Jpeg, jpeg));
        return jpeg;
    };

    // Made from the file, once, for both views: the stored thumbnail is the 3D cache's.
    {
        // The grid works over the same cache, so the thumbnail it makes is the one stored for both
        // views.
        TGridThumbs grid(cash);
        const QImage made = grid.Decode(path, box);
        // Fitted into the 100 by 100 box in the picture's proportions: 200 * 100 / 300 = 66.7, so
        // 66 rows.
        EXPECT_EQ(made.size(), QSize(100, 66));
        // The image also carries the original picture size.
        EXPECT_EQ(vimbrel::imaging::pictureSizeOf(made), QSize(300, 200));
        EXPECT_GT(colourOf(made).red(), 200);
        // Flush writes the grid's thumbnails to the catalogue; the scope then ends and this grid
        // is destroyed.
        grid.Flush();
    }
    const TStoredThumb stored = LoadStoredThumb(QStringLiteral("g.jpg"), catalogId);
    ASSERT_TRUE(stored.IsThumb);
    EXPECT_EQ(stored.Width, 300);
    EXPECT_DOUBLE_EQ(stored.FileDate, GetFileModifiedDate(path));
    cash.SetBitmapToCash(path);
    EXPECT_EQ(cash.PendingThumbs(), 0) << "the 3D view takes the grid's stored thumbnail";

    // A restart: the stored thumbnail of an unchanged file is taken, in the picture's proportions.
    StoreThumb(QStringLiteral("g.jpg"), catalogId, texture(Qt::green), stored.FileDate, 300, 200);
    // A new grid keeps nothing yet, so it reads the catalogue; the square texture is shown at 100
    // by 66, from the row's 300 by 200.
    TGridThumbs grid(cash);
    QImage shown = grid.Decode(path, box);
    EXPECT_EQ(shown.size(), QSize(100, 66));
    EXPECT_GT(colourOf(shown).green(), 200);
    EXPECT_LT(colourOf(shown).red(), 50);

    // Kept in memory: a re-sort or a panel change asks again and reads nothing.
    StoreThumb(QStringLiteral("g.jpg"), catalogId, texture(Qt::blue), stored.FileDate, 300, 200);
    // Still green although the catalogue now holds blue: the grid answered from the image it
    // keeps.
    EXPECT_GT(colourOf(grid.Decode(path, box)).green(), 200);

    // Changed on disk: neither kept nor stored thumbnail serves; it is made again and stored with the new date.
    QFile touched(path);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    touched.close();
    // The changed date makes both the kept image and the stored blue one stale, so the file is
    // decoded again and shows red.
    shown = grid.Decode(path, box);
    EXPECT_GT(colourOf(shown).red(), 200);
    EXPECT_LT(colourOf(shown).green(), 50);
    grid.Flush();
    const TStoredThumb remade = LoadStoredThumb(QStringLiteral("g.jpg"), catalogId);
    EXPECT_DOUBLE_EQ(remade.FileDate, GetFileModifiedDate(path));
    // The stored bytes are the new thumbnail, not the blue texture.
    EXPECT_NE(remade.Thumb, texture(Qt::blue));
}

TEST_F(ThumbCacheTest, DamagedStoredThumbnailIsMadeAgain)
{
    const QString path = file(QStringLiteral("a.jpg"));
    const std::int32_t catalogId = GetCatalogID(folder);
    // Bytes that are not a JPEG, stored under the file's current date, so only the failed decode
    // can reject them.
    StoreThumb(QStringLiteral("a.jpg"), catalogId, QByteArray("not a jpeg"), GetFileModifiedDate(path), 64, 48);
    cash.SetBitmapToCash(path);
    // The thumbnail made from the file in their place is queued and written over the damaged
    // bytes.
    cash.StoreThumbs();
    const TBmpCashHandle entry = cash.FindFile(path);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->Bitmap.isNull());
    EXPECT_FALSE(vimbrel::imaging::load(storedThumb(QStringLiteral("a.jpg")), QStringLiteral("t.jpg")).isNull());
}

TEST_F(ThumbCacheTest, UncataloguedBadAndMissingFiles)
{
    // The FILES row count beforehand, to show that an uncatalogued file adds no row.
    const qint64 rows = catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM FILES"));
    const QString loose = picture(QStringLiteral("loose.jpg"), vimbrel::test::testPattern(40, 30), false);
    // The loose file has no row: it is cached and shown, while StoreThumbs reports no error and
    // writes nothing.
    cash.SetBitmapToCash(loose);
    EXPECT_TRUE(cash.StoreThumbs().isEmpty());
    ASSERT_TRUE(cash.HasFile(loose));
    EXPECT_FALSE(cash.FindFile(loose)->Bitmap.isNull());
    EXPECT_EQ(catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM FILES")), rows);

    const QString bad = folder + QStringLiteral("bad.jpg");
    // Bytes that do not decode as a picture.
    ASSERT_TRUE(vimbrel::test::writeFile(bad, QByteArray::fromHex("FFD8FFE0") + QByteArray("garbage")));
    // A file that fails to decode still gets an entry, with a null bitmap and zero size.
    cash.SetBitmapToCash(bad);
    const TBmpCashHandle failed = cash.FindFile(bad);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->Bitmap.isNull());
    EXPECT_EQ(failed->Width, 0);
    EXPECT_EQ(failed->Height, 0);

    // A missing file gets no entry at all; entries are listed front to back, with new ones at the
    // back.
    cash.SetBitmapToCash(folder + QStringLiteral("gone.jpg"));
    EXPECT_EQ(cash.FileNames(), (QStringList { loose, bad }));
}

TEST_F(ThumbCacheTest, EvictsTheFrontmostEntryNotInUse)
{
    const QString a = file(QStringLiteral("a.jpg"));
    const QString b = file(QStringLiteral("b.jpg"));
    const QString c = file(QStringLiteral("c.jpg"));
    const QString d = file(QStringLiteral("d.jpg"));
    // Capacity two: new entries go to the back, a hit moves an entry to the front, and eviction
    // takes the frontmost entry that is not in use.
    cash.SetCapacity(2);

    cash.SetBitmapToCash(a);
    cash.SetBitmapToCash(b);
    cash.SetBitmapToCash(b); // a hit moves to the front
    EXPECT_EQ(cash.FileNames(), (QStringList { b, a }));
    cash.SetBitmapToCash(a);
    EXPECT_EQ(cash.FileNames(), (QStringList { a, b }));
    // c needs room; a is at the front and not in use, so a goes.
    cash.SetBitmapToCash(c);
    EXPECT_EQ(cash.FileNames(), (QStringList { b, c }));

    // The front entry in use: the next one goes.
    const TBmpCashHandle pinned = cash.PinFile(b);
    ASSERT_TRUE(pinned);
    EXPECT_FALSE(cash.ReleaseItem(cash.IndexOfFile(b)));
    // b is at the front but pinned, so c, next after it, is evicted to make room for a.
    cash.SetBitmapToCash(a);
    EXPECT_EQ(cash.FileNames(), (QStringList { b, a }));

    // Everything in use: the cache grows instead of failing, and shrinks back once entries are let go.
    cash.PinFile(a);
    // Both entries are pinned, so d is added anyway and the cache holds three.
    cash.SetBitmapToCash(d);
    EXPECT_EQ(cash.FileNames(), (QStringList { b, a, d }));
    cash.FindFile(a)->SetInUse(false);
    pinned->SetInUse(false);
    // With both released, adding c at capacity two evicts b and then a from the front.
    cash.SetBitmapToCash(c);
    EXPECT_EQ(cash.FileNames(), (QStringList { d, c }));
    // A tile's handle outlives the entry's eviction.
    EXPECT_FALSE(pinned->Bitmap.isNull());
    EXPECT_EQ(pinned->Width, 64);

    // ReleaseItem returns false for an index out of range; for index 0 it removes d and leaves c.
    EXPECT_FALSE(cash.ReleaseItem(-1));
    EXPECT_TRUE(cash.ReleaseItem(0));
    // Renames the remaining entry in place, so lookups by the old name fail.
    cash.RenameCashItem(0, a);
    EXPECT_EQ(cash.FileNames(), (QStringList { a }));
    EXPECT_TRUE(cash.HasFile(a));
    EXPECT_FALSE(cash.HasFile(c));
}

TEST_F(ThumbCacheTest, StoresTogetherAndLosesOnlyWhatTheCatalogueRefuses)
{
    const QString a = file(QStringLiteral("a.jpg"));
    const QString trapped = file(QStringLiteral("trapped.jpg"));
    const QString b = file(QStringLiteral("b.jpg"));
    // A trigger that refuses any FILES update for trapped.jpg, so storing its thumbnail fails
    // while the other two succeed.
    catalogue.exec(QStringLiteral("CREATE EXCEPTION E_THUMB 'thumbnails refused'"));
    catalogue.exec(QStringLiteral("CREATE TRIGGER FILES_NO_THUMB FOR FILES BEFORE UPDATE AS BEGIN "
                                  "IF (NEW.FILENAME = 'trapped.jpg') THEN EXCEPTION E_THUMB; END"));
    for (const QString &path : { a, trapped, b }) {
        cash.SetBitmapToCash(path);
    }
    EXPECT_EQ(cash.PendingThumbs(), 3);
    // One message per refused file, starting with its path and carrying the catalogue's error
    // text.
    const QStringList errors = cash.StoreThumbs();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("TCash.SetBitmapToCash(%1): ").arg(trapped)))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("thumbnails refused"))) << errors[0].toStdString();
    // The refused thumbnail leaves the queue as well.
    EXPECT_EQ(cash.PendingThumbs(), 0);
    EXPECT_TRUE(LoadStoredThumb(QStringLiteral("a.jpg"), GetCatalogID(folder)).IsThumb);
    EXPECT_TRUE(LoadStoredThumb(QStringLiteral("b.jpg"), GetCatalogID(folder)).IsThumb);
    EXPECT_FALSE(LoadStoredThumb(QStringLiteral("trapped.jpg"), GetCatalogID(folder)).IsThumb);
    // The thumbnail itself was made: the tile shows it, and it is made again next time.
    EXPECT_TRUE(cash.HasFile(trapped));
}
