/*
 * Builds and runs the main browsing window: menus, a toolbar, two side panels of tabbed pages that
 * fold into narrow command strips, a centre that swaps between a thumbnail grid and a 3D view, and
 * a detail list below. The constructor builds actions, then menus, then widgets, and only then
 * runs FormCreate, because each step fills or wires objects made by the one before. FormCreate
 * reads stored settings, settles which catalogue file to use, and in InitThumbView creates the
 * browsing object and the command objects, wiring their signals to this window. Everything reached
 * through State() or Browsing is valid only after InitThumbView. The first show fills the trees
 * and restores the last selection, closing saves edited records and stops the workers, and
 * destruction writes the window's geometry, sort modes and selection back to the registry.
 */
#include "mainwindow/DarkMain.h"

#include "catalogue/workers/FileFilter.h"
#include "catalogue/workers/SortObject.h"
#include "catalogue/workers/Thumbnails.h"
#include "controls/VXMultiItems.h"
#include "core/FileTypes.h"
#include "core/Helpers.h"
#include "core/HistoryList.h"
#include "core/Language.h"
#include "mainwindow/ExternalEditors.h"
#include "mainwindow/FileNameEdit.h"
#include "mainwindow/FileOperations.h"
#include "mainwindow/ImageBoard.h"
#include "mainwindow/ProgramClipboard.h"
#include "mainwindow/PeopleTags.h"
#include "mainwindow/SearchChoices.h"
#include "mainwindow/filters/FilterFrames.h"
#include "mainwindow/filters/SearchPanel.h"
#include "mainwindow/WallpaperCommands.h"
#include "mainwindow/metadata/MetadataEditors.h"
#include "mainwindow/CatalogueCommands.h"
#include "mainwindow/PanelSplitter.h"
#include "mainwindow/SidePanel.h"
#include "mainwindow/UpdateButton.h"
#include "mainwindow/WindowCommands.h"
#include "mainwindow/WindowTexts.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/AlbumTree.h"
#include "mainwindow/AssignCommands.h"
#include "mainwindow/FileInfoSummary.h"
#include "controls/StarView.h"
#include "mainwindow/browse/AlbumSource.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/DetailListModel.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/browse/ListImages.h"
#include "mainwindow/browse/RefreshAfterEdit.h"
#include "mainwindow/browse/SaveChangedRecords.h"
#include "mainwindow/browse/SearchSource.h"
#include "mainwindow/browse/TimeLineSource.h"
#include "mainwindow/view3d/View3D.h"
#include "platform/gl/GlPanel.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "mainwindow/Splash.h"
#include "platform/registry/Registry.h"
#include "platform/shell/MessageReceiver.h"
#include "platform/shell/ProgramLauncher.h"
#include "platform/skin/MessageBox.h"
#include "platform/skin/SkinManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Texts this window looks up, for the language file of English defaults.
const LangTextTable kTexts {
    { kLangStrings, 0, QStringLiteral("Reading configuration...") },
    { kLangStrings, 1, QStringLiteral("Program initializing...") },
    { kLangStrings, 3, QStringLiteral("Initializing graphics...") },
    { kLangStrings, 4, QStringLiteral("Making cash...") },
    { kLangStrings, 5, QStringLiteral("Loading resources...") },
};

// Fixed width of the strip that stands in for a folded side panel; it holds one show button and a
// vertical tab bar.
constexpr int kCommandStripWidth = 26;
// pnlButtonsResize places the seven 3D buttons this many pixels apart, and centres a row of
// kButtonRowWidth pixels, which equals seven steps of 65.
constexpr int kButtonStep = 65;
constexpr int kButtonRowWidth = 455;

// Looks the caption up by id in the captions table and falls back to the given English text when
// the language file has none.
QString caption(int id, const char *text)
{
    return GetLangText(kLangCaptions, id, QString::fromUtf8(text));
}

// SP_CustomBase works as the "no icon" default here, so callers that pass no pixmap get a plain
// auto-raised button with only its object name set.
QToolButton *makeToolButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    if (icon != QStyle::SP_CustomBase) {
        button->setIcon(button->style()->standardIcon(icon));
    }
    return button;
}

// A bare container whose vertical layout has no margins or spacing; pages made with a null parent
// are reparented when they are added to a tab widget or scroll area.
QWidget *makeHost(QWidget *parent, const char *name)
{
    auto *host = new QWidget(parent);
    host->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return host;
}

// The panel header: the active page's caption with its close and hide buttons.
QWidget *makeHeader(QWidget *parent, QLabel *&label, QToolButton *&closeButton, QToolButton *&hideButton,
    const char *labelName, const char *closeName, const char *hideName, bool hideToLeft)
{
    auto *header = new QWidget(parent);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(6, 2, 2, 2);
    label = new QLabel(header);
    label->setObjectName(QString::fromLatin1(labelName));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    closeButton = makeToolButton(header, closeName, QStyle::SP_TitleBarCloseButton);
    // The hide arrow points toward the edge the panel folds into: left for the left panel, right
    // for the right one.
    hideButton = makeToolButton(header, hideName, hideToLeft ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight);
    layout->addWidget(label, 1);
    layout->addWidget(closeButton);
    layout->addWidget(hideButton);
    return header;
}

// The narrow strip that stands for a hidden panel: its show button above a vertical tab per page.
QWidget *makeCommandStrip(QWidget *parent, QToolButton *&showButton, QTabBar *&tabs, const char *stripName,
    const char *buttonName, const char *tabsName, bool leftSide)
{
    auto *strip = new QWidget(parent);
    strip->setObjectName(QString::fromLatin1(stripName));
    strip->setFixedWidth(kCommandStripWidth);
    auto *layout = new QVBoxLayout(strip);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(2);
    // The show button points into the window, the opposite way to the hide arrow in the panel
    // header.
    showButton = makeToolButton(strip, buttonName, leftSide ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft);
    tabs = new QTabBar(strip);
    tabs->setObjectName(QString::fromLatin1(tabsName));
    // West tabs read from the left edge, East tabs from the right, so each strip's captions face
    // the panel they stand for.
    tabs->setShape(leftSide ? QTabBar::RoundedWest : QTabBar::RoundedEast);
    tabs->setExpanding(false);
    tabs->setDrawBase(false);
    if (leftSide) {
        QFont bold = tabs->font();
        bold.setBold(true);
        tabs->setFont(bold);
    }
    layout->addWidget(showButton, 0, Qt::AlignHCenter);
    layout->addWidget(tabs, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return strip;
}

// Mode number of a sort key and direction: the key, plus 6 when descending; 12 for the custom order.
int sortModeOf(const TSortObject &sort)
{
    const int key = sort.GetSortKey();
    // Keys above 5 all map to 12, so the custom order keeps no direction.
    if (key > 5) {
        return 12;
    }
    // For example, key 3 ascending gives mode 3 and key 3 descending gives mode 9; modes 0 to 11
    // therefore fill the two halves of the sort combo.
    return key + (sort.GetAscending() ? 0 : 6);
}

void setSortMode(TSortObject &sort, int mode)
{
    // The inverse of sortModeOf: mode 8 sets key 2 with descending order, mode 2 sets key 2
    // ascending, and any mode above 11 selects the custom key and leaves the direction as it was.
    if (mode > 11) {
        sort.SetSortKey(TSortObject::KeyCustom);
        return;
    }
    sort.SetSortKey(mode < 6 ? mode : mode - 6);
    sort.SetAscending(mode < 6);
}

} // namespace

// Build order matters: the menus add the actions made first, the layout creates the widgets
// FormCreate reads and the side-panel helpers it uses, and the window is registered for language
// changes before FormCreate starts.
TfrmDark::TfrmDark(TfrmSplash *splash, TfrmSelectBase *selectBase, const QString &commandLineArgument, QWidget *parent)
    : QMainWindow(parent)
    , m_splash(splash)
    , m_selectBase(selectBase)
    , m_launcher(std::make_unique<vimbrel::shell::ProgramLauncher>())
    , m_commandLineArgument(commandLineArgument)
{
    setObjectName(QStringLiteral("frmDark"));
    BuildActions();
    BuildMenus();
    BuildLayout();
    RegisterLanguageWindow(QStringLiteral("TfrmDark"), this);
    FormCreate();
}

// Unregistering first keeps a language change from reaching a window that is being torn down;
// FormDestroy then saves the settings while the widgets still exist.
TfrmDark::~TfrmDark()
{
    UnregisterLanguageWindow(this);
    FormDestroy();
}

// ---------------------------------------------------------------------------------------------------------------
// Building the window

void TfrmDark::BuildActions()
{
    // Each action is parented to the window, so Qt deletes it with the window; the object name is
    // set as well as the English text.
    const auto make = [this](QAction *&action, const char *name, const char *text) {
        action = new QAction(QString::fromUtf8(text), this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    make(aOptions, "aOptions", "Options...");
    make(aSelectNewDatabase, "aSelectNewDatabase", "Select new database...");
    make(aBackupDatabase, "aBackupDatabase", "Backup database...");
    make(aFixDatabase, "aFixDatabase", "Fix current database");
    make(aDVExit, "aDVExit", "Exit");
    make(aDVOpenDir, "aDVOpenDir", "Open Directory...");
    make(aPrevHistory, "aPrevHistory", "Back in History");
    make(aNextHistory, "aNextHistory", "Forward in History");
    make(aUp, "aUp", "Up");
    make(aShowCatalogs, "aShowCatalogs", "Folders");
    make(aShowCategories, "aShowCategories", "Albums");
    make(aShowTimeline, "aShowTimeline", "TimeLine");
    make(aShowSearch, "aShowSearch", "Search");
    make(aShowFileInfo, "aShowFileInfo", "File Info");
    make(aShowImageBoard, "aShowImageBoard", "ImageBoard");
    make(aShowFilter, "aShowFilter", "Filters");
    make(aHelpContents, "aHelpContents", "Contents");
    make(aVisitWebSite, "aVisitWebSite", "Vimbrel Home Page");
    make(aFeedback2, "aFeedback2", "Write to Vimbrel support");
    make(aJoinOnFacebook, "aJoinOnFacebook", "Join us on Facebook");
    make(aAbout, "aAbout", "About");
    make(aAddProgs, "aAddProgs", "Add/Remove Programs");
    make(aExplorerHere, "aExplorerHere", "Open File Manager here");
    make(titleButtonsItems0, "titleButtonsItems0", "Thumbnails");
    make(titleButtonsItems1, "titleButtonsItems1", "3D View");

    // Only the navigation and options commands get standard icons; the rest show text in the
    // menus.
    const QStyle *st = style();
    aPrevHistory->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
    aNextHistory->setIcon(st->standardIcon(QStyle::SP_ArrowForward));
    aUp->setIcon(st->standardIcon(QStyle::SP_FileDialogToParent));
    aDVOpenDir->setIcon(st->standardIcon(QStyle::SP_DirOpenIcon));
    aOptions->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    // Exit gets Alt+X as its shortcut.
    aDVExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));

    // Commands whose windows do not exist here stay disabled; the others are enabled as their parts are wired.
    for (QAction *inert : { aOptions, aSelectNewDatabase, aBackupDatabase, aFixDatabase, aDVOpenDir, aPrevHistory,
             aNextHistory, aUp, aHelpContents, aVisitWebSite, aFeedback2, aJoinOnFacebook, aAbout }) {
        // InitThumbView enables Open Directory again and connects it; the history commands get
        // their handlers there too.
        inert->setEnabled(false);
    }

    titleButtonsItems0->setCheckable(true);
    titleButtonsItems1->setCheckable(true);
    // A QActionGroup is exclusive by default, so checking one presentation unchecks the other.
    auto *views = new QActionGroup(this);
    views->addAction(titleButtonsItems0);
    views->addAction(titleButtonsItems1);
    connect(titleButtonsItems0, &QAction::triggered, this, &TfrmDark::titleButtonsItems0Click);
    connect(titleButtonsItems1, &QAction::triggered, this, &TfrmDark::titleButtonsItems1Click);
    connect(aDVExit, &QAction::triggered, this, &QWidget::close);
    // The page indexes here match the order in which BuildLeftPanel and BuildRightPanel add their
    // tabs: Folders 0, Albums 1, TimeLine 2, Search 3 on the left; File Info 0, ImageBoard 1,
    // Filters 2 on the right.
    connect(aShowCatalogs, &QAction::triggered, this, [this] { ShowLeftPage(0); });
    connect(aShowCategories, &QAction::triggered, this, [this] { ShowLeftPage(1); });
    connect(aShowTimeline, &QAction::triggered, this, [this] { ShowLeftPage(2); });
    connect(aShowSearch, &QAction::triggered, this, [this] { ShowLeftPage(3); });
    connect(aShowFileInfo, &QAction::triggered, this, [this] { ShowRightPage(0); });
    connect(aShowImageBoard, &QAction::triggered, this, [this] { ShowRightPage(1); });
    connect(aShowFilter, &QAction::triggered, this, [this] { ShowRightPage(2); });
}

