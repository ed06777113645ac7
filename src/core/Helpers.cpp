/*
 * Collects small services the rest of the program shares: the picture-extension table with
 * association names derived from it, process-wide folder strings, file size and date formatting,
 * extension parsing, special folders, 3D text measurement and thin wrappers over the imaging
 * layer. The size-unit texts are the one piece of state that changes after start.
 * LoadSizeUnitTexts replaces them under g_unitMutex whenever a language loads, and FormatFileSize
 * copies them out under the same lock.
 */
#include "core/Helpers.h"

#include "core/Language.h"
#include "platform/imaging/Imaging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

// This order is the table order every per-extension list follows, so index 0 is BMP in
// AssocDescriptions and AssocProgIDs as well; inserting a name in the middle shifts every later
// index.
const std::array<QStringView, kPictureExtensionCount> PictureExtensions { u"BMP", u"JPG", u"JPEG", u"PNG", u"GIF",
    u"TIF", u"TIFF", u"TGA", u"PCX", u"FAX", u"G3N", u"G3F", u"JPE", u"DIB", u"RLE", u"TARGA", u"VDA", u"ICB", u"VST",
    u"PIX", u"PXM", u"PPM", u"PGM", u"PBM", u"JP2", u"J2K", u"JPC", u"J2C" };

namespace {

const QString kProductName = QStringLiteral("Vimbrel");

// One "Vimbrel <EXT> Image" text per extension, "Vimbrel BMP Image" first.
QStringList buildAssocDescriptions()
{
    QStringList list;
    for (const QStringView ext : PictureExtensions) {
        list.append(QStringLiteral("%1 %2 Image").arg(kProductName, ext.toString()));
    }
    return list;
}

QStringList buildAssocProgIDs()
{
    QStringList list;
    for (const QStringView ext : PictureExtensions) {
        // The ProgID uses the lower-case extension: "Vimbrel.bmp", "Vimbrel.jpg".
        list.append(QStringLiteral("%1.%2").arg(kProductName, ext.toString().toLower()));
    }
    return list;
}

const LangTextTable kTexts { { kLangStrings, 13, QStringLiteral("b") }, { kLangStrings, 14, QStringLiteral("Kb") },
    { kLangStrings, 15, QStringLiteral("Mb") } };

std::mutex g_unitMutex; // guards g_units
// English units until the first LoadSizeUnitTexts replaces them.
std::array<QString, 3> g_units { QStringLiteral("b"), QStringLiteral("Kb"), QStringLiteral("Mb") };

// The unit texts follow every language loaded.
const QMetaObject::Connection g_unitsFollowLanguage
    = QObject::connect(&TLanguageEvents::instance(), &TLanguageEvents::LanguageLoaded, [] { LoadSizeUnitTexts(); });

// Returns a copy made under the lock, so a language load on the main thread cannot change the text
// while a worker reads it; index is 0 to 2.
QString unitText(int index)
{
    std::lock_guard lock(g_unitMutex);
    return g_units[index];
}

QString oneDecimal(double value)
{
    // QString::number always writes a dot, which is swapped for the locale's separator; 1536 bytes
    // gives 1.5, shown as "1,5" where the locale uses a comma.
    QString text = QString::number(value, 'f', 1);
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

QString withSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) {
        return folder;
    }
    return folder + QLatin1Char('/');
}

} // namespace

// Defined after PictureExtensions in this file, so dynamic initialization builds both lists from
// an already filled table.
const QStringList AssocDescriptions = buildAssocDescriptions();
const QStringList AssocProgIDs = buildAssocProgIDs();

QString ProgramFolder;
QString DataFolder;
QString DatabaseFile;
QString LanguagesPath;
QString LanguageFile;
QString CaptionFontName;

std::array<TGlyphMetricsFloat, kGlyphMetricsCount> GlyphMetrics {};

void ClearProcessValues()
{
    ProgramFolder.clear();
    DataFolder.clear();
    DatabaseFile.clear();
    LanguagesPath.clear();
    LanguageFile.clear();
    CaptionFontName.clear();
}

QString FormatFileSize(std::int64_t size)
{
    // Thresholds: 1023 gives "1023 b", 1024 gives "1.0 Kb", 1572864 gives "1.5 Mb"; larger sizes
    // stay in Mb, so 5 GiB reads "5120.0 Mb".
    if (size < 1024) {
        return QString::number(size) + QLatin1Char(' ') + unitText(0);
    }
    if (size < 1048576) {
        return oneDecimal(static_cast<double>(size) / 1024) + QLatin1Char(' ') + unitText(1);
    }
    return oneDecimal(static_cast<double>(size) / 1048576) + QLatin1Char(' ') + unitText(2);
}

