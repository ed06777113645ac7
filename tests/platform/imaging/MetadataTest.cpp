/*
 * Exercises imaging::Metadata as a read, edit and write cycle. read() loads a file's Exif and IPTC
 * data, the setters check and stage typed changes, and write() puts them back into the same file,
 * after which a fresh Metadata reads the result. Test files come from the support helpers in fresh
 * temporary folders. The checks go past the values themselves: the JPEG scan data and decoded
 * pixels must not change, a TIFF keeps one directory, and a refused or failed write leaves the
 * original bytes and no extra files. Further cases squeeze the process file-size limit and write
 * through a symbolic link.
 */
#include "platform/imaging/Imaging.h"
#include "platform/imaging/Metadata.h"
#include "support/PictureBuilder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vimbrel;
using imaging::IptcEntry;
using imaging::Metadata;

namespace {

// Builds a small JPEG spec carrying Exif make, model and both date fields; the third jpegSpec
// argument is the orientation, and the spec's exif member is filled in here.
test::JpegSpec taggedJpeg()
{
    test::JpegSpec spec = test::jpegSpec(96, 64, 1);
    spec.exif->make = "Kestrel Optics";
    spec.exif->model = "K-1";
    spec.exif->dateTime = "2008:05:17 14:30:05";
    spec.exif->dateTimeOriginal = "2008:05:16 09:00:00";
    return spec;
}

} // namespace

// Reads a tagged JPEG, then rereads the same path after replacing it with a picture that has no
// Exif, using the same Metadata object.
TEST(ImagingMetadata, ReadsExifFieldsOfAJpeg)
{
    const QString path = test::makeTempFolder() + "/tagged.jpg";
    ASSERT_TRUE(test::writeJpeg(path, taggedJpeg()));
    Metadata metadata;
    QString error;
    ASSERT_TRUE(metadata.read(path, &error)) << error.toStdString();
    EXPECT_TRUE(metadata.hasExif());
    EXPECT_EQ(metadata.exifText("Exif.Image.Make"), "Kestrel Optics");
    EXPECT_EQ(metadata.exifText("Exif.Image.DateTime"), "2008:05:17 14:30:05");
    EXPECT_EQ(metadata.exifText("Exif.Photo.DateTimeOriginal"), "2008:05:16 09:00:00");
    // Orientation 1 comes from the third jpegSpec argument in taggedJpeg.
    EXPECT_EQ(metadata.orientation(), 1);
    EXPECT_FALSE(metadata.hasExifField("Exif.Image.Artist"));
    // A text field gives no real value: exifReal does not parse text.
    EXPECT_FALSE(metadata.exifReal("Exif.Image.Make").has_value());
    QStringList keys;
    for (const imaging::ExifField &field : metadata.exifFields()) {
        keys << field.key;
    }
    EXPECT_TRUE(keys.contains("Exif.Image.Model"));
    EXPECT_TRUE(metadata.iptc().isEmpty());

    // The second read on the same object must drop the earlier Exif, since hasExif turns false
    // instead of keeping the old fields.
    ASSERT_TRUE(test::writeJpeg(path, test::jpegSpec(8, 8)));
    ASSERT_TRUE(metadata.read(path));
    EXPECT_FALSE(metadata.hasExif());
    // With no Exif at all the orientation reads as 0, which sets it apart from a stored 1.
    EXPECT_EQ(metadata.orientation(), 0);
}

