/*
 * Shows a picture's EXIF and IPTC fields in two property grids and writes the user's edits back
 * into the file. Static row tables fix each grid row's kind, group, label and metadata key, and a
 * row's index in its table is also its item index in the grid. FillMetadataEditors reads the file
 * and fills the grids while clearing the changed flags. Any edit sets a flag and enables a save
 * button. Saving re-reads the file, applies only modified rows, and writes through Write, which
 * reports through FileWritten or ErrorOccurred. SavePendingChanges settles pending edits, saving
 * them automatically or after asking, and has to run before the next fill, or the edits are lost.
 */
#include "mainwindow/metadata/MetadataEditors.h"

#include "controls/VXPropertyEditor.h"
#include "controls/VXPropertyItems.h"
#include "core/Language.h"
#include "mainwindow/metadata/MetadataValues.h"
#include "platform/imaging/Metadata.h"
#include "platform/skin/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QMessageBox>
#include <QStyle>
#include <QToolButton>

#include <span>

using namespace vimbrel::controls;
using vimbrel::imaging::IptcEntry;
using vimbrel::imaging::Metadata;

namespace vimbrel::metadata {

namespace {

// One entry of a list row: its language text (id 0: never translated) and the value it stands for.
struct ListEntry {
    int id;
    const char16_t *text;
    // For ListMap::Values rows this is the number stored in the file. For the IPTC object cycle it
    // is the character written to the dataset.
    int value;
};

// The kind picks the grid item type (see typeOf), how FillExif reads the field and how ExifChanges
// writes it. Version, FlashPixVersion and ReadOnlyString are never written back.
enum class ExifKind { String, Real, Integer, SubSec, DateTime, List, Version, FlashPixVersion, ReadOnlyString };
// How a list row's entry maps to the stored number: entry + 1, the entry itself, or the entry's value.
enum class ListMap { PlusOne, Identity, Values };

// One EXIF grid row. kExifRows order is the grid's item order, so every loop pairs kExifRows[i]
// with item i.
struct ExifRow {
    int id; // Strings
    const char16_t *name;
    // The group number indexes kExifGroups, whose groups BuildExifRows adds in the same order.
    int group; // 0 Camera, 1 Image, 2 Misc
    ExifKind kind;
    // The key passed as text to Metadata's exif getters and setters.
    const char *key;
    // Used only by List rows, together with `map`, which turns a chosen entry into the stored
    // number and back.
    std::span<const ListEntry> entries = {};
    ListMap map = ListMap::Identity;
    // The value's text where the plain number says too little.
    QString (*realText)(double) = nullptr;
    QString (*integerText)(int) = nullptr;
};

// PlusOne: stored 1 is entry 0 ("Top - Left") and stored 8 is entry 7. Any other stored number
// selects nothing.
constexpr ListEntry kOrientation[] = { { 52, u"Top - Left", 0 }, { 53, u"Top - Right", 0 },
    { 54, u"Bottom - Right", 0 }, { 55, u"Bottom - Left", 0 }, { 56, u"Left Side Top", 0 },
    { 57, u"Right Side Top", 0 }, { 58, u"Right Side Bottom", 0 }, { 59, u"Left Side Bottom", 0 } };
constexpr ListEntry kResolutionUnit[] = { { 63, u"no-unit", 0 }, { 64, u"Inch", 0 }, { 65, u"Centimeter", 0 } };
constexpr ListEntry kExposureProgram[] = { { 76, u"Manual control", 0 }, { 77, u"Program normal", 0 },
    { 78, u"Aperture priority", 0 }, { 79, u"Shutter priority", 0 }, { 80, u"Program creative (slow program)", 0 },
    { 81, u"Program action (high-speed program)", 0 }, { 82, u"Portrait mode", 0 }, { 83, u"Landscape mode", 0 } };
constexpr ListEntry kMeteringMode[]
    = { { 94, u"Unknown", 0 }, { 95, u"Average", 0 }, { 96, u"Center weighted average", 0 }, { 97, u"Spot", 0 },
          { 98, u"Multi-spot", 0 }, { 99, u"Pattern", 0 }, { 100, u"Partial", 0 } };
// Values mapping: stored 9 finds entry 5 ("Fine weather"). Numbers missing from the table, such as
// 5, show no entry.
constexpr ListEntry kLightSource[] = { { 102, u"Unknown", 0 }, { 103, u"Daylight", 1 }, { 104, u"Fluorescent", 2 },
    { 105, u"Tungsten (Incandescent light)", 3 }, { 106, u"Flash", 4 }, { 107, u"Fine weather", 9 },
    { 108, u"Cloudy weather", 10 }, { 109, u"Shade", 11 }, { 110, u"Daylight fluorescent", 12 },
    { 111, u"Day white fluorescent", 13 }, { 112, u"Cool white fluorescent", 14 }, { 113, u"White fluorescent", 15 },
    { 114, u"Standard light A", 17 }, { 115, u"Standard light B", 18 }, { 116, u"Standard light C", 19 },
    { 117, u"D55", 20 }, { 118, u"D65", 21 }, { 119, u"D75", 22 }, { 120, u"D50", 23 },
    { 121, u"ISO studio tungsten", 24 } };
// Stored 5 is entry 2. A stored flash value not in this table, such as 16, leaves the row
// unselected.
constexpr ListEntry kFlash[] = { { 123, u"Flash did not fire", 0 }, { 124, u"Flash fired", 1 },
    { 125, u"Flash fired but light not detected", 5 }, { 126, u"Flash fired and light detected", 7 } };
// Stored 65535 selects entry 1. Stored 0 matches nothing and shows empty.
constexpr ListEntry kColorSpace[] = { { 132, u"sRGB", 1 }, { 133, u"Uncalibrated", 65535 } };
// Its ids are 0, so these texts stay in English whatever the language.
constexpr ListEntry kFocalPlaneUnit[] = { { 0, u"no-unit", 0 }, { 0, u"Inch", 0 }, { 0, u"Centimeter", 0 } };
constexpr ListEntry kSensingMethod[]
    = { { 140, u"One-chip color area sensor", 2 }, { 141, u"Two-chip color area sensor", 3 },
          { 142, u"Three-chip color area sensor", 4 }, { 143, u"Color sequential area sensor", 5 },
          { 144, u"Trilinear sensor", 7 }, { 145, u"Color sequential linear sensor", 8 } };
constexpr ListEntry kSceneCapture[]
    = { { 149, u"Standard", 0 }, { 150, u"Landscape", 0 }, { 151, u"Portrait", 0 }, { 152, u"Night scene", 0 } };
constexpr ListEntry kExposureMode[]
    = { { 154, u"Auto exposure", 0 }, { 155, u"Manual exposure", 0 }, { 156, u"Auto bracket", 0 } };
constexpr ListEntry kWhiteBalance[] = { { 158, u"Auto white balance", 0 }, { 159, u"Manual white balance", 0 } };
constexpr ListEntry kContrast[] = { { 165, u"Normal", 0 }, { 166, u"Soft", 0 }, { 167, u"Hard", 0 } };
constexpr ListEntry kSaturation[]
    = { { 169, u"Normal", 0 }, { 170, u"Low saturation", 0 }, { 171, u"High saturation", 0 } };
constexpr ListEntry kSharpness[] = { { 173, u"Normal", 0 }, { 174, u"Soft", 0 }, { 175, u"Hard", 0 } };
constexpr ListEntry kGainControl[] = { { 178, u"None", 0 }, { 179, u"Low gain up", 0 }, { 180, u"High gain up", 0 },
    { 181, u"Low gain down", 0 }, { 182, u"High gain down", 0 } };
constexpr ListEntry kSubjectDistance[]
    = { { 184, u"Unknown", 0 }, { 185, u"Macro", 0 }, { 186, u"Close view", 0 }, { 187, u"Distant view", 0 } };

using K = ExifKind;
// The first 50 rows are editable and the last three, from Exif Version on, are read-only. ISO
// speed and 35mm focal length are Integer rows with a text formatter; the Real rows named with a
// formatter show formatted text instead of the bare number.
const ExifRow kExifRows[] = {
    { 49, u"Manufacturer", 0, K::String, "Exif.Image.Make" },
    { 50, u"Model", 0, K::String, "Exif.Image.Model" },
    { 51, u"Camera Orientation", 0, K::List, "Exif.Image.Orientation", kOrientation, ListMap::PlusOne },
    { 60, u"X Resolution", 0, K::Real, "Exif.Image.XResolution" },
    { 61, u"Y Resolution", 0, K::Real, "Exif.Image.YResolution" },
    { 62, u"Resolution Unit", 0, K::List, "Exif.Image.ResolutionUnit", kResolutionUnit, ListMap::PlusOne },
    { 66, u"Software", 0, K::String, "Exif.Image.Software" },
    { 67, u"Date/Time", 0, K::DateTime, "Exif.Image.DateTime" },
    { 69, u"Image Unique ID", 1, K::String, "Exif.Photo.ImageUniqueID" },
    { 70, u"Image Description", 1, K::String, "Exif.Image.ImageDescription" },
    { 71, u"Artist", 1, K::String, "Exif.Image.Artist" },
    { 72, u"Copyright", 1, K::String, "Exif.Image.Copyright" },
    { 73, u"Exposure Time", 1, K::Real, "Exif.Photo.ExposureTime", {}, ListMap::Identity, ExposureTimeText },
    { 74, u"F-number", 1, K::Real, "Exif.Photo.FNumber", {}, ListMap::Identity, FNumberText },
    { 75, u"Exposure Program", 1, K::List, "Exif.Photo.ExposureProgram", kExposureProgram, ListMap::PlusOne },
    { 84, u"ISO Speed Ratings", 1, K::Integer, "Exif.Photo.ISOSpeedRatings", {}, ListMap::Identity, nullptr,
        IsoSpeedText },
    { 86, u"Date/Time Original", 1, K::DateTime, "Exif.Photo.DateTimeOriginal" },
    { 87, u"Date/Time Digitized", 1, K::DateTime, "Exif.Photo.DateTimeDigitized" },
    { 88, u"Compressed BPP", 1, K::Real, "Exif.Photo.CompressedBitsPerPixel" },
    { 89, u"Shutter Speed", 1, K::Real, "Exif.Photo.ShutterSpeedValue", {}, ListMap::Identity, ShutterSpeedText },
    { 90, u"Aperture", 1, K::Real, "Exif.Photo.ApertureValue", {}, ListMap::Identity, ApertureText },
    { 91, u"Exposure Bias", 1, K::Real, "Exif.Photo.ExposureBiasValue", {}, ListMap::Identity, ExposureBiasText },
    { 92, u"Maximum Aperture", 1, K::Real, "Exif.Photo.MaxApertureValue", {}, ListMap::Identity, ApertureText },
    { 93, u"Metering Mode", 1, K::List, "Exif.Photo.MeteringMode", kMeteringMode },
    { 101, u"Light Source", 1, K::List, "Exif.Photo.LightSource", kLightSource, ListMap::Values },
    { 122, u"Flash", 1, K::List, "Exif.Photo.Flash", kFlash, ListMap::Values },
    { 127, u"Focal Length", 1, K::Real, "Exif.Photo.FocalLength", {}, ListMap::Identity, FocalLengthText },
    { 128, u"Subsec Time", 1, K::SubSec, "Exif.Photo.SubSecTime" },
    { 129, u"Subsec Original Time", 1, K::SubSec, "Exif.Photo.SubSecTimeOriginal" },
    { 130, u"Subsec Digitized Time", 1, K::SubSec, "Exif.Photo.SubSecTimeDigitized" },
    { 131, u"Color Space", 1, K::List, "Exif.Photo.ColorSpace", kColorSpace, ListMap::Values },
    { 134, u"Image X Size", 1, K::Integer, "Exif.Photo.PixelXDimension" },
    { 135, u"Image Y Size", 1, K::Integer, "Exif.Photo.PixelYDimension" },
    { 136, u"Focal Plane Resolution Unit", 1, K::List, "Exif.Photo.FocalPlaneResolutionUnit", kFocalPlaneUnit,
        ListMap::PlusOne },
    { 137, u"Focal Plane X Resolution", 1, K::Real, "Exif.Photo.FocalPlaneXResolution" },
    { 138, u"Focal Plane Y Resolution", 1, K::Real, "Exif.Photo.FocalPlaneYResolution" },
    { 139, u"Image Sensor Type", 1, K::List, "Exif.Photo.SensingMethod", kSensingMethod, ListMap::Values },
    { 148, u"Scene Capture Type", 1, K::List, "Exif.Photo.SceneCaptureType", kSceneCapture },
    { 153, u"Exposure Mode", 1, K::List, "Exif.Photo.ExposureMode", kExposureMode },
    { 157, u"White Balance Mode", 1, K::List, "Exif.Photo.WhiteBalance", kWhiteBalance },
    { 160, u"Digital Zoom", 1, K::Real, "Exif.Photo.DigitalZoomRatio" },
    { 162, u"Focal Length In 35mm Film Camera", 1, K::Integer, "Exif.Photo.FocalLengthIn35mmFilm", {},
        ListMap::Identity, nullptr, FocalLength35Text },
    { 163, u"Brightness", 1, K::Real, "Exif.Photo.BrightnessValue" },
    { 164, u"Contrast", 1, K::List, "Exif.Photo.Contrast", kContrast },
    { 168, u"Saturation", 1, K::List, "Exif.Photo.Saturation", kSaturation },
    { 172, u"Sharpness", 1, K::List, "Exif.Photo.Sharpness", kSharpness },
    { 176, u"Exposure Index", 1, K::Real, "Exif.Photo.ExposureIndex" },
    { 177, u"Gain Control", 1, K::List, "Exif.Photo.GainControl", kGainControl },
    { 183, u"Distance To The Subject", 1, K::List, "Exif.Photo.SubjectDistanceRange", kSubjectDistance },
    { 188, u"Distance To Focus Point", 1, K::Real, "Exif.Photo.SubjectDistance", {}, ListMap::Identity,
        FocusDistanceText },
    { 190, u"Exif Version", 2, K::Version, "Exif.Photo.ExifVersion" },
    { 191, u"FleshPix Version", 2, K::FlashPixVersion, "Exif.Photo.FlashpixVersion" },
    { 192, u"Related Sound File", 2, K::ReadOnlyString, "Exif.Photo.RelatedSoundFile" },
};
// Loops use this count for both the table and the grid, which BuildExifRows fills with exactly
// this many items.
constexpr int kExifRowCount = int(std::size(kExifRows));
// Rows from here on are shown only, never written.
constexpr int kFirstReadOnlyExifRow = 50;

// Pairs of language id and English caption, in the order of group numbers 0, 1 and 2 used by the
// rows.
constexpr std::array<std::pair<int, const char16_t *>, 3> kExifGroups { { { 48, u"Camera" }, { 68, u"Image" },
    { 189, u"Misc" } } };

enum class IptcKind { String, List, Urgency, ObjectCycle, DateTime };

// One IPTC grid row. kIptcRows order is the grid's item order, and `group` indexes kIptcGroups.
struct IptcRow {
    int id; // Captions
    const char16_t *name;
    int group;
    IptcKind kind;
    // The dataset number within record 2; firstOf and removeAll only ever match record 2.
    int dataset;
    int timeDataset = 0; // date-time rows: the dataset of the time
};

// Each DateTime row names two datasets: the date goes to `dataset` and the time to `timeDataset`,
// and they are read and written together.
const IptcRow kIptcRows[] = {
    { 632, u"Caption", 0, IptcKind::String, 120 },
    { 633, u"Writer", 0, IptcKind::String, 122 },
    { 634, u"Special instructions", 0, IptcKind::String, 40 },
    { 635, u"Keywords", 1, IptcKind::List, 25 },
    { 636, u"Urgency", 2, IptcKind::Urgency, 10 },
    { 639, u"Category", 2, IptcKind::String, 15 },
    { 640, u"Supplemental categories", 2, IptcKind::List, 20 },
    { 641, u"Copyright notice", 3, IptcKind::String, 116 },
    { 642, u"By-line", 3, IptcKind::String, 80 },
    { 643, u"By-line title", 3, IptcKind::String, 85 },
    { 644, u"Credit", 3, IptcKind::String, 110 },
    { 645, u"Source", 3, IptcKind::String, 115 },
    { 646, u"Object name", 4, IptcKind::String, 5 },
    { 647, u"Date/time created", 4, IptcKind::DateTime, 55, 60 },
    { 648, u"Release date/time", 4, IptcKind::DateTime, 30, 35 },
    { 649, u"City", 4, IptcKind::String, 90 },
    { 650, u"Province/state", 4, IptcKind::String, 95 },
    { 651, u"Country code", 4, IptcKind::String, 100 },
    { 652, u"Country name", 4, IptcKind::String, 101 },
    { 653, u"Original transmission reference", 4, IptcKind::String, 103 },
    { 654, u"Edit status", 5, IptcKind::String, 7 },
    { 655, u"Object cycle", 5, IptcKind::ObjectCycle, 75 },
    { 659, u"Fixture identifier", 5, IptcKind::String, 22 },
    { 660, u"Originating program", 5, IptcKind::String, 65 },
};

constexpr std::array<std::pair<int, const char16_t *>, 6> kIptcGroups { { { 626, u"Caption" }, { 627, u"Keywords" },
    { 628, u"Categories" }, { 629, u"Credit" }, { 630, u"Origin" }, { 631, u"Other" } } };
// The value is the single character stored for each entry, so stored "b" selects entry 1.
constexpr ListEntry kObjectCycle[] = { { 656, u"morning", 'a' }, { 657, u"evening", 'b' }, { 658, u"both", 'c' } };
// The urgency list has this many entries, and list index i stands for the stored number i.
constexpr int kUrgencyEntries = 10;

// The questions asked only when the selection moves away from pending changes.
const QString kExifQuestion = QStringLiteral("EXIF information is changed! Save it?");
const QString kIptcQuestion = QStringLiteral("IPTC information is changed! Save it?");
// Pairs each question with the Strings id that SavePendingChanges looks up, 621 for EXIF and 622
// for IPTC.
const LangTextTable kQuestions { { kLangStrings, 621, kExifQuestion }, { kLangStrings, 622, kIptcQuestion } };

// Id 0 skips the language lookup and returns the English text as it is.
QString text(int section, int id, const char16_t *english)
{
    const QString fallback = QString::fromUtf16(english);
    return id == 0 ? fallback : GetLangText(section, id, fallback);
}

QStringList entryTexts(std::span<const ListEntry> entries, int section)
{
    QStringList texts;
    for (const ListEntry &entry : entries) {
        texts << text(section, entry.id, entry.text);
    }
    return texts;
}

// Builds 10 entries: the labelled first one, the plain numbers 2 to 9, then the labelled last one.
// FillIptc and IptcChanges use the list index itself as the stored number.
QStringList urgencyTexts()
{
    QStringList texts;
    texts << QStringLiteral("1 - ") + GetLangText(kLangCaptions, 637, QStringLiteral("Most urgent"));
    for (int i = 2; i < kUrgencyEntries; ++i) {
        texts << QString::number(i);
    }
    texts << QStringLiteral("10 - ") + GetLangText(kLangCaptions, 638, QStringLiteral("Last Urgent"));
    return texts;
}

// The entry of a stored number; -1 when the mapping does not hold it.
int entryOf(const ExifRow &row, qint64 value)
{
    // The stored number for entry i is i + 1 (PlusOne), i (Identity) or the entry's value
    // (Values). The first entry whose number matches wins. Example: Metering Mode is Identity, so
    // stored 4 gives entry 4 ("Multi-spot").
    for (int i = 0; i < int(row.entries.size()); ++i) {
        const qint64 stands = row.map == ListMap::PlusOne ? i + 1
            : row.map == ListMap::Identity                ? i
                                                          : row.entries[std::size_t(i)].value;
        if (stands == value) {
            return i;
        }
    }
    return -1;
}

// The inverse of entryOf. For Values rows the entry must be inside the table, which ExifChanges
// checks before calling.
qint64 valueOf(const ExifRow &row, int entry)
{
    return row.map == ListMap::PlusOne ? entry + 1
        : row.map == ListMap::Identity ? entry
                                       : row.entries[std::size_t(entry)].value;
}

// The cast is unchecked, so T must be the item type that typeOf created for that row.
template <typename T> T *valueOfRow(TVXPropertyEditor *grid, int row)
{
    return static_cast<T *>(grid->Items().GetItem(row)->Value());
}

// The casts depend on the table: only Real rows set realText and only Integer rows set
// integerText, which matches the item types typeOf creates for them.
void setTextHandler(TVXPropertyItem *item, const ExifRow &row)
{
    if (auto format = row.realText) {
        static_cast<TVXPropertyItemReal *>(item->Value())->OnGetText
            = [format](const TVXPropertyItemReal &, const double &value, QString &out) { out = format(value); };
    }
    if (auto format = row.integerText) {
        static_cast<TVXPropertyItemInteger *>(item->Value())->OnGetText =
            [format](const TVXPropertyItemInteger &, const std::int32_t &value, QString &out) { out = format(value); };
    }
}

// SubSec rows are edited as integers even though they are stored as text. String, ReadOnlyString
// and both version kinds fall to the default case and become plain strings.
TVXPropertyItemType typeOf(ExifKind kind)
{
    switch (kind) {
    case ExifKind::Real:
        return piReal;
    case ExifKind::Integer:
    case ExifKind::SubSec:
        return piInteger;
    case ExifKind::DateTime:
        return piDateTime;
    case ExifKind::List:
        return piStringList;
    default:
        return piString;
    }
}

TVXPropertyItemType typeOf(IptcKind kind)
{
    switch (kind) {
    case IptcKind::Urgency:
    case IptcKind::ObjectCycle:
        return piStringList;
    case IptcKind::DateTime:
        return piDateTime;
    default:
        return piString;
    }
}

// Trims whitespace before parsing in base 10. Example: " 045 " gives 45, while "", "4a" or text
// that is out of range give nothing.
std::optional<int> decimalText(const QByteArray &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Index of the first entry of a dataset; -1 when there is none.
qsizetype firstOf(const QList<IptcEntry> &entries, int dataset)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Only record 2 counts, so the record 1 marker added by markUtf8 is never taken for a
        // field.
        if (entries[i].record == 2 && entries[i].dataset == dataset) {
            return i;
        }
    }
    return -1;
}

// Only the first entry of the dataset is replaced, and any later duplicates stay. A missing
// dataset is appended at the end.
void replaceOrAdd(QList<IptcEntry> &entries, int dataset, const QByteArray &value)
{
    const qsizetype at = firstOf(entries, dataset);
    if (at >= 0) {
        entries[at].value = value;
    } else {
        entries.append({ 2, dataset, value });
    }
}

void removeAll(QList<IptcEntry> &entries, int dataset)
{
    entries.removeIf([dataset](const IptcEntry &entry) { return entry.record == 2 && entry.dataset == dataset; });
}

// Text values leave as UTF-8; the envelope's coded character set then says so, or readers take them for Latin-1.
void markUtf8(QList<IptcEntry> &entries)
{
    // A byte with its top bit set is not ASCII. Plain ASCII values need no marker, so none is
    // added for them.
    const bool wide = std::any_of(entries.begin(), entries.end(), [](const IptcEntry &entry) {
        return std::any_of(entry.value.begin(), entry.value.end(), [](char c) { return (c & 0x80) != 0; });
    });
    const bool marked = std::any_of(entries.begin(), entries.end(),
        [](const IptcEntry &entry) { return entry.record == 1 && entry.dataset == 90; });
    if (wide && !marked) {
        // The marker is put first, before all record 2 entries, and only when no record 1 dataset
        // 90 is already there, so repeated saves never add a second one.
        entries.prepend({ 1, 90, QByteArrayLiteral("\x1b%G") });
    }
}

// Yes is the default button, so pressing Enter saves.
bool askSave(QWidget *parent, const QString &question)
{
    return vimbrel::skin::showMessage(
               parent, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

} // namespace

// The order of steps matters. The actions have to exist before BuildPage, because its button
// handler captures the action pointer by value. The checkboxes exist only after BuildPage. The
// rows have to be built before ApplyLanguage, which fetches items by index.
TMetadataEditors::TMetadataEditors(
    QWidget *exifPage, QWidget *iptcPage, bool autoSaveExif, bool autoSaveIptc, QObject *parent)
    : QObject(parent)
    , m_dialogParent(exifPage)
{
    m_aSaveEXIF = new QAction(this);
    m_aSaveEXIF->setObjectName(QStringLiteral("aSaveEXIF"));
    m_aSaveIPTC = new QAction(this);
    m_aSaveIPTC->setObjectName(QStringLiteral("aSaveIPTC"));
    connect(m_aSaveEXIF, &QAction::triggered, this, &TMetadataEditors::aSaveEXIFExecute);
    connect(m_aSaveIPTC, &QAction::triggered, this, &TMetadataEditors::aSaveIPTCExecute);

    BuildPage(exifPage, true);
    BuildPage(iptcPage, false);
    // setChecked does not emit clicked, so restoring the saved settings here does not echo back
    // through the AutoSave signals.
    m_cbAutoSaveEXIF->setChecked(autoSaveExif);
    m_cbAutoSaveIPTC->setChecked(autoSaveIptc);
    connect(m_cbAutoSaveEXIF, &QCheckBox::clicked, this, &TMetadataEditors::AutoSaveExifChanged);
    connect(m_cbAutoSaveIPTC, &QCheckBox::clicked, this, &TMetadataEditors::AutoSaveIptcChanged);
    BuildExifRows();
    BuildIptcRows();
    ApplyLanguage();
}

TMetadataEditors::~TMetadataEditors() = default;

// Builds one page: a tool strip with a save button and an auto-save checkbox above a grid that
// takes the remaining height. The new widgets are stored in the EXIF or IPTC members depending on
// `exif`.
void TMetadataEditors::BuildPage(QWidget *page, bool exif)
{
    auto *tool = new QWidget(page);
    tool->setObjectName(exif ? QStringLiteral("pnlEXIFTool") : QStringLiteral("pnlIPTCTool"));
    tool->setFixedHeight(26);
    auto *row = new QHBoxLayout(tool);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);
    auto *button = new QToolButton(tool);
    button->setObjectName(exif ? QStringLiteral("btnSaveEXIF") : QStringLiteral("btnSaveIPTC"));
    button->setFixedSize(22, 22);
    button->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton));
    button->setEnabled(false);
    auto *box = new QCheckBox(tool);
    box->setObjectName(exif ? QStringLiteral("cbAutoSaveEXIF") : QStringLiteral("cbAutoSaveIPTC"));
    row->addWidget(button);
    row->addWidget(box);
    row->addStretch(1);

    auto *grid = new TVXPropertyEditor(page);
    grid->setObjectName(exif ? QStringLiteral("EXIFEditor") : QStringLiteral("IPTCEditor"));
    grid->SetItemHeight(23);
    grid->SetGroupHeight(exif ? 23 : 25);
    grid->SetShowGroups(true);
    grid->SetItemShift(10);
    grid->SetGroupSkin(QStringLiteral("PANEL"));
    grid->SetItemNameSkin(QStringLiteral("SPEEDBUTTON"));
    grid->SetItemValueSkin(QStringLiteral("ALPHAEDIT"));
    grid->SetColor(QColor(0x53, 0x53, 0x53));
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::white);
    grid->setPalette(palette);
    if (exif) {
        grid->setMinimumWidth(97);
    }
    grid->SetColumnNameWidth(92);

    // A page without a layout still owns the strip and the grid, but they are not placed.
    if (QLayout *layout = page->layout()) {
        layout->addWidget(tool);
        layout->addWidget(grid);
        if (auto *vertical = qobject_cast<QBoxLayout *>(layout)) {
            vertical->setStretchFactor(grid, 1);
        }
    }

    QAction *save = exif ? m_aSaveEXIF : m_aSaveIPTC;
    // The handler keeps a reference to the member flag itself, so a change in the grid marks the
    // object's own state.
    bool &changed = exif ? m_exifChanged : m_iptcChanged;
    // The button is disabled after triggering even when saving fails. The action itself returns at
    // once when no change is pending.
    connect(button, &QToolButton::clicked, this, [save, button] {
        save->trigger();
        button->setEnabled(false);
    });
    connect(grid, &TVXPropertyEditor::OnItemChanged, this, [&changed, button] {
        changed = true;
        button->setEnabled(true);
    });
    (exif ? m_btnSaveEXIF : m_btnSaveIPTC) = button;
    (exif ? m_cbAutoSaveEXIF : m_cbAutoSaveIPTC) = box;
    (exif ? m_exifEditor : m_iptcEditor) = grid;
}

