#pragma once

#include "catalogue/ImageFileList.h"
#include "core/Language.h"
#include "mainwindow/MainSettings.h"

#include <QMainWindow>
#include <QStringList>

#include <cstdint>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QAbstractItemView;
class QModelIndex;

class TfrmSplash;
class TfrmSelectBase;
class TSortObject;
class THistoryList;
class TBrowsing;
class TBrowsingState;
class TAlbumTree;
class TAlbumTreeWidget;
class TAssignCommands;
class TFileInfoSummary;
class TExternalEditors;
class TWallpaperCommands;
namespace vimbrel::metadata {
class TMetadataEditors;
}
namespace vimbrel::controls {
class TStarView;
}
class TFileOperations;
class TImageBoard;
class TProgramClipboard;
class TPeopleTags;
class TFilterPanel;
class TSearchPanel;
class TSearchChoices;
class TView3D;
class TWindowCommands;
class TSidePanel;
class TCatalogueCommands;
class TUpdateButton;
namespace vimbrel::shell {
class MessageReceiver;
class ProgramLauncher;
struct InstanceMessage;
}

// The main window: runs the start-up, keeps the settings, lays out the panels and views, and connects the objects
// that do the work (the browsing part among them). Main thread.
class TfrmDark : public QMainWindow, public ILanguageWindow {
    Q_OBJECT
public:
    // Runs the creation steps, reporting them on splash. When the catalogue file is missing, selectBase is shown
    // modally; when it is still missing afterwards the start-up stops (StartupStopped()) and nothing after that
    // step is made. The splash and the selection window must outlive this window (the entry owns them).
    // commandLineArgument: a file whose folder opens with the file selected at first show; may be empty.
    TfrmDark(TfrmSplash *splash, TfrmSelectBase *selectBase, const QString &commandLineArgument = {},
        QWidget *parent = nullptr);
    // Writes the settings and frees the state (skipped for what a stopped start-up never made).
    ~TfrmDark() override;

    // True when no catalogue was available: the entry ends without the data module and without showing this
    // window.
    bool StartupStopped() const { return m_startupStopped; }

    // The browsing part: its state (the record lists, the sort modes, the current source and folder), the grid and
    // the detail list, and the sources. Made at creation once the settings are read.
    std::unique_ptr<TBrowsing> Browsing;
    TBrowsingState &State() const;
    // The album tree's commands, drags and drops; made with the browsing part.
    TAlbumTree &AlbumTree() const { return *m_albumTree; }
    // The File Info summary of the selection, and the album, rating and caption commands; made with the album
    // tree.
    TFileInfoSummary &FileInfo() const { return *m_fileInfo; }
    TAssignCommands &Assign() const { return *m_assign; }
    // Back and forward history of the folder tree.
    std::unique_ptr<THistoryList> FolderNavHistory;
    // Destinations of copy and move, and the editor's aspect ratios ("width:height"); kept in the settings.
    QStringList &FolderHistory() { return m_settings.History; }
    QStringList &AspectValues() { return m_settings.Vals0; }
    // Writes the changed records of the current source to the catalogue and frees them; a failure is shown once.
    void SaveChangedRecords();
    // After a modal window that may have written picture files of the shown list (editor, viewer, annotation,
    // scan board): changed files are turned back, leave the thumbnail cache and are shown anew.
    void RefreshAfterExternalEdit();

    // The external editors and their menus; made with the browsing part.
    TExternalEditors &ExternalEditors() const { return *m_externalEditors; }
    // The "Set Wallpaper" commands; made with the browsing part.
    TWallpaperCommands &Wallpaper() const { return *m_wallpaper; }
    // The EXIF and IPTC editors of the File Info panel.
    vimbrel::metadata::TMetadataEditors &MetadataEditors() const { return *m_metadata; }

    // Rename, delete, copy and move of pictures; the ImageBoard; the program's clipboard. Made with the browsing
    // part.
    TFileOperations &FileOperations() const { return *m_fileOperations; }
    TImageBoard &ImageBoard() const { return *m_imageBoard; }
    TProgramClipboard &Clipboard() const { return *m_clipboard; }
    // The people of the selected pictures: their chips, the "Tag people" command and the people trees; made with
    // the browsing part.
    TPeopleTags &People() const { return *m_people; }
    // The Filters page (the filter frames and "Use Filter") and the Search page (the search frames and buttons).
    TFilterPanel &FilterPanel() const { return *m_filterPanel; }
    TSearchPanel &SearchPanel() const { return *m_searchPanel; }
    // The 3D view over the detail list; made with the browsing part.
    TView3D &View3D() const { return *m_view3d; }

