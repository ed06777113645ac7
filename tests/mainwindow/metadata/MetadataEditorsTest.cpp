/*
 * Exercises the File Info editors end to end. Real JPEG, PNG and TIFF files are written into
 * temporary folders, loaded with FillMetadataEditors, edited through the grids' in-place editors
 * as a user would, and saved. Results are checked by reading the files back with Metadata, with
 * the exiv2, tiffcp and tiffsplit tools, and by comparing raw bytes, so each save is shown to
 * touch only the intended values. TAnswer scripts the confirmation boxes and Pages builds a
 * visible, active window, which in-place editing and keyboard focus need. Failing writes run in a
 * child process under a file size limit and, when run as root, with rights given up.
 */
#include "controls/VXPropertyEditor.h"
#include "controls/exDateTimePicker.h"
#include "core/MetadataTables.h"
#include "mainwindow/metadata/MetadataEditors.h"
#include "mainwindow/metadata/MetadataValues.h"
#include "platform/imaging/Imaging.h"
#include "platform/skin/MessageBox.h"
#include "support/PictureBuilder.h"
#include "support/SizeLimitedChild.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vimbrel;
using namespace vimbrel::metadata;
using controls::TVXPropertyEditor;
using controls::TVXPropertyItem;
using imaging::IptcEntry;
using imaging::Metadata;

namespace {

// Answers the program's message boxes in place of the user.
struct TAnswer {
    // Each box's text is recorded in `asked` and answered from `yes` at the moment the box
    // appears, so a test may set `yes` after construction.
    TAnswer()
    {
        vimbrel::skin::setMessageAnswerer([this](const QMessageBox &box) {
            asked << box.text();
            return yes ? QMessageBox::Yes : QMessageBox::No;
        });
    }
    // An empty answerer is put back so later tests get no scripted answers.
    ~TAnswer() { vimbrel::skin::setMessageAnswerer({}); }
    bool yes = false;
    QStringList asked;
};

// The two pages of the File Info panel with their editors, shown so that in-place editors can open.
struct Pages {
    explicit Pages(bool autoSave = true)
    {
        window.resize(360, 900);
        // The layout reparents both pages to the window, which then owns and deletes them.
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *page : { exif, iptc }) {
            page->setLayout(new QVBoxLayout);
            layout->addWidget(page, 1);
        }
        // The same flag goes to both automatic-save arguments.
        editors = std::make_unique<TMetadataEditors>(exif, iptc, autoSave, autoSave);
        window.show();
        // The active window lets the in-place editor take focus, which editRow relies on to send
        // Enter to it.
        QApplication::setActiveWindow(&window);
    }
    QWidget window;
    QWidget *exif = new QWidget;
    QWidget *iptc = new QWidget;
    TAnswer answer;
    // Declared last, so it is destroyed first, before the window that owns the pages it fills.
    std::unique_ptr<TMetadataEditors> editors;
};

TVXPropertyItem *row(TVXPropertyEditor *grid, int index)
{
    // Rows are addressed by their position in the grid's item list.
    return grid->Items().GetItem(index);
}

// Opens a row's in-place editor, lets `edit` change it and commits with Enter, as the user does.
template <typename Editor> void editRow(TVXPropertyEditor *grid, int index, const std::function<void(Editor *)> &edit)
{
    TVXPropertyItem *item = row(grid, index);
    // No value means the row can't be shown; ASSERT can be used here because the function returns
    // void.
    const auto top = grid->ScrollIntoView({ nullptr, item });
    ASSERT_TRUE(top.has_value());
    grid->ShowEditor(item, *top);
    ASSERT_TRUE(grid->Editing());
    auto *editor = qobject_cast<Editor *>(grid->InplaceEditor());
    ASSERT_NE(editor, nullptr) << grid->InplaceEditor()->metaObject()->className();
    edit(editor);
    // Enter goes to the focused widget, the in-place editor, and must commit and close it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_FALSE(grid->Editing());
}

void typeText(TVXPropertyEditor *grid, int index, const QString &text)
{
    editRow<QLineEdit>(grid, index, [&text](QLineEdit *edit) {
        // Selecting first makes insert replace the whole value rather than add to it.
        edit->selectAll();
        edit->insert(text);
    });
}