// Groups are added before the rows, so every row's group index already exists. Rows from index 50
// on are read-only, which ExifChanges also respects by stopping there.
void TMetadataEditors::BuildExifRows()
{
    for (std::size_t i = 0; i < kExifGroups.size(); ++i) {
        m_exifEditor->Groups().Add();
    }
    for (int i = 0; i < kExifRowCount; ++i) {
        const ExifRow &row = kExifRows[i];
        TVXPropertyItem *item = m_exifEditor->Items().Add();
        item->SetGroupIndex(row.group);
        item->SetValue(CreatePropertyValue(typeOf(row.kind)));
        item->SetIsReadOnly(i >= kFirstReadOnlyExifRow);
        setTextHandler(item, row);
    }
}

// Unlike the EXIF rows, none of the IPTC rows are read-only.
void TMetadataEditors::BuildIptcRows()
{
    for (std::size_t i = 0; i < kIptcGroups.size(); ++i) {
        m_iptcEditor->Groups().Add();
    }
    for (const IptcRow &row : kIptcRows) {
        TVXPropertyItem *item = m_iptcEditor->Items().Add();
        item->SetGroupIndex(row.group);
        item->SetValue(CreatePropertyValue(typeOf(row.kind)));
    }
}

// Can be called again when the language changes. Besides names and captions, it rebuilds every
// list row's entry texts and calls Changed so the grid takes the new strings.
void TMetadataEditors::ApplyLanguage()
{
    const QString autoSave = GetLangText(kLangCaptions, 2550, QStringLiteral("Auto save"));
    m_cbAutoSaveEXIF->setText(autoSave);
    m_cbAutoSaveIPTC->setText(autoSave);
    for (std::size_t i = 0; i < kExifGroups.size(); ++i) {
        m_exifEditor->Groups().GetItem(int(i))->SetCaption(
            text(kLangStrings, kExifGroups[i].first, kExifGroups[i].second));
    }
    for (int i = 0; i < kExifRowCount; ++i) {
        TVXPropertyItem *item = m_exifEditor->Items().GetItem(i);
        item->SetNameStr(text(kLangStrings, kExifRows[i].id, kExifRows[i].name));
        if (kExifRows[i].kind == ExifKind::List) {
            static_cast<TVXPropertyItemStringList *>(item->Value())->Strings
                = entryTexts(kExifRows[i].entries, kLangStrings);
            item->Changed();
        }
    }
    for (std::size_t i = 0; i < kIptcGroups.size(); ++i) {
        m_iptcEditor->Groups().GetItem(int(i))->SetCaption(
            text(kLangCaptions, kIptcGroups[i].first, kIptcGroups[i].second));
    }
    for (int i = 0; i < int(std::size(kIptcRows)); ++i) {
        TVXPropertyItem *item = m_iptcEditor->Items().GetItem(i);
        item->SetNameStr(text(kLangCaptions, kIptcRows[i].id, kIptcRows[i].name));
        if (kIptcRows[i].kind == IptcKind::Urgency) {
            static_cast<TVXPropertyItemStringList *>(item->Value())->Strings = urgencyTexts();
            item->Changed();
        } else if (kIptcRows[i].kind == IptcKind::ObjectCycle) {
            static_cast<TVXPropertyItemStringList *>(item->Value())->Strings = entryTexts(kObjectCycle, kLangCaptions);
            item->Changed();
        }
    }
    // Forces a repaint so the new names show at once.
    m_exifEditor->viewport()->update();
    m_iptcEditor->viewport()->update();
}