// Edits Exif fields of every value type plus an IPTC list, writes, then checks that only metadata
// changed and that everything reads back.
TEST(ImagingMetadata, WritesExifAndIptcIntoAJpegWithoutTouchingThePicture)
{
    const QString folder = test::makeTempFolder();
    const QString path = folder + "/edit.jpg";
    ASSERT_TRUE(test::writeJpeg(path, taggedJpeg()));
    const QByteArray before = test::fileBytes(path);
    const QImage pixelsBefore = imaging::load(path);

    Metadata metadata;
    ASSERT_TRUE(metadata.read(path));
    QString error;
    // The value holds a non-ASCII byte, so the text must survive encoding both ways.
    ASSERT_TRUE(metadata.setExifText("Exif.Image.Artist", "Ann \xe9l", &error)) << error.toStdString();
    ASSERT_TRUE(metadata.setExifInteger("Exif.Image.Orientation", 6, &error)) << error.toStdString();
    // An exposure time of 0.004 s is expected back as the text 1/250, since 1 / 0.004 = 250.
    ASSERT_TRUE(metadata.setExifReal("Exif.Photo.ExposureTime", 0.004, &error)) << error.toStdString();
    ASSERT_TRUE(metadata.setExifReal("Exif.Photo.FNumber", 2.8, &error)) << error.toStdString();
    // A negative real, for a field that allows one.
    ASSERT_TRUE(metadata.setExifReal("Exif.Photo.ExposureBiasValue", -0.33, &error)) << error.toStdString();
    ASSERT_TRUE(metadata.setExifInteger("Exif.Photo.ISOSpeedRatings", 200, &error)) << error.toStdString();
    // Dataset 25 appears several times, one of them with an empty value, so repeats, empty values
    // and the order of entries must all survive the round trip.
    const QList<IptcEntry> iptc = {
        { 2, 120, "Caption with \xe9 as typed" },
        { 2, 25, "a" },
        { 2, 25, "" },
        { 2, 25, "c" },
        { 2, 10, "1" },
        { 2, 55, "20080517" },
        { 2, 60, "143005+0100" },
        { 2, 75, "b" },
        { 2, 30, "2008-05-17" }, // not the standard form: kept as typed
        { 2, 35, "143005" },
    };
    ASSERT_TRUE(metadata.setIptc(iptc, &error)) << error.toStdString();
    ASSERT_TRUE(metadata.write(path, &error)) << error.toStdString();

    const QByteArray after = test::fileBytes(path);
    // The file bytes must change while the scan data stays byte-for-byte the same, so only the
    // metadata segments were rewritten.
    EXPECT_NE(after, before);
    EXPECT_EQ(test::jpegScanData(after), test::jpegScanData(before));
    EXPECT_FALSE(test::jpegScanData(after).isEmpty());
    // Decoded pixels match too, so the picture was not re-encoded.
    EXPECT_EQ(imaging::load(path), pixelsBefore);

    Metadata reread;
    ASSERT_TRUE(reread.read(path));
    EXPECT_EQ(reread.exifText("Exif.Image.Artist"), "Ann \xe9l");
    EXPECT_EQ(reread.exifText("Exif.Image.Make"), "Kestrel Optics");
    EXPECT_EQ(reread.exifText("Exif.Photo.DateTimeOriginal"), "2008:05:16 09:00:00");
    EXPECT_EQ(reread.orientation(), 6);
    EXPECT_EQ(reread.exifText("Exif.Photo.ExposureTime"), "1/250");
    // EXPECT_DOUBLE_EQ requires the stored value to read back as the same double, not just a near
    // one.
    EXPECT_DOUBLE_EQ(*reread.exifReal("Exif.Photo.FNumber"), 2.8);
    EXPECT_DOUBLE_EQ(*reread.exifReal("Exif.Photo.ExposureBiasValue"), -0.33);
    EXPECT_EQ(*reread.exifInteger("Exif.Photo.ISOSpeedRatings"), 200);
    // The whole IPTC list compares equal, in the order it was set.
    EXPECT_EQ(reread.iptc(), iptc);

    // The parameter reader sees the new orientation too.
    imaging::ImageParams params;
    ASSERT_TRUE(imaging::readParams(path, params));
    EXPECT_EQ(params.orientation, 6);
    // Hidden files are listed too, so a temporary or backup file left beside the picture would
    // fail this.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList("edit.jpg"));
}