void chooseEntry(TVXPropertyEditor *grid, int index, int entry)
{
    // Index -1 leaves the combo with no entry, which clears the field.
    editRow<QComboBox>(grid, index, [entry](QComboBox *box) { box->setCurrentIndex(entry); });
}

// `exiv2 -pa` of a file, one line per tag.
QStringList exivTags(const QString &path)
{
    QProcess exiv;
    exiv.start(QStringLiteral("exiv2"), { QStringLiteral("-pa"), path });
    // Waits at most 30 seconds; if exiv2 can't run the list is empty, which callers check.
    exiv.waitForFinished(30000);
    return QString::fromUtf8(exiv.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// A JPEG with camera fields, a negative exposure bias, versions and IPTC datasets.
QString taggedJpeg(const QString &folder, const QString &name = QStringLiteral("photo.jpg"))
{
    const QString path = folder + u'/' + name;
    test::JpegSpec spec = test::jpegSpec(96, 64, 6);
    spec.exif->make = "Kestrel Optics";
    spec.exif->model = "K-1";
    spec.exif->artist = "Ann";
    spec.exif->dateTimeOriginal = "2008:05:17 14:30:05";
    EXPECT_TRUE(test::writeJpeg(path, spec));
    // Fields beyond the spec are added by reading the file, setting them through Metadata and
    // writing it back.
    Metadata data;
    EXPECT_TRUE(data.read(path));
    EXPECT_TRUE(data.setExifReal("Exif.Photo.ExposureBiasValue", -0.33));
    EXPECT_TRUE(data.setExifReal("Exif.Photo.ExposureTime", 0.004));
    EXPECT_TRUE(data.setExifInteger("Exif.Photo.ISOSpeedRatings", 200));
    EXPECT_TRUE(data.setExifInteger("Exif.Photo.LightSource", 10));
    EXPECT_TRUE(data.setExifInteger("Exif.Photo.ColorSpace", 65535));
    EXPECT_TRUE(data.setExifText("Exif.Photo.SubSecTime", "42"));
    // The version is given as four space-separated byte values; the editor shows it as "2.21".
    EXPECT_TRUE(data.setExifText("Exif.Photo.ExifVersion", "48 50 50 49"));
    // Keywords appear twice as dataset 25; the others are read back later as urgency 10, cycle 75,
    // date 55, time 60 and caption 120.
    EXPECT_TRUE(data.setIptc({ { 2, 120, "Harbour at dawn" }, { 2, 25, "boats" }, { 2, 25, "sea" }, { 2, 10, "1" },
        { 2, 75, "b" }, { 2, 55, "20080517" }, { 2, 60, "143005+0200" } }));
    EXPECT_TRUE(data.write(path));
    return path;
}

QString dateText(int year, int month, int day, int hour, int minute, int second)
{
    using controls::TexDateTimePicker;
    // The expected text uses the picker's own formatting, so the check doesn't depend on the date
    // format.
    return TexDateTimePicker::DateTimeText(
        TexDateTimePicker::Join(QDate(year, month, day), QTime(hour, minute, second)));
}

QString shown(TVXPropertyEditor *grid, int index)
{
    // The text a row displays, not its stored value.
    return row(grid, index)->ValueStr();
}

// Rows by position (see the editors' tables).
enum ExifRows {
    // Positions must match the editors' tables; a row added or moved there shifts every later
    // constant.
    kMake = 0,
    kOrientation = 2,
    kArtist = 10,
    kExposureTime = 12,
    kIso = 15,
    kDateOriginal = 16,
    kBias = 21,
    kLight = 24,
    kSubSec = 27,
    kColorSpace = 30,
    kExifVersion = 50
};
enum IptcRows { kCaption = 0, kKeywords = 3, kUrgency = 4, kCreated = 13, kObjectCycle = 21 };

} // namespace

TEST(MetadataEditors, FillsBothEditorsFromAJpeg)
{
    // The C locale and the loaded unit texts fix number formats and units such as "1/250 s".
    QLocale::setDefault(QLocale::c());
    LoadExifUnitTexts();
    Pages pages;
    const QString path = taggedJpeg(test::makeTempFolder());
    pages.editors->FillMetadataEditors(path);
    EXPECT_TRUE(pages.editors->MetadataEditable());
    EXPECT_EQ(pages.editors->MetadataFileFormat(), imaging::Format::Jpeg);

    TVXPropertyEditor *exif = pages.editors->EXIFEditor();
    // The row counts pin the size of both tables, which keeps the row constants valid.
    EXPECT_EQ(exif->Items().Count(), 53);
    EXPECT_EQ(shown(exif, kMake), "Kestrel Optics");
    EXPECT_EQ(shown(exif, kOrientation), "Right Side Top");
    EXPECT_EQ(shown(exif, kExposureTime), "1/250 s");
    EXPECT_EQ(shown(exif, kIso), "ISO 200");
    EXPECT_EQ(shown(exif, kBias), QString()); // negative: shown empty
    // Numbers written in taggedJpeg appear as entry names, not as numbers.
    EXPECT_EQ(shown(exif, kLight), "Cloudy weather");
    EXPECT_EQ(shown(exif, kColorSpace), "Uncalibrated");
    EXPECT_EQ(shown(exif, kSubSec), "42");
    EXPECT_EQ(shown(exif, kExifVersion), "2.21");
    EXPECT_EQ(shown(exif, kDateOriginal), dateText(2008, 5, 17, 14, 30, 5));

    TVXPropertyEditor *iptc = pages.editors->IPTCEditor();
    EXPECT_EQ(iptc->Items().Count(), 24);
    EXPECT_EQ(shown(iptc, kCaption), "Harbour at dawn");
    EXPECT_EQ(shown(iptc, kKeywords), "boats; sea");
    EXPECT_EQ(shown(iptc, kUrgency), "2"); // the stored number is the entry's position
    EXPECT_EQ(shown(iptc, kObjectCycle), "evening");
    EXPECT_EQ(shown(iptc, kCreated), dateText(2008, 5, 17, 14, 30, 5));
    // Right after filling nothing has changed, so saving is off.
    EXPECT_FALSE(pages.editors->SaveExifButton()->isEnabled());
}

TEST(MetadataEditors, SavingOneExifFieldChangesOnlyThatTagAndNoPictureByte)
{
    Pages pages;
    const QString path = taggedJpeg(test::makeTempFolder());
    // The exiv2 listing and the JPEG scan data are kept to compare after the save.
    const QStringList tagsBefore = exivTags(path);
    ASSERT_FALSE(tagsBefore.isEmpty());
    const QByteArray scanBefore = test::jpegScanData(test::fileBytes(path));
    pages.editors->FillMetadataEditors(path);

    typeText(pages.editors->EXIFEditor(), kArtist, QStringLiteral("Björn"));
    EXPECT_TRUE(pages.editors->ExifChanged());
    ASSERT_TRUE(pages.editors->SaveExifButton()->isEnabled());
    // Counting FileWritten shows that one save makes one write.
    QSignalSpy written(pages.editors.get(), &TMetadataEditors::FileWritten);
    pages.editors->SaveExifButton()->click();
    EXPECT_EQ(written.count(), 1);
    EXPECT_FALSE(pages.editors->SaveExifButton()->isEnabled());
    EXPECT_FALSE(pages.editors->ExifChanged());
    // The mark stays until the editors are filled again.
    EXPECT_TRUE(row(pages.editors->EXIFEditor(), kArtist)->Modified);

    QStringList tagsAfter = exivTags(path);
    QStringList changed;
    // Lines missing before are changes, except the ExifTag offset, which moves when the value
    // grows.
    for (const QString &line : tagsAfter) {
        // Offsets to the sub-directories move when a value grows; they are structure, not values.
        if (!tagsBefore.contains(line) && !line.startsWith(QStringLiteral("Exif.Image.ExifTag"))) {
            changed << line;
        }
    }
    // One changed line, the Artist tag with the new value, and an equal line count mean no tag was
    // added or dropped.
    ASSERT_EQ(changed.size(), 1) << changed.join(u'|').toStdString();
    EXPECT_TRUE(changed[0].startsWith(QStringLiteral("Exif.Image.Artist"))) << changed[0].toStdString();
    EXPECT_TRUE(changed[0].endsWith(QStringLiteral("Björn"))) << changed[0].toStdString();
    EXPECT_EQ(tagsAfter.size(), tagsBefore.size());
    // Identical scan data shows the image was not re-encoded.
    EXPECT_EQ(test::jpegScanData(test::fileBytes(path)), scanBefore);

    // Nothing pending: the command writes nothing.
    pages.editors->aSaveEXIFExecute();
    // The command with nothing pending raised no second FileWritten.
    EXPECT_EQ(written.count(), 1);
}

TEST(MetadataEditors, IptcListsUrgencyCycleAndTimesAreWrittenAsTheUserSetThem)
{
    Pages pages;
    const QString path = taggedJpeg(test::makeTempFolder());
    pages.editors->FillMetadataEditors(path);
    TVXPropertyEditor *iptc = pages.editors->IPTCEditor();

    // Each keyword is trimmed, and the empty one between ";;" is kept, giving four.
    typeText(iptc, kKeywords, QStringLiteral("a; b ;;c"));
    // Entry 1 is shown as "2" and written as "1".
    chooseEntry(iptc, kUrgency, 1); // "2"
    // No entry removes the cycle dataset on save.
    chooseEntry(iptc, kObjectCycle, -1);
    // A date the user sets is written with the system zone's standard offset.
    auto *created = static_cast<controls::TVXPropertyItemDateTime *>(row(iptc, kCreated)->Value());
    created->SetValue(controls::TexDateTimePicker::Join(QDate(2010, 1, 2), QTime(14, 30, 5)));
    row(iptc, kCreated)->Modified = true;
    EXPECT_TRUE(pages.editors->IptcChanged());
    pages.editors->aSaveIPTCExecute();

    Metadata data;
    ASSERT_TRUE(data.read(path));
    QList<IptcEntry> keywords;
    QByteArray urgency, cycle, date, time, caption;
    // Each dataset of interest is copied into its variable; any other is assigned to a temporary
    // and dropped.
    for (const IptcEntry &entry : data.iptc()) {
        if (entry.dataset == 25) {
            keywords << entry;
        }
        (entry.dataset == 10           ? urgency
                : entry.dataset == 75  ? cycle
                : entry.dataset == 55  ? date
                : entry.dataset == 60  ? time
                : entry.dataset == 120 ? caption
                                       : QByteArray().append(""))
            = entry.value;
    }
    ASSERT_EQ(keywords.size(), 4);
    EXPECT_EQ(keywords[0].value, "a");
    EXPECT_EQ(keywords[1].value, "b");
    EXPECT_EQ(keywords[2].value, "");
    EXPECT_EQ(keywords[3].value, "c");
    EXPECT_EQ(urgency, "1");
    EXPECT_EQ(cycle, QByteArray()); // cleared: the dataset is gone
    EXPECT_EQ(date, "20100102");
    // The expected time uses the same standard offset, so the check holds in any zone.
    EXPECT_EQ(time, FormatIptcTime(created->Value(), StandardUtcOffsetSeconds()));
    EXPECT_EQ(caption, "Harbour at dawn"); // untouched rows keep their value
}

TEST(MetadataEditors, OtherFormatsAreNotEditableAndSaveNothing)
{
    Pages pages;
    const QString folder = test::makeTempFolder();
    const QString png = folder + "/plain.png";
    ASSERT_TRUE(test::writePng(png, test::testPattern(32, 32)));
    // A PNG is not editable; both save commands must leave its bytes unchanged.
    pages.editors->FillMetadataEditors(png);
    EXPECT_FALSE(pages.editors->MetadataEditable());
    const QByteArray before = test::fileBytes(png);
    pages.editors->aSaveEXIFExecute();
    pages.editors->aSaveIPTCExecute();
    EXPECT_EQ(test::fileBytes(png), before);
}

TEST(MetadataEditors, AnUnreadableDateShowsEmptyAndLeavesNoValueOfTheFileBefore)
{
    Pages pages;
    const QString folder = test::makeTempFolder();
    const QString first = taggedJpeg(folder, QStringLiteral("first.jpg"));
    const QString second = folder + "/second.jpg";
    test::JpegSpec spec = test::jpegSpec(32, 32, 1);
    // February 30 can't be read and SubSecTime "x1" is not a number, so both rows show empty.
    spec.exif->dateTimeOriginal = "2008:02:30 10:00:00";
    ASSERT_TRUE(test::writeJpeg(second, spec));
    Metadata data;
    ASSERT_TRUE(data.read(second));
    ASSERT_TRUE(data.setExifText("Exif.Photo.SubSecTime", "x1"));
    ASSERT_TRUE(data.write(second));

    // The first file fills every row, so anything left from it would show after the second.
    pages.editors->FillMetadataEditors(first);
    TVXPropertyEditor *exif = pages.editors->EXIFEditor();
    ASSERT_FALSE(shown(exif, kDateOriginal).isEmpty());
    pages.editors->FillMetadataEditors(second);
    EXPECT_EQ(shown(exif, kDateOriginal), QString());
    EXPECT_EQ(shown(exif, kSubSec), QString());
    // Rows below the bad ones are the second file's, not left from the first.
    EXPECT_EQ(shown(exif, kColorSpace), QString());
    // The second file has no make and no IPTC, so these rows must be empty.
    EXPECT_EQ(shown(exif, kMake), QString());
    EXPECT_EQ(shown(pages.editors->IPTCEditor(), kCaption), QString());
}

TEST(MetadataEditors, PendingChangesAreSavedAutomaticallyOrAfterYesAndDroppedAfterNo)
{
    const QString folder = test::makeTempFolder();
    struct Case {
        bool autoSave;
        bool yes;
        bool written;
        int questions;
    };
    // Auto-save writes without asking; otherwise each editor asks once, so `asked` holds two
    // texts, and Yes writes while No drops the change. Either way nothing is pending afterwards.
    const Case cases[] = { { true, false, true, 0 }, { false, true, true, 1 }, { false, false, false, 1 } };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        Pages pages(c.autoSave);
        pages.answer.yes = c.yes;
        // `n` gives each case its own file and its trace number.
        const QString path = taggedJpeg(folder, QStringLiteral("pending%1.jpg").arg(n++));
        const QByteArray before = test::fileBytes(path);
        pages.editors->FillMetadataEditors(path);
        typeText(pages.editors->EXIFEditor(), kArtist, QStringLiteral("Other"));
        typeText(pages.editors->IPTCEditor(), kCaption, QStringLiteral("Other"));
        pages.editors->SavePendingChanges();
        EXPECT_EQ(pages.answer.asked.size(), c.questions * 2);
        if (c.questions) {
            EXPECT_EQ(pages.answer.asked.at(0), "EXIF information is changed! Save it?");
            EXPECT_EQ(pages.answer.asked.at(1), "IPTC information is changed! Save it?");
        }
        EXPECT_FALSE(pages.editors->ExifChanged());
        EXPECT_FALSE(pages.editors->IptcChanged());
        // The bytes differ only when written, and Artist then reads back "Other", else the
        // original "Ann".
        EXPECT_EQ(test::fileBytes(path) != before, c.written);
        Metadata data;
        ASSERT_TRUE(data.read(path));
        EXPECT_EQ(data.exifText("Exif.Image.Artist"), c.written ? "Other" : "Ann");
    }
}