// An empty name skips format detection and counts as Unknown, so the grids end up empty and
// nothing can be saved.
void TMetadataEditors::FillMetadataEditors(const QString &fileName)
{
    FillMetadataEditors(fileName,
        fileName.isEmpty() ? vimbrel::imaging::Format::Unknown : vimbrel::imaging::detectFileFormat(fileName));
}

// Drops pending changes without saving them. SavePendingChanges has to run first if they should be
// kept.
void TMetadataEditors::FillMetadataEditors(const QString &fileName, vimbrel::imaging::Format format)
{
    m_exifChanged = false;
    m_iptcChanged = false;
    m_fileName = fileName;
    // Both grids start this file with no modified rows, so the next save writes only what is
    // edited afterwards.
    for (TVXPropertyEditor *grid : { m_exifEditor, m_iptcEditor }) {
        grid->SetModified(false);
        grid->ResetModified();
    }
    // IPTC is always cleared first, because FillIptc leaves rows whose datasets are missing
    // untouched.
    m_iptcEditor->ClearValues();
    m_btnSaveEXIF->setEnabled(false);
    m_btnSaveIPTC->setEnabled(false);

    Metadata data;
    m_format = format;
    const bool read = !fileName.isEmpty() && data.read(fileName);
    // Only JPEG and TIFF files count as editable. Other formats show EXIF but no IPTC, and Save
    // writes nothing for them.
    m_editable = m_format == vimbrel::imaging::Format::Jpeg || m_format == vimbrel::imaging::Format::Tiff;

    // Without readable EXIF the grid is cleared instead of keeping the previous file's values.
    if (read && data.hasExif()) {
        FillExif(data);
    } else {
        m_exifEditor->ClearValues();
    }
    if (read && m_editable) {
        FillIptc(data);
    }
    m_exifEditor->viewport()->update();
    m_iptcEditor->viewport()->update();
}

