#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>

#include <map>
#include <utility>

class QAction;
class QActionGroup;
class QItemSelection;
class QLabel;
class QMenu;
class QModelIndex;
class QSlider;
class QTimer;
class QTreeView;
class TBrowsingState;
class TDetailListModel;
class TImageFileInfo;

namespace vimbrel::mainwindow {
struct MainSettings;
}

namespace vimbrel::imaging {
class ThumbnailGrid;
}

// The two presentations of the shown list and what ties them together: the thumbnail grid (filled from the
// records, turned and marked by them), the detail list (a virtual list over the records), the selection kept in
// step between them and the records under one guard, the thumbnail sizes, the selection commands, and taking
// files out of the views. The window places the grid and gives the detail list's tree view; the 3D view and the
// window's other parts are reached through the hooks. Main thread only.
class TBrowseViews : public QObject {
    Q_OBJECT
public:
    static constexpr int kThumbSizeMin = 80;
    static constexpr int kThumbSizeMax = 180;
    static constexpr int kSizeTimerMs = 400;
    // The edge of the frame pictures that can be scaled; others give no frame.
    static constexpr int kFrameEdge = 120;
    // How many files around the current one are queued for the 3D view's thumbnails.
    static constexpr int kQueueBefore = 50;
    static constexpr int kQueueCount = 100;
    // Selection button pictures, for the window's buttons.
    static constexpr int kSelectAllImage = 11;
    static constexpr int kSelectNoneImage = 12;
    static constexpr int kSelectInvertImage = 13;

    // list: the window's detail list view; it gets the model, its settings and the event handling here. state and
    // settings ("ThumbSize" is read and written here) outlive the views.
    TBrowseViews(
        TBrowsingState &state, vimbrel::mainwindow::MainSettings &settings, QTreeView *list, QObject *parent = nullptr);
    ~TBrowseViews() override;

    // The thumbnail grid ("ieMView"), made here; the window places it. The size control and its menu too.
    vimbrel::imaging::ThumbnailGrid *Grid() const { return m_grid; }
    QTreeView *List() const { return m_list; }
    TDetailListModel *ListModel() const { return m_model; }
    QSlider *ThumbSizeTrack() const { return m_track; }
    QMenu *ThumbSizesMenu() const { return m_sizesMenu; }
    // The grid's "Loading..." label (the window's); shown while a list is read.
    // The label is laid over its parent whole and lets the mouse through.
    void SetLoadingLabel(QLabel *label);
    QLabel *LoadingLabel() const { return m_loadingLabel; }

    // Texts of the loading label while a list is read and when it cannot be read (%1: the reader's message,
    // which names the folder and the reason).
    void SetLoadingTexts(const QString &loading, const QString &error);

    // ---- presentation ----
    // Which presentation is shown. ShowThumbnails and Show3DView fill the one that becomes visible when only the
    // other holds the list; the window switches the panels.
    bool Is3DShown() const { return m_3DShown; }
    void ShowThumbnails();
    void Show3DView();
    // The current index of the shown list (the 3D view's current file, the grid's centred one).
    int CurrentIndex = 0;

    // ---- grid ----
    // Prepares the grid: folder and frame pictures, the thumbnail size from the setting, the size control.
    void InitThumbView();
    // Empties the grid and, when GridFilled is set, fills it from the shown list and selects what the records
    // mark selected.
    void RefillThumbs();
    // Appends every shown entry to the (empty) grid: folders as pictures, files by name.
    void FillThumbs();
    // A record of the shown list changed (rating, album, caption, turn): its grid texts and list row follow.
    void RefreshRecord(int index);
    // A view read the picture's whole size: a record of the shown list that holds another takes it, is marked
    // changed (so it is written back) and its list row is redrawn. Nothing for an index out of range, a folder or
    // an empty size.
    void SetPictureSize(int index, const QSize &size);
    // A W x H frame from a 120 x 120 frame picture: corners kept, edges stretched without filtering, centre
    // black, flattened on the grid's background. Null for a picture of another size.
    static QImage ScaleFrameBitmap(const QImage &picture, int width, int height);
    // Size control: the track's position is the size minus 80; the grid follows 400 ms after the last change.
    void trackThumbSizeChange(int position);
    void timerThumbsTimer();
    // The size menu item marked for a track position (-1 when none): 0, 20, 50, 80, 100.
    static int SizeMenuItemFor(int position);

