/*
 * Tests the core helpers in turn: file size text, upper-case extensions, file dates and sizes,
 * decoding pictures, special folders, text metrics from the glyph table and the agreement of the
 * static extension and IPTC tables. Each test calls the helpers directly and compares the results
 * with values built by hand or through Qt. Tests that change process-wide state put it back before
 * they end: the default locale, the TZ variable and the global GlyphMetrics table. Files are
 * written into a fresh temporary folder from the test environment.
 */
#include "core/Helpers.h"
#include "core/MetadataTables.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Restores the default locale when a test changed it.
struct LocaleGuard {
    // Default-constructed at the guard's creation, so it holds the locale in force before the test
    // changes it; the destructor also runs when an ASSERT leaves the test early.
    QLocale saved;
    ~LocaleGuard() { QLocale::setDefault(saved); }
};

// A failed open is recorded as a test failure but does not stop the test, and the path is returned
// either way so callers can use the call inline.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST(Helpers, FormatsFileSizesWithTheLocaleDecimalSeparator)
{
    LocaleGuard guard;
    // With the locale fixed, the separator is known and the units step by 1024: 1536 / 1024 = 1.5
    // gives "1.5 Kb", while 1048575 is still below 1 Mb, so it is 1023.999… rounded to "1024.0
    // Kb". Ten gigabytes stays in megabytes as "10240.0 Mb".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        std::int64_t size;
        const char16_t *expected;
    } cases[] = {
        { 0, u"0 b" },
        { 1023, u"1023 b" },
        { -1, u"-1 b" },
        { 1024, u"1.0 Kb" },
        { 1536, u"1.5 Kb" },
        { 1048575, u"1024.0 Kb" }, // no digit grouping
        { 1048576, u"1.0 Mb" },
        { 5 * 1048576LL + 524288, u"5.5 Mb" },
        { 10LL * 1024 * 1048576, u"10240.0 Mb" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormatFileSize(c.size), QString::fromUtf16(c.expected)) << c.size;
    }
    // Only the separator changes with the locale; the unit thresholds and the digit after the
    // separator stay the same.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatFileSize(1536), u"1,5 Kb");
    EXPECT_EQ(FormatFileSize(1048575), u"1024,0 Kb");
}

TEST(Helpers, UpperExtensionIsTheTextAfterALastDot)
{
    const struct {
        const char16_t *name;
        const char16_t *expected;
    } cases[] = {
        { u"photo.jpeg", u"JPEG" },
        { u"/home/ann/Photos/IMG_1.Jpg", u"JPG" },
        { u"/home/ann/Photos/README", u"" },
        { u"/home/ann/my.photos/README", u"" }, // the last dot lies in a folder name
        { u"C:\\my.photos\\README", u"" },
        { u"disk.x:name", u"" },
        { u"file.", u"" },
        { u"archive.tar.gz", u"GZ" },
        { u".hidden", u"HIDDEN" },
        { u"", u"" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetUpperExt(QString::fromUtf16(c.name)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.name).toStdString();
    }
    // A 150-character extension comes back cut to its first 100 characters, in upper case.
    const QString longExt(150, QLatin1Char('x'));
    EXPECT_EQ(GetUpperExt(QStringLiteral("a.") + longExt), QString(100, QLatin1Char('X')));
}

TEST(Helpers, FileDatesAndSizes)
{
    const QString folder = vimbrel::test::makeTempFolder();
    const QString file = writeFile(folder + QStringLiteral("/a file.jpg"), QByteArray(123, 'x'));
    QFile handle(file);
    ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
    // The milliseconds are set so that the check below shows they are dropped.
    const QDateTime when(QDate(2021, 7, 4), QTime(13, 45, 30, 789), Qt::LocalTime);
    ASSERT_TRUE(handle.setFileTime(when, QFileDevice::FileModificationTime));
    handle.close();

    // Days since 1899-12-30 in local time, milliseconds dropped.
    const double expected = QDate(1899, 12, 30).daysTo(when.date()) + (13 * 3600 + 45 * 60 + 30) / 86400.0;
    // Worked value: 13:45:30 is 49530 seconds, and 49530 / 86400 ≈ 0.5733 of a day, added to the
    // whole-day count.
    EXPECT_DOUBLE_EQ(GetFileModifiedDate(file), expected);
    // The first second of 1970 (UTC) is a date like any other.
    ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
    // The expected value is built from the epoch's local date and whole seconds, so it holds
    // whatever time zone runs the test.
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0).toLocalTime();
    ASSERT_TRUE(handle.setFileTime(QDateTime::fromSecsSinceEpoch(0), QFileDevice::FileModificationTime));
    handle.close();
    EXPECT_DOUBLE_EQ(GetFileModifiedDate(file),
        QDate(1899, 12, 30).daysTo(epoch.date()) + epoch.time().msecsSinceStartOfDay() / 1000 / 86400.0);
    EXPECT_GT(GetFileModifiedDate(file), 25568.0);
    // A folder and a missing file both give 0 as their date; only the size call tells them apart,
    // with 0 for the folder and -1 for the missing file.
    EXPECT_EQ(GetFileModifiedDate(folder), 0);
    EXPECT_EQ(GetFileModifiedDate(folder + QStringLiteral("/missing.jpg")), 0);

    EXPECT_EQ(GetFileSizeByName(file), 123);
    EXPECT_EQ(GetFileSizeByName(folder), 0);
    EXPECT_EQ(GetFileSizeByName(folder + QStringLiteral("/missing.jpg")), -1);
}