// Fills every EXIF row from the field named by its key, falling back to an empty or zero value
// when the field is missing or unusable.
void TMetadataEditors::FillExif(const Metadata &data)
{
    for (int i = 0; i < kExifRowCount; ++i) {
        const ExifRow &row = kExifRows[i];
        const QString key = QString::fromLatin1(row.key);
        TVXPropertyItemValue *value = m_exifEditor->Items().GetItem(i)->Value();
        switch (row.kind) {
        case ExifKind::String:
        case ExifKind::ReadOnlyString:
            static_cast<TVXPropertyItemString *>(value)->SetValue(TextOfBytes(data.exifText(key)));
            break;
        case ExifKind::Real: {
            // A missing, zero or negative value shows as 0. Example: an exposure time of 0.004 is
            // kept, and -1 shows 0.
            const double real = data.exifReal(key).value_or(0);
            static_cast<TVXPropertyItemReal *>(value)->SetValue(real > 0 ? real : 0);
            break;
        }
        case ExifKind::Integer: {
            // Only values from 1 to INT32_MAX are kept, and anything else shows 0. Example: ISO 0
            // and a missing field both show 0.
            const qint64 integer = data.exifInteger(key).value_or(0);
            static_cast<TVXPropertyItemInteger *>(value)->SetValue(
                integer >= 1 && integer <= INT32_MAX ? std::int32_t(integer) : 0);
            break;
        }
        case ExifKind::SubSec:
            // Not a decimal number: shown empty rather than stopping the rows below.
            static_cast<TVXPropertyItemInteger *>(value)->SetValue(decimalText(data.exifText(key)).value_or(0));
            break;
        case ExifKind::DateTime:
            static_cast<TVXPropertyItemDateTime *>(value)->SetValue(
                ParseExifDateTime(QString::fromLatin1(data.exifText(key))).value_or(0));
            break;
        // A missing field, or a number the row's mapping does not know, leaves the list with no
        // entry selected (-1).
        case ExifKind::List: {
            const std::optional<qint64> stored = data.exifInteger(key);
            static_cast<TVXPropertyItemStringList *>(value)->SetItemIndex(stored ? entryOf(row, *stored) : -1);
            break;
        }
        case ExifKind::Version:
        case ExifKind::FlashPixVersion:
            static_cast<TVXPropertyItemString *>(value)->SetValue(
                VersionText(data.exifText(key), row.kind == ExifKind::FlashPixVersion));
            break;
        }
    }
}