void TfrmDark::BuildMenus()
{
    QMenuBar *bar = menuBar();
    VimbrelMenuItem = bar->addMenu(QStringLiteral("Vimbrel"));
    VimbrelMenuItem->setObjectName(QStringLiteral("VimbrelMenuItem"));
    VimbrelMenuItem->addAction(aDVOpenDir);
    VimbrelMenuItem->addSeparator();
    // The database submenu is created inside the first menu, between Open Directory and Options.
    databaseMenu = VimbrelMenuItem->addMenu(QStringLiteral("Database"));
    databaseMenu->setObjectName(QStringLiteral("databaseMenu"));
    databaseMenu->addAction(aSelectNewDatabase);
    databaseMenu->addAction(aBackupDatabase);
    databaseMenu->addAction(aFixDatabase);
    VimbrelMenuItem->addAction(aOptions);
    VimbrelMenuItem->addSeparator();
    VimbrelMenuItem->addAction(aDVExit);

    editMenu = bar->addMenu(QStringLiteral("Edit"));
    editMenu->setObjectName(QStringLiteral("editMenu"));
    // External programs are inserted before the last item (Add/Remove Programs), with a separator.
    openWithMenu = editMenu->addMenu(QStringLiteral("Open With External Program"));
    openWithMenu->setObjectName(QStringLiteral("openWithMenu"));
    openWithMenu->addAction(aAddProgs);
    editMenu->addAction(aExplorerHere);

    // The View menu shares the two checkable presentation actions with the corner toolbar, so both
    // show the same checked state.
    viewMenu = bar->addMenu(QStringLiteral("View"));
    viewMenu->setObjectName(QStringLiteral("viewMenu"));
    viewMenu->addAction(titleButtonsItems0);
    viewMenu->addAction(titleButtonsItems1);
    viewMenu->addSeparator();
    panelsMenu = viewMenu->addMenu(QStringLiteral("Show"));
    panelsMenu->setObjectName(QStringLiteral("panelsMenu"));
    for (QAction *a : { aShowCatalogs, aShowCategories, aShowTimeline, aShowSearch }) {
        panelsMenu->addAction(a);
    }
    panelsMenu->addSeparator();
    for (QAction *a : { aShowFileInfo, aShowImageBoard, aShowFilter }) {
        panelsMenu->addAction(a);
    }

    helpMenu = bar->addMenu(QStringLiteral("Help"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    helpMenu->addAction(aHelpContents);
    helpMenu->addSeparator();
    helpMenu->addAction(aVisitWebSite);
    helpMenu->addAction(aFeedback2);
    helpMenu->addAction(aJoinOnFacebook);
    helpMenu->addSeparator();
    helpMenu->addAction(aAbout);

    // The two presentation items sit at the right of the menu bar, where the title bar held them.
    auto *titleButtons = new QToolBar(this);
    titleButtons->setObjectName(QStringLiteral("titleButtons"));
    titleButtons->setToolButtonStyle(Qt::ToolButtonTextOnly);
    titleButtons->addAction(titleButtonsItems0);
    titleButtons->addAction(titleButtonsItems1);
    bar->setCornerWidget(titleButtons, Qt::TopRightCorner);

    // The files toolbar is fixed in place; its buttons come from the actions added to it.
    tbFiles = addToolBar(QStringLiteral("Files"));
    tbFiles->setObjectName(QStringLiteral("tbFiles"));
    tbFiles->setMovable(false);
    tbFiles->setIconSize(QSize(20, 20));
    tbFiles->addAction(aPrevHistory);
    tbFiles->addAction(aNextHistory);
    tbFiles->addAction(aUp);
    // widgetForAction gives the tool button the toolbar created for an action; the buttons are
    // named and later given history drop-down menus.
    tbBack = qobject_cast<QToolButton *>(tbFiles->widgetForAction(aPrevHistory));
    tbForward = qobject_cast<QToolButton *>(tbFiles->widgetForAction(aNextHistory));
    tbUp = qobject_cast<QToolButton *>(tbFiles->widgetForAction(aUp));
    tbBack->setObjectName(QStringLiteral("tbBack"));
    tbForward->setObjectName(QStringLiteral("tbForward"));
    tbUp->setObjectName(QStringLiteral("tbUp"));
    // Both history menus start empty and are filled by PrevMenuPopup and NextMenuPopup just before
    // they open.
    PrevMenu = new QMenu(this);
    PrevMenu->setObjectName(QStringLiteral("PrevMenu"));
    NextMenu = new QMenu(this);
    NextMenu->setObjectName(QStringLiteral("NextMenu"));
    tbBack->setMenu(PrevMenu);
    tbForward->setMenu(NextMenu);
    // With MenuButtonPopup a click on the button runs the history action, while the arrow beside
    // it opens the list of earlier or later places.
    tbBack->setPopupMode(QToolButton::MenuButtonPopup);
    tbForward->setPopupMode(QToolButton::MenuButtonPopup);
    connect(PrevMenu, &QMenu::aboutToShow, this, &TfrmDark::PrevMenuPopup);
    connect(NextMenu, &QMenu::aboutToShow, this, &TfrmDark::NextMenuPopup);
    tbFiles->addSeparator();
    tbFiles->addAction(aDVOpenDir);
    tbFiles->addAction(aOptions);
}

void TfrmDark::BuildLayout()
{
    // The vertical splitter holds the upper part (side panels and centre) above the detail list;
    // children cannot be collapsed, so dragging a handle never shrinks a pane to nothing.
    splitMain = new QSplitter(Qt::Vertical, this);
    splitMain->setObjectName(QStringLiteral("splitMain"));
    splitMain->setChildrenCollapsible(false);
    setCentralWidget(splitMain);

    pnlUp = new QWidget(splitMain);
    pnlUp->setObjectName(QStringLiteral("pnlUp"));
    auto *upLayout = new QHBoxLayout(pnlUp);
    upLayout->setContentsMargins(0, 0, 0, 0);
    upLayout->setSpacing(0);

    // The strips are built before the panels because BuildLeftPanel and BuildRightPanel add one
    // tab per page to tcLeftCommand and tcRightCommand.
    pnlLeftCommand = makeCommandStrip(
        pnlUp, btnShowLeftPanel, tcLeftCommand, "pnlLeftCommand", "btnShowLeftPanel", "tcLeftCommand", true);
    pnlRightCommand = makeCommandStrip(
        pnlUp, btnShowRightPanel, tcRightCommand, "pnlRightCommand", "btnShowRightPanel", "tcRightCommand", false);

    // The splitters nest: splitLeft holds the left panel and splitRight, and splitRight holds the
    // centre and the right panel, so each side panel has its own handle. splitRight is made
    // without a parent and gets one when it is added to splitLeft.
    splitLeft = new TPanelSplitter(Qt::Horizontal, pnlUp);
    splitLeft->setObjectName(QStringLiteral("splitLeft"));
    splitLeft->setChildrenCollapsible(false);
    splitRight = new TPanelSplitter(Qt::Horizontal);
    splitRight->setObjectName(QStringLiteral("splitRight"));
    splitRight->setChildrenCollapsible(false);

    // The panel headers, page widgets and centre must exist before the TSidePanel helpers below
    // are given them.
    BuildLeftPanel();
    BuildCentre();
    BuildRightPanel();

    splitLeft->addWidget(pnlLeft);
    splitLeft->addWidget(splitRight);
    splitRight->addWidget(pnlCenter);
    splitRight->addWidget(pnlRight);
    // The side panels keep their widths when the window is resized; only the centre grows or
    // shrinks.
    splitLeft->setStretchFactor(0, 0);
    splitLeft->setStretchFactor(1, 1);
    splitRight->setStretchFactor(0, 1);
    splitRight->setStretchFactor(1, 0);
    pnlLeft->setMinimumWidth(100);
    pnlRight->setMinimumWidth(100);
    // The number after the splitter is the panel's position in it: pnlLeft is widget 0 of
    // splitLeft and pnlRight is widget 1 of splitRight, matching the addWidget calls above.
    m_leftSide = std::make_unique<TSidePanel>(
        TSidePanel::Parts { pnlLeft, pnlLeftCommand, pcLeft, splitLeft, 0, btnShowLeftPanel, pnlLeftHeader }, 254);
    m_rightSide = std::make_unique<TSidePanel>(
        TSidePanel::Parts { pnlRight, pnlRightCommand, pcRight, splitRight, 1, btnShowRightPanel, pnlRightHeader },
        223);

    // The strips sit at the outer edges with the splitters stretching between them.
    upLayout->addWidget(pnlLeftCommand);
    upLayout->addWidget(splitLeft, 1);
    upLayout->addWidget(pnlRightCommand);

    pnlBottom = makeHost(splitMain, "pnlBottom");
    // A flat list with uniform row heights, so the view does not measure each row; several rows
    // can be selected with Shift and Ctrl.
    drkListFiles = new QTreeView(pnlBottom);
    drkListFiles->setObjectName(QStringLiteral("drkListFiles"));
    drkListFiles->setRootIsDecorated(false);
    drkListFiles->setUniformRowHeights(true);
    drkListFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pnlBottom->layout()->addWidget(drkListFiles);

    splitMain->addWidget(pnlUp);
    splitMain->addWidget(pnlBottom);
    // The upper part keeps its height; the detail list takes what the window gains or loses.
    splitMain->setStretchFactor(0, 0);
    splitMain->setStretchFactor(1, 1);

    sbMain = statusBar();
    sbMain->setObjectName(QStringLiteral("sbMain"));
    // The update button sits at the right of the status bar as a permanent widget, so temporary
    // messages do not cover it; TUpdateButton drives it.
    btnCheck = new QToolButton(sbMain);
    btnCheck->setObjectName(QStringLiteral("btnCheck"));
    btnCheck->setMinimumWidth(200);
    sbMain->addPermanentWidget(btnCheck);
    m_updateButton = std::make_unique<TUpdateButton>(btnCheck);

    // A double click on a panel's splitter hides the panel.
    connect(static_cast<TPanelSplitter *>(splitLeft), &TPanelSplitter::DoubleClicked, this,
        [this] { ShowLeftPanel(false); });
    connect(static_cast<TPanelSplitter *>(splitRight), &TPanelSplitter::DoubleClicked, this,
        [this] { ShowRightPanel(false); });

    // The close buttons in the headers close the page currently in front, just as the close cross
    // on that page's tab does.
    connect(btnHideLeftPanel, &QToolButton::clicked, this, [this] { ShowLeftPanel(false); });
    connect(btnShowLeftPanel, &QToolButton::clicked, this, [this] { ShowLeftPanel(true); });
    connect(btnHideRightPanel, &QToolButton::clicked, this, [this] { ShowRightPanel(false); });
    connect(btnShowRightPanel, &QToolButton::clicked, this, [this] { ShowRightPanel(true); });
    connect(btnCloseLeftPage, &QToolButton::clicked, this, [this] { HideLeftPage(pcLeft->currentIndex()); });
    connect(btnCloseRightPage, &QToolButton::clicked, this, [this] { HideRightPage(pcRight->currentIndex()); });
    connect(pcLeft, &QTabWidget::tabCloseRequested, this, &TfrmDark::HideLeftPage);
    connect(pcRight, &QTabWidget::tabCloseRequested, this, &TfrmDark::HideRightPage);
    // Changing the front page on either side refreshes both headers, so each header always names
    // the page it sits above.
    connect(pcLeft, &QTabWidget::currentChanged, this, &TfrmDark::UpdatePanelHeaders);
    connect(pcRight, &QTabWidget::currentChanged, this, &TfrmDark::UpdatePanelHeaders);
    // A tab index on a command strip is the same as the page index in its tab widget, because both
    // were filled in the same order.
    connect(tcLeftCommand, &QTabBar::tabBarClicked, this, &TfrmDark::ShowLeftPage);
    connect(tcRightCommand, &QTabBar::tabBarClicked, this, &TfrmDark::ShowRightPage);
}

void TfrmDark::BuildLeftPanel()
{
    pnlLeft = new QWidget;
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    auto *layout = new QVBoxLayout(pnlLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader(pnlLeft, pnlLeftHeader, btnCloseLeftPage, btnHideLeftPanel, "pnlLeftHeader",
        "btnCloseLeftPage", "btnHideLeftPanel", true));

    // Tabs sit at the bottom of the panel and can be closed; closing one goes through
    // HideLeftPage.
    pcLeft = new QTabWidget(pnlLeft);
    pcLeft->setObjectName(QStringLiteral("pcLeft"));
    pcLeft->setTabPosition(QTabWidget::South);
    pcLeft->setTabsClosable(true);
    pcLeft->setDocumentMode(true);
    layout->addWidget(pcLeft, 1);

    // Pages are made without a parent; addTab reparents them into pcLeft.
    tsCatalogs = makeHost(nullptr, "tsCatalogs");
    drkTreeFolders = new QTreeView(tsCatalogs);
    drkTreeFolders->setObjectName(QStringLiteral("drkTreeFolders"));
    drkTreeFolders->setHeaderHidden(true);
    tsCatalogs->layout()->addWidget(drkTreeFolders);

    tsCategories = makeHost(nullptr, "tsCategories");
    toolBarCategories = new QToolBar(tsCategories);
    toolBarCategories->setObjectName(QStringLiteral("toolBarCategories"));
    toolBarCategories->setIconSize(QSize(16, 16));
    tvCategories = new TAlbumTreeWidget(tsCategories);
    tvCategories->setObjectName(QStringLiteral("tvCategories"));
    tsCategories->layout()->addWidget(toolBarCategories);
    tsCategories->layout()->addWidget(tvCategories);

    tsTimeLine = makeHost(nullptr, "tsTimeLine");
    tvTimeLine = new QTreeWidget(tsTimeLine);
    tvTimeLine->setObjectName(QStringLiteral("tvTimeLine"));
    tvTimeLine->setHeaderHidden(true);
    tsTimeLine->layout()->addWidget(tvTimeLine);

    tsSearch = makeHost(nullptr, "tsSearch");
    // fbSearch stays empty until InitThumbView hands it to TSearchPanel.
    fbSearch = makeHost(tsSearch, "fbSearch");
    tsSearch->layout()->addWidget(fbSearch);

    pcLeft->addTab(tsCatalogs, QStringLiteral("Folders"));
    pcLeft->addTab(tsCategories, QStringLiteral("Albums"));
    pcLeft->addTab(tsTimeLine, QStringLiteral("TimeLine"));
    pcLeft->addTab(tsSearch, QStringLiteral("Search"));
    // The icons are read with a running index in the order of the texts below, so both lists must
    // stay the same length and order as the pcLeft tabs.
    const QStyle::StandardPixmap leftIcons[] = { QStyle::SP_DirIcon, QStyle::SP_DirLinkIcon,
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogContentsView };
    int tab = 0;
    for (const char *text : { "Folders", "Albums", "TimeLine", "Search" }) {
        tcLeftCommand->addTab(style()->standardIcon(leftIcons[tab++]), QString::fromLatin1(text));
    }
}

void TfrmDark::BuildCentre()
{
    // Page 0 of the stack is the thumbnail grid and page 1 the 3D view; the presentation commands
    // switch between them with setCurrentWidget.
    pnlCenter = new QStackedWidget;
    pnlCenter->setObjectName(QStringLiteral("pnlCenter"));

    pnlThumbs = makeHost(pnlCenter, "pnlThumbs");
    tbThumbsSel = new QToolBar(pnlThumbs);
    tbThumbsSel->setObjectName(QStringLiteral("tbThumbsSel"));
    tbThumbsSel->setIconSize(QSize(16, 16));
    comboSortImages = new QComboBox(tbThumbsSel);
    comboSortImages->setObjectName(QStringLiteral("comboSortImages"));
    comboSortImages->setMinimumContentsLength(12);
    btnThumbSizes = makeToolButton(tbThumbsSel, "btnThumbSizes", QStyle::SP_FileDialogListView);
    // The expanding spacer pushes the sort combo and the size button to the right edge of the
    // toolbar.
    auto *spacer = new QWidget(tbThumbsSel);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tbThumbsSel->addWidget(spacer);
    tbThumbsSel->addWidget(comboSortImages);
    tbThumbsSel->addWidget(btnThumbSizes);
    // Sorting and thumbnail sizes are run by the grid and the sorting commands once the views exist.
    comboSortImages->setEnabled(false);
    btnThumbSizes->setEnabled(false);
    // The grid itself is added to this grey host in InitThumbView.
    ieMViewHost = makeHost(pnlThumbs, "ieMViewHost");
    ieMViewHost->setAutoFillBackground(true);
    QPalette gridPalette = ieMViewHost->palette();
    gridPalette.setColor(QPalette::Window, QColor(83, 83, 83));
    ieMViewHost->setPalette(gridPalette);
    // The loading label is a child of the host rather than in its layout; InitThumbView raises it
    // above the grid once the grid is in place.
    lblThumbsLoading = new QLabel(QStringLiteral("Loading..."), ieMViewHost);
    lblThumbsLoading->setObjectName(QStringLiteral("lblThumbsLoading"));
    lblThumbsLoading->setAlignment(Qt::AlignCenter);
    lblThumbsLoading->hide();
    pnlThumbs->layout()->addWidget(tbThumbsSel);
    pnlThumbs->layout()->addWidget(ieMViewHost);
    // Index 1 is the grid host, so it takes all spare height while the toolbar keeps its own.
    static_cast<QVBoxLayout *>(pnlThumbs->layout())->setStretch(1, 1);

    pnl3D = makeHost(pnlCenter, "pnl3D");
    // drkGlOut gets an empty zero-margin layout now; InitThumbView puts the 3D widget into it.
    drkGlOut = new QWidget(pnl3D);
    drkGlOut->setObjectName(QStringLiteral("drkGlOut"));
    drkGlOut->setAutoFillBackground(true);
    QPalette glPalette = drkGlOut->palette();
    glPalette.setColor(QPalette::Window, Qt::black);
    drkGlOut->setPalette(glPalette);
    drkGlOut->setLayout(new QVBoxLayout);
    drkGlOut->layout()->setContentsMargins(0, 0, 0, 0);
    pnlButtons = new QWidget(pnl3D);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    // 36 pixels high, leaving room for the 32-pixel buttons centred inside.
    pnlButtons->setFixedHeight(36);
    // The buttons and their icons are two parallel lists of seven; the loop reads the icons with a
    // running index, so both must keep the same order and length.
    const std::pair<QToolButton **, const char *> buttons[] = { { &btnMovLeft, "btnMovLeft" },
        { &btnMovRight, "btnMovRight" }, { &btnRotLeft, "btnRotLeft" }, { &btnRotRight, "btnRotRight" },
        { &btnFlipHoriz, "btnFlipHoriz" }, { &btnFlipVert, "btnFlipVert" }, { &btnZoom, "btnZoom" } };
    const QStyle::StandardPixmap icons[] = { QStyle::SP_MediaSeekBackward, QStyle::SP_MediaSeekForward,
        QStyle::SP_BrowserReload, QStyle::SP_BrowserReload, QStyle::SP_ToolBarHorizontalExtensionButton,
        QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_FileDialogContentsView };
    int i = 0;
    // The loop writes each new button into the member that the pair points at.
    for (const auto &[member, name] : buttons) {
        *member = makeToolButton(pnlButtons, name, icons[i++]);
        (*member)->setFixedSize(32, 32);
        // The 3D view's commands drive these buttons.
        (*member)->setEnabled(false);
    }
    // The buttons are not in a layout: the window watches the strip's resize events and places
    // them by hand in pnlButtonsResize.
    pnlButtons->installEventFilter(this);
    pnl3D->layout()->addWidget(drkGlOut);
    pnl3D->layout()->addWidget(pnlButtons);
    // Index 0 is the 3D host, which takes the spare height above the fixed button row.
    static_cast<QVBoxLayout *>(pnl3D->layout())->setStretch(0, 1);

    pnlCenter->addWidget(pnlThumbs);
    pnlCenter->addWidget(pnl3D);
}

void TfrmDark::BuildRightPanel()
{
    pnlRight = new QWidget;
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    auto *layout = new QVBoxLayout(pnlRight);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader(pnlRight, pnlRightHeader, btnCloseRightPage, btnHideRightPanel, "pnlRightHeader",
        "btnCloseRightPage", "btnHideRightPanel", false));

    pcRight = new QTabWidget(pnlRight);
    pcRight->setObjectName(QStringLiteral("pcRight"));
    pcRight->setTabPosition(QTabWidget::South);
    pcRight->setTabsClosable(true);
    pcRight->setDocumentMode(true);
    layout->addWidget(pcRight, 1);

    tsFileInfo = makeHost(nullptr, "tsFileInfo");
    // The File Info page holds its own tab widget with the Summary, EXIF and IPTC pages.
    pcFileInfo = new QTabWidget(tsFileInfo);
    pcFileInfo->setObjectName(QStringLiteral("pcFileInfo"));
    pcFileInfo->setDocumentMode(true);
    tsFileInfo->layout()->addWidget(pcFileInfo);
    // tsSummary must exist before the scroll area below wraps it.
    BuildSummaryPage();
    tsEXIF = makeHost(nullptr, "tsEXIF");
    tsIPTC = makeHost(nullptr, "tsIPTC");
    for (QWidget *page : { tsEXIF, tsIPTC }) {
        page->layout()->setContentsMargins(0, 0, 0, 0);
        page->layout()->setSpacing(0);
    }
    m_metadata = std::make_unique<vimbrel::metadata::TMetadataEditors>(tsEXIF, tsIPTC, true, true);
    // The summary is taller than a short panel: it scrolls.
    auto *summaryScroll = new QScrollArea;
    summaryScroll->setObjectName(QStringLiteral("sbSummary"));
    summaryScroll->setFrameShape(QFrame::NoFrame);
    // The summary follows the panel width and has no horizontal scroll bar, so the width
    // LayoutSummaryPage reads from tsSummary is the width the user sees.
    summaryScroll->setWidgetResizable(true);
    summaryScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    summaryScroll->setWidget(tsSummary);
    pcFileInfo->addTab(summaryScroll, QStringLiteral("Summary"));
    pcFileInfo->addTab(tsEXIF, QStringLiteral("EXIF"));
    pcFileInfo->addTab(tsIPTC, QStringLiteral("IPTC"));

    tsImageBoard = makeHost(nullptr, "tsImageBoard");
    tbImageBoard = new QToolBar(tsImageBoard);
    tbImageBoard->setObjectName(QStringLiteral("tbImageBoard"));
    tbImageBoard->setIconSize(QSize(16, 16));
    tsImageBoard->layout()->addWidget(tbImageBoard);
    lvImageBoard = new QTreeWidget(tsImageBoard);
    lvImageBoard->setObjectName(QStringLiteral("lvImageBoard"));
    lvImageBoard->setRootIsDecorated(false);
    lvImageBoard->setHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Directory") });
    tsImageBoard->layout()->addWidget(lvImageBoard);

    tsFilter = makeHost(nullptr, "tsFilter");
    // The check box sits above the filter host, which takes the remaining height through the
    // stretch set below.
    cbUseFilter = new QCheckBox(QStringLiteral("Use Filter"), tsFilter);
    cbUseFilter->setObjectName(QStringLiteral("cbUseFilter"));
    fbFilter = makeHost(tsFilter, "fbFilter");
    tsFilter->layout()->addWidget(cbUseFilter);
    tsFilter->layout()->addWidget(fbFilter);
    static_cast<QVBoxLayout *>(tsFilter->layout())->setStretch(1, 1);
    tsFilter->layout()->setContentsMargins(6, 6, 6, 6);

    pcRight->addTab(tsFileInfo, QStringLiteral("File Info"));
    pcRight->addTab(tsImageBoard, QStringLiteral("ImageBoard"));
    pcRight->addTab(tsFilter, QStringLiteral("Filters"));
    // As on the left, the icons are read in the order of the texts and must match the pcRight
    // tabs.
    const QStyle::StandardPixmap rightIcons[]
        = { QStyle::SP_FileDialogInfoView, QStyle::SP_DesktopIcon, QStyle::SP_FileDialogListView };
    int tab = 0;
    for (const char *text : { "File Info", "ImageBoard", "Filters" }) {
        tcRightCommand->addTab(style()->standardIcon(rightIcons[tab++]), QString::fromLatin1(text));
    }
}

void TfrmDark::BuildSummaryPage()
{
    // The summary widgets get no layout; the page's resize events reach the window's event filter,
    // which places them with LayoutSummaryPage.
    tsSummary = new QWidget;
    tsSummary->setObjectName(QStringLiteral("tsSummary"));
    tsSummary->installEventFilter(this);
    // Nine captions, with index 5 being "People:"; ApplyLanguage relabels them by these same
    // indexes.
    const char *labels[] = {
        "File Name:", "Caption:", "Rating:", "Folder:", "Album:", "People:", "Dimensions:", "File Date:", "File Size:"
    };
    for (int i = 0; i < 9; ++i) {
        lblInfo[i] = new QLabel(QString::fromLatin1(labels[i]), tsSummary);
        lblInfo[i]->setObjectName(QStringLiteral("lblInfo%1").arg(i + 1));
        QFont bold = lblInfo[i]->font();
        bold.setBold(true);
        lblInfo[i]->setFont(bold);
    }
    // Every box starts disabled; the file name and folder boxes are read-only, only the caption
    // box takes typing.
    const auto edit = [this](QLineEdit *&box, const char *name, bool readOnly) {
        box = new QLineEdit(tsSummary);
        box->setObjectName(QString::fromLatin1(name));
        box->setReadOnly(readOnly);
        box->setEnabled(false);
    };
    edit(edFileName, "edFileName", true);
    edit(edCaption, "edCaption", false);
    edit(edCatalog, "edCatalog", true);
    svRating = new vimbrel::controls::TStarView(tsSummary);
    svRating->setObjectName(QStringLiteral("svRating"));
    svRating->setFixedSize(96, 16);
    cbCategory = new QComboBox(tsSummary);
    cbCategory->setObjectName(QStringLiteral("cbCategory"));
    cbCategory->setEnabled(false);
    btnAddCategory = makeToolButton(tsSummary, "btnAddCategory", QStyle::SP_FileDialogNewFolder);
    btnAddCategory->setEnabled(false);
    // The people chips are made in InitThumbView; until then the pointer is null and
    // LayoutSummaryPage does nothing.
    miPeopleTags = nullptr;
    btnTagPeople = makeToolButton(tsSummary, "btnTagPeople", QStyle::SP_FileDialogInfoView);
    btnTagPeople->setEnabled(false);
    const auto value = [this](QLabel *&label, const char *name) {
        label = new QLabel(tsSummary);
        label->setObjectName(QString::fromLatin1(name));
    };
    value(lblDimensions, "lblDimensions");
    value(lblDateTime, "lblDateTime");
    value(lblFileSize, "lblFileSize");
}

void TfrmDark::LayoutSummaryPage()
{
    if (!miPeopleTags) {
        return; // placed once the people part has made the chips
    }
    // Offsets from top to top: each box 16 below its label; the next label 30 below a box, 25 below the rating
    // stars and 31 below the album box; the chips 16 below "People:"; "Dimensions:" 9 below the chips' bottom;
    // each value 16 below its caption; "File Date:" and "File Size:" 25 below the previous value. Our boxes are
    // taller than the layout assumes, so a label never starts less than kMinGap below the box above it.
    constexpr int kMinGap = 6;
    // Leaves 14 pixels for the margins but never less than 40 pixels of width.
    const int width = std::max(40, tsSummary->width() - 14);
    const int buttonWidth = 24;
    int top = 4;
    // A label moves the next top by its "next" offset or by its own height plus one, whichever is
    // larger, so a tall font never overlaps the next widget.
    const auto placeLabel = [&](QLabel *label, int left, int next) {
        const int h = label->sizeHint().height();
        label->setGeometry(left, top, width, h);
        top = std::max(top + next, top + h + 1);
    };
    // A box with a maximum height above 200 is taken as unlimited and uses its size hint; a fixed
    // one such as the 16-pixel rating stars uses its maximum. With a side button the box gives up
    // 26 pixels: for a width of 200 the box is 174 wide and the button starts at x 183, at least
    // 22 pixels high.
    const auto placeBox = [&](QWidget *box, int next, QToolButton *side = nullptr) {
        const int h = box->maximumHeight() > 200 ? box->sizeHint().height() : box->maximumHeight();
        const int w = side ? width - buttonWidth - 2 : width;
        box->setGeometry(7, top, w, h);
        if (side) {
            side->setGeometry(7 + w + 2, top, buttonWidth, std::max(h, 22));
        }
        // For example, a 22-pixel line edit with next 30 moves top by max(30, 28) = 30, while a
        // 26-pixel one moves it by 32.
        top = std::max(top + next, top + h + kMinGap);
    };
    placeLabel(lblInfo[0], 5, 16);
    placeBox(edFileName, 30);
    placeLabel(lblInfo[1], 5, 16);
    placeBox(edCaption, 30);
    placeLabel(lblInfo[2], 5, 16);
    placeBox(svRating, 25);
    placeLabel(lblInfo[3], 5, 16);
    placeBox(edCatalog, 30);
    placeLabel(lblInfo[4], 5, 16);
    placeBox(cbCategory, 31, btnAddCategory);
    placeLabel(lblInfo[5], 5, 16);
    // With next 0 the chips move top to their bottom plus kMinGap; the next line swaps that 6 for
    // 9, so "Dimensions:" starts 9 below the chips.
    placeBox(miPeopleTags, 0, btnTagPeople);
    top += 9 - kMinGap;
    placeLabel(lblInfo[6], 5, 16);
    placeLabel(lblDimensions, 7, 25);
    placeLabel(lblInfo[7], 5, 16);
    placeLabel(lblDateTime, 7, 25);
    placeLabel(lblInfo[8], 5, 16);
    placeLabel(lblFileSize, 7, 16);
    // The minimum height lets the surrounding scroll area scroll when the panel is shorter than
    // the laid-out page.
    tsSummary->setMinimumHeight(top);
}

// ---------------------------------------------------------------------------------------------------------------
// Creation, first show, close, destruction

void TfrmDark::Status(int id, const char *text)
{
    // Without a splash the status text is dropped; with one it is looked up by id in the strings
    // table.
    if (m_splash) {
        m_splash->SetLoadStatus(GetLangText(kLangStrings, id, QString::fromLatin1(text)));
    }
}

void TfrmDark::FormCreate()
{
    // The folder history exists before any folder source signal can add to it.
    FolderNavHistory = std::make_unique<THistoryList>();
    // The folder tree's first selection enters the history when the folder source sets the tree up.
    UseFilter = false;

    // Both folders keep a trailing slash, so file names can be appended directly.
    ProgramFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    QString documents = GetSpecialFolderPath(CSIDL_PERSONAL);
    if (documents.isEmpty()) {
        // Never a folder relative to wherever the program was started from.
        documents = QDir::homePath() + QLatin1Char('/');
    }
    // The data folder is a fixed subfolder of the documents folder and holds the default catalogue
    // file.
    DataFolder = documents + QStringLiteral("Kestrane/Vimbrel/");

    setWindowTitle(QStringLiteral("Vimbrel"));
    VimbrelMenuItem->setTitle(QStringLiteral("Vimbrel"));
    // The event loop is not running yet, so repaint paints the splash at once instead of waiting
    // for a later update.
    if (m_splash) {
        m_splash->show();
        m_splash->repaint();
    }

    Status(0, "Reading configuration...");
    // Every missing level is made, so a fresh home without a documents folder still gets its data folder.
    QDir().mkpath(DataFolder);
    // This default is replaced by the stored catalogue name two lines later; the settings start
    // from defaults built on DataFolder and the registry values are read over them.
    DatabaseFile = DataFolder + QStringLiteral("Base.fdb");
    m_settings = vimbrel::mainwindow::MainSettings::defaults(DataFolder);
    {
        // The registry object lives only in this block, so it is gone before start-up continues.
        vimbrel::registry::Registry registry;
        m_settings.read(registry);
    }
    DatabaseFile = m_settings.DataBaseFileName;
    CaptionFontName = m_settings.CapFontName;
    m_windowCommands = std::make_unique<TWindowCommands>(this,
        TWindowCommands::Actions { aVisitWebSite, aFeedback2, aJoinOnFacebook, aHelpContents, aAbout },
        TWebAddresses::Read());
    m_catalogueCommands
        = std::make_unique<TCatalogueCommands>(this, m_selectBase, aSelectNewDatabase, aBackupDatabase, aFixDatabase);
    connect(m_windowCommands.get(), &TWindowCommands::ErrorOccurred, this,
        [this](const QString &message) { vimbrel::skin::showMessage(this, QMessageBox::Warning, message); });
    connect(m_updateButton.get(), &TUpdateButton::ErrorOccurred, this,
        [this](const QString &message) { vimbrel::skin::showMessage(this, QMessageBox::Warning, message); });
    // Geometry and panel state are restored before InitThumbView, while Browsing is still null;
    // the panel helpers need only the widgets.
    ApplyProgState();
    if (m_selectBase) {
        // The stored catalogue names are appended to the dialog's history list as they are; this
        // line removes no duplicates.
        m_selectBase->SetHistoryItems(m_selectBase->HistoryItems() + m_settings.DataBaseNames);
    }
    // From here on Browsing and every command object exist, so State() and the sources can be
    // used.
    InitThumbView();
    m_metadata->AutoSaveExifBox()->setChecked(m_settings.AutoSaveEXIF);
    m_metadata->AutoSaveIptcBox()->setChecked(m_settings.AutoSaveIPTC);

    // When no catalogue file can be found or chosen, start-up stops here: m_startupStopped keeps
    // showEvent and FormClose from running, and m_created stays false so FormDestroy writes
    // nothing back.
    if (!DecideCatalogue()) {
        m_startupStopped = true;
        if (m_splash) {
            m_splash->hide();
        }
        return;
    }
    if (m_selectBase) {
        m_selectBase->DatabaseInUse = DatabaseFile;
    }

    // The view shown last; no list is filled yet, so only the panels change.
    if (m_settings.Is3DViewVisible) {
        titleButtonsItems1->setChecked(true);
        titleButtonsItems1Click();
    } else {
        titleButtonsItems0->setChecked(true);
        titleButtonsItems0Click();
    }

    // Stored animation 1 gives Aero, 2 gives Fading, and any other value no animation.
    if (m_splash && m_splash->smDark) {
        using vimbrel::skin::ShowAnimation;
        const int mode = m_settings.ShowAnimation;
        m_splash->smDark->setShowAnimation(mode == 1 ? ShowAnimation::Aero
                : mode == 2                          ? ShowAnimation::Fading
                                                     : ShowAnimation::None);
    }

    Status(1, "Program initializing...");
    ApplySortModes();
    // Selection type 0 means the folder tree was used last, any other value the album tree.
    State().SetSourceKind(m_settings.SelectionType == 0 ? TBrowsingState::SourceFolder : TBrowsingState::SourceAlbum);
    ShowSortContext(State().SourceKind());
    // The history buttons start from the folder history, which is still empty at this point.
    UpdateHistoryButtons(*FolderNavHistory);

    Status(3, "Initializing graphics...");
    Status(4, "Making cash...");
    Status(5, "Loading resources...");
    BuildFileTypes();
    // miPeopleTags was set in InitThumbView, so this is the summary page's first real layout.
    LayoutSummaryPage();
    // Set last, so that FormDestroy saves only after a complete start.
    m_created = true;
}

bool TfrmDark::DecideCatalogue()
{
    // An existing catalogue file is used without asking.
    if (QFileInfo::exists(DatabaseFile)) {
        return true;
    }
    if (m_selectBase) {
        // A fresh start is offered a new catalogue at the default place; a user with catalogues used before
        // gets the page with their history first.
        if (m_selectBase->HistoryItems().isEmpty()) {
            m_selectBase->ProposeNewDatabase(DatabaseFile);
        } else {
            m_selectBase->feCreateNew->setFileName(DatabaseFile);
        }
        // A cancelled dialog, or one that returns no name, keeps DatabaseFile as it was; the final
        // existence check then decides whether start-up goes on.
        if (m_selectBase->exec() == QDialog::Accepted && !m_selectBase->SelectedDatabase.isEmpty()) {
            DatabaseFile = m_selectBase->SelectedDatabase;
        }
    }
    return QFileInfo::exists(DatabaseFile);
}

void TfrmDark::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Runs once: a window shown again after being minimised or hidden does not fill its trees a
    // second time, and a stopped start-up never reaches FormShow.
    if (!m_shown && !m_startupStopped) {
        m_shown = true;
        // The side panels are told the window is laid out before FormShow opens pages or selects
        // anything.
        m_leftSide->SetLaidOut();
        m_rightSide->SetLaidOut();
        FormShow();
    }
}