void LoadSizeUnitTexts()
{
    // The texts are read before the lock is taken, so only the swap is guarded and the language
    // lookups run unlocked.
    std::array<QString, 3> units { GetLangText(kLangStrings, 13, QStringLiteral("b")),
        GetLangText(kLangStrings, 14, QStringLiteral("Kb")), GetLangText(kLangStrings, 15, QStringLiteral("Mb")) };
    std::lock_guard lock(g_unitMutex);
    g_units = std::move(units);
}

TDateTime GetFileModifiedDate(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists() || info.isDir()) {
        return 0;
    }
    // QFileInfo takes a modification time of 0 (1970-01-01 00:00 UTC) for "unknown": read it from the system.
    struct stat status {};
    // QFile::encodeName gives the bytes the file system expects for the name.
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0) {
        return 0;
    }
    return FileDateOfSeconds(status.st_mtime);
}

TDateTime FileDateOfSeconds(std::int64_t secondsSinceEpoch)
{
    // The C library's local time directly: QDateTime's conversion costs more than the stat of a new file itself.
    const std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local {};
    // localtime_r fills a caller-owned struct, so parallel calls do not share the C library's
    // static buffer.
    if (!localtime_r(&time, &local)) {
        return 0;
    }
    // Counts from the same day zero as TDateTime: a local 2000-01-01 12:00:00 gives 36526 days
    // plus 43200/86400, that is 36526.5.
    const qint64 days = QDate(1899, 12, 30).daysTo(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    // tm_sec may be 60 for a leap second; capping it at 59 keeps the fraction below one day.
    const int seconds = local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59);
    return static_cast<double>(days) + seconds / 86400.0;
}

std::int64_t GetFileSizeByName(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists()) {
        return -1;
    }
    // A folder exists but reports 0, which keeps -1 for a name that is absent.
    return info.isDir() ? 0 : info.size();
}

QString GetUpperExt(QStringView fileName)
{
    qsizetype last = -1;
    // Scans from the end for the nearest dot or path separator: "photo.jpg" stops at the dot and
    // gives "JPG", "dir.x/file" stops at "/" and gives empty, and "name." gives empty because
    // nothing follows the dot.
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName.at(i);
        if (c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) {
            last = i;
            break;
        }
    }
    if (last < 0 || fileName.at(last) != QLatin1Char('.')) {
        return {};
    }
    // mid caps the extension at 100 characters.
    return fileName.mid(last + 1, 100).toString().toUpper();
}

QString GetSpecialFolderPath(int folderId)
{
    QString path;
    switch (folderId) {
    case CSIDL_PERSONAL:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    case CSIDL_MYPICTURES:
        path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        break;
    case CSIDL_DESKTOPDIRECTORY:
        path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        break;
    case CSIDL_APPDATA:
        path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        break;
    case CSIDL_WINDOWS:
        // Where the system folder's files (the wallpaper bitmap) go for this program.
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (!path.isEmpty()) {
            path += QStringLiteral("/Kestrane/Vimbrel");
        }
        break;
    default:
        break;
    }
    // withSlash leaves an empty path empty, so an unknown id or a folder the desktop lacks gives
    // "" rather than "/".
    return withSlash(path);
}

double GetGLTextWidth(QStringView text)
{
    double width = 0;
    for (const QChar c : text) {
        // Works on UTF-16 code units; codes 299 and above add nothing, so a text made only of such
        // characters measures 0.
        if (c.unicode() < kGlyphMetricsCount) {
            width += GlyphMetrics[c.unicode()].CellIncX;
        }
    }
    return width;
}

double GetGLTextHeight(QStringView text)
{
    double height = 0;
    for (const QChar c : text) {
        if (c.unicode() < kGlyphMetricsCount) {
            // The height is the tallest glyph's black box, not a sum over the characters.
            height = std::max<double>(height, GlyphMetrics[c.unicode()].BlackBoxY);
        }
    }
    return height;
}

void GetImageDimensions(const QString &fileName, int &width, int &height)
{
    vimbrel::imaging::ImageParams params;
    const bool ok = vimbrel::imaging::readParams(fileName, params);
    // Both become 0 on any read failure, so a caller can test either dimension.
    width = ok ? params.width : 0;
    height = ok ? params.height : 0;
}

QImage LoadImageToBitmap(const QString &fileName)
{
    return vimbrel::imaging::load(fileName);
}