// Fills the IPTC rows from the record 2 entries. Single-valued rows take the first entry of their
// dataset, and list rows take all of them in file order.
void TMetadataEditors::FillIptc(const Metadata &data)
{
    const QList<IptcEntry> entries = data.iptc();
    auto first = [&entries](int dataset) -> std::optional<QByteArray> {
        const qsizetype at = firstOf(entries, dataset);
        return at >= 0 ? std::optional<QByteArray>(entries[at].value) : std::nullopt;
    };
    for (int i = 0; i < int(std::size(kIptcRows)); ++i) {
        const IptcRow &row = kIptcRows[i];
        TVXPropertyItemValue *value = m_iptcEditor->Items().GetItem(i)->Value();
        switch (row.kind) {
        case IptcKind::String:
            // When the dataset is missing, the row keeps the empty value from ClearValues.
            if (const auto text = first(row.dataset)) {
                static_cast<TVXPropertyItemString *>(value)->SetValue(TextOfBytes(*text));
            }
            break;
        // Every entry of the dataset is joined into one line. Example: keywords "sea" and "sky"
        // show as "sea; sky", which SplitIptcList splits again when saving.
        case IptcKind::List: {
            QStringList texts;
            for (const IptcEntry &entry : entries) {
                if (entry.record == 2 && entry.dataset == row.dataset) {
                    texts << TextOfBytes(entry.value);
                }
            }
            static_cast<TVXPropertyItemString *>(value)->SetValue(texts.join(QStringLiteral("; ")));
            break;
        }
        // A stored "3" selects index 3. Text that is not a number, or a number outside 0 to 9,
        // leaves nothing selected.
        case IptcKind::Urgency: {
            const std::optional<int> number = decimalText(first(row.dataset).value_or(QByteArray()));
            static_cast<TVXPropertyItemStringList *>(value)->SetItemIndex(
                number && *number >= 0 && *number < kUrgencyEntries ? *number : -1);
            break;
        }
        case IptcKind::ObjectCycle: {
            const QByteArray text = first(row.dataset).value_or(QByteArray());
            int entry = -1;
            for (int e = 0; e < int(std::size(kObjectCycle)); ++e) {
                // Only the first byte is compared. Example: "b" selects entry 1, and empty or
                // unknown text leaves -1.
                if (!text.isEmpty() && text.at(0) == char(kObjectCycle[e].value)) {
                    entry = e;
                }
            }
            static_cast<TVXPropertyItemStringList *>(value)->SetItemIndex(entry);
            break;
        }
        case IptcKind::DateTime: {
            const auto date = first(row.dataset);
            const auto time = first(row.timeDataset);
            // Both the date and the time dataset have to be present, or the row stays cleared. An
            // unparsable date, where ParseIptcDate gives 0 or less, shows 0 and the time is not
            // added.
            if (date && time) {
                const TDateTime day = ParseIptcDate(QString::fromLatin1(*date));
                static_cast<TVXPropertyItemDateTime *>(value)->SetValue(
                    day > 0 ? day + ParseIptcTime(QString::fromLatin1(*time)) : 0);
            }
            break;
        }
        }
    }
}

