/*
 * Presents the browsing state's shown file list in two views: a detail list (a QTreeView over
 * TDetailListModel) used while m_3DShown is set, and a ThumbnailGrid used otherwise. The state's
 * signals empty and fill both views. The Selected and Focused flags on the records are the shared
 * truth. A selection change in either view is written to the records and copied to the other view
 * under Guard so the echo is ignored. Grid changes are collected in m_pendingList and flushed as
 * row ranges. The state's GridFilled and SceneFilled flags say which view currently holds the
 * list, and the other view is filled lazily when it is shown. A slider, a size menu and a timer
 * resize the thumbnails.
 */
#include "mainwindow/browse/BrowseViews.h"

#include "catalogue/ImageFileList.h"
#include "mainwindow/browse/DetailListModel.h"
#include "mainwindow/browse/ListImages.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/browse/BrowsingState.h"
#include "platform/imaging/views/ThumbnailGrid.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cmath>

using vimbrel::imaging::ThumbnailGrid;
using vimbrel::imaging::ThumbTransform;

namespace {

const QColor kGridBackground(83, 83, 83);

// Slider positions for the five size menu items, in menu order; a position is ThumbSize minus
// kThumbSizeMin.
constexpr int kSizePositions[] = { 0, 20, 50, 80, 100 };

void paintAlbumMark(QPainter &painter, const QRect &rect)
{
    // save and restore keep the antialiasing and pen set here from leaking into the grid's own
    // painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath back;
    back.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.fillPath(back, QColor(52, 120, 220, 230));
    painter.strokePath(back, QPen(QColor(255, 255, 255, 200), 1));
    // An album: a bound book with a ribbon.
    const QRectF book
        = QRectF(rect).adjusted(rect.width() * 0.28, rect.height() * 0.22, -rect.width() * 0.28, -rect.height() * 0.22);
    // The book is inset 28% on each side horizontally and 22% vertically; in a 16×16 mark it spans
    // x 4.48 to 11.52.
    painter.fillRect(book, Qt::white);
    QPainterPath ribbon;
    const qreal x = book.left() + book.width() * 0.55;
    ribbon.moveTo(x, book.top());
    ribbon.lineTo(x + book.width() * 0.3, book.top());
    ribbon.lineTo(x + book.width() * 0.3, book.top() + book.height() * 0.55);
    ribbon.lineTo(x + book.width() * 0.15, book.top() + book.height() * 0.42);
    ribbon.lineTo(x, book.top() + book.height() * 0.55);
    ribbon.closeSubpath();
    painter.fillPath(ribbon, QColor(52, 120, 220));
    painter.restore();
}

} // namespace

// Set while the list and the grid copy a selection change to each other, so neither reacts to the other's echo.
class TBrowseViews::Guard {
public:
    explicit Guard(TBrowseViews &views)
        : m_views(views)
        , m_previous(views.m_syncGuard)
    {
        // The previous value is kept so a nested Guard restores it instead of clearing the flag
        // early.
        views.m_syncGuard = true;
    }
    ~Guard() { m_views.m_syncGuard = m_previous; }

private:
    TBrowseViews &m_views;
    bool m_previous;
};