// For a TIFF the metadata must go into the existing first directory; TIFFNumberOfDirectories
// checks that none was appended.
TEST(ImagingMetadata, WritesIntoTheFirstPageOfATiffWithoutAddingADirectory)
{
    const QString path = test::makeTempFolder() + "/scan.tif";
    ASSERT_TRUE(test::writeTiff(path, test::testPattern(40, 30)));
    const QImage pixelsBefore = imaging::load(path);

    Metadata metadata;
    ASSERT_TRUE(metadata.read(path));
    QString error;
    // An Exif thumbnail is refused for a TIFF and the error text is filled in; the later setters
    // on the same object still succeed.
    EXPECT_FALSE(metadata.setExifThumbnail(test::testPattern(16, 12), 90, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(metadata.setExifText("Exif.Image.Artist", "Scanner", &error)) << error.toStdString();
    ASSERT_TRUE(metadata.setExifText("Exif.Photo.DateTimeOriginal", "2020:01:02 03:04:05", &error))
        << error.toStdString();
    ASSERT_TRUE(metadata.setIptc({ { 2, 5, "Object" } }, &error));
    ASSERT_TRUE(metadata.write(path, &error)) << error.toStdString();

    EXPECT_EQ(imaging::load(path), pixelsBefore);
    Metadata reread;
    ASSERT_TRUE(reread.read(path));
    EXPECT_EQ(reread.exifText("Exif.Image.Artist"), "Scanner");
    EXPECT_EQ(reread.exifText("Exif.Photo.DateTimeOriginal"), "2020:01:02 03:04:05");
    EXPECT_EQ(reread.iptc(), QList<IptcEntry>({ { 2, 5, "Object" } }));
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    ASSERT_NE(tif, nullptr);
    EXPECT_EQ(TIFFNumberOfDirectories(tif), 1);
    TIFFClose(tif);
}

// The tagged JPEG starts with no Exif thumbnail, so this shows a new one being added at the size
// given.
TEST(ImagingMetadata, RenewsTheExifThumbnailOfAJpeg)
{
    const QString path = test::makeTempFolder() + "/thumb.jpg";
    ASSERT_TRUE(test::writeJpeg(path, taggedJpeg()));
    Metadata metadata;
    ASSERT_TRUE(metadata.read(path));
    EXPECT_TRUE(metadata.exifThumbnail().isNull());
    QString error;
    ASSERT_TRUE(metadata.setExifThumbnail(test::testPattern(48, 32), 90, &error)) << error.toStdString();
    ASSERT_TRUE(metadata.write(path, &error)) << error.toStdString();

    Metadata reread;
    ASSERT_TRUE(reread.read(path));
    const QImage thumb = reread.exifThumbnail();
    EXPECT_EQ(thumb.size(), QSize(48, 32));
    // The thumbnail is stored lossy at quality 90, so it is compared by mean channel difference
    // rather than equality.
    EXPECT_LE(test::meanChannelDifference(thumb, test::testPattern(48, 32)), 6.0);
    // Other Exif fields are kept when the thumbnail is replaced.
    EXPECT_EQ(reread.exifText("Exif.Image.Make"), "Kestrel Optics");
}

// Each setter must reject a bad value up front: an unknown key, text for a numeric field, an
// integer out of range, a negative exposure time and an IPTC dataset number of 300.
TEST(ImagingMetadata, RefusesBadValuesAndLeavesFilesItCannotWrite)
{
    const QString folder = test::makeTempFolder();
    Metadata metadata;
    QString error;
    EXPECT_FALSE(metadata.setExifText("Exif.Image.NoSuchField", "x", &error));
    EXPECT_FALSE(metadata.setExifText("Exif.Image.Orientation", "sideways", &error));
    EXPECT_FALSE(metadata.setExifInteger("Exif.Image.Orientation", 70000, &error));
    EXPECT_FALSE(metadata.setExifReal("Exif.Photo.ExposureTime", -1, &error));
    EXPECT_FALSE(metadata.setIptc({ { 2, 300, "x" } }, &error));

    const QString png = folder + "/a.png";
    ASSERT_TRUE(test::writePng(png, test::testPattern(8, 8)));
    const QByteArray pngBytes = test::fileBytes(png);
    // A PNG can be read, but writing metadata into it fails and its bytes stay as they were.
    ASSERT_TRUE(metadata.read(png, &error)) << error.toStdString();
    ASSERT_TRUE(metadata.setExifText("Exif.Image.Artist", "x"));
    EXPECT_FALSE(metadata.write(png, &error));
    EXPECT_EQ(test::fileBytes(png), pngBytes);

    const QString broken = folder + "/broken.jpg";
    // A short byte header followed by 40 filler bytes, which does not make a valid file.
    ASSERT_TRUE(test::writeFile(broken, "\xff\xd8\xff\xe1\xff\xff" + QByteArray(40, 'x')));
    // The && stops at the first failure, so the test accepts either read or write refusing the
    // file.
    EXPECT_FALSE(metadata.read(broken, &error) && metadata.write(broken, &error));
    EXPECT_FALSE(metadata.read(folder + "/missing.jpg", &error));
    EXPECT_FALSE(error.isEmpty());
    // None of the failed calls may leave a file behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({ "a.png", "broken.jpg" }));
}

// A disk that fills up during the write: the process's file-size limit makes the kernel refuse the bytes past it,
// as a full disk would, without needing one.
TEST(ImagingMetadata, AWriteThatDoesNotFitLeavesTheOriginalAndNamesTheCause)
{
    const QString folder = test::makeTempFolder();
    const QString path = folder + "/a.jpg";
    ASSERT_TRUE(test::writeJpeg(path, taggedJpeg()));
    const QByteArray before = test::fileBytes(path);
    Metadata metadata;
    QString error;
    ASSERT_TRUE(metadata.read(path, &error)) << error.toStdString();
    ASSERT_TRUE(metadata.setExifText("Exif.Image.ImageDescription", QByteArray(4000, 'd')));

    // The current limit is saved so that it can be put back right after the write, before any
    // assertion runs.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, going past the limit makes the write call fail with an error instead
    // of killing the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    // The new file holds about 4000 more bytes of description, so a limit only 100 bytes above the
    // old size is always crossed.
    tight.rlim_cur = rlim_t(before.size() + 100);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const bool written = metadata.write(path, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    // The error text carries the system's own message for the size failure.
    EXPECT_TRUE(error.contains(QLatin1String("File too large"))) << error.toStdString();
    EXPECT_EQ(test::fileBytes(path), before);
    // The original file is untouched and no partly written temporary file is left.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({ "a.jpg" }));
}

// Writes through a symbolic link and checks that the link and the target's metadata survive: the
// link stays a link, and the target keeps mode 0640 and its group.
TEST(ImagingMetadata, WritesThroughALinkAndKeepsModeAndGroup)
{
    const QString folder = test::makeTempFolder();
    const QString target = folder + "/a.jpg";
    const QString link = folder + "/link.jpg";
    ASSERT_TRUE(test::writeJpeg(target, taggedJpeg()));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    // Root (as in CI) may give any group; another user keeps its own.
    const gid_t group = ::geteuid() == 0 ? gid_t(4321) : ::getegid();
    // A uid of -1 leaves the owner as it is and changes only the group.
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), uid_t(-1), group), 0);

    Metadata metadata;
    QString error;
    ASSERT_TRUE(metadata.read(link, &error)) << error.toStdString();
    ASSERT_TRUE(metadata.setExifText("Exif.Image.Artist", "Ann"));
    ASSERT_TRUE(metadata.write(link, &error)) << error.toStdString();

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    Metadata reread;
    ASSERT_TRUE(reread.read(target, &error)) << error.toStdString();
    EXPECT_EQ(reread.exifText("Exif.Image.Artist"), "Ann");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0);
    // Only the permission bits are compared, without the file type bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_gid, group);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({ "a.jpg", "link.jpg" }));
}