// For each grid with pending edits, saves without asking when its auto-save box is checked, or
// else asks. The flag is cleared either way, so answering No discards the edits.
void TMetadataEditors::SavePendingChanges()
{
    if (m_exifChanged) {
        if (m_cbAutoSaveEXIF->isChecked() || askSave(m_dialogParent, GetLangText(kLangStrings, 621, kExifQuestion))) {
            aSaveEXIFExecute();
        }
        m_exifChanged = false;
    }
    if (m_iptcChanged) {
        if (m_cbAutoSaveIPTC->isChecked() || askSave(m_dialogParent, GetLangText(kLangStrings, 622, kIptcQuestion))) {
            aSaveIPTCExecute();
        }
        m_iptcChanged = false;
    }
}

// Clears the flag before saving, so a failed save is not offered again by SavePendingChanges. The
// save button is disabled only when saving succeeds.
void TMetadataEditors::aSaveEXIFExecute()
{
    if (!m_exifChanged) {
        return;
    }
    m_exifChanged = false;
    if (SaveExif()) {
        m_btnSaveEXIF->setEnabled(false);
    }
}

void TMetadataEditors::aSaveIPTCExecute()
{
    if (!m_iptcChanged) {
        return;
    }
    m_iptcChanged = false;
    if (SaveIptc()) {
        m_btnSaveIPTC->setEnabled(false);
    }
}