    // The web pages, help, F1 and About; the "Database" menu's commands; the status bar's update button. Made at
    // creation once a catalogue is known.
    TWindowCommands &WindowCommands() const { return *m_windowCommands; }
    TCatalogueCommands &CatalogueCommands() const { return *m_catalogueCommands; }
    TUpdateButton &UpdateButton() const { return *m_updateButton; }

    // The settings as read at creation; the options and the window's commands change them in memory.
    vimbrel::mainwindow::MainSettings &Settings() { return m_settings; }
    const vimbrel::mainwindow::MainSettings &Settings() const { return m_settings; }

    // Takes the receiver of later starts' messages as a child. Until this window has been shown the receiver
    // keeps them; the first show handles the kept ones, oldest first, and every later one as it arrives.
    void AdoptMessageReceiver(vimbrel::shell::MessageReceiver *receiver);
    vimbrel::shell::MessageReceiver *MessageReceiver() const { return m_receiver; }

    // ---- Messages from outside (main thread) ----
    // Runs the handler of the message's number; other numbers are ignored.
    void HandleInstanceMessage(const vimbrel::shell::InstanceMessage &message);
    // A later start's file: the window comes to the front and the file's folder opens in the folder source with
    // the file selected; the folder shown is read again. A path that is not absolute or whose folder does not
    // exist opens nothing.
    void WMCopyData(const vimbrel::shell::InstanceMessage &message);
    // Reads the shown folder again (folders made or removed under it too); only in the folder source and while
    // no command of this window runs (CommandIdle).
    void WMFolderRefresh();

    // ---- History commands ----
    // Back, forward and up act on the history and tree of the current source; nothing in other sources.
    void aPrevHistoryExecute();
    void aNextHistoryExecute();
    void aUpExecute();
    // Fill the back and forward drop-down menus from the current source's history when they open.
    void PrevMenuPopup();
    void NextMenuPopup();
    // A menu item: its entry becomes current and the tree selects it.
    void FolderHistoryItemClick(int index);
    void AlbumHistoryItemClick(int index);
    // Enabled states and hints of the back, forward and up commands from a history.
    void UpdateHistoryButtons(THistoryList &history);

    // ---- Sorting ----
    // Sorts the shown list by a detail list column (0 to 5) or, with -1, in the custom order, and refills the
    // presentation shown. image: the column's arrow (1 ascending, 2 descending); -1 toggles the direction of the
    // current key's column and starts another column ascending.
    void SortFiles(int column, int image);
    // Sorts SourceFiles by the current context's mode and puts ShownFiles, keeping exactly its entries, in the
    // same order.
    void SortShownFiles();
    // The sort box shows the current context's mode; no item when the box lacks it (custom order outside the
    // folder and album sources).
    void SyncSortCombo();
    // A source starts: the arrows, the "Custom Sort" item (folder and album sources only) and the sort box follow
    // that source's sort context, which becomes current.
    void ShowSortContext(std::uint8_t context);
    void drkListFilesColumnClick(int column);
    void comboSortImagesClick(int index);
    // Custom order by dragging in the grid: a press on a selected thumbnail that moves 5 pixels starts a drag of
    // the selection; dropping it on the grid moves the dragged files there.
    // The index before which a drop at a point of the grid's viewport inserts (the count after the last cell).
    int GridInsertionIndex(const QPoint &viewportPos) const;
    // Moves the selected files of the grid (never folders; they stay first) before the entry at position, numbers
    // the custom order of the folder or album source's records after the new order, and makes the custom order
    // the sort mode.
    void DropOnGrid(int position);

    // ---- Settings helpers ----
    // Captions of the selected node of the folder tree (0) or album tree (1) and its ancestors, root first, joined
    // by backslashes; empty when nothing is selected.
    QString GetSelectionPath(int selectionType) const;
    // Selects the node a selection path names in the tree of "SelectionType"; the deepest matching node's parent
    // when a component does not match.
    void SelectByPath(const QString &path);