void TfrmDark::FormShow()
{
    // Before any list is read: the readers map the stored tags to the people list.
    m_people->RefreshPeopleLists();
    ApplyLanguageToAllForms();
    Browsing->TimeLine().FillTimeLine();
    // The album trees are filled before SelectByPath so that a stored album path has rows to
    // match.
    m_albumTree->FillAlbumsTrees();
    // Filtering starts switched off at every start.
    cbUseFilter->setChecked(false);
    if (m_commandLineArgument.isEmpty()) {
        // With no file given on the command line, the selection stored at the last close is
        // restored if there is one.
        if (!m_settings.CrrSelection.isEmpty()) {
            SelectByPath(m_settings.CrrSelection);
        }
    } else {
        // The folder source opens the file's folder with the file selected when it sets the folder tree to it.
        const QString file = QFileInfo(m_commandLineArgument).absoluteFilePath();
        if (!Browsing->Folders().OpenFile(file)) {
            // Shown once the window is up, so the message has its parent on screen.
            QMetaObject::invokeMethod(
                this,
                [this, file] {
                    vimbrel::skin::showMessage(this, QMessageBox::Warning,
                        QStringLiteral("\"%1\" cannot be opened: its folder does not exist.").arg(file));
                },
                Qt::QueuedConnection);
        }
    }
    UpdateCaption();
    // The update check runs at start only when the setting asks for it and the button has a
    // checker.
    if (m_settings.AutoUpdateOnStart && m_updateButton->Checker()) {
        m_updateButton->btnCheckClick();
    }
    // Later starts handed over their files while this one started: they come after its own selection.
    StartMessageHandling();
}