// A non-empty `error` skips writing altogether and is reported with the file name, just like a
// failed write.
bool TMetadataEditors::Write(Metadata &data, const QString &error)
{
    QString reason = error;
    if (reason.isEmpty() && data.write(m_fileName, &reason)) {
        emit FileWritten(m_fileName);
        return true;
    }
    emit ErrorOccurred(m_fileName + QStringLiteral(": ") + reason);
    return false;
}

bool TMetadataEditors::SaveExif()
{
    return Save(&TMetadataEditors::ExifChanges);
}

bool TMetadataEditors::SaveIptc()
{
    return Save(&TMetadataEditors::IptcChanges);
}

// With no file, or a format other than JPEG or TIFF, there is nothing to write and the save counts
// as done. A read failure with no reason from the reader is reported as "cannot be read".
bool TMetadataEditors::Save(QString (TMetadataEditors::*changes)(Metadata &data) const)
{
    if (m_fileName.isEmpty() || !m_editable) {
        return true;
    }
    // Read again, so every value the user did not change keeps the file's current one.
    Metadata data;
    QString error;
    if (!data.read(m_fileName, &error)) {
        return Write(data, error.isEmpty() ? QStringLiteral("cannot be read") : error);
    }
    // The changes are applied to the freshly read data and return an error text; an empty text
    // lets Write go ahead.
    return Write(data, (this->*changes)(data));
}

