/*
 * Builds the File Info summary from the shown file list and the current selection. Selection
 * changes, list clears, list arrivals and refresh requests all reach RefreshFileInfo, which takes
 * the detail list's selection when the 3D view is shown and the grid's otherwise, then runs calc.
 * calc emits MetadataLeaving first. Summarize then merges the records, and show writes them to the
 * widgets under m_fillingFileInfo. The status bar gets the count and size. For exactly one file,
 * the EXIF and IPTC tabs follow whether its format is JPEG or TIFF, and MetadataFileSelected is
 * emitted. m_changingPages keeps these tab changes from overwriting the remembered page.
 */
#include "mainwindow/FileInfoSummary.h"

#include "catalogue/BaseFunc.h"
#include "catalogue/ImageFileList.h"
#include "catalogue/PeopleList.h"
#include "mainwindow/PeopleTags.h"
#include "controls/StarView.h"
#include "core/ExceptionText.h"
#include "core/Helpers.h"
#include "core/Language.h"
#include "mainwindow/AlbumTree.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "platform/imaging/Imaging.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "platform/skin/MessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>

namespace {

const LangText kFilesSelected { kLangStrings, 19, QStringLiteral("Files selected:") };
const LangText kSize { kLangStrings, 20, QStringLiteral("Size:") };
const LangTextTable kTexts { kFilesSelected, kSize };

} // namespace

TFileInfoSummary::TFileInfoSummary(TBrowsing &browsing, TAlbumTree &albums, vimbrel::mainwindow::MainSettings &settings,
    const TFileInfoWidgets &widgets, QWidget *dialogParent)
    : m_browsing(browsing)
    , m_albums(albums)
    , m_settings(settings)
    , m_widgets(widgets)
    , m_dialogParent(dialogParent)
{
    // Each action is parented to this object, so it lives as long as the summary; the object name
    // and shortcut come from the arguments.
    const auto make = [this](QAction *&action, const char *name, QKeyCombination key) {
        action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(QKeySequence(key));
    };
    make(aShowSummaryInfo, "aShowSummaryInfo", Qt::CTRL | Qt::Key_M);
    make(aShowEXIFInfo, "aShowEXIFInfo", Qt::CTRL | Qt::Key_E);
    make(aShowIPTCInfo, "aShowIPTCInfo", Qt::CTRL | Qt::Key_I);
    connect(aShowSummaryInfo, &QAction::triggered, this, &TFileInfoSummary::aShowSummaryInfoExecute);
    connect(aShowEXIFInfo, &QAction::triggered, this, &TFileInfoSummary::aShowEXIFInfoExecute);
    connect(aShowIPTCInfo, &QAction::triggered, this, &TFileInfoSummary::aShowIPTCInfoExecute);

    // The name and catalogue boxes are read-only but stay enabled, so their text can still be
    // selected and scrolled.
    m_widgets.FileName->setReadOnly(true);
    m_widgets.Catalog->setReadOnly(true);
    for (QWidget *box : { static_cast<QWidget *>(m_widgets.FileName), static_cast<QWidget *>(m_widgets.Catalog),
             static_cast<QWidget *>(m_widgets.Caption), static_cast<QWidget *>(m_widgets.Album) }) {
        box->setEnabled(true);
    }
    connect(m_widgets.Pages, &QTabWidget::currentChanged, this, &TFileInfoSummary::pcFileInfoChange);
    // A menu's status tip or a notice that goes away clears the bar; the selection's count comes back then.
    connect(m_widgets.Status, &QStatusBar::messageChanged, this, [this](const QString &message) {
        // Only an empty message restores the text, so a new status tip is never overwritten.
        if (message.isEmpty() && !m_statusText.isEmpty()) {
            m_widgets.Status->showMessage(m_statusText);
        }
    });

    TBrowseViews &views = m_browsing.Views();
    connect(&views, &TBrowseViews::RefreshFileInfoRequested, this, &TFileInfoSummary::RefreshFileInfo);
    connect(&views, &TBrowseViews::SelectionChanged, this, &TFileInfoSummary::RefreshFileInfo);
    connect(&m_browsing.State(), &TBrowsingState::ListCleared, this, &TFileInfoSummary::RefreshFileInfo);
    connect(&m_browsing.State(), &TBrowsingState::ListArrived, this, &TFileInfoSummary::RefreshFileInfo);
    // Starts blank with the metadata tabs hidden; they appear only once calc sees a single JPEG or
    // TIFF file.
    show(TFileInfoValues {});
    m_widgets.Pages->setTabVisible(kExifPage, false);
    m_widgets.Pages->setTabVisible(kIptcPage, false);
}

TFileInfoSummary::~TFileInfoSummary() = default;

void TFileInfoSummary::ApplyLanguage()
{
    aShowSummaryInfo->setText(GetLangText(kLangCaptions, 623, QStringLiteral("Summary")));
    aShowEXIFInfo->setText(GetLangText(kLangCaptions, 624, QStringLiteral("EXIF")));
    aShowIPTCInfo->setText(GetLangText(kLangCaptions, 625, QStringLiteral("IPTC")));
}