void TfrmDark::closeEvent(QCloseEvent *event)
{
    // Records are saved and workers stopped before the base class handles the event, so all
    // widgets are still alive.
    FormClose();
    QMainWindow::closeEvent(event);
}

void TfrmDark::FormClose()
{
    // The guard makes the second call, from FormDestroy, do nothing, and skips a window whose
    // start-up stopped.
    if (m_closed || m_startupStopped) {
        return;
    }
    m_closed = true;
    // Edited records are written before the workers are stopped, so pending changes reach the
    // catalogue first.
    SaveChangedRecords();
    // A worker still reading is stopped and its list dropped.
    Browsing->State().StopWorker();
    // The thumbnail loader ends before anything it uses goes; its pending calls are served meanwhile.
    Browsing->Thumbs().Stop();
}

void TfrmDark::RefreshAfterExternalEdit()
{
    ::RefreshAfterExternalEdit(*Browsing);
}

void TfrmDark::FormDestroy()
{
    if (!m_created) {
        // The start-up stopped before anything worth keeping existed: nothing to write or release.
        return;
    }
    // Covers a window destroyed without a close event; after a normal close m_closed makes this
    // call return at once.
    FormClose();
    // Sort modes and geometry are copied into m_settings before the registry write below.
    StoreSortModes();
    m_settings.State = CurrentProgState();
    // A tree its source never filled, or an album tree where nothing was chosen, has nothing selected by the
    // user: the stored selection stays.
    const QAbstractItemView *selectionTree = SelectionTree(m_settings.SelectionType);
    const QAbstractItemModel *selectionModel = selectionTree->model();
    // For folders, a filled tree counts as chosen; for albums, a current tree item or an album
    // open in the album source.
    const bool chosen = m_settings.SelectionType == 0
        ? selectionModel && selectionModel->rowCount() > 0
        : selectionTree->currentIndex().isValid() || Browsing->Albums().HasAlbum();
    if (chosen) {
        m_settings.CrrSelection = GetSelectionPath(m_settings.SelectionType);
    }
    m_settings.DataBaseFileName = DatabaseFile;
    m_settings.LanguageFile = LanguageFile;
    m_settings.CapFontName = CaptionFontName;
    if (m_selectBase) {
        m_settings.DataBaseNames = m_selectBase->HistoryItems();
    }
    {
        vimbrel::registry::Registry registry;
        m_settings.write(registry);
    }
    // A failed save of the external program list is logged and does not stop the rest of the
    // shutdown.
    if (m_externalEditors && !m_externalEditors->SaveProgs(ExternalProgsFileName())) {
        qWarning("The external editors could not be written to %s.", qPrintable(ExternalProgsFileName()));
    }
    // The history goes last, after every step that could still refer to it.
    FolderNavHistory.reset();
}