// Only rows before the read-only ones are considered, and only those that are visible and
// modified. The loop stops at the first setter error, so Write then reports that error and writes
// nothing.
QString TMetadataEditors::ExifChanges(Metadata &data) const
{
    QString error;
    for (int i = 0; i < kFirstReadOnlyExifRow && error.isEmpty(); ++i) {
        const TVXPropertyItem *item = m_exifEditor->Items().GetItem(i);
        if (!item->Visible() || !item->Modified) {
            continue;
        }
        const ExifRow &row = kExifRows[i];
        const QString key = QString::fromLatin1(row.key);
        const TVXPropertyItemValue *value = item->Value();
        switch (row.kind) {
        case ExifKind::String: {
            const QString text = static_cast<const TVXPropertyItemString *>(value)->Value();
            // An emptied text removes the field instead of storing an empty string.
            if (text.isEmpty()) {
                data.removeExif(key);
            } else {
                data.setExifText(key, text.toUtf8(), &error);
            }
            break;
        }
        case ExifKind::Real:
            data.setExifReal(key, static_cast<const TVXPropertyItemReal *>(value)->Value(), &error);
            break;
        case ExifKind::Integer:
            data.setExifInteger(key, static_cast<const TVXPropertyItemInteger *>(value)->Value(), &error);
            break;
        case ExifKind::SubSec:
            // The number is written back as decimal text. Example: 45 becomes "45".
            data.setExifText(
                key, QByteArray::number(static_cast<const TVXPropertyItemInteger *>(value)->Value()), &error);
            break;
        case ExifKind::DateTime: {
            // A cleared date would otherwise be written as the calendar's day zero.
            const TDateTime when = static_cast<const TVXPropertyItemDateTime *>(value)->Value();
            if (when <= 0) {
                data.removeExif(key);
            } else {
                data.setExifText(key, FormatExifDateTime(when), &error);
            }
            break;
        }
        case ExifKind::List: {
            // Nothing chosen removes the field: no value of the field's type stands for "none".
            const int entry = static_cast<const TVXPropertyItemStringList *>(value)->ItemIndex();
            // An index outside the table also removes the field. Otherwise valueOf turns it into
            // the stored number; for example, Flash entry 2 writes 5.
            if (entry < 0 || entry >= int(row.entries.size())) {
                data.removeExif(key);
            } else {
                data.setExifInteger(key, valueOf(row, entry), &error);
            }
            break;
        }
        default:
            break;
        }
    }
    return error;
}

// Edits a copy of the file's IPTC entries row by row, marks UTF-8 when needed and hands the whole
// list to setIptc. Rows that were not modified keep their entries as they are.
QString TMetadataEditors::IptcChanges(Metadata &data) const
{
    QString error;
    QList<IptcEntry> entries = data.iptc();
    // The offset is computed once and used for the time of every date-time row written in this
    // save.
    const int offset = StandardUtcOffsetSeconds();
    for (int i = 0; i < int(std::size(kIptcRows)); ++i) {
        const TVXPropertyItem *item = m_iptcEditor->Items().GetItem(i);
        if (!item->Modified) {
            continue;
        }
        const IptcRow &row = kIptcRows[i];
        const TVXPropertyItemValue *value = item->Value();
        switch (row.kind) {
        case IptcKind::String:
            // Only the first entry of the dataset changes; see replaceOrAdd.
            replaceOrAdd(entries, row.dataset, static_cast<const TVXPropertyItemString *>(value)->Value().toUtf8());
            break;
        case IptcKind::List: {
            // Example: entries [X, K1, Y, K2] with K as keywords and the new text "a; b" become
            // [X, a, b, Y]. The old position is found before the removal.
            const qsizetype at = firstOf(entries, row.dataset);
            removeAll(entries, row.dataset);
            QList<IptcEntry> pieces;
            for (const QString &piece : SplitIptcList(static_cast<const TVXPropertyItemString *>(value)->Value())) {
                pieces.append({ 2, row.dataset, piece.toUtf8() });
            }
            // The new list takes the place of the old one.
            const qsizetype insertAt = at >= 0 ? std::min(at, entries.size()) : entries.size();
            for (qsizetype p = 0; p < pieces.size(); ++p) {
                entries.insert(insertAt + p, pieces[p]);
            }
            break;
        }
        case IptcKind::Urgency: {
            // Nothing chosen removes the dataset: "-1" is no urgency.
            const int entry = static_cast<const TVXPropertyItemStringList *>(value)->ItemIndex();
            if (entry >= 0) {
                replaceOrAdd(entries, row.dataset, QByteArray::number(entry));
            } else {
                removeAll(entries, row.dataset);
            }
            break;
        }
        case IptcKind::ObjectCycle: {
            const int entry = static_cast<const TVXPropertyItemStringList *>(value)->ItemIndex();
            // The chosen entry is written as its single character, so entry 2 stores "c". No
            // selection removes the dataset.
            if (entry >= 0 && entry < int(std::size(kObjectCycle))) {
                replaceOrAdd(entries, row.dataset, QByteArray(1, char(kObjectCycle[entry].value)));
            } else {
                removeAll(entries, row.dataset);
            }
            break;
        }
        case IptcKind::DateTime: {
            const TDateTime when = static_cast<const TVXPropertyItemDateTime *>(value)->Value();
            // A cleared value removes both the date and the time dataset, so no orphaned time is
            // left behind.
            if (when <= 0) {
                removeAll(entries, row.dataset);
                removeAll(entries, row.timeDataset);
            } else {
                replaceOrAdd(entries, row.dataset, FormatIptcDate(when));
                replaceOrAdd(entries, row.timeDataset, FormatIptcTime(when, offset));
            }
            break;
        }
        }
    }
    // Runs after all edits, so newly written non-ASCII text also gets the marker.
    markUtf8(entries);
    // Any error from setIptc is returned, and Write then reports it instead of writing.
    data.setIptc(entries, &error);
    return error;
}

} // namespace vimbrel::metadata
