/*
 * Connects the 3D scene to the browsing state and the detail list, and turns timers, mouse events
 * and commands into changes of the scene or of the list's focus. The list's signals drive it: a
 * fill places the scene on the current file, a removal moves the current index back into range,
 * and clearing resets the tiles and the timers. The 50 ms tick and the 10 ms scroll tick move the
 * scene and copy its current index back to the views; the loading timer pulses the loading text
 * until the report is handled. Rotate and flip act on the centre tile when the 3D view is shown,
 * and on the selected records of the thumbnail grid otherwise.
 */
#include "mainwindow/view3d/View3D.h"

#include "catalogue/ImageFileList.h"
#include "catalogue/workers/Thumbnails.h"
#include "core/FileTypes.h"
#include "core/Language.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/DetailListModel.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/view3d/Scene3D.h"
#include "platform/gl/GlPanel.h"
#include "platform/gl/TextureLimit.h"
#include "platform/imaging/views/ThumbnailGrid.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>

#include <GL/gl.h>

#include <algorithm>

namespace {

// Caption and hint texts by language id, with their English defaults; they match the ids and
// defaults ApplyLanguage passes to GetLangText.
const LangTextTable kView3DTexts {
    { kLangCaptions, 26, QStringLiteral("Move Left") },
    { kLangCaptions, 27, QStringLiteral("Move Right") },
    { kLangCaptions, 28, QStringLiteral("Rotate Left") },
    { kLangCaptions, 29, QStringLiteral("Rotate Right") },
    { kLangCaptions, 30, QStringLiteral("Flip Horizontally") },
    { kLangCaptions, 31, QStringLiteral("Flip Vertically") },
    { kLangCaptions, 736, QStringLiteral("Edit Annotations...") },
    { kLangHints, 26, QStringLiteral("View previous image") },
    { kLangHints, 27, QStringLiteral("View next image") },
    { kLangHints, 28, QStringLiteral("Rotate current image counterclockwise by a 90 degrees") },
    { kLangHints, 29, QStringLiteral("Rotate current image clockwise by a 90 degrees") },
    { kLangHints, 30, QStringLiteral("Flip current image horizontally") },
    { kLangHints, 31, QStringLiteral("Flip current image vertically") },
    { kLangHints, 58, QStringLiteral("Add visual annotations to the current image") },
};

// Builds the caption font from the settings: CapFontStyle entries 0 to 3 set bold, italic,
// underline and strike-out, each on when non-zero.
QFont captionFont(const vimbrel::mainwindow::MainSettings &settings)
{
    QFont font(settings.CapFontName);
    font.setBold(settings.CapFontStyle[0] != 0);
    font.setItalic(settings.CapFontStyle[1] != 0);
    font.setUnderline(settings.CapFontStyle[2] != 0);
    font.setStrikeOut(settings.CapFontStyle[3] != 0);
    return font;
}

// Turns an exception's what() text, read as UTF-8, into the message for ErrorOccurred.
QString messageOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// m_scene is built from *m_panel, so m_panel must stay declared before m_scene for the member
// initialisers to run in that order.
TView3D::TView3D(TBrowsing &browsing, const vimbrel::mainwindow::MainSettings &settings, QObject *parent)
    : QObject(parent)
    , m_browsing(browsing)
    , m_settings(settings)
    , m_panel(new TGlPanel)
    , m_scene(new TScene3D(browsing.State(), browsing.Thumbs().Cash(), *m_panel, this))
    , m_menu(new QMenu)
{
    m_panel->setObjectName(QStringLiteral("glPanel3D"));
    m_panel->EnableLighting = false;
    m_panel->setMouseTracking(true);
    m_panel->installEventFilter(this);
    m_menu->setObjectName(QStringLiteral("pmView3D"));

    // The thumbnails' texture edge: "ThumbQuality" capped by what this machine's GL can hold.
    const int maxTexture = vimbrel::gl::QueryMaxTextureSize();
    const int edge = settings.thumbQualityEdge();
    // For example, an edge of 1024 on a GL limited to 512 gives 512; with no GL the query gives 0
    // or less and the settings' edge is kept as it is.
    TextureEdgeLimit = maxTexture > 0 ? std::min(edge, maxTexture) : edge;
    m_glAvailable = maxTexture > 0;
    if (!m_glAvailable) {
        // A GL widget in a window without GL breaks the window's own painting: a plain stand-in takes its place.
        m_standIn = new QWidget;
        m_standIn->setObjectName(QStringLiteral("glPanel3D"));
        m_standIn->setAutoFillBackground(true);
        QPalette palette = m_standIn->palette();
        palette.setColor(QPalette::Window, Qt::black);
        m_standIn->setPalette(palette);
        m_standIn->installEventFilter(this);
    }

    // Each action gets its object name, its slot and a place in the pop-up menu, in the order of
    // the calls below.
    const auto action = [this](QAction *&member, const char *name, void (TView3D::*run)()) {
        member = new QAction(this);
        member->setObjectName(QString::fromLatin1(name));
        connect(member, &QAction::triggered, this, run);
        m_menu->addAction(member);
    };
    action(aMovePrev, "aMovePrev", &TView3D::MovePrev);
    action(aMoveNext, "aMoveNext", &TView3D::MoveNext);
    action(aRotateLeft, "aRotateLeft", &TView3D::RotateViewLeft);
    action(aRotateRight, "aRotateRight", &TView3D::RotateViewRight);
    action(aFlipHoriz, "aFlipHoriz", &TView3D::FlipViewHoriz);
    action(aFlipVert, "aFlipVert", &TView3D::FlipViewVert);
    aEditAnnot = new QAction(this);
    aEditAnnot->setObjectName(QStringLiteral("aEditAnnot"));
    // The annotation window does not exist yet.
    aEditAnnot->setEnabled(false);
    m_menu->addSeparator();
    m_menu->addAction(aEditAnnot);

    // The timers are only set up here; sceneFill, the scroll calls and loadingStarted start them.
    drkTestTimer = new QTimer(this);
    drkTestTimer->setObjectName(QStringLiteral("drkTestTimer"));
    drkTestTimer->setInterval(kTestTimerMs);
    drkAnimTimer = new QTimer(this);
    drkAnimTimer->setObjectName(QStringLiteral("drkAnimTimer"));
    drkAnimTimer->setInterval(kAnimTimerMs);
    tmrLoading = new QTimer(this);
    tmrLoading->setObjectName(QStringLiteral("tmrLoading"));
    tmrLoading->setInterval(kLoadingFirstMs);
    connect(drkTestTimer, &QTimer::timeout, this, &TView3D::drkTestTimerTimer);
    connect(drkAnimTimer, &QTimer::timeout, this, &TView3D::drkAnimTimerTimer);
    connect(tmrLoading, &QTimer::timeout, this, &TView3D::tmrLoadingTimer);

    // The scene makes its GL objects only once the panel's context is ready, then a repaint shows
    // them.
    connect(m_panel, &TGlPanel::GlReady, this, [this] {
        m_scene->InitGL();
        m_panel->update();
    });
    connect(m_panel, &TGlPanel::GlAboutToFree, m_scene, &TScene3D::FreeGL);
    connect(m_panel, &TGlPanel::OnPaint, this, &TView3D::paint);
    connect(m_scene, &TScene3D::ErrorOccurred, this, &TView3D::ErrorOccurred);
    // A tile's record changed in the scene, so its row and the thumbnail grid are redrawn to
    // match.
    connect(m_scene, &TScene3D::RecordChanged, this, [this](int index) {
        m_browsing.Views().RefreshRecord(index);
        m_browsing.Views().Grid()->viewport()->update();
    });

    TBrowsingState &state = m_browsing.State();
    TBrowseViews &views = m_browsing.Views();
    // A cleared list drops the tiles and stops both scene timers; when a load follows, the loading
    // text starts pulsing as well.
    connect(&state, &TBrowsingState::ListCleared, this, [this](bool loading) {
        m_scene->ResetAnimation();
        m_scene->ResetTiles();
        drkTestTimer->stop();
        drkAnimTimer->stop();
        if (loading) {
            loadingStarted();
        }
        m_panel->update();
    });
    connect(&state, &TBrowsingState::ReportHandled, this, &TView3D::loadingEnded);
    connect(&views, &TBrowseViews::SceneFillRequested, this, &TView3D::sceneFill);
    connect(&views, &TBrowseViews::SceneFilesRemoved, this, &TView3D::filesRemoved);
    connect(&views, &TBrowseViews::SceneCleared, this, [this] {
        m_scene->ResetAnimation();
        drkTestTimer->stop();
        drkAnimTimer->stop();
        m_scene->PrepareScene();
        m_panel->update();
    });
    connect(&views, &TBrowseViews::FocusMoved, this, &TView3D::ScrollImagesToFocused);

    // Both calls need the actions and the scene, so they come last.
    ApplySettings();
    ApplyLanguage();
}

TView3D::~TView3D()
{
    // The scene's GL objects go while the panel's context still exists.
    m_panel->FreeGL();
    delete m_menu;
    if (!m_panel->parent()) {
        delete m_panel;
    }
    if (m_standIn && !m_standIn->parent()) {
        delete m_standIn;
    }
}

QWidget *TView3D::Widget() const
{
    return m_standIn ? m_standIn : static_cast<QWidget *>(m_panel);
}

// Copies the 3D settings into the scene's options on each call.
void TView3D::ApplySettings()
{
    TView3DOptions &options = m_scene->Options();
    options.AntialiasingThumb = m_settings.AntialiasingThumbEnabled;
    options.AntialiasingText = m_settings.AntialiasingTextEnabled;
    options.ShowHalo = m_settings.ShowHalo;
    options.ShowCaptionsText = m_settings.ShowCaptionsText;
    options.ShowTypeCaptionsText = m_settings.ShowTypeCaptionsText;
    options.SmoothThumb = m_settings.SmoothThumb;
    options.CaptionColor = { m_settings.CapRValue, m_settings.CapGValue, m_settings.CapBValue };
    options.HaloColor = { m_settings.HaloRValue, m_settings.HaloGValue, m_settings.HaloBValue };
    const QFont font = captionFont(m_settings);
    const QString key = font.key();
    // The font goes to the scene only when its key differs from the last one sent, so a call that
    // changes nothing in the font does not rebuild the scene's caption font.
    if (key != m_fontKey) {
        m_fontKey = key;
        m_scene->SetCaptionFont(font);
    }
    m_panel->update();
}

void TView3D::ApplyLanguage()
{
    const auto caption
        = [](int id, const char *text) { return GetLangText(kLangCaptions, id, QString::fromLatin1(text)); };
    const auto hint = [](int id, const char *text) { return GetLangText(kLangHints, id, QString::fromLatin1(text)); };
    aMovePrev->setText(caption(26, "Move Left"));
    aMovePrev->setToolTip(hint(26, "View previous image"));
    aMoveNext->setText(caption(27, "Move Right"));
    aMoveNext->setToolTip(hint(27, "View next image"));
    aRotateLeft->setText(caption(28, "Rotate Left"));
    aRotateLeft->setToolTip(hint(28, "Rotate current image counterclockwise by a 90 degrees"));
    aRotateRight->setText(caption(29, "Rotate Right"));
    aRotateRight->setToolTip(hint(29, "Rotate current image clockwise by a 90 degrees"));
    aFlipHoriz->setText(caption(30, "Flip Horizontally"));
    aFlipHoriz->setToolTip(hint(30, "Flip current image horizontally"));
    aFlipVert->setText(caption(31, "Flip Vertically"));
    aFlipVert->setToolTip(hint(31, "Flip current image vertically"));
    aEditAnnot->setText(caption(736, "Edit Annotations..."));
    aEditAnnot->setToolTip(hint(58, "Add visual annotations to the current image"));
    // FolderText is set before RefreshTypeCaptions, which copies it into folder tiles.
    m_scene->LoadingText = caption(1300, "Loading...");
    m_scene->FolderText = GetLangText(kLangStrings, 12, QStringLiteral("[Folder]"));
    RefreshTypeCaptions();
}

// Walks every slot; a tile whose file index is outside the shown list is skipped, and a file whose
// type index is out of range keeps the caption it had.
void TView3D::RefreshTypeCaptions()
{
    const TImageFileList &shown = m_browsing.State().ShownFiles();
    for (int slot = 1; slot <= TScene3D::kSlotCount; ++slot) {
        TImageInfo *tile = m_scene->Slot(slot);
        const TImageFileInfo *record
            = tile->FFileIndex >= 0 && tile->FFileIndex < shown.Count() ? shown.Objects(tile->FFileIndex) : nullptr;
        if (!record) {
            continue;
        }
        if (record->IsFolder) {
            tile->SetTypeCaption(m_scene->FolderText);
        } else if (record->FileTypeIndex >= 0 && record->FileTypeIndex < FileTypes.Count()) {
            tile->SetTypeCaption(FileTypes.Description(record->FileTypeIndex));
        }
    }
    m_panel->update();
}

// ---- the list and the scene

void TView3D::sceneFill(int currentIndex)
{
    TScene3D &scene = *m_scene;
    const int count = m_browsing.State().ShownFiles().Count();
    scene.StopScroll();
    drkAnimTimer->stop();
    // A current index out of range, such as -1 or any index in an empty list, falls back to 0.
    const int index = currentIndex >= 0 && currentIndex < count ? currentIndex : 0;
    // TrackPosition is asked with the scene at index 0 and position 0; the result becomes the
    // current, scroll and target position all at once, so the view jumps to the file without a
    // scroll animation.
    scene.CurrentIndex = 0;
    scene.CurrentPos = 0;
    const double position = scene.TrackPosition(index);
    scene.CurrentIndex = index;
    scene.CurrentPos = position;
    scene.ScrollPos = position;
    scene.ScrollTarget = index;
    // The 50 ms tick runs only while there are files to show.
    if (count > 0) {
        drkTestTimer->start();
    } else {
        drkTestTimer->stop();
    }
    scene.PrepareScene();
    m_browsing.Views().CurrentIndex = index;
    m_panel->update();
}

void TView3D::filesRemoved()
{
    TScene3D &scene = *m_scene;
    const int count = m_browsing.State().ShownFiles().Count();
    // An empty list clears the scene the same way SceneCleared does.
    if (count == 0) {
        scene.ResetAnimation();
        drkTestTimer->stop();
        drkAnimTimer->stop();
        scene.PrepareScene();
        m_panel->update();
        return;
    }
    const int last = count - 1;
    if (scene.ScrollTarget > last) {
        // The view scrolls back to the new last file.
        scene.ScrollTarget = last + 1;
        if (scene.StartScroll(last)) {
            drkAnimTimer->start();
        }
    }
    // The current file is found again from the scroll position, starting from index 0 and position
    // 0, and the views take that index as theirs.
    scene.CurrentIndex = 0;
    scene.CurrentPos = 0;
    double at = 0;
    scene.CurrentIndex = scene.FindCurrent(0, scene.ScrollPos, at);
    scene.CurrentPos = at;
    m_browsing.Views().CurrentIndex = scene.CurrentIndex;
    scene.PrepareScene();
    m_panel->update();
}

void TView3D::loadingStarted()
{
    TScene3D &scene = *m_scene;
    scene.LoadingTextShown = true;
    // The first pulse comes after 300 ms; tmrLoadingTimer then shortens the interval to 50 ms.
    tmrLoading->setInterval(kLoadingFirstMs);
    scene.LoadingPulse = 0;
    scene.LoadingPulseFalling = false;
    scene.ResetTiles();
    tmrLoading->start();
    // The tile tick stops while loading; sceneFill starts it again once the list is filled.
    drkTestTimer->stop();
}

void TView3D::loadingEnded()
{
    // Runs when the browsing state reports the load handled.
    tmrLoading->stop();
    m_scene->LoadingTextShown = false;
    m_panel->update();
}

// ---- timers

void TView3D::drkTestTimerTimer()
{
    // Repaints only when the tick reports a change, but hands the scene's current index to the
    // views on every tick.
    try {
        if (m_scene->Tick()) {
            m_panel->update();
        }
        m_browsing.Views().CurrentIndex = m_scene->CurrentIndex;
    } catch (const std::exception &e) {
        // The timer is stopped first so that a failing tick does not report the same error every
        // 50 ms.
        drkTestTimer->stop();
        emit ErrorOccurred(QStringLiteral("drkTestTimer: ") + messageOf(e));
    }
}

void TView3D::drkAnimTimerTimer()
{
    try {
        // The scroll timer stops itself once ScrollTick reports the scroll finished; the last step
        // is still painted.
        if (!m_scene->ScrollTick()) {
            drkAnimTimer->stop();
        }
        m_browsing.Views().CurrentIndex = m_scene->CurrentIndex;
        m_panel->update();
    } catch (const std::exception &e) {
        drkAnimTimer->stop();
        emit ErrorOccurred(QStringLiteral("drkAnimTimer: ") + messageOf(e));
    }
}

void TView3D::tmrLoadingTimer()
{
    m_panel->update();
    // After the first, longer wait, the pulse runs at the 50 ms rate.
    tmrLoading->setInterval(kLoadingMs);
    m_scene->PulseLoading();
}

void TView3D::paint()
{
    try {
        // The last pointer position goes with the draw, so the hovered tile is picked from it.
        m_scene->DrawScene(m_scene->SceneBrightness, m_mouse);
    } catch (const std::exception &e) {
        emit ErrorOccurred(messageOf(e));
    }
}

// ---- commands

void TView3D::ScrollImagesToFocused()
{
    // Does nothing when the list has no focused row; the timer starts only when StartScroll
    // reports a scroll begun.
    try {
        const QModelIndex focused = m_browsing.Views().List()->currentIndex();
        if (!focused.isValid()) {
            return;
        }
        if (m_scene->StartScroll(focused.row())) {
            drkAnimTimer->start();
        }
    } catch (const std::exception &) {
        emit ErrorOccurred(QStringLiteral("ScrollImagesToFocused;"));
    }
}

// Moves the list's focus without changing the selection and scrolls the list to the row; the scene
// is not scrolled here.
void TView3D::focusItem(int row, bool select)
{
    QTreeView *list = m_browsing.Views().List();
    const QModelIndex item = m_browsing.Views().ListModel()->index(row, 0);
    list->selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
    list->scrollTo(item);
    // The selection is replaced only when at most one row is selected, so a multiple selection
    // survives moving through the files.
    if (select && list->selectionModel()->selectedRows().size() <= 1) {
        list->selectionModel()->select(item, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void TView3D::MovePrev()
{
    const int count = m_browsing.State().ShownFiles().Count();
    if (count > 0 && m_scene->ScrollTarget > 0) {
        // The target can lie past the last file; with 5 files and a target of 7 this focuses row
        // 4.
        focusItem(std::min(m_scene->ScrollTarget - 1, count - 1), true);
    }
}

void TView3D::MoveNext()
{
    const int count = m_browsing.State().ShownFiles().Count();
    // Stops at the last file: with 5 files a target of 4 does nothing.
    if (count > 0 && m_scene->ScrollTarget < count - 1) {
        focusItem(m_scene->ScrollTarget + 1, true);
    }
}

void TView3D::RotateViewLeft()
{
    command(Command::RotateLeft);
}

void TView3D::RotateViewRight()
{
    command(Command::RotateRight);
}

void TView3D::FlipViewHoriz()
{
    command(Command::FlipHoriz);
}

void TView3D::FlipViewVert()
{
    command(Command::FlipVert);
}

// With the 3D view hidden the command goes to the selected grid records instead.
void TView3D::command(Command which)
{
    if (!m_browsing.Views().Is3DShown()) {
        gridCommand(which);
        return;
    }
    const TImageFileList &shown = m_browsing.State().ShownFiles();
    if (shown.Count() == 0 || m_scene->Scrolling()) {
        return;
    }
    // Slot 5 is the centre tile; it takes a command only when it is loaded, in state 3 and showing
    // a file, and not while the scene scrolls.
    TImageInfo &tile = *m_scene->Slot(5);
    const TImageFileInfo *record
        = tile.FFileIndex >= 0 && tile.FFileIndex < shown.Count() ? shown.Objects(tile.FFileIndex) : nullptr;
    if (!tile.FLoaded || tile.FState != 3 || !record || record->IsFolder) {
        return;
    }
    tile.FStep = 0;
    switch (which) {
    case Command::RotateLeft:
    case Command::RotateRight:
        // A mirrored tile turns the other way in its own plane, so the picture as seen turns as asked.
        tile.FDirection = which == Command::RotateRight ? -1 : 1;
        if (tile.FHFliped == tile.FVFliped) {
            tile.FDirection = -tile.FDirection;
        }
        // Each command starts its animation from the tile's current angle on the matching axis and
        // puts the tile in a state other than 3, so a second command waits until the tile is back
        // in state 3.
        tile.FStartAngle = tile.FAngleZ;
        tile.FState = 0;
        break;
    case Command::FlipHoriz:
        tile.FStartAngle = tile.FAngleY;
        tile.FState = 1;
        break;
    case Command::FlipVert:
        tile.FStartAngle = tile.FAngleX;
        tile.FState = 2;
        break;
    }
}

void TView3D::gridCommand(Command which)
{
    TBrowseViews &views = m_browsing.Views();
    const TImageFileList &shown = m_browsing.State().ShownFiles();
    // Updates of the grid are held back while the selected records change, then the grid is
    // redrawn once.
    views.Grid()->lockUpdate();
    for (const int index : views.SelectedFiles()) {
        TImageFileInfo *record = shown.Objects(index);
        if (!record || record->IsFolder) {
            continue;
        }
        switch (which) {
        case Command::RotateLeft:
        case Command::RotateRight: {
            // The angle is applied before the flips: a mirrored picture turns the other way to look as asked.
            bool right = which == Command::RotateRight;
            if ((record->VFliped != 0) != (record->HFliped != 0)) {
                right = !right;
            }
            if (right) {
                // The angle cycles 0, 90, 180, 270 and back: turning right from 270 gives 0,
                // turning left from 0 gives 270.
                record->Angle = record->Angle >= 270 ? 0 : record->Angle + 90;
            } else {
                record->Angle = record->Angle <= 0 ? 270 : record->Angle - 90;
            }
            break;
        }
        case Command::FlipHoriz:
            record->VFliped = record->VFliped ? 0 : 1;
            break;
        case Command::FlipVert:
            record->HFliped = record->HFliped ? 0 : 1;
            break;
        }
        // Each changed record is marked modified and its row redrawn.
        record->Modified = 1;
        views.RefreshRecord(index);
    }
    views.Grid()->unlockUpdate();
    views.Grid()->viewport()->update();
    // The scene is touched only when it holds a filled list.
    if (!m_browsing.State().SceneFilled()) {
        return;
    }
    bool any = false;
    for (int slot = 1; slot <= TScene3D::kSlotCount; ++slot) {
        TImageInfo &tile = *m_scene->Slot(slot);
        const TImageFileInfo *record
            = tile.FFileIndex >= 0 && tile.FFileIndex < shown.Count() ? shown.Objects(tile.FFileIndex) : nullptr;
        // Loaded, tilted file tiles go back to state 3 so they show the changed record; the
        // running scroll stops and the scene is prepared again.
        if (tile.FLoaded && tile.FTilted && record && !record->IsFolder) {
            tile.FState = 3;
            any = true;
        }
    }
    if (any) {
        drkAnimTimer->stop();
        m_scene->StopScroll();
        m_scene->PrepareScene();
        m_panel->update();
    }
}

// ---- input

void TView3D::drkGlOutMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton) {
        return;
    }
    try {
        const int hovered = m_scene->HoveredSlot;
        // Slot 5 is the current file, so the hovered slot gives its file by offset: with current
        // index 8 and slot 3 hovered the file is 6.
        const int index = m_scene->CurrentIndex + hovered - 5;
        if (hovered < 1 || hovered > TScene3D::kSlotCount || index < 0
            || index >= m_browsing.State().ShownFiles().Count()) {
            return;
        }
        QTreeView *list = m_browsing.Views().List();
        const QModelIndex item = m_browsing.Views().ListModel()->index(index, 0);
        QItemSelectionModel *selection = list->selectionModel();
        selection->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
        // A click keeps a multiple selection, and a click on a row already selected does not
        // change the selection.
        if (selection->selectedRows().size() <= 1 && !selection->isRowSelected(index, QModelIndex())) {
            selection->select(item, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        list->setFocus();
        emit m_browsing.Views().RefreshFileInfoRequested();
    } catch (const std::exception &e) {
        emit ErrorOccurred(QStringLiteral("drkGlOut.OnMouseDown: ") + messageOf(e));
    }
}

void TView3D::drkGlOutMouseMove()
{
    // The hover is picked again at the next draw from m_mouse, which the event filter has just
    // set.
    m_scene->NeedsRedraw = true;
}

void TView3D::drkGlOutDblClick()
{
    // Only the centre tile, and not during a scroll, opens anything.
    if (m_scene->HoveredSlot != 5 || m_scene->Scrolling()) {
        return;
    }
    const TImageFileList &shown = m_browsing.State().ShownFiles();
    const int index = m_scene->Slot(5)->FFileIndex;
    if (index < 0 || index >= shown.Count() || !shown.Objects(index)) {
        return;
    }
    const TImageFileInfo *record = shown.Objects(index);
    // A file opens full screen; the ".." entry opens the parent folder; any other folder is opened
    // by the list's string for that row.
    if (!record->IsFolder) {
        emit ShowFullscreenRequested();
    } else if (record->FileName == QLatin1String("..")) {
        m_browsing.Folders().OpenParentFolder();
    } else {
        m_browsing.Folders().SetFolderTreePath(shown.Strings(index));
    }
}

bool TView3D::FormMouseWheel(int delta, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    try {
        // With Ctrl held the wheel sets a zoom step only when at least ten steps have passed since
        // the last one: a notch of 120 gives 0.2 / 10 = 0.02.
        if (modifiers & Qt::ControlModifier) {
            if (m_scene->ZoomSteps >= 10) {
                m_scene->ZoomDelta = delta * 0.2 / 120 / 10;
                m_scene->ZoomSteps = 0;
            }
            return true;
        }
        const int count = m_browsing.State().ShownFiles().Count();
        // Any other modifier or a held button still consumes the wheel without moving.
        if (modifiers != Qt::NoModifier || buttons != Qt::NoButton || count == 0) {
            return true;
        }
        const int target = m_scene->ScrollTarget;
        // One file per notch of 120, clamped to the list: with target 1 in 10 files, delta -360
        // gives -3, clamped to -1, so row 0 gets the focus; a partial notch under 120 gives 0 and
        // moves nothing.
        const int c = std::clamp(delta / 120, -target, count - 1 - target);
        if (c != 0) {
            focusItem(target + c, false);
        }
    } catch (const std::exception &e) {
        emit ErrorOccurred(QStringLiteral("Form.OnMouseWheel: ") + messageOf(e));
    }
    return true;
}

bool TView3D::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_standIn && event->type() == QEvent::Show && !m_failureShown) {
        m_failureShown = true;
        vimbrel::gl::ShowGlFailure(QString::fromLatin1(vimbrel::gl::kGlFailureText));
    }
    if (watched != m_panel) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Each press, move and leave stores the pointer for the next draw; leaving puts it at (-1,
        // -1), off the panel.
        m_mouse = static_cast<QMouseEvent *>(event)->position().toPoint();
        drkGlOutMouseDown(static_cast<QMouseEvent *>(event)->button());
        break;
    case QEvent::MouseMove:
        m_mouse = static_cast<QMouseEvent *>(event)->position().toPoint();
        drkGlOutMouseMove();
        break;
    case QEvent::Leave:
        m_mouse = QPoint(-1, -1);
        drkGlOutMouseMove();
        break;
    case QEvent::MouseButtonDblClick:
        drkGlOutDblClick();
        break;
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // FormMouseWheel always returns true, so the panel never receives wheel events itself.
        if (FormMouseWheel(wheel->angleDelta().y(), wheel->modifiers(), wheel->buttons())) {
            wheel->accept();
            return true;
        }
        break;
    }
    case QEvent::ContextMenu:
        // The context menu is the view's pop-up menu, opened at the pointer's screen position.
        m_menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