TBrowseViews::TBrowseViews(
    TBrowsingState &state, vimbrel::mainwindow::MainSettings &settings, QTreeView *list, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_settings(settings)
    , m_list(list)
    , m_model(new TDetailListModel(&state.ShownFiles(), this))
    , m_grid(new ThumbnailGrid)
    , m_track(new QSlider(Qt::Horizontal))
    , m_sizesMenu(new QMenu)
    , m_sizesGroup(new QActionGroup(this))
    , m_sizeTimer(new QTimer(this))
{
    // Detail list.
    m_list->setObjectName(QStringLiteral("drkListFiles"));
    SetupDetailList(m_list, m_model);
    m_model->OnError = [this](const QString &message) { emit ErrorOccurred(message); };
    // The views drop their rows before the state clears the records they read from.
    connect(&m_state, &TBrowsingState::AboutToClearList, this, [this] {
        m_list->clearSelection();
        m_model->SetItemCount(0);
        m_grid->clear();
    });
    connect(&m_state, &TBrowsingState::ListCleared, this, &TBrowseViews::listCleared);
    connect(&m_state, &TBrowsingState::ListArrived, this, &TBrowseViews::listArrived);
    // m_errorText carries a placeholder that receives the error message.
    connect(&m_state, &TBrowsingState::ListFailed, this,
        [this](const QString &error) { showLoading(m_errorText.arg(error)); });
    connect(
        m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TBrowseViews::listSelectionChanged);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &TBrowseViews::listCurrentChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TBrowseViews::listModelReset);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) {
        // The current row is opened rather than the clicked index.
        const QModelIndex focused = m_list->currentIndex();
        if (focused.isValid()) {
            openEntry(focused.row());
        }
    });
    // Key presses arrive at the tree view and mouse presses at its viewport, so both need the
    // filter.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);

    // Thumbnail grid.
    m_grid->setObjectName(QStringLiteral("ieMView"));
    m_grid->setBackgroundColor(kGridBackground);
    m_grid->setThumbnailBackground(kGridBackground);
    m_grid->setBorderColor(Qt::black);
    m_grid->setTextColor(Qt::white);
    m_grid->setMultiSelect(true);
    // Folders and out-of-range indexes are drawn untransformed; a file's angle is rounded to whole
    // degrees.
    m_grid->setTransformProvider([this](int index) {
        const TImageFileInfo *record = recordAt(index);
        if (!record || record->IsFolder) {
            return ThumbTransform();
        }
        return ThumbTransform { int(std::lround(record->Angle)), record->VFliped != 0, record->HFliped != 0 };
    });
    m_grid->setOverlayPainter([this](QPainter &painter, int index, const QRect &box) {
        const TImageFileInfo *record = recordAt(index);
        if (!record || record->IsFolder) {
            return;
        }
        if (record->Rating > 0) {
            // Stars end before the album mark's place (34 pixels left of the right edge) at every size.
            const int star = std::clamp((box.width() - 34 - 7 - 6) / 5, 6, 11);
            const QRect stars(box.left() + 7, box.top() + 7, star * 5, star);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath back;
            back.addRoundedRect(QRectF(stars).adjusted(-2, -2, 2, 2), 3, 3);
            painter.fillPath(back, QColor(0, 0, 0, 150));
            ListImages::paintRatingStars(painter, stars, record->Rating, true);
        }
        if (record->CategoryID != 0) {
            paintAlbumMark(painter, QRect(box.right() + 1 - 34, box.top() + 6, 16, 16));
        }
    });
    // A key released on the grid may have moved its selection: File Info follows.
    m_grid->installEventFilter(this);
    connect(m_grid, &ThumbnailGrid::imageSelected, this, &TBrowseViews::ieMViewImageSelect);
    connect(m_grid, &ThumbnailGrid::imageDeselected, this, &TBrowseViews::ieMViewImageDeselect);
    connect(m_grid, &ThumbnailGrid::activated, this, &TBrowseViews::ieMViewDblClick);
    connect(m_grid, &ThumbnailGrid::mouseReleased, this, &TBrowseViews::ieMViewMouseUp);
    connect(m_grid, &ThumbnailGrid::pictureSizeRead, this, [this](int index, const QSize &size) {
        // Sizes are written only while the grid holds the shown list, so the index refers to the
        // same record.
        if (m_state.GridFilled()) {
            SetPictureSize(index, size);
        }
    });
    connect(m_grid, &ThumbnailGrid::selectionChanged, this, [this] {
        flushGridSelection();
        // In list mode SelectionChanged comes from listSelectionChanged instead, so it is sent
        // once per change.
        if (!m_3DShown) {
            emit SelectionChanged();
        }
    });

    // Thumbnail size control.
    m_track->setObjectName(QStringLiteral("trackThumbSize"));
    // The slider's value plus kThumbSizeMin is the thumbnail edge.
    m_track->setRange(0, kThumbSizeMax - kThumbSizeMin);
    m_track->setPageStep(10);
    m_track->setTickInterval(10);
    m_track->setTickPosition(QSlider::TicksBelow);
    m_track->setFixedWidth(120);
    connect(m_track, &QSlider::valueChanged, this, &TBrowseViews::trackThumbSizeChange);
    m_sizesMenu->setObjectName(QStringLiteral("menuThumbSizes"));
    // ExclusiveOptional allows no item to be checked, which is the case for slider positions
    // between the named sizes.
    m_sizesGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const char *sizeNames[] = { "Smallest", "Small", "Normal", "Big", "Huge" };
    for (int i = 0; i < 5; ++i) {
        QAction *item = m_sizesMenu->addAction(QString::fromLatin1(sizeNames[i]));
        item->setCheckable(true);
        m_sizesGroup->addAction(item);
        m_sizeItems.append(item);
        const int position = kSizePositions[i];
        // A menu item only moves the slider; trackThumbSizeChange then does the work.
        connect(item, &QAction::triggered, this, [this, position] { m_track->setValue(position); });
    }
    m_sizeTimer->setObjectName(QStringLiteral("timerThumbs"));
    m_sizeTimer->setInterval(kSizeTimerMs);
    connect(m_sizeTimer, &QTimer::timeout, this, &TBrowseViews::timerThumbsTimer);
}