    // ---- Panels ----
    void ShowLeftPanel(bool show);
    void ShowRightPanel(bool show);
    void HideLeftPage(int index);
    void HideRightPage(int index);
    void UpdatePanelHeaders();
    // Makes a page's tab visible, activates it and shows its panel.
    void ShowLeftPage(int index);
    void ShowRightPage(int index);

    void ApplyLanguage() override;
    void UpdateCaption();

    // ---- Components ----
    QMenu *VimbrelMenuItem;
    QMenu *editMenu;
    QMenu *viewMenu;
    QMenu *panelsMenu;
    QMenu *helpMenu;
    QMenu *databaseMenu;
    QMenu *openWithMenu;
    QAction *aOptions;
    QAction *aSelectNewDatabase;
    QAction *aBackupDatabase;
    QAction *aFixDatabase;
    QAction *aDVExit;
    QAction *aDVOpenDir;
    QAction *aPrevHistory;
    QAction *aNextHistory;
    QAction *aUp;
    QAction *aShowCatalogs;
    QAction *aShowCategories;
    QAction *aShowTimeline;
    QAction *aShowSearch;
    QAction *aShowFileInfo;
    QAction *aShowImageBoard;
    QAction *aShowFilter;
    QAction *aHelpContents;
    QAction *aVisitWebSite;
    QAction *aFeedback2;
    QAction *aJoinOnFacebook;
    QAction *aAbout;
    QAction *aAddProgs;
    QAction *aExplorerHere;
    QAction *titleButtonsItems0; // "Thumbnails"
    QAction *titleButtonsItems1; // "3D View"

    QToolBar *tbFiles;
    // The tool bar's buttons of the three history commands; back and forward have drop-down menus.
    QToolButton *tbBack;
    QToolButton *tbForward;
    QToolButton *tbUp;
    QMenu *PrevMenu;
    QMenu *NextMenu;
    QWidget *pnlUp;
    QSplitter *splitMain;
    QSplitter *splitLeft;
    QSplitter *splitRight;
    QWidget *pnlLeft;
    QLabel *pnlLeftHeader;
    QToolButton *btnCloseLeftPage;
    QToolButton *btnHideLeftPanel;
    QTabWidget *pcLeft;
    QWidget *tsCatalogs;
    QWidget *tsCategories;
    QWidget *tsTimeLine;
    QWidget *tsSearch;
    QWidget *pnlLeftCommand;
    QToolButton *btnShowLeftPanel;
    QTabBar *tcLeftCommand;
    QWidget *pnlRight;
    QLabel *pnlRightHeader;
    QToolButton *btnCloseRightPage;
    QToolButton *btnHideRightPanel;
    QTabWidget *pcRight;
    QWidget *tsFileInfo;
    QWidget *tsImageBoard;
    QWidget *tsFilter;
    QWidget *pnlRightCommand;
    QToolButton *btnShowRightPanel;
    QTabBar *tcRightCommand;

    // Left pages' contents. The folder tree and the album tree are views their sources give a model to.
    QTreeView *drkTreeFolders;
    QToolBar *toolBarCategories;
    TAlbumTreeWidget *tvCategories;
    QTreeWidget *tvTimeLine;
    QWidget *fbSearch; // the search frames go here (their layout)

    // Centre: the thumbnail page (tool bar and the grid's host) and the 3D page (3D panel host and buttons).
    QStackedWidget *pnlCenter;
    QWidget *pnlThumbs;
    QToolBar *tbThumbsSel;
    QComboBox *comboSortImages;
    QToolButton *btnThumbSizes;
    QWidget *ieMViewHost; // the thumbnail grid goes into its layout
    QLabel *lblThumbsLoading;
    QWidget *pnl3D;
    QWidget *drkGlOut; // the 3D panel's place
    QWidget *pnlButtons;
    QToolButton *btnMovLeft;
    QToolButton *btnMovRight;
    QToolButton *btnRotLeft;
    QToolButton *btnRotRight;
    QToolButton *btnFlipHoriz;
    QToolButton *btnFlipVert;
    QToolButton *btnZoom;
    QWidget *pnlBottom;
    QTreeView *drkListFiles; // the detail list; its source gives the model