TEST(MetadataEditors, AWriteThatCannotBeDoneLeavesTheFileAndSaysWhy)
{
    Pages pages;
    const QString folder = test::makeTempFolder();
    const QString path = taggedJpeg(folder);
    const QByteArray before = test::fileBytes(path);
    // A read-only folder: the copy cannot be made beside the file. Root writes anywhere, so the save runs in a
    // child that gives root up.
    pages.editors->FillMetadataEditors(path);
    typeText(pages.editors->EXIFEditor(), kArtist, QStringLiteral("Nobody"));
    const QByteArray home = QFile::encodeName(test::homeFolder());
    // The folder is made read-only in the parent and restored after the child ends, whatever its
    // result.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // The limit of 1 << 30 bytes is far above the file's size, so only the folder's rights stop
    // this write.
    const auto readOnly = test::runUnderFileSizeLimit(qint64(1) << 30, [&pages, &home, &path] {
        // As root the child opens the home folder with 0711 so the other user can pass through it,
        // then drops the group before the user, since after setuid it could no longer change its
        // group. Any failure returns false.
        if (::geteuid() == 0
            && (::chmod(home.constData(), 0711) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return false;
        }
        QSignalSpy childErrors(pages.editors.get(), &TMetadataEditors::ErrorOccurred);
        pages.editors->aSaveEXIFExecute();
        // The save must report one error that starts with the file's path and keep the save button
        // on, so the change can be tried again.
        return childErrors.count() == 1 && childErrors.at(0).at(0).toString().startsWith(path + ": ")
            && pages.editors->SaveExifButton()->isEnabled();
    });
    ::chmod(home.constData(), 0700);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(readOnly, test::ChildResult::True);
    // The parent's file is compared with the bytes from before the attempt.
    EXPECT_EQ(test::fileBytes(path), before);

    // A full disk: the copy cannot be written whole.
    pages.editors->FillMetadataEditors(path);
    typeText(pages.editors->EXIFEditor(), kArtist, QStringLiteral("Nobody"));
    // A limit of half the file's size cuts the copy short, which must give one error.
    const auto result = test::runUnderFileSizeLimit(before.size() / 2, [&pages] {
        QSignalSpy childErrors(pages.editors.get(), &TMetadataEditors::ErrorOccurred);
        pages.editors->aSaveEXIFExecute();
        return childErrors.count() == 1;
    });
    EXPECT_EQ(result, test::ChildResult::True);
    EXPECT_EQ(test::fileBytes(path), before);
    // Hidden files are listed too, so a partial copy left behind would show up.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList("photo.jpg"));
}

TEST(MetadataEditors, IptcIntoAMultiPageTiffKeepsItsPages)
{
    Pages pages;
    const QString folder = test::makeTempFolder();
    ASSERT_TRUE(test::writeTiff(folder + "/one.tif", test::testPattern(40, 30)));
    ASSERT_TRUE(test::writeTiff(folder + "/two.tif", test::quarters(24)));
    const QString path = folder + "/pages.tif";
    // tiffcp joins two one-page TIFFs into a two-page file and must exit with 0.
    ASSERT_EQ(QProcess::execute(QStringLiteral("tiffcp"), { folder + "/one.tif", folder + "/two.tif", path }), 0);
    // tiffsplit writes each page to a file named from the prefix; the files are listed by name.
    auto pagesOf = [&folder](const QString &file, const QString &prefix) {
        EXPECT_EQ(QProcess::execute(QStringLiteral("tiffsplit"), { file, folder + u'/' + prefix }), 0);
        return QDir(folder).entryList({ prefix + u'*' }, QDir::Files, QDir::Name);
    };
    const QStringList before = pagesOf(path, QStringLiteral("before-"));
    ASSERT_EQ(before.size(), 2);
    const QImage firstPage = imaging::load(path);

    pages.editors->FillMetadataEditors(path);
    ASSERT_TRUE(pages.editors->MetadataEditable());
    typeText(pages.editors->IPTCEditor(), kCaption, QStringLiteral("Two pages"));
    pages.editors->aSaveIPTCExecute();

    Metadata data;
    ASSERT_TRUE(data.read(path));
    ASSERT_FALSE(data.iptc().isEmpty());
    EXPECT_EQ(data.iptc().constFirst().value, "Two pages");
    const QStringList after = pagesOf(path, QStringLiteral("after-"));
    ASSERT_EQ(after.size(), 2);
    // The second page must be byte for byte the same; the first page is compared decoded, since
    // the new caption is stored with it.
    EXPECT_EQ(test::fileBytes(folder + u'/' + after[1]), test::fileBytes(folder + u'/' + before[1]));
    EXPECT_EQ(imaging::load(path), firstPage);
}