TBrowseViews::~TBrowseViews()
{
    // What the window never placed is still ours.
    if (m_grid && !m_grid->parent()) {
        delete m_grid;
    }
    if (m_track && !m_track->parent()) {
        delete m_track;
    }
    delete m_sizesMenu;
}

void TBrowseViews::SetLoadingLabel(QLabel *label)
{
    m_loadingLabel = label;
    if (!label) {
        return;
    }
    // Mouse events pass through the overlay to the views below; the resize filter on the parent
    // keeps it covering the parent.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    label->setFont(font);
    if (QWidget *over = label->parentWidget()) {
        label->setGeometry(over->rect());
        over->installEventFilter(this);
    }
}

TImageFileInfo *TBrowseViews::recordAt(int index) const
{
    const TImageFileList &shown = m_state.ShownFiles();
    // Out-of-range indexes give null, which every caller checks.
    if (index < 0 || index >= shown.Count()) {
        return nullptr;
    }
    return shown.Objects(index);
}

// ---- presentation

void TBrowseViews::ShowThumbnails()
{
    m_3DShown = false;
    // The grid is built only when the list holds the records and the grid does not yet.
    if (m_state.SceneFilled() && !m_state.GridFilled()) {
        m_state.SetGridFilled(true);
        RefillThumbs();
    }
}

void TBrowseViews::Show3DView()
{
    m_3DShown = true;
    // The detail list is filled only when it lacks the records the grid has.
    if (m_state.GridFilled() && !m_state.SceneFilled()) {
        FillSceneList();
    }
}

// ---- grid

QImage TBrowseViews::ScaleFrameBitmap(const QImage &picture, int width, int height)
{
    // Only a kFrameEdge square frame can be sliced; anything else, or a non-positive target, gives
    // an empty image.
    if (picture.size() != QSize(kFrameEdge, kFrameEdge) || width <= 0 || height <= 0) {
        return {};
    }
    // Flattening onto the grid colour removes transparency before scaling.
    QImage flat(kFrameEdge, kFrameEdge, QImage::Format_RGB32);
    flat.fill(kGridBackground);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
    }
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The frame is drawn in nine pieces. The 20-pixel corners are copied as they are, and the
    // edges are stretched from a one-pixel strip; the centre stays black. For width 100 the top
    // edge covers 60 pixels from source column 20.
    constexpr int b = 20; // fixed border
    constexpr int far = kFrameEdge - b;
    painter.drawImage(QRect(0, 0, b, b), flat, QRect(0, 0, b, b));
    painter.drawImage(QRect(width - b, 0, b, b), flat, QRect(far, 0, b, b));
    painter.drawImage(QRect(0, height - b, b, b), flat, QRect(0, far, b, b));
    painter.drawImage(QRect(width - b, height - b, b, b), flat, QRect(far, far, b, b));
    if (width > 2 * b) {
        painter.drawImage(QRect(b, 0, width - 2 * b, b), flat, QRect(b, 0, 1, b));
        painter.drawImage(QRect(b, height - b, width - 2 * b, b), flat, QRect(b, far, 1, b));
    }
    if (height > 2 * b) {
        painter.drawImage(QRect(0, b, b, height - 2 * b), flat, QRect(0, b, b, 1));
        painter.drawImage(QRect(width - b, b, b, height - 2 * b), flat, QRect(far, b, b, 1));
    }
    return out;
}