    // Right pages' contents.
    QTabWidget *pcFileInfo;
    QWidget *tsSummary;
    QWidget *tsEXIF;
    QWidget *tsIPTC;
    QLabel *lblInfo[9];
    QLineEdit *edFileName;
    QLineEdit *edCaption;
    vimbrel::controls::TStarView *svRating;
    QLineEdit *edCatalog;
    QComboBox *cbCategory;
    QToolButton *btnAddCategory;
    QWidget *miPeopleTags; // the people chips, made by the people part
    QToolButton *btnTagPeople;
    QLabel *lblDimensions;
    QLabel *lblDateTime;
    QLabel *lblFileSize;
    QToolBar *tbImageBoard;
    QTreeWidget *lvImageBoard;
    QCheckBox *cbUseFilter;
    QWidget *fbFilter; // the filter frames go here (their layout)

    QStatusBar *sbMain;
    QToolButton *btnCheck;

    // The two title-bar items: 0 thumbnails, 1 the 3D view. Only the panels change here; filling the view that
    // becomes visible is the views' own work.
    void titleButtonsItems0Click();
    void titleButtonsItems1Click();
    void pnlButtonsResize();
    // Places the File Info summary's labels and boxes.
    void LayoutSummaryPage();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildLayout();
    void BuildLeftPanel();
    void BuildCentre();
    void BuildRightPanel();
    void BuildSummaryPage();

    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();

    void Status(int id, const char *text);
    bool DecideCatalogue();
    void ApplyProgState();
    vimbrel::mainwindow::ProgState CurrentProgState() const;
    void ApplySortModes();
    void StoreSortModes();
    void InitThumbView();
    void StartMessageHandling();
    void FillHistoryMenu(QMenu *menu, bool back);
    // The folder tree's item of a folder path (listing the levels on the way); invalid when no root holds it.
    QModelIndex FolderTreeIndex(const QString &path) const;
    QAbstractItemView *SelectionTree(int selectionType) const;

    std::unique_ptr<TAlbumTree> m_albumTree;
    std::unique_ptr<TFileInfoSummary> m_fileInfo;
    std::unique_ptr<TAssignCommands> m_assign;
    TfrmSplash *m_splash;
    TfrmSelectBase *m_selectBase;
    vimbrel::shell::MessageReceiver *m_receiver = nullptr;
    std::unique_ptr<vimbrel::shell::ProgramLauncher> m_launcher;
    std::unique_ptr<TExternalEditors> m_externalEditors;
    std::unique_ptr<TWallpaperCommands> m_wallpaper;
    std::unique_ptr<vimbrel::metadata::TMetadataEditors> m_metadata;
    std::unique_ptr<TFileOperations> m_fileOperations;
    std::unique_ptr<TImageBoard> m_imageBoard;
    std::unique_ptr<TProgramClipboard> m_clipboard;
    std::unique_ptr<TPeopleTags> m_people;
    std::unique_ptr<TSearchChoices> m_searchChoices;
    std::unique_ptr<TFilterPanel> m_filterPanel;
    std::unique_ptr<TSearchPanel> m_searchPanel;
    std::unique_ptr<TView3D> m_view3d;
    std::unique_ptr<TSidePanel> m_leftSide;
    std::unique_ptr<TSidePanel> m_rightSide;
    std::unique_ptr<TWindowCommands> m_windowCommands;
    std::unique_ptr<TCatalogueCommands> m_catalogueCommands;
    std::unique_ptr<TUpdateButton> m_updateButton;
    QString m_commandLineArgument;
    vimbrel::mainwindow::MainSettings m_settings;
    bool m_startupStopped = false;
    bool m_created = false;
    bool m_shown = false;
    bool m_closed = false;
    // The normal-state bounds and the panel sizes last seen while shown, stored when the window is maximised
    // or a panel is hidden.
    QPoint m_normalPos;
    QSize m_normalSize;
    int m_upHeight = 432;
    // Strings kept for later use by the window's commands.
    QString m_folderText;
    QString m_folderCaption = QStringLiteral("Folder:");
    QString m_albumCaption = QStringLiteral("Album:");
    QString m_searchCaption = QStringLiteral("Search");
    QString m_customSortText = QStringLiteral("Custom Sort");
    QString m_chooseDirectoryText = QStringLiteral("Choose Directory");
    // The grid's drag of its selection: armed by a press on a selected thumbnail, started once the pointer moved.
    bool GridViewportEvent(QEvent *event);
    void ShowInsertLine(int position);
    bool m_pendingDrag = false;
    QPoint m_dragStart;
    QWidget *m_insertLine = nullptr;
};