QString TFileInfoSummary::StatusText(int count, std::int64_t totalSize)
{
    return GetLangText(kFilesSelected) + QLatin1Char(' ') + QString::number(count) + QStringLiteral("; ")
        + GetLangText(kSize) + QLatin1Char(' ') + FormatFileSize(totalSize);
}

TFileInfoValues TFileInfoSummary::Summarize(const TImageFileList &files, const QList<int> &indexes)
{
    TFileInfoValues values;
    bool sameName = true;
    bool sameCaption = true;
    bool sameRating = true;
    bool sameFolder = true;
    bool sameDimensions = true;
    bool sameAlbum = true;
    bool sameDate = true;
    bool sameSize = true;
    // The counted records go to CommonPeople after the loop, so folders and out-of-range indexes
    // never affect the people row.
    std::vector<const TImageFileInfo *> counted;
    for (int index : indexes) {
        // Out-of-range indexes are skipped silently, so a selection that outlives a shorter list
        // cannot read past its end.
        if (index < 0 || index >= files.Count()) {
            continue;
        }
        const TImageFileInfo *record = files.Objects(index);
        // Null records and folders add nothing to Count or TotalSize.
        if (!record || record->IsFolder) {
            continue;
        }
        // A size not read yet is not shown as "0 x 0".
        const QString dimensions = record->Width > 0 && record->Height > 0
            ? QString::number(record->Width) + QStringLiteral(" x ") + QString::number(record->Height)
            : QStringLiteral("...");
        ++values.Count;
        values.TotalSize += record->FileSize;
        counted.push_back(record);
        // Overwritten for every counted file, so it ends as the last one; with one file it is that
        // file's path.
        values.FilePath = files.Strings(index);
        // The first counted file seeds every field; later files can only blank them.
        if (values.Count == 1) {
            values.FileName = record->FileName;
            values.Caption = record->Caption;
            values.Rating = record->Rating;
            values.FolderID = record->CatalogID;
            values.Dimensions = dimensions;
            values.AlbumID = record->CategoryID;
            values.FileDate = record->FileDate;
            values.FileSize = record->FileSize;
            continue;
        }
        // Once a field is blanked, its flag stays false and it is never compared again. Example:
        // ratings 3, 3, 5 leave Rating 0, and a fourth file rated 3 keeps it 0.
        const auto blank = [](bool &same, bool differs, auto &field, auto empty) {
            if (same && differs) {
                same = false;
                field = empty;
            }
        };
        blank(sameName, record->FileName != values.FileName, values.FileName, QString());
        blank(sameCaption, record->Caption != values.Caption, values.Caption, QString());
        blank(sameRating, record->Rating != values.Rating, values.Rating, 0);
        blank(sameFolder, record->CatalogID != values.FolderID, values.FolderID, 0);
        // Compares the formatted text, so two files whose sizes are both unread ("...") count as
        // equal.
        blank(sameDimensions, dimensions != values.Dimensions, values.Dimensions, QStringLiteral("..."));
        blank(sameAlbum, record->CategoryID != values.AlbumID, values.AlbumID, -1);
        blank(sameDate, record->FileDate != values.FileDate, values.FileDate, 0.0);
        blank(sameSize, record->FileSize != values.FileSize, values.FileSize, std::int64_t(0));
    }
    const TCommonPeople common = CommonPeople(counted);
    values.People = common.People;
    values.PeopleMixed = common.Mixed;
    if (values.Count == 0) {
        values.FilePath.clear();
    }
    return values;
}

void TFileInfoSummary::RefreshFileInfo()
{
    // The 3D view shows the detail list; otherwise the grid's selection is the one that counts.
    if (m_browsing.Views().Is3DShown()) {
        CalcProperties();
    } else {
        CalcThumbProperties();
    }
}