    // ---- detail list ----
    // Fills the detail list for the 3D view (SceneFilled) and queues its thumbnails around the current index.
    void FillSceneList();
    // Queues the names of the file records around an index for the 3D view's thumbnails.
    void QueueAround(int index);

    // ---- selection ----
    // The first selected entry that is a file, in the shown presentation (in selection order in the grid).
    std::pair<bool, int> FirstSelectedFile() const;
    // The selected entries that are files, as indexes of the shown list: in list order in the 3D view, in
    // selection order in the grid.
    QList<int> SelectedFiles() const;
    // Select all, none or the others, in the shown presentation. Each returns its selection button picture.
    int aSelectAllExecute();
    int aSelectNoneExecute();
    int aSelectInvertExecute();
    bool SyncGuard() const { return m_syncGuard; }

    // ---- filtering ----
    // The shown list is built again from the source list through the filter, and the presentations that hold the
    // list are refilled: the grid keeps the records' selection, the 3D view starts again at the first file.
    void RefilterFiles();

    // ---- taking files out ----
    // Takes the selected files of the shown presentation out of the lists.
    void RemoveSelectedFromView();
    // Takes files (full names) out of the lists and the detail list; the grid is emptied (not filled).
    void RemoveFromView3D(const QStringList &names);
    // Takes grid entries out of the lists and the grid; the detail list is emptied (not filled).
    void RemoveFromThumbs(const QList<int> &indexes);

    // Grid event handlers (public for the window's commands and tests).
    void ieMViewImageSelect(int index);
    void ieMViewImageDeselect(int index);
    void ieMViewDblClick(int index);
    void ieMViewMouseUp();

signals:
    // The selection of the shown presentation changed (after the records were updated).
    void SelectionChanged();
    // The window's commands asked for by the views.
    void ShowFullscreenRequested(); // a file was opened (double click, Return, Space)
    void OpenFolderRequested(const QString &path); // a subfolder was opened
    void OpenParentRequested(); // ".." was opened
    void FocusMoved(int index); // the list's focus moved to a new file: the 3D view follows
    void RefreshFileInfoRequested(); // the selection changed by the mouse or a command
    void DeleteRequested(); // Delete in the list
    void RenameRequested(); // F2 in the list
    void SceneFillRequested(int currentIndex); // the list was filled for the 3D view: prepare and draw
    void SceneCleared(); // the 3D view must reset its scroll and tiles (list emptied)
    void SceneFilesRemoved(); // files left the list shown in 3D: the row closes around the scroll position
    void ErrorOccurred(const QString &message); // for the user

private:
    class Guard;
    friend class Guard;

    TImageFileInfo *recordAt(int index) const;
    void gridSelectionChanged(int index, bool selected);
    void flushGridSelection();
    void listSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void listCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void listModelReset();
    void openEntry(int index);
    bool listEvent(QEvent *event);
    void listCleared(bool loading);
    void listArrived(int currentIndex, bool found);
    void showLoading(const QString &text);
    void applyFrames();
    bool eventFilter(QObject *watched, QEvent *event) override;

    TBrowsingState &m_state;
    vimbrel::mainwindow::MainSettings &m_settings;
    QTreeView *m_list;
    TDetailListModel *m_model;
    vimbrel::imaging::ThumbnailGrid *m_grid;
    QLabel *m_loadingLabel = nullptr;
    QString m_loadingText = QStringLiteral("Loading...");
    QString m_errorText = QStringLiteral("%1");
    bool m_3DShown = false;
    bool m_syncGuard = false;
    // Grid selection changes waiting to be copied to the list, by row (the last state wins).
    std::map<int, bool> m_pendingList;

    QImage m_folderPicture;
    QImage m_folderUpPicture;
    QImage m_frameNormal;
    QImage m_frameSelected;

    QSlider *m_track;
    QMenu *m_sizesMenu;
    QActionGroup *m_sizesGroup;
    QList<QAction *> m_sizeItems;
    QTimer *m_sizeTimer;
};