void TBrowseViews::applyFrames()
{
    // Clamped again because the setting may have been changed outside InitThumbView.
    const int size = std::clamp(m_settings.ThumbSize, kThumbSizeMin, kThumbSizeMax);
    m_grid->setThumbnailSize(QSize(size, size));
    m_grid->setFramePictures(
        ScaleFrameBitmap(m_frameNormal, size, size), ScaleFrameBitmap(m_frameSelected, size, size));
    // The frame's picture area: left and top 5, right and bottom at size - 12.
    m_grid->setPictureArea(QRect(5, 5, size - 17, size - 17));
}

void TBrowseViews::InitThumbView()
{
    m_folderPicture = ListImages::resourcePicture("Folder128");
    m_folderUpPicture = ListImages::resourcePicture("Folder128Up");
    m_frameNormal = ListImages::resourcePicture("ThumbNormal");
    m_frameSelected = ListImages::resourcePicture("ThumbSelected");
    // The stored setting is corrected so the slider value below stays in range.
    m_settings.ThumbSize = std::clamp(m_settings.ThumbSize, kThumbSizeMin, kThumbSizeMax);
    applyFrames();
    m_track->setValue(m_settings.ThumbSize - kThumbSizeMin);
    trackThumbSizeChange(m_track->value()); // marks the menu also when the value did not change
}

int TBrowseViews::SizeMenuItemFor(int position)
{
    for (int i = 0; i < 5; ++i) {
        if (kSizePositions[i] == position) {
            return i;
        }
    }
    // -1 matches no item, so the loop in trackThumbSizeChange unchecks every item.
    return -1;
}

void TBrowseViews::trackThumbSizeChange(int position)
{
    // Only a real change restarts the timer. While the slider moves, each step pushes the frame
    // rebuild back by a full interval.
    if (position >= 0 && position <= kThumbSizeMax - kThumbSizeMin
        && position + kThumbSizeMin != m_settings.ThumbSize) {
        m_settings.ThumbSize = position + kThumbSizeMin;
        m_sizeTimer->stop();
        m_sizeTimer->start();
    }
    // The menu is updated even without a size change, so it always reflects the slider.
    const int item = SizeMenuItemFor(position);
    for (int i = 0; i < m_sizeItems.size(); ++i) {
        m_sizeItems[i]->setChecked(i == item);
    }
}

void TBrowseViews::timerThumbsTimer()
{
    // lockUpdate and unlockUpdate make resizing and reframing one repaint.
    m_grid->lockUpdate();
    applyFrames();
    // Stopping here makes the repeating timer fire only once per size change.
    m_sizeTimer->stop();
    m_grid->unlockUpdate();
}

void TBrowseViews::FillThumbs()
{
    const TImageFileList &shown = m_state.ShownFiles();
    for (int i = 0; i < shown.Count(); ++i) {
        const TImageFileInfo *record = shown.Objects(i);
        if (!record) {
            continue;
        }
        int index;
        // Folders get a folder picture, or the up picture for "..", and tag 1. Files are loaded by
        // their path string and get tag 0 and their caption as info text.
        if (record->IsFolder) {
            index
                = m_grid->appendPicture(record->FileName == QLatin1String("..") ? m_folderUpPicture : m_folderPicture);
            m_grid->setTag(index, 1);
        } else {
            index = m_grid->appendFile(shown.Strings(i));
            m_grid->setTag(index, 0);
            m_grid->setInfoText(index, record->Caption);
        }
        m_grid->setBottomText(index, record->FileName);
    }
}

void TBrowseViews::RefreshRecord(int index)
{
    const TImageFileInfo *record = recordAt(index);
    if (!record) {
        return;
    }
    // The grid may be empty, or shorter than the list while it fills.
    if (m_state.GridFilled() && index < m_grid->count()) {
        if (!record->IsFolder) {
            m_grid->setInfoText(index, record->Caption);
        }
        m_grid->setBottomText(index, record->FileName);
    }
    if (index < m_model->ItemCount()) {
        m_model->RefreshRows(index, index);
    }
}

void TBrowseViews::SetPictureSize(int index, const QSize &size)
{
    TImageFileInfo *record = recordAt(index);
    // Folders, empty sizes and unchanged sizes leave the record untouched. Otherwise the new size
    // is stored and the record is flagged as modified.
    if (!record || record->IsFolder || size.isEmpty()
        || (record->Width == size.width() && record->Height == size.height())) {
        return;
    }
    record->Width = size.width();
    record->Height = size.height();
    record->Modified = 1;
    if (index < m_model->ItemCount()) {
        m_model->RefreshRows(index, index);
    }
}