QList<int> TFileInfoSummary::selection(bool detailList) const
{
    const TBrowseViews &views = m_browsing.Views();
    if (!detailList) {
        return views.Grid()->selectedIndexes();
    }
    QList<int> rows;
    for (const QModelIndex &row : views.List()->selectionModel()->selectedRows()) {
        rows.append(row.row());
    }
    // Sorting puts the rows in list order however they were selected, which decides which file
    // ends up as FilePath.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TFileInfoSummary::CalcProperties()
{
    calc(selection(true));
}

void TFileInfoSummary::CalcThumbProperties()
{
    calc(selection(false));
}

void TFileInfoSummary::RefreshValues()
{
    try {
        // Unlike calc, this does not emit MetadataLeaving or touch the tabs, the status text or
        // the metadata fields.
        show(Summarize(m_browsing.State().ShownFiles(), selection(m_browsing.Views().Is3DShown())));
    } catch (...) {
        // A throw inside show could leave the flag raised, and then later user edits would be
        // taken for filling.
        m_fillingFileInfo = false;
        emit ErrorOccurred(QStringLiteral("CalcProperties: ") + ExceptionText(std::current_exception()));
    }
}

void TFileInfoSummary::calc(const QList<int> &indexes)
{
    try {
        // Emitted before anything changes, so the editors still see the previous
        // m_metadataFileName while they settle its edits.
        emit MetadataLeaving();
        const TFileInfoValues values = Summarize(m_browsing.State().ShownFiles(), indexes);
        show(values);
        // Kept so the messageChanged handler can restore it once a status tip or notice clears the
        // bar.
        m_statusText = StatusText(values.Count, values.TotalSize);
        m_widgets.Status->showMessage(m_statusText);
        bool pages = false;
        // With zero or several files the metadata fields keep their previous values; only the tabs
        // are hidden.
        if (values.Count == 1) {
            const auto format = vimbrel::imaging::detectFileFormat(values.FilePath);
            m_metadataFileName = values.FilePath;
            m_metadataFileFormat = int(format);
            m_metadataEditable = format == vimbrel::imaging::Format::Jpeg || format == vimbrel::imaging::Format::Tiff;
            pages = m_metadataEditable;
        }
        // Hiding the current tab or setting the index fires currentChanged; the flag stops
        // pcFileInfoChange from rewriting LastInfoTab meanwhile.
        m_changingPages = true;
        m_widgets.Pages->setTabVisible(kExifPage, pages);
        m_widgets.Pages->setTabVisible(kIptcPage, pages);
        if (values.Count == 1) {
            emit MetadataFileSelected(m_metadataFileName, m_metadataFileFormat, m_metadataEditable);
        }
        const int last = m_settings.LastInfoTab;
        // The saved page is restored only while it is still visible; otherwise the tab widget
        // keeps whatever tab it moved to.
        if (last >= 0 && last < m_widgets.Pages->count() && m_widgets.Pages->isTabVisible(last)) {
            m_widgets.Pages->setCurrentIndex(last);
        }
        m_changingPages = false;
    } catch (...) {
        // Both flags are cleared so that a failure does not leave page choices or box edits
        // ignored afterwards.
        m_changingPages = false;
        m_fillingFileInfo = false;
        emit ErrorOccurred(QStringLiteral("CalcProperties: ") + ExceptionText(std::current_exception()));
    }
}

void TFileInfoSummary::show(const TFileInfoValues &values)
{
    m_widgets.FileName->clear();
    m_fillingFileInfo = true;
    m_widgets.FileName->setText(values.FileName);
    m_widgets.Caption->setText(values.Caption);
    m_widgets.Rating->SetStarsSelected(values.Rating);
    // Folder id 0 means no shared catalogue, so the box is emptied instead of looked up.
    m_widgets.Catalog->setText(values.FolderID != 0 ? GetCatalogPath(values.FolderID) : QString());
    // Long names and paths show their beginning.
    m_widgets.FileName->setCursorPosition(0);
    m_widgets.Catalog->setCursorPosition(0);
    m_widgets.Catalog->setToolTip(m_widgets.Catalog->text());
    m_widgets.Dimensions->setText(values.Dimensions);
    // Album id -1, the blank value, sets index -1, so the combo shows no selection.
    m_widgets.Album->setCurrentIndex(values.AlbumID >= 0 ? m_albums.FindAlbumComboIndex(values.AlbumID) : -1);
    // A date of 0, whether unknown or not shared, shows "..." instead of being converted.
    m_widgets.DateTime->setText(values.FileDate != 0
            ? QLocale::system().toString(vimbrel::db::toQDateTime(values.FileDate), QLocale::ShortFormat)
            : QStringLiteral("..."));
    m_widgets.FileSize->setText(values.FileSize != 0 ? FormatFileSize(values.FileSize) : QStringLiteral("..."));
    m_fillingFileInfo = false;
}

void TFileInfoSummary::pcFileInfoChange(int index)
{
    if (m_changingPages || index < 0) {
        return;
    }
    int position = 0;
    // Stores the count of visible tabs before the chosen one. Example: with tab 1 hidden, choosing
    // tab 2 stores 1.
    for (int i = 0; i < index; ++i) {
        position += m_widgets.Pages->isTabVisible(i) ? 1 : 0;
    }
    m_settings.LastInfoTab = position;
}

void TFileInfoSummary::showPage(int page)
{
    // A hidden page is ignored, e.g. EXIF while the selection is not a single JPEG or TIFF.
    if (!m_widgets.Pages->isTabVisible(page)) {
        return;
    }
    m_widgets.Pages->setCurrentIndex(page);
    m_settings.LastInfoTab = page;
    emit ShowFileInfoRequested();
}

void TFileInfoSummary::aShowSummaryInfoExecute()
{
    showPage(kSummaryPage);
}

void TFileInfoSummary::aShowEXIFInfoExecute()
{
    showPage(kExifPage);
}

void TFileInfoSummary::aShowIPTCInfoExecute()
{
    showPage(kIptcPage);
}