TEST(Helpers, FileDateOfSecondsIsTheLocalTimeQtGivesAcrossSummerTime)
{
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // tzset makes the C library read TZ again, so the helper and Qt's local time use the same
    // zone. The old value, or its absence, is put back at the end.
    tzset();
    // Winter, summer, the hour before and after the spring change, a leap day, the epoch.
    for (const std::int64_t seconds : { 1705312800LL, 1721037600LL, 1711846799LL, 1711846800LL, 1709208000LL, 0LL }) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
        const double expected
            = QDate(1899, 12, 30).daysTo(local.date()) + local.time().msecsSinceStartOfDay() / 1000 / 86400.0;
        EXPECT_DOUBLE_EQ(FileDateOfSeconds(seconds), expected) << seconds;
    }
    if (previous.isNull()) {
        qunsetenv("TZ");
    } else {
        qputenv("TZ", previous);
    }
    tzset();
}

TEST(Helpers, ReadsPicturesByContentThenByExtension)
{
    const QString folder = vimbrel::test::makeTempFolder();
    QImage picture(37, 21, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString png = folder + QStringLiteral("/picture.png");
    ASSERT_TRUE(picture.save(png, "PNG"));
    // A PNG named like a JPEG is still read.
    const QString misnamed = folder + QStringLiteral("/really a png.jpg");
    ASSERT_TRUE(QFile::copy(png, misnamed));
    // Targa has no signature: its extension names the format.
    QByteArray tgaBytes(18, '\0');
    tgaBytes[2] = 2; // uncompressed true colour
    tgaBytes[12] = 37;
    tgaBytes[14] = 21;
    tgaBytes[16] = 24;
    tgaBytes.append(QByteArray(37 * 21 * 3, '\x40'));
    const QString tga = writeFile(folder + QStringLiteral("/picture.vda"), tgaBytes);
    // Only the PNG signature is valid: the content looks like a PNG, but decoding it fails.
    const QString corrupt = writeFile(folder + QStringLiteral("/corrupt.png"), QByteArray("\x89PNG\r\n\x1a\nrubbish"));

    for (const QString &name : { png, misnamed, tga }) {
        int width = -1;
        int height = -1;
        GetImageDimensions(name, width, height);
        EXPECT_EQ(width, 37) << name.toStdString();
        EXPECT_EQ(height, 21) << name.toStdString();
        const QImage loaded = LoadImageToBitmap(name);
        EXPECT_EQ(loaded.size(), QSize(37, 21)) << name.toStdString();
    }
    // Width and height start at -1, so the zeros show that the call overwrote them for the
    // unreadable file and for the missing one.
    for (const QString &name : { corrupt, folder + QStringLiteral("/missing.png") }) {
        int width = -1;
        int height = -1;
        GetImageDimensions(name, width, height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        EXPECT_TRUE(LoadImageToBitmap(name).isNull());
    }
}

TEST(Helpers, SpecialFoldersFollowTheDesktopFolders)
{
    // The documents folder comes back with a trailing separator, and an unknown id such as 0x7777
    // gives an empty string.
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_PERSONAL),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/'));
    EXPECT_TRUE(GetSpecialFolderPath(CSIDL_WINDOWS).endsWith(QStringLiteral("/Kestrane/Vimbrel/")));
    EXPECT_TRUE(GetSpecialFolderPath(CSIDL_WINDOWS).startsWith(vimbrel::test::homeFolder()));
    EXPECT_EQ(GetSpecialFolderPath(0x7777), QString());
}

TEST(Helpers, GlyphMetricsGiveTextWidthAndHeight)
{
    // GlyphMetrics is a global table indexed by character code. It is copied here and assigned
    // back at the end so other tests see it unchanged.
    const auto saved = GlyphMetrics;
    GlyphMetrics['A'].CellIncX = 0.5f;
    GlyphMetrics['A'].BlackBoxY = 0.75f;
    GlyphMetrics['b'].CellIncX = 0.25f;
    GlyphMetrics['b'].BlackBoxY = 0.875f;
    // The width adds up each character's advance, 0.5 + 0.25 + 0.5 = 1.25. The height takes the
    // tallest glyph, 0.875, and an empty text gives 0.
    EXPECT_DOUBLE_EQ(GetGLTextWidth(u"AbA"), 1.25);
    EXPECT_DOUBLE_EQ(GetGLTextHeight(u"AbA"), 0.875);
    EXPECT_DOUBLE_EQ(GetGLTextHeight(u""), 0.0);
    // Characters beyond the table count as nothing rather than being read out of bounds.
    EXPECT_DOUBLE_EQ(GetGLTextWidth(u"A\u4e2d"), 0.5);
    GlyphMetrics = saved;
}

TEST(Helpers, ExtensionTablesAgree)
{
    // The description and program-id tables run parallel to the extension list, so their sizes
    // must equal its count and their first and last entries must line up.
    ASSERT_EQ(AssocDescriptions.size(), kPictureExtensionCount);
    ASSERT_EQ(AssocProgIDs.size(), kPictureExtensionCount);
    EXPECT_EQ(AssocDescriptions.first(), u"Vimbrel BMP Image");
    EXPECT_EQ(AssocProgIDs.first(), u"Vimbrel.bmp");
    EXPECT_EQ(AssocDescriptions.last(), u"Vimbrel J2C Image");
    EXPECT_EQ(AssocProgIDs.last(), u"Vimbrel.j2c");
    QSet<QString> unique;
    for (const QStringView ext : PictureExtensions) {
        unique.insert(ext.toString());
    }
    EXPECT_EQ(unique.size(), kPictureExtensionCount);

    QSet<int> datasets;
    // Every IPTC entry must be in record 2, and the set of dataset numbers must be as large as the
    // table, so no dataset number appears twice.
    for (const TIPTCItem &item : IPTCFieldTable) {
        EXPECT_EQ(item.RecordNumber, 2);
        datasets.insert(item.DataSetNumber);
    }
    EXPECT_EQ(datasets.size(), kIPTCFieldCount);
    EXPECT_EQ(IPTCFieldTable[14].Name, QStringView(u"Time created (HHMMSS\u00B1HHMM)"));
}