void TBrowseViews::RefillThumbs()
{
    m_grid->lockUpdate();
    // The grid is cleared even when not filled, so it never shows a stale list.
    m_grid->clear();
    if (m_state.GridFilled()) {
        FillThumbs();
        // The selection is copied from the records under the guard, so gridSelectionChanged
        // ignores the grid's own signals.
        Guard guard(*this);
        m_grid->beginSelectionBatch();
        const TImageFileList &shown = m_state.ShownFiles();
        for (int i = 0; i < shown.Count() && i < m_grid->count(); ++i) {
            if (shown.Objects(i) && shown.Objects(i)->Selected) {
                m_grid->selectAt(i, true);
            }
        }
        m_grid->endSelectionBatch();
    }
    m_grid->unlockUpdate();
}

// ---- detail list

void TBrowseViews::FillSceneList()
{
    m_state.SetSceneFilled(true);
    m_model->SetItemCount(m_state.ShownFiles().Count());
    // A negative current index starts the list at the top.
    if (CurrentIndex < 0) {
        CurrentIndex = 0;
    }
    if (CurrentIndex < m_model->ItemCount()) {
        m_list->scrollTo(m_model->index(CurrentIndex, 0));
    }
    // The thumbnails around the current row are queued before the scene fill is requested.
    QueueAround(CurrentIndex);
    emit SceneFillRequested(CurrentIndex);
}

void TBrowseViews::QueueAround(int index)
{
    const TImageFileList &shown = m_state.ShownFiles();
    // The window starts kQueueBefore rows before index, or at row 0, and is cut at the list's end.
    // An empty list queues an empty name list; folders are skipped.
    const int first = std::max(index - kQueueBefore, 0);
    const int last = std::min(first + kQueueCount - 1, shown.Count() - 1);
    QStringList names;
    for (int i = first; i <= last; ++i) {
        const TImageFileInfo *record = shown.Objects(i);
        if (record && !record->IsFolder) {
            names.append(shown.Strings(i));
        }
    }
    m_state.QueueThumbnails(names);
}

void TBrowseViews::listModelReset()
{
    // A new item count: no row has the focus, and the list shows the selection the records hold.
    const TImageFileList &shown = m_state.ShownFiles();
    QItemSelection selection;
    for (int i = 0; i < shown.Count() && i < m_model->ItemCount(); ++i) {
        TImageFileInfo *record = shown.Objects(i);
        if (!record) {
            continue;
        }
        // Every record loses its focus flag, since the model reset dropped the current row.
        record->Focused = 0;
        if (record->Selected) {
            selection.select(m_model->index(i, 0), m_model->index(i, TDetailListModel::ColumnCount - 1));
        }
    }
    if (!selection.isEmpty()) {
        Guard guard(*this);
        // Under the guard, the records are marked again with the same value and nothing is copied
        // back to the grid.
        m_list->selectionModel()->select(selection, QItemSelectionModel::Select);
    }
}

void TBrowseViews::listSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    const auto mark = [this](const QItemSelection &ranges, bool on) {
        for (const QItemSelectionRange &range : ranges) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                if (TImageFileInfo *record = recordAt(row)) {
                    record->Selected = on;
                }
            }
        }
    };
    // Deselected rows are marked first, so a row in both sets ends selected.
    mark(deselected, false);
    mark(selected, true);
    // An echo of a grid change, or a grid that does not hold the list, is not copied.
    if (!m_syncGuard && m_state.GridFilled()) {
        Guard guard(*this);
        m_grid->beginSelectionBatch();
        for (const QItemSelectionRange &range : deselected) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                m_grid->deselectAt(row);
            }
        }
        for (const QItemSelectionRange &range : selected) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                m_grid->selectAt(row, true);
            }
        }
        m_grid->endSelectionBatch();
    }
    // In grid mode the grid's selectionChanged handler sends this signal instead.
    if (m_3DShown) {
        emit SelectionChanged();
    }
}

void TBrowseViews::listCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (previous.isValid()) {
        if (TImageFileInfo *record = recordAt(previous.row())) {
            record->Focused = 0;
        }
    }
    if (!current.isValid()) {
        return;
    }
    TImageFileInfo *record = recordAt(current.row());
    // FocusMoved is sent only when the flag was not already set on the record.
    if (record && !record->Focused) {
        record->Focused = 1;
        emit FocusMoved(current.row());
    }
}