// The window takes ownership by becoming the receiver's parent. If the window has already been
// shown, message handling starts now; otherwise FormShow starts it at the end of the first show. A
// null receiver only clears the pointer.
void TfrmDark::AdoptMessageReceiver(vimbrel::shell::MessageReceiver *receiver)
{
    m_receiver = receiver;
    if (receiver) {
        receiver->setParent(this);
        if (m_shown) {
            StartMessageHandling();
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

void TfrmDark::ApplyProgState()
{
    const vimbrel::mainwindow::ProgState &s = m_settings.State;
    move(s.left, s.top);
    // Stored sizes are raised to at least 200 by 150, so a stored 120 by 90 window opens as 200 by
    // 150.
    resize(std::max(200, s.width), std::max(150, s.height));
    // The normal position and size are remembered apart from the real geometry, so a window closed
    // while maximised stores its unmaximised frame.
    m_normalPos = QPoint(s.left, s.top);
    m_normalSize = QSize(std::max(200, s.width), std::max(150, s.height));
    m_upHeight = s.upHeight;
    m_leftSide->SetWidth(s.leftWidth);
    m_rightSide->SetWidth(s.rightWidth);
    // The total leaves at least 200 pixels for the centre. With width 1000, left 254 and right 223
    // it is 1000, giving splitLeft 254 and 746 and splitRight 523 and 223; with width 500 the
    // total becomes 677.
    const int total = std::max(s.width, s.leftWidth + s.rightWidth + 200);
    splitLeft->setSizes({ s.leftWidth, total - s.leftWidth });
    splitRight->setSizes({ total - s.leftWidth - s.rightWidth, s.rightWidth });
    // The detail list gets at least 100 pixels, whatever the stored heights.
    splitMain->setSizes({ s.upHeight, std::max(100, s.height - s.upHeight) });

    // The loops run over the stored arrays' lengths, setting the visibility of the tab at each
    // index.
    for (int i = 0; i < int(s.leftTabs.size()); ++i) {
        pcLeft->setTabVisible(i, s.leftTabs[std::size_t(i)]);
    }
    for (int i = 0; i < int(s.rightTabs.size()); ++i) {
        pcRight->setTabVisible(i, s.rightTabs[std::size_t(i)]);
    }
    // A stored page index is used only when it names an existing tab.
    if (s.leftPage >= 0 && s.leftPage < pcLeft->count()) {
        pcLeft->setCurrentIndex(s.leftPage);
    }
    if (s.rightPage >= 0 && s.rightPage < pcRight->count()) {
        pcRight->setCurrentIndex(s.rightPage);
    }
    // A panel is shown as stored and then hidden again if it was stored hidden or has no visible
    // pages left, so an empty panel never opens.
    ShowLeftPanel(s.leftShown);
    if (!s.leftShown || m_leftSide->OpenPages() == 0) {
        ShowLeftPanel(false);
    }
    ShowRightPanel(s.rightShown);
    if (!s.rightShown || m_rightSide->OpenPages() == 0) {
        ShowRightPanel(false);
    }
    // Stored state 2 maximises and 1 minimises; any other value leaves the window normal.
    if (s.windowState == 2) {
        setWindowState(Qt::WindowMaximized);
    } else if (s.windowState == 1) {
        setWindowState(Qt::WindowMinimized);
    }
    UpdatePanelHeaders();
}

vimbrel::mainwindow::ProgState TfrmDark::CurrentProgState() const
{
    vimbrel::mainwindow::ProgState s;
    // The same codes ApplyProgState reads: 2 maximised, 1 minimised, 0 otherwise.
    s.windowState = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    const bool normal = !isMaximized() && !isMinimized() && !isFullScreen();
    // Outside the normal state the remembered normal geometry is stored, so the next start opens
    // with the unmaximised frame.
    const QPoint position = normal ? pos() : m_normalPos;
    const QSize extent = normal ? size() : m_normalSize;
    s.left = position.x();
    s.top = position.y();
    s.width = extent.width();
    s.height = extent.height();
    // Splitter sizes mean something only once the window has been laid out.
    s.upHeight = !m_shown || pnlBottom->isHidden() ? m_upHeight : splitMain->sizes().value(0, m_upHeight);
    s.leftWidth = m_leftSide->Width();
    s.rightWidth = m_rightSide->Width();
    // isHidden reflects the panel's own flag, so the result is right even while the window itself
    // is minimised or not yet shown.
    s.leftShown = !pnlLeft->isHidden();
    s.rightShown = !pnlRight->isHidden();
    for (int i = 0; i < int(s.leftTabs.size()); ++i) {
        s.leftTabs[std::size_t(i)] = pcLeft->isTabVisible(i);
    }
    for (int i = 0; i < int(s.rightTabs.size()); ++i) {
        s.rightTabs[std::size_t(i)] = pcRight->isTabVisible(i);
    }
    s.rightPage = pcRight->currentIndex();
    s.leftPage = pcLeft->currentIndex();
    return s;
}

// A single sort object keeps a key and direction per context, and Context chooses which one the
// setters change. Each stored mode is applied under its own context and the original context is
// restored; a stored folder mode of 7, for example, sets key 1 descending for folders.
void TfrmDark::ApplySortModes()
{
    const std::pair<int, int> modes[] = { { TSortObject::ContextFolder, m_settings.FoldersSortVal },
        { TSortObject::ContextAlbum, m_settings.AlbumsSortVal },
        { TSortObject::ContextTimeline, m_settings.TimeLineSortVal },
        { TSortObject::ContextSearch, m_settings.SearchSortVal } };
    TSortObject &sort = State().SortObject();
    const std::uint8_t context = sort.Context;
    for (const auto &[ctx, mode] : modes) {
        sort.Context = std::uint8_t(ctx);
        setSortMode(sort, mode);
    }
    sort.Context = context;
}

// Returns at once when no browsing object was created. Otherwise each context is selected in turn,
// its mode read with sortModeOf, and the original context put back.
void TfrmDark::StoreSortModes()
{
    if (!Browsing) {
        return;
    }
    TSortObject &sort = State().SortObject();
    const std::uint8_t context = sort.Context;
    const auto modeOf = [&sort](int ctx) {
        sort.Context = std::uint8_t(ctx);
        return sortModeOf(sort);
    };
    m_settings.FoldersSortVal = modeOf(TSortObject::ContextFolder);
    m_settings.AlbumsSortVal = modeOf(TSortObject::ContextAlbum);
    m_settings.TimeLineSortVal = modeOf(TSortObject::ContextTimeline);
    m_settings.SearchSortVal = modeOf(TSortObject::ContextSearch);
    sort.Context = context;
}

QAbstractItemView *TfrmDark::SelectionTree(int selectionType) const
{
    // Type 0 selects the folder tree and any other value the album tree.
    return selectionType == 0 ? static_cast<QAbstractItemView *>(drkTreeFolders)
                              : static_cast<QAbstractItemView *>(tvCategories);
}

QString TfrmDark::GetSelectionPath(int selectionType) const
{
    const QAbstractItemView *tree = SelectionTree(selectionType);
    // A tree without a selection model has no current item, so the walk below yields an empty
    // path.
    const QModelIndex current = tree->selectionModel() ? tree->currentIndex() : QModelIndex();
    // Without an album tree the album source knows the album shown last.
    if (selectionType != 0 && !current.isValid() && Browsing) {
        return Browsing->Albums().Caption();
    }
    QStringList parts;
    // Walks from the current item up to the root, putting each parent's text first: an item
    // "Summer" under "Trips" gives "Trips\Summer".
    for (QModelIndex i = current; i.isValid(); i = i.parent()) {
        parts.prepend(i.data(Qt::DisplayRole).toString());
    }
    return parts.join(QLatin1Char('\\'));
}

// Follows a backslash path from the root, matching each component against the display text of the
// children. Lazy models are asked for more rows before each level is searched. It selects the
// deepest level reached: for "Trips\Summer\Beach" with no "Beach", "Summer" is selected; a first
// component that matches nothing selects nothing.
void TfrmDark::SelectByPath(const QString &path)
{
    auto *tree = static_cast<QTreeView *>(SelectionTree(m_settings.SelectionType));
    QAbstractItemModel *model = tree->model();
    // An album path with no filled album tree is handed to the album source, which opens the album
    // by name.
    if (m_settings.SelectionType != 0 && (!model || model->rowCount() == 0)) {
        // No album tree to select in: the album source opens the album the path names.
        Browsing->Albums().OpenAlbumPath(path);
        return;
    }
    if (!model) {
        return;
    }
    const auto select = [tree](const QModelIndex &index) {
        if (index.isValid()) {
            tree->setCurrentIndex(index);
            tree->scrollTo(index);
        }
    };
    QModelIndex parent;
    QStringList rest = path.split(QLatin1Char('\\'));
    while (!rest.isEmpty()) {
        const QString component = rest.takeFirst();
        if (model->canFetchMore(parent)) {
            model->fetchMore(parent);
        }
        QModelIndex match;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex child = model->index(row, 0, parent);
            if (child.data(Qt::DisplayRole).toString() == component) {
                match = child;
                break;
            }
        }
        if (!match.isValid()) {
            select(parent);
            return;
        }
        if (rest.isEmpty()) {
            select(match);
            return;
        }
        if (model->canFetchMore(match)) {
            model->fetchMore(match);
        }
        // A match with no children ends the walk there even if components are left.
        if (model->rowCount(match) == 0) {
            select(match);
            return;
        }
        // Each matched level is expanded so the final selection is visible.
        tree->expand(match);
        parent = match;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Panels and views

void TfrmDark::ShowLeftPanel(bool show)
{
    // The side panel helper shows or folds the panel and its command strip.
    m_leftSide->ShowPanel(show);
}

void TfrmDark::ShowRightPanel(bool show)
{
    m_rightSide->ShowPanel(show);
}

// Page 0 is Folders and page 1 Albums. When the page now in front shows a different source from
// the one in the browsing state, that source is opened, so the centre follows the page the user
// sees; other page pairs leave the source as it is.
void TfrmDark::HideLeftPage(int index)
{
    m_leftSide->HidePage(index);
    // The page now in front shows its source when the closed page's source was shown.
    if (Browsing && m_leftSide->OpenPages() > 0) {
        const int kind = State().SourceKind();
        if (pcLeft->currentIndex() == 1 && kind == TBrowsingState::SourceFolder) {
            m_albumTree->OpenSelectedAlbum();
        } else if (pcLeft->currentIndex() == 0 && kind == TBrowsingState::SourceAlbum) {
            Browsing->Folders().Open();
        }
    }
    UpdateCaption();
}

void TfrmDark::HideRightPage(int index)
{
    m_rightSide->HidePage(index);
}

void TfrmDark::ShowLeftPage(int index)
{
    m_leftSide->ShowPage(index);
}

void TfrmDark::ShowRightPage(int index)
{
    m_rightSide->ShowPage(index);
}

void TfrmDark::UpdatePanelHeaders()
{
    m_leftSide->UpdateHeader();
    m_rightSide->UpdateHeader();
}

void TfrmDark::titleButtonsItems0Click()
{
    // Checks the action itself as well, because FormCreate and other callers reach this method
    // directly rather than through the action.
    titleButtonsItems0->setChecked(true);
    m_settings.Is3DViewVisible = false;
    // The top pane's height is read before the detail list is hidden, and only while it is visible
    // on a shown window, so the 3D view gets the same split back later.
    if (m_shown && !pnlBottom->isHidden()) {
        m_upHeight = splitMain->sizes().value(0, m_upHeight);
    }
    pnlCenter->setCurrentWidget(pnlThumbs);
    pnlBottom->hide();
    if (Browsing) {
        Browsing->Views().ShowThumbnails();
    }
}

// Shows the detail list under the 3D view and gives the top pane its remembered height.
void TfrmDark::titleButtonsItems1Click()
{
    titleButtonsItems1->setChecked(true);
    m_settings.Is3DViewVisible = true;
    pnlCenter->setCurrentWidget(pnl3D);
    pnlBottom->show();
    // The list always keeps at least 100 pixels: with a 600-pixel splitter and a top of 400 the
    // split is 400 and 200, while a 300-pixel splitter gives a total of 500 and a split of 400 and
    // 100.
    const int total = std::max(splitMain->height(), m_upHeight + 100);
    splitMain->setSizes({ m_upHeight, total - m_upHeight });
    if (Browsing) {
        Browsing->Views().Show3DView();
    }
}

void TfrmDark::pnlButtonsResize()
{
    // Centres the row: a 655-pixel strip puts the first button at x 100 and the rest at 165, 230
    // and so on up to 490; a strip narrower than 455 starts the row at 0.
    const int first = std::max(0, (pnlButtons->width() - kButtonRowWidth) / 2);
    int x = first;
    for (QToolButton *button :
        { btnMovLeft, btnMovRight, btnRotLeft, btnRotRight, btnFlipHoriz, btnFlipVert, btnZoom }) {
        // Each button is also centred vertically in the strip.
        button->move(x, (pnlButtons->height() - button->height()) / 2);
        x += kButtonStep;
    }
}

bool TfrmDark::eventFilter(QObject *watched, QEvent *event)
{
    // Grid viewport events go first to GridViewportEvent, and a true result consumes them.
    // Browsing is checked because the strip and summary filters are installed before the browsing
    // object exists.
    if (Browsing && watched == Browsing->Views().Grid()->viewport() && GridViewportEvent(event)) {
        return true;
    }
    if (event->type() == QEvent::Resize) {
        if (watched == pnlButtons) {
            pnlButtonsResize();
        } else if (watched == tsSummary) {
            LayoutSummaryPage();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmDark::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Only moves and resizes in the normal state update the remembered geometry, so maximising
    // does not overwrite it.
    if (windowState() == Qt::WindowNoState) {
        m_normalPos = pos();
    }
}

void TfrmDark::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (windowState() == Qt::WindowNoState) {
        m_normalSize = size();
    }
}

// Builds the title from the current source's caption. Folder and album sources give the product,
// the localised "Folder:" or "Album:" and the caption in brackets, such as "<product> - Album:
// [Holidays]"; the timeline appends its caption alone; any other kind appends the search caption.
// An empty caption leaves the bare product name, except for search.
void TfrmDark::UpdateCaption()
{
    const QString product = QStringLiteral("Vimbrel");
    const TBrowseSource *source = Browsing ? Browsing->CurrentSource() : nullptr;
    const QString shown = source ? source->Caption() : QString();
    QString title = product;
    switch (State().SourceKind()) {
    case TBrowsingState::SourceAlbum:
    case TBrowsingState::SourceFolder:
        if (!shown.isEmpty()) {
            title = QStringLiteral("%1 - %2 [%3]")
                        .arg(product,
                            State().SourceKind() == TBrowsingState::SourceAlbum ? m_albumCaption : m_folderCaption,
                            shown);
        }
        break;
    case TBrowsingState::SourceTimeline:
        if (!shown.isEmpty()) {
            title = product + QStringLiteral(" - ") + shown;
        }
        break;
    default:
        title = product + QStringLiteral(" - ") + m_searchCaption;
        break;
    }
    setWindowTitle(title);
}

void TfrmDark::ApplyLanguage()
{
    // The commands, menus and buttons named in the window's table.
    TWindowTexts::Apply(this);
    // The front pages are saved now and put back at the end, so relabelling leaves the same pages
    // in front.
    const int current[] = { pcLeft->currentIndex(), pcRight->currentIndex() };
    // A page's caption also names its command and its tab on the command strip.
    const QString left[]
        = { caption(0, "Folders"), caption(1, "Albums"), caption(3000, "TimeLine"), caption(153, "Search") };
    QAction *leftCommands[] = { aShowCatalogs, aShowCategories, aShowTimeline, aShowSearch };
    for (int i = 0; i < 4; ++i) {
        pcLeft->setTabText(i, left[i]);
        tcLeftCommand->setTabText(i, left[i]);
        leftCommands[i]->setText(left[i]);
    }
    const QString right[] = { caption(2, "File Info"), caption(3, "ImageBoard"), caption(110, "Filters") };
    QAction *rightCommands[] = { aShowFileInfo, aShowImageBoard, aShowFilter };
    for (int i = 0; i < 3; ++i) {
        pcRight->setTabText(i, right[i]);
        tcRightCommand->setTabText(i, right[i]);
        rightCommands[i]->setText(right[i]);
    }
    aExplorerHere->setText(caption(2623, "Open File Manager here"));
    VimbrelMenuItem->setTitle(QString::fromLatin1(kProductName));
    if (m_people) {
        m_people->ApplyLanguage();
    }
    if (m_wallpaper) {
        m_wallpaper->ApplyLanguage();
    }
    if (m_fileOperations) {
        m_fileOperations->ApplyLanguage();
        m_imageBoard->ApplyLanguage();
        m_clipboard->ApplyLanguage();
    }
    if (m_view3d) {
        m_view3d->ApplyLanguage();
    }
    pcFileInfo->setTabText(0, caption(623, "Summary"));
    pcFileInfo->setTabText(1, caption(624, "EXIF"));
    pcFileInfo->setTabText(2, caption(625, "IPTC"));
    // The People caption has an id of its own, so its slot is null here. The other eight take ids
    // 51 upward without a gap: index 4 "Album:" gets 55, index 6 "Dimensions:" 56 and index 8
    // "File Size:" 58.
    const char *infoLabels[] = { "File Name:", "Caption:", "Rating:", "Folder:", "Album:", nullptr,
        "Dimensions:", "File Date:", "File Size:" };
    for (int i = 0; i < 9; ++i) {
        if (infoLabels[i]) {
            lblInfo[i]->setText(caption(51 + (i < 5 ? i : i - 1), infoLabels[i]));
        }
    }
    lblInfo[5]->setText(caption(1400, "People:"));
    lvImageBoard->setHeaderLabels({ caption(59, "Name"), caption(60, "Directory") });
    m_chooseDirectoryText = caption(61, "Choose Directory");
    if (Browsing) {
        Browsing->Views().SetLoadingTexts(caption(1300, "Loading..."), QStringLiteral("%1"));
    }
    m_updateButton->ApplyLanguage();
    m_metadata->ApplyLanguage();
    // These texts are kept for the caption and the detail list, which read them later.
    m_folderText = GetLangText(kLangStrings, 12, QStringLiteral("[Folder]"));
    m_folderCaption = GetLangText(kLangStrings, 17, QStringLiteral("Folder:"));
    m_albumCaption = GetLangText(kLangStrings, 18, QStringLiteral("Album:"));
    m_searchCaption = GetLangText(kLangStrings, 22, QStringLiteral("Search"));
    if (Browsing) {
        Browsing->Views().ListModel()->FolderText = m_folderText;
        Browsing->TimeLine().ApplyLanguage();
    }
    if (m_albumTree) {
        m_albumTree->ApplyLanguage();
        m_fileInfo->ApplyLanguage();
        m_assign->ApplyLanguage();
    }

    // Kept for the case without a browsing object, when the combo is restored by index instead of
    // from the sort object.
    const int sortIndex = comboSortImages->currentIndex();
    const char *keys[] = { "Name", "Type", "Dimensions", "Size", "Date", "Rating" };
    if (Browsing) {
        // The detail list's columns and the thumbnail sizes.
        for (int k = 0; k < 6; ++k) {
            Browsing->Views().ListModel()->SetColumnCaption(k, caption(45 + k, keys[k]));
        }
        const char *sizes[] = { "Smallest", "Small", "Normal", "Big", "Huge" };
        const QList<QAction *> sizeItems = Browsing->Views().ThumbSizesMenu()->actions();
        for (int i = 0; i < 5 && i < sizeItems.size(); ++i) {
            sizeItems[i]->setText(caption(3200 + i, sizes[i]));
        }
    }
    QStringList sortItems;
    // Two rounds give twelve items: indexes 0 to 5 ascending and 6 to 11 descending, the same
    // numbers sortModeOf and setSortMode use.
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 6; ++k) {
            sortItems.append(caption(45 + k, keys[k]));
        }
    }
    m_customSortText = caption(3210, "Custom Sort");
    // On the first call the combo is filled, adding a thirteenth custom-order item only when the
    // current source has a custom order; later calls only rename the items already there.
    if (comboSortImages->count() == 0) {
        for (int i = 0; i < 12; ++i) {
            comboSortImages->addItem(
                ListImages::icon(i < 6 ? ListImages::kSortAscending : ListImages::kSortDescending, 16), sortItems[i]);
        }
        // The custom order exists in the folder and album sources only.
        if (Browsing && Browsing->CurrentSource() && Browsing->CurrentSource()->HasCustomOrder()) {
            comboSortImages->addItem(ListImages::icon(ListImages::kNone, 16), m_customSortText);
        }
    } else {
        for (int i = 0; i < 12 && i < comboSortImages->count(); ++i) {
            comboSortImages->setItemText(i, sortItems[i]);
        }
        if (comboSortImages->count() == 13) {
            comboSortImages->setItemText(12, m_customSortText);
        }
    }
    // With a browsing object, SyncSortCombo sets the combo from the sort object; otherwise the
    // earlier index is simply restored.
    if (Browsing) {
        SyncSortCombo();
    } else {
        comboSortImages->setCurrentIndex(sortIndex);
    }
    pcLeft->setCurrentIndex(current[0]);
    pcRight->setCurrentIndex(current[1]);
    UpdatePanelHeaders();
    // The caption names the source in the new language.
    if (Browsing) {
        UpdateCaption();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The browsing views and the folder source

void TfrmDark::InitThumbView()
{
    // Creates the browsing object from the folder tree, detail list, loading label and timeline
    // tree, together with the settings; every command object below takes it or its parts.
    Browsing = std::make_unique<TBrowsing>(
        TBrowsingWidgets { drkTreeFolders, drkListFiles, lblThumbsLoading, tvTimeLine }, m_settings);
    TBrowseViews &views = Browsing->Views();
    TFolderSource &folders = Browsing->Folders();
    ieMViewHost->layout()->addWidget(views.Grid());
    // The grid was just added to the host, so the loading label is raised again to stay on top of
    // it.
    lblThumbsLoading->raise();
    tbThumbsSel->addWidget(views.ThumbSizeTrack());
    btnThumbSizes->setMenu(views.ThumbSizesMenu());
    btnThumbSizes->setPopupMode(QToolButton::InstantPopup);
    btnThumbSizes->setEnabled(true);
    // Errors may arise while a view paints: shown once the paint is over.
    const auto showError = [this](const QString &message) {
        QMetaObject::invokeMethod(
            this, [this, message] { vimbrel::skin::showMessage(this, QMessageBox::Warning, message); },
            Qt::QueuedConnection);
    };
    connect(&views, &TBrowseViews::ErrorOccurred, this, showError);
    m_externalEditors = std::make_unique<TExternalEditors>(*Browsing, *m_launcher);
    // The editors add their programs to the Open With menu and then load the stored list from the
    // external programs file.
    m_externalEditors->AddMenu(openWithMenu);
    m_externalEditors->LoadProgs(ExternalProgsFileName());
    connect(m_externalEditors.get(), &TExternalEditors::ErrorOccurred, this, showError);
    auto *wallpaperMenu = editMenu->addMenu(QString());
    wallpaperMenu->setObjectName(QStringLiteral("wallpaperMenu"));
    m_wallpaper = std::make_unique<TWallpaperCommands>(*Browsing, wallpaperMenu);
    connect(m_wallpaper.get(), &TWallpaperCommands::ErrorOccurred, this, showError);
    connect(m_metadata.get(), &vimbrel::metadata::TMetadataEditors::ErrorOccurred, this, showError);
    connect(m_metadata.get(), &vimbrel::metadata::TMetadataEditors::AutoSaveExifChanged, this,
        [this](bool value) { m_settings.AutoSaveEXIF = value; });
    connect(m_metadata.get(), &vimbrel::metadata::TMetadataEditors::AutoSaveIptcChanged, this,
        [this](bool value) { m_settings.AutoSaveIPTC = value; });
    // The clipboard and image board commands are built on the file operations object, so it is
    // created first.
    m_fileOperations = std::make_unique<TFileOperations>(*Browsing, m_settings, this);
    m_imageBoard = std::make_unique<TImageBoard>(*m_fileOperations, lvImageBoard);
    m_clipboard = std::make_unique<TProgramClipboard>(*m_fileOperations);
    connect(m_fileOperations.get(), &TFileOperations::ErrorOccurred, this, showError);
    connect(m_imageBoard.get(), &TImageBoard::ErrorOccurred, this, showError);
    connect(m_clipboard.get(), &TProgramClipboard::ErrorOccurred, this, showError);
    // The name box is updated only when exactly one file is selected, the case in which it shows
    // that file's name.
    connect(m_fileOperations.get(), &TFileOperations::FileRenamed, this, [this](const QString &, const QString &path) {
        if (Browsing->Views().SelectedFiles().size() == 1) {
            edFileName->setText(QFileInfo(path).fileName());
        }
    });
    tbImageBoard->addActions(m_imageBoard->ToolActions());
    // The file commands are inserted before the Open With submenu, with a separator between them.
    editMenu->insertActions(openWithMenu->menuAction(),
        { m_clipboard->aCutToCB, m_clipboard->aCopyToCB, m_clipboard->aPasteFromCB, m_imageBoard->aCopyToIB,
            m_imageBoard->aPasteFromIB, m_fileOperations->aFileDelete, m_fileOperations->aFileRename,
            m_fileOperations->aCopyToFolder, m_fileOperations->aMoveToFolder });
    editMenu->insertSeparator(openWithMenu->menuAction());
    // The grid hands its Delete and F2 to the commands; the detail list asks for them itself.
    views.Grid()->addActions({ m_fileOperations->aFileDelete, m_fileOperations->aFileRename });
    m_people = std::make_unique<TPeopleTags>(State(), views, this);
    // The chip widget is moved into the summary page and shown there; its resizes rerun
    // LayoutSummaryPage so the widgets below it move with it.
    miPeopleTags = m_people->miPeopleTags();
    miPeopleTags->setParent(tsSummary);
    miPeopleTags->show();
    // The action takes the button's icon before becoming its default action, because a default
    // action replaces the button's own icon with its own.
    m_people->aTagPeople->setIcon(btnTagPeople->icon());
    btnTagPeople->setDefaultAction(m_people->aTagPeople);
    connect(m_people.get(), &TPeopleTags::ChipsResized, this, &TfrmDark::LayoutSummaryPage);
    connect(m_people.get(), &TPeopleTags::ErrorOccurred, this, showError);
    // Filtering by a clicked person: the box goes on (and may be switched off again) and the Filters page shows.
    m_searchChoices = std::make_unique<TSearchChoices>(this);
    m_filterPanel = std::make_unique<TFilterPanel>(fbFilter, cbUseFilter, this);
    m_searchPanel = std::make_unique<TSearchPanel>(fbSearch, State(), Browsing->Search(), *m_searchChoices, this);
    connect(m_searchPanel.get(), &TSearchPanel::ErrorOccurred, this, showError);
    // The panel's filter settings are copied into the browsing state before the files are filtered
    // again, so the refilter uses the new settings.
    connect(m_filterPanel.get(), &TFilterPanel::RefilterRequested, this, [this] {
        State().SetFilter(m_filterPanel->Settings());
        Browsing->Views().RefilterFiles();
    });
    // The people lists in the filter and search panels are handed to the people object, which
    // keeps them filled.
    m_people->SetPeopleTrees(m_filterPanel->frPeople->tvPeople, m_searchPanel->frSearchPeople->tvPeople);
    // Filtering by a clicked person: the box goes on (and may be switched off again) and the Filters page shows.
    connect(m_people.get(), &TPeopleTags::FilterByPersonRequested, this, [this] {
        ShowRightPage(2);
        m_filterPanel->UseFilterOn();
    });
    connect(aAddProgs, &QAction::triggered, m_externalEditors.get(), &TExternalEditors::aAddProgsExecute);
    connect(aExplorerHere, &QAction::triggered, m_externalEditors.get(), &TExternalEditors::aExplorerHereExecute);
    connect(&State(), &TBrowsingState::ErrorOccurred, this, showError);
    // An empty notice clears the status bar; any other notice replaces the message shown.
    connect(&State(), &TBrowsingState::NoticeChanged, this, [this](const QString &notice) {
        if (notice.isEmpty()) {
            sbMain->clearMessage();
        } else {
            sbMain->showMessage(notice);
        }
    });
    connect(&Browsing->Thumbs(), &vimbrel::workers::Thumbnails::ErrorOccurred, this, showError);
    m_view3d = std::make_unique<TView3D>(*Browsing, m_settings);
    // The 3D view's widget fills drkGlOut, the black host made in BuildCentre.
    drkGlOut->layout()->addWidget(m_view3d->Widget());
    connect(m_view3d.get(), &TView3D::ErrorOccurred, this, showError);
    const std::pair<QToolButton *, QAction *> commands[]
        = { { btnMovLeft, m_view3d->aMovePrev }, { btnMovRight, m_view3d->aMoveNext },
              { btnRotLeft, m_view3d->aRotateLeft }, { btnRotRight, m_view3d->aRotateRight },
              { btnFlipHoriz, m_view3d->aFlipHoriz }, { btnFlipVert, m_view3d->aFlipVert } };
    for (const auto &[button, command] : commands) {
        // The button shows its own picture and takes the command's hint, text and state.
        command->setIcon(button->icon());
        button->setDefaultAction(command);
    }
    // The rotate and flip commands also serve the thumbnail grid.
    editMenu->addSeparator();
    editMenu->addActions({ m_view3d->aRotateLeft, m_view3d->aRotateRight, m_view3d->aFlipHoriz, m_view3d->aFlipVert });
    // Clicking a column header of the detail list goes to drkListFilesColumnClick.
    connect(drkListFiles->header(), &QHeaderView::sectionClicked, this, &TfrmDark::drkListFilesColumnClick);
    // The grid's viewport takes drops and reports its events to this window's filter, which passes
    // them on to GridViewportEvent.
    views.Grid()->viewport()->setAcceptDrops(true);
    views.Grid()->viewport()->installEventFilter(this);
    // The insert line is a hidden child of the viewport that ignores the mouse, so drags and drops
    // still reach the viewport beneath it.
    m_insertLine = new QWidget(views.Grid()->viewport());
    m_insertLine->setObjectName(QStringLiteral("gridInsertLine"));
    m_insertLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A style sheet, so the skin's own sheet cannot paint it over.
    m_insertLine->setAttribute(Qt::WA_StyledBackground);
    m_insertLine->setStyleSheet(QStringLiteral("background-color: rgb(238, 64, 64);"));
    m_insertLine->hide();
    comboSortImages->setEnabled(true);
    // activated fires only on a user's choice, not on setCurrentIndex, so setting the combo from
    // code does not re-sort.
    connect(comboSortImages, &QComboBox::activated, this, &TfrmDark::comboSortImagesClick);
    connect(aPrevHistory, &QAction::triggered, this, &TfrmDark::aPrevHistoryExecute);
    connect(aNextHistory, &QAction::triggered, this, &TfrmDark::aNextHistoryExecute);
    connect(aUp, &QAction::triggered, this, &TfrmDark::aUpExecute);

    // Before a folder opens, the folder sort context is shown and the folder tree becomes the
    // selection to store. When the history accepts the path as a new entry it moves forward onto
    // it, and the back and forward buttons are refreshed.
    connect(&folders, &TFolderSource::FolderChanging, this, [this](const QString &path) {
        ShowSortContext(TSortObject::ContextFolder);
        m_settings.SelectionType = 0;
        if (FolderNavHistory->AddPath(path, drkTreeFolders->currentIndex().internalPointer())) {
            FolderNavHistory->GoForward();
        }
        UpdateHistoryButtons(*FolderNavHistory);
    });
    connect(&folders, &TFolderSource::FolderChanged, this, &TfrmDark::UpdateCaption);
    TAlbumSource &albums = Browsing->Albums();
    // Opening an album switches to the album sort context and makes the album tree the selection
    // to store.
    connect(&albums, &TAlbumSource::AlbumChanging, this, [this] {
        ShowSortContext(TSortObject::ContextAlbum);
        m_settings.SelectionType = 1;
    });
    connect(&albums, &TAlbumSource::AlbumChanged, this, [this] {
        UpdateHistoryButtons(Browsing->Albums().AlbumNavHistory());
        UpdateCaption();
    });
    connect(&albums, &TAlbumSource::ErrorOccurred, this, showError);
    // The album tree also drives the album box on the summary page and, through AttachFilterTree,
    // the filter panel's album tree.
    m_albumTree = std::make_unique<TAlbumTree>(tvCategories, cbCategory, albums, State(), this);
    m_albumTree->AttachFilterTree(m_filterPanel->frCategory->tvCategories);
    toolBarCategories->addActions({ m_albumTree->aAddCategory, m_albumTree->aAddSubCategory,
        m_albumTree->aRenameCategory, m_albumTree->aRemoveCategory, m_albumTree->aMoveUpCategory,
        m_albumTree->aMoveDownCategory, m_albumTree->aAddFolderStruct, m_albumTree->aClearCategories });
    connect(m_albumTree.get(), &TAlbumTree::AlbumsChanged, this, [this] {
        UpdateHistoryButtons(Browsing->Albums().AlbumNavHistory());
        UpdateCaption();
    });
    connect(m_albumTree.get(), &TAlbumTree::ErrorOccurred, this, showError);
    m_fileInfo = std::make_unique<TFileInfoSummary>(*Browsing, *m_albumTree, m_settings,
        TFileInfoWidgets { pcFileInfo, edFileName, edCaption, svRating, edCatalog, cbCategory, lblDimensions,
            lblDateTime, lblFileSize, sbMain },
        this);
    addActions({ m_fileInfo->aShowSummaryInfo, m_fileInfo->aShowEXIFInfo, m_fileInfo->aShowIPTCInfo });
    connect(m_fileInfo.get(), &TFileInfoSummary::ShowFileInfoRequested, aShowFileInfo, &QAction::trigger);
    connect(m_fileInfo.get(), &TFileInfoSummary::ErrorOccurred, this, showError);
    // Leaving a file saves its pending EXIF and IPTC edits; selecting a file fills the editors,
    // with the format number converted back to the imaging enum.
    connect(m_fileInfo.get(), &TFileInfoSummary::MetadataLeaving, m_metadata.get(),
        &vimbrel::metadata::TMetadataEditors::SavePendingChanges);
    connect(m_fileInfo.get(), &TFileInfoSummary::MetadataFileSelected, m_metadata.get(),
        [this](const QString &fileName, int format) {
            m_metadata->FillMetadataEditors(fileName, vimbrel::imaging::Format(format));
        });
    m_assign = std::make_unique<TAssignCommands>(
        *Browsing, *m_albumTree, *m_fileInfo, TAssignWidgets { edCaption, svRating, cbCategory, btnAddCategory }, this);
    editMenu->addMenu(m_assign->ratingMenu);
    editMenu->addAction(m_assign->aSetCategory);
    connect(m_assign.get(), &TAssignCommands::ErrorOccurred, this, showError);
    // After captions, ratings or albums are assigned, the summary rereads the selected records.
    connect(
        m_assign.get(), &TAssignCommands::SelectedRecordsChanged, m_fileInfo.get(), &TFileInfoSummary::RefreshValues);
    TTimeLineSource &timeline = Browsing->TimeLine();
    connect(
        &timeline, &TTimeLineSource::TimeLineChanging, this, [this] { ShowSortContext(TSortObject::ContextTimeline); });
    connect(&timeline, &TTimeLineSource::TimeLineChanged, this, &TfrmDark::UpdateCaption);
    connect(&timeline, &TTimeLineSource::ErrorOccurred, this, showError);
    TSearchSource &search = Browsing->Search();
    connect(&search, &TSearchSource::SearchChanging, this, [this] { ShowSortContext(TSortObject::ContextSearch); });
    connect(&search, &TSearchSource::SearchChanged, this, &TfrmDark::UpdateCaption);
    // "Open Directory...": the chosen folder is set in the folder tree, which opens it.
    aDVOpenDir->setEnabled(true);
    // The folder dialog starts at the folder being browsed, or at the home folder when none is
    // open.
    connect(aDVOpenDir, &QAction::triggered, this, [this] {
        const QString current = State().CurrentFolder();
        const QString folder = QFileDialog::getExistingDirectory(
            this, m_chooseDirectoryText, current.isEmpty() ? QDir::homePath() : current, QFileDialog::ShowDirsOnly);
        // A cancelled dialog returns an empty name and changes nothing.
        if (!folder.isEmpty()) {
            Browsing->Folders().SetFolderTreePath(folder);
        }
    });
}

TBrowsingState &TfrmDark::State() const
{
    // Valid only after InitThumbView; before that Browsing is null.
    return Browsing->State();
}

void TfrmDark::SaveChangedRecords()
{
    // The browsing state writes every record edited since the last save.
    State().SaveChangedRecords();
}
