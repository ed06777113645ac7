#pragma once

#include "platform/db/DateTime.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTabWidget;
class TAlbumTree;
class TBrowsing;
class TImageFileList;

namespace vimbrel::controls {
class TStarView;
}
namespace vimbrel::mainwindow {
struct MainSettings;
}

// What the selected files have in common: a field the files do not share is blank (empty text, 0, "..." for the
// dimensions, -1 for the album).
struct TFileInfoValues {
    QString FileName;
    QString Caption;
    int Rating = 0;
    std::int32_t FolderID = 0;
    QString Dimensions = QStringLiteral("...");
    std::int32_t AlbumID = -1;
    TDateTime FileDate = 0;
    std::int64_t FileSize = 0;
    // PeopleList indexes tagged on every file, in the first file's order; PeopleMixed when some file has others.
    std::vector<std::int32_t> People;
    bool PeopleMixed = false;
    int Count = 0;
    std::int64_t TotalSize = 0;
    // The full path of the last file counted (the file itself when only one is).
    QString FilePath;
};

// One chip of the people row: the person's name with the catalogue id, or "..." with -1 for people not shared.

// The File Info panel's widgets; the window lays them out and keeps them.
struct TFileInfoWidgets {
    QTabWidget *Pages = nullptr; // Summary, EXIF, IPTC
    QLineEdit *FileName = nullptr;
    QLineEdit *Caption = nullptr;
    vimbrel::controls::TStarView *Rating = nullptr;
    QLineEdit *Catalog = nullptr;
    QComboBox *Album = nullptr;
    QLabel *Dimensions = nullptr;
    QLabel *DateTime = nullptr;
    QLabel *FileSize = nullptr;
    QStatusBar *Status = nullptr;
};

// The File Info panel's summary: whenever the selection changes it shows what the selected files share, the
// count and size of the selection in the status bar, and which metadata pages a single file has. Before that it
// lets the metadata editors settle the edits of the file shown so far (MetadataLeaving). It also runs the page
// commands and remembers the page last chosen. Main thread.
class TFileInfoSummary : public QObject {
    Q_OBJECT
public:
    static constexpr int kSummaryPage = 0;
    static constexpr int kExifPage = 1;
    static constexpr int kIptcPage = 2;

    // Everything given outlives this object.
    TFileInfoSummary(TBrowsing &browsing, TAlbumTree &albums, vimbrel::mainwindow::MainSettings &settings,
        const TFileInfoWidgets &widgets, QWidget *dialogParent);
    ~TFileInfoSummary() override;

    // Ctrl+M, Ctrl+E, Ctrl+I: the page comes to the front and File Info into view (ShowFileInfoRequested).
    QAction *aShowSummaryInfo;
    QAction *aShowEXIFInfo;
    QAction *aShowIPTCInfo;

    void ApplyLanguage();

    // The summary of the detail list's selection (3D view) and of the grid's (thumbnails); RefreshFileInfo runs
    // the one of the presentation shown.
    void CalcProperties();
    void CalcThumbProperties();
    void RefreshFileInfo();
    // The selected records changed (rating, album): the summary shows them again; the selection did not move, so
    // the metadata pages stay as they are.
    void RefreshValues();
    // The values of the files at these indexes of a list; folders are passed over.
    static TFileInfoValues Summarize(const TImageFileList &files, const QList<int> &indexes);
    // "Files selected: 2; Size: 1.5 Kb".
    static QString StatusText(int count, std::int64_t totalSize);

    // Raised while the summary writes its boxes, so their change events are not taken for the user's edits.
    bool FillingFileInfo() const { return m_fillingFileInfo; }

    // The single file last summarised, its format (vimbrel::imaging::Format) and whether its metadata can be
    // written (JPEG or TIFF).
    const QString &MetadataFileName() const { return m_metadataFileName; }
    int MetadataFileFormat() const { return m_metadataFileFormat; }
    bool MetadataEditable() const { return m_metadataEditable; }

    void aShowSummaryInfoExecute();
    void aShowEXIFInfoExecute();
    void aShowIPTCInfoExecute();

signals:
    // The selection moves away from MetadataFileName: its pending metadata edits are saved or dropped now.
    void MetadataLeaving();
    // One file is summarised: the metadata editors fill their pages for it and may hide them.
    void MetadataFileSelected(const QString &fileName, int format, bool editable);
    // A page command wants the File Info page of the right panel in view.
    void ShowFileInfoRequested();
    void ErrorOccurred(const QString &message);

private:
    void show(const TFileInfoValues &values);
    void showPage(int page);
    void pcFileInfoChange(int index);
    // The selected indexes of the detail list (in list order) or of the grid (in selection order).
    QList<int> selection(bool detailList) const;
    void calc(const QList<int> &indexes);

    TBrowsing &m_browsing;
    TAlbumTree &m_albums;
    vimbrel::mainwindow::MainSettings &m_settings;
    TFileInfoWidgets m_widgets;
    QWidget *m_dialogParent;
    bool m_fillingFileInfo = false;
    bool m_changingPages = false;
    QString m_metadataFileName;
    int m_metadataFileFormat = 0;
    bool m_metadataEditable = false;
    QString m_statusText;
};