bool TBrowseViews::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the loading label covering its parent after each resize.
    if (m_loadingLabel && watched == m_loadingLabel->parentWidget() && event->type() == QEvent::Resize) {
        m_loadingLabel->setGeometry(m_loadingLabel->parentWidget()->rect());
    }
    if (watched == m_grid && event->type() == QEvent::KeyRelease && m_grid->hasFocus()) {
        emit RefreshFileInfoRequested();
    }
    // A true result from listEvent consumes the event; otherwise the default filter runs.
    if (watched == m_list || watched == m_list->viewport()) {
        if (listEvent(event)) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool TBrowseViews::listEvent(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // After the list has handled the press, so File Info sees the new selection.
        QMetaObject::invokeMethod(
            this, [this] { emit RefreshFileInfoRequested(); }, Qt::QueuedConnection);
        // The press is not consumed, so the list still moves its selection.
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    const QModelIndex focused = m_list->currentIndex();
    // ClearAndSelect with Rows leaves exactly the new row selected and current.
    const auto moveFocus = [&](int row) {
        m_list->selectionModel()->setCurrentIndex(
            m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_list->scrollTo(m_model->index(row, 0));
    };
    switch (key->key()) {
    case Qt::Key_Space:
        if (key->modifiers() == Qt::NoModifier) {
            emit ShowFullscreenRequested();
            return true;
        }
        return false;
    // Left and Right are always consumed, even at either end, so the tree view's own handling
    // never gets them.
    case Qt::Key_Left:
        if (focused.isValid() && focused.row() >= 1) {
            moveFocus(focused.row() - 1);
        }
        return true;
    case Qt::Key_Right:
        // The last row is Count() − 1, so Right stops there.
        if (focused.isValid() && focused.row() < m_state.ShownFiles().Count() - 1) {
            moveFocus(focused.row() + 1);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focused.isValid()) {
            openEntry(focused.row());
            return true;
        }
        // Without a current row, Enter goes on to the list.
        return false;
    case Qt::Key_Delete:
        emit DeleteRequested();
        return true;
    case Qt::Key_F2:
        emit RenameRequested();
        return true;
    default:
        return false;
    }
}

void TBrowseViews::openEntry(int index)
{
    const TImageFileInfo *record = recordAt(index);
    if (!record) {
        return;
    }
    if (!record->IsFolder) {
        emit ShowFullscreenRequested();
    } else if (record->FileName == QLatin1String("..")) {
        emit OpenParentRequested();
    } else {
        emit OpenFolderRequested(m_state.ShownFiles().Strings(index));
    }
}

// ---- grid events

void TBrowseViews::gridSelectionChanged(int index, bool selected)
{
    // Changes the sync guard itself caused are already in the records.
    if (m_syncGuard) {
        return;
    }
    TImageFileInfo *record = recordAt(index);
    if (!record) {
        return;
    }
    record->Selected = selected;
    // Only a detail list that holds the records needs the change.
    if (m_state.SceneFilled() && index < m_model->ItemCount()) {
        // Copied to the list when the grid's change (or batch) ends: one selection of ranges, not one per row.
        m_pendingList[index] = selected;
    }
}

void TBrowseViews::flushGridSelection()
{
    if (m_pendingList.empty()) {
        return;
    }
    QItemSelection on;
    QItemSelection off;
    const int last = TDetailListModel::ColumnCount - 1;
    // Rows come in order: neighbours with the same state make one range.
    int first = -1;
    int previous = -1;
    bool state = false;
    // close adds the run first..previous to the on or off ranges; it does nothing before any row
    // has been read.
    const auto close = [&] {
        if (first >= 0) {
            (state ? on : off).select(m_model->index(first, 0), m_model->index(previous, last));
        }
    };
    // std::map yields rows in ascending order. With pending rows 3 on, 4 on, 6 on and 7 off, this
    // gives on ranges 3–4 and 6 and the off range 7.
    for (const auto &[row, selected] : m_pendingList) {
        // Rows beyond the model's count are dropped, and later rows are larger, so the loop can
        // stop here.
        if (row >= m_model->ItemCount()) {
            break;
        }
        if (first < 0 || row != previous + 1 || selected != state) {
            close();
            first = row;
            state = selected;
        }
        previous = row;
    }
    close();
    m_pendingList.clear();
    // Under the guard, listSelectionChanged updates the records but does not send the change back
    // to the grid.
    Guard guard(*this);
    if (!off.isEmpty()) {
        m_list->selectionModel()->select(off, QItemSelectionModel::Deselect);
    }
    if (!on.isEmpty()) {
        m_list->selectionModel()->select(on, QItemSelectionModel::Select);
    }
}

void TBrowseViews::ieMViewImageSelect(int index)
{
    gridSelectionChanged(index, true);
}

void TBrowseViews::ieMViewImageDeselect(int index)
{
    gridSelectionChanged(index, false);
}

void TBrowseViews::ieMViewDblClick(int index)
{
    openEntry(index);
}

void TBrowseViews::ieMViewMouseUp()
{
    emit RefreshFileInfoRequested();
}

// ---- selection

std::pair<bool, int> TBrowseViews::FirstSelectedFile() const
{
    // In list mode the first row is the lowest; in grid mode it is the first of the grid's
    // selectedIndexes.
    const QList<int> files = SelectedFiles();
    if (files.isEmpty()) {
        return { false, -1 };
    }
    return { true, files.first() };
}

QList<int> TBrowseViews::SelectedFiles() const
{
    QList<int> candidates;
    if (m_3DShown) {
        for (const QModelIndex &row : m_list->selectionModel()->selectedRows()) {
            candidates.append(row.row());
        }
        // The selection model gives rows in selection order; sorting makes results independent of
        // click order.
        std::sort(candidates.begin(), candidates.end());
    } else {
        candidates = m_grid->selectedIndexes();
    }
    QList<int> files;
    for (int index : candidates) {
        const TImageFileInfo *record = recordAt(index);
        // Folders never count as selected files.
        if (record && !record->IsFolder) {
            files.append(index);
        }
    }
    return files;
}

int TBrowseViews::aSelectAllExecute()
{
    if (m_3DShown) {
        m_list->selectAll();
    } else {
        m_grid->selectAll();
    }
    emit RefreshFileInfoRequested();
    return kSelectAllImage;
}

int TBrowseViews::aSelectNoneExecute()
{
    if (m_3DShown) {
        m_list->clearSelection();
    } else {
        m_grid->deselectAll();
    }
    emit RefreshFileInfoRequested();
    return kSelectNoneImage;
}

int TBrowseViews::aSelectInvertExecute()
{
    if (m_3DShown) {
        if (m_model->ItemCount() > 0) {
            // Toggle over every row and every column inverts the whole selection in one call.
            const QItemSelection all(
                m_model->index(0, 0), m_model->index(m_model->ItemCount() - 1, TDetailListModel::ColumnCount - 1));
            m_list->selectionModel()->select(all, QItemSelectionModel::Toggle);
        }
    } else {
        // Not under the sync guard: the records and the list must follow the grid like after any other change.
        m_grid->invertSelection();
    }
    emit RefreshFileInfoRequested();
    return kSelectInvertImage;
}

// ---- filtering

void TBrowseViews::RefilterFiles()
{
    // The scene flag is read before filtering, because only a filled detail list needs resetting.
    const bool scene = m_state.SceneFilled();
    if (scene) {
        // The loader finishes the picture at hand and waits for the new list's names.
        m_state.ClearLoadingQueue();
        m_list->clearSelection();
    }
    // ApplyFilters rebuilds the shown list, so both views are refilled from it below.
    m_state.ApplyFilters();
    if (m_state.GridFilled()) {
        RefillThumbs();
    }
    if (scene) {
        m_state.GapList().clear();
        // The filtered list is a different list, so the view restarts at row 0 with no gaps.
        CurrentIndex = 0;
        FillSceneList();
    }
    emit SelectionChanged();
}

// ---- taking files out

void TBrowseViews::RemoveSelectedFromView()
{
    if (m_3DShown) {
        QStringList names;
        QList<int> rows;
        for (const QModelIndex &row : m_list->selectionModel()->selectedRows()) {
            rows.append(row.row());
        }
        // Names are taken in row order, whatever order the rows were selected in.
        std::sort(rows.begin(), rows.end());
        for (int row : rows) {
            const TImageFileInfo *record = recordAt(row);
            if (record && !record->IsFolder) {
                names.append(m_state.ShownFiles().Strings(row));
            }
        }
        if (!names.isEmpty()) {
            RemoveFromView3D(names);
        }
    } else {
        QList<int> indexes;
        for (int index : m_grid->selectedIndexes()) {
            const TImageFileInfo *record = recordAt(index);
            if (record && !record->IsFolder) {
                indexes.append(index);
            }
        }
        if (!indexes.isEmpty()) {
            RemoveFromThumbs(indexes);
        }
    }
}

void TBrowseViews::RemoveFromView3D(const QStringList &names)
{
    // The grid's indexes no longer match after removal, so it is emptied and marked unfilled until
    // shown again.
    m_state.SetGridFilled(false);
    m_grid->clear();
    m_state.RemoveFiles(names, true);
    TImageFileList &shown = m_state.ShownFiles();
    // The current index is pulled back onto the shortened list, or to 0 when the list is empty.
    if (CurrentIndex >= shown.Count()) {
        CurrentIndex = std::max(shown.Count() - 1, 0);
    }
    QStringList &gaps = m_state.GapList();
    // From the second row on, each row whose RowSpacing exceeds 2.0 joins the gap list once. Its
    // extra spacing becomes the excess; a RowSpacing of 3.5 gives ExtraSpacing 1.5.
    for (int i = 1; i < shown.Count(); ++i) {
        TImageFileInfo *record = shown.Objects(i);
        if (record && record->RowSpacing > 2.0) {
            if (!gaps.contains(shown.Strings(i))) {
                gaps.append(shown.Strings(i));
            }
            record->GapStep = 0;
            record->ExtraSpacing = record->RowSpacing - 2.0;
        }
    }
    m_model->SetItemCount(shown.Count());
    m_list->clearSelection();
    emit SceneFilesRemoved();
}

void TBrowseViews::RemoveFromThumbs(const QList<int> &indexes)
{
    const TImageFileList &shown = m_state.ShownFiles();
    // The detail list is dropped entirely and will be rebuilt when shown; the grid instead removes
    // entries in place.
    m_state.SetSceneFilled(false);
    emit SceneCleared();
    m_state.ClearLoadingQueue();
    m_model->SetItemCount(0);
    CurrentIndex = 0;
    m_state.GapList().clear();
    m_state.SetGridFilled(true);

    m_grid->lockUpdate();
    QStringList names;
    // Names are read before RemoveFiles, while the indexes still refer to the unchanged list.
    for (int index : indexes) {
        if (index >= 0 && index < shown.Count()) {
            names.append(shown.Strings(index));
        }
    }
    m_state.RemoveFiles(names, false);
    m_grid->removeIndexes(indexes);
    m_grid->unlockUpdate();
}

void TBrowseViews::SetLoadingTexts(const QString &loading, const QString &error)
{
    m_loadingText = loading;
    m_errorText = error;
    // A read in progress shows the new loading text at once.
    if (m_state.IsReading()) {
        showLoading(m_loadingText);
    }
}

void TBrowseViews::showLoading(const QString &text)
{
    if (!m_loadingLabel) {
        return;
    }
    m_loadingLabel->setText(text);
    // Empty text hides the label, so no empty overlay covers the views.
    m_loadingLabel->setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        m_loadingLabel->raise();
    }
}

void TBrowseViews::listCleared(bool loading)
{
    m_list->clearSelection();
    m_model->SetItemCount(0);
    m_grid->clear();
    // The loading text shows only when a read follows the clear.
    showLoading(loading ? m_loadingText : QString());
}

void TBrowseViews::listArrived(int currentIndex, bool found)
{
    showLoading({});
    // The model learns the new count in both modes.
    m_model->SetItemCount(m_state.ShownFiles().Count());
    CurrentIndex = currentIndex;
    if (m_3DShown) {
        FillSceneList();
        if (found) {
            // The file to select gets the list's focus and selection.
            m_list->selectionModel()->setCurrentIndex(
                m_model->index(currentIndex, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        return;
    }
    m_grid->lockUpdate();
    FillThumbs();
    m_state.SetGridFilled(true);
    // The current index may lie past the grid's end when the list is empty or has skipped records.
    if (currentIndex < m_grid->count()) {
        m_grid->selectAt(currentIndex, false);
    }
    m_grid->unlockUpdate();
    if (currentIndex < m_grid->count()) {
        m_grid->ensureVisible(currentIndex, true);
    }
}
