/*
 * A scrolling grid widget that shows thumbnails for file paths or for given pictures, decodes
 * files on a loader queue, and keeps the selection, the current index and the keyboard and mouse
 * gestures. Entries live in a vector and each carries an id; m_indexOfId maps ids back to indexes,
 * so a decode arriving later finds its entry, or finds none once the entry was removed or
 * reloaded. Layout comes from GridGeometry in content coordinates, and the scroll bar value is the
 * top of the view. lockUpdate and unlockUpdate hold scroll-bar, repaint and load work until the
 * last unlock, and selection changes inside a batch end in one selectionChanged.
 */
#include "platform/imaging/views/ThumbnailGrid.h"

#include "platform/imaging/Imaging.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QHelpEvent>
#include <QFileInfo>
#include <QPainterPath>
#include <QRubberBand>
#include <QScrollBar>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <set>

namespace vimbrel::imaging {

// Rotation is first brought into [0, 360), so -90 becomes 270 and 360 is skipped. Mirroring is
// then applied to the rotated picture.
QImage applyThumbTransform(const QImage &image, const ThumbTransform &transform)
{
    if (image.isNull() || transform.isIdentity()) {
        return image;
    }
    QImage out = image;
    const int angle = ((transform.angle % 360) + 360) % 360;
    if (angle != 0) {
        // On screen y grows downwards, so a positive rotation of the transform turns clockwise.
        out = out.transformed(QTransform().rotate(angle), Qt::FastTransformation);
    }
    if (transform.mirrorLeftRight || transform.mirrorUpsideDown) {
        out = out.mirrored(transform.mirrorLeftRight, transform.mirrorUpsideDown);
    }
    return out;
}

namespace {

// Returns a lasting null image, so shownPicture can return a reference even when an entry has no
// picture.
const QImage &nullImage()
{
    static const QImage image;
    return image;
}

// True when inner is no larger than outer in both dimensions; used to ask whether a decode already
// covers a box.
bool fitsInside(const QSize &inner, const QSize &outer)
{
    return inner.width() <= outer.width() && inner.height() <= outer.height();
}

} // namespace

ThumbnailGrid::ThumbnailGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_loader(new ThumbnailLoadQueue(this))
    , m_loadTimer(new QTimer(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Text height follows the font, plus 4 pixels; changeEvent recomputes it when the font
    // changes.
    m_geometry.textHeight = fontMetrics().height() + 4;
    // A single-shot timer with zero interval folds many layout and load requests into one pass
    // once control returns to the event loop.
    m_loadTimer->setSingleShot(true);
    m_loadTimer->setInterval(0);
    connect(m_loadTimer, &QTimer::timeout, this, [this] {
        // The scroll bar catches up here after layoutLater, unless updates are held.
        if (m_layoutPending && m_updateLock == 0) {
            syncScrollBar();
        }
        updateLoads();
    });
    connect(m_loader, &ThumbnailLoadQueue::decoded, this, &ThumbnailGrid::onDecoded);
}

ThumbnailGrid::~ThumbnailGrid() = default;

void ThumbnailGrid::setDecoder(ThumbnailDecoder decoder)
{
    m_loader->setDecoder(std::move(decoder));
}

void ThumbnailGrid::setLoaderThreads(int count)
{
    m_loader->setThreadCount(count);
}

void ThumbnailGrid::setLoaderIdleTask(std::function<void()> task)
{
    m_loader->setIdleTask(std::move(task));
}

void ThumbnailGrid::stopLoading()
{
    m_loader->clear();
    m_loader->waitForIdle();
}

int ThumbnailGrid::appendFile(const QString &path)
{
    Entry entry;
    // Ids only grow, so a new entry never reuses the id of a removed entry whose decode may still
    // arrive.
    entry.id = m_nextId++;
    entry.path = path;
    // The new entry's index is the count before the push.
    m_indexOfId.insert(entry.id, count());
    m_entries.push_back(std::move(entry));
    layoutLater();
    return count() - 1;
}

int ThumbnailGrid::appendPicture(const QImage &picture)
{
    Entry entry;
    entry.id = m_nextId++;
    entry.source = picture;
    // A given picture is never decoded, because updateLoads skips entries without a path, so its
    // load state is settled here.
    entry.load = picture.isNull() ? Load::Failed : Load::Ready;
    m_indexOfId.insert(entry.id, count());
    m_entries.push_back(std::move(entry));
    layoutLater();
    return count() - 1;
}

void ThumbnailGrid::clear()
{
    // Read before the counts are reset, so selectionChanged is sent only when something was
    // selected.
    const bool hadSelection = m_selectedCount > 0;
    m_loader->clear();
    m_entries.clear();
    // With the map empty, decodes still arriving for old ids find no entry and are dropped.
    m_indexOfId.clear();
    m_selectedCount = 0;
    m_current = -1;
    m_anchor = -1;
    m_pressIndex = -1;
    m_deferredSelectOnly = false;
    m_visibleReadyReported = false;
    verticalScrollBar()->setValue(0);
    relayout();
    if (hadSelection) {
        m_selectionDirty = true;
        selectionTouched();
    }
}

void ThumbnailGrid::removeIndexes(QList<int> indexes)
{
    // The list is sorted and deduplicated, then erased from the highest index down, so each erase
    // leaves the lower indexes still to be erased in place: removing {2, 5} erases 5, then 2.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    bool selectionChangedHere = false;
    int removed = 0;
    for (auto it = indexes.crbegin(); it != indexes.crend(); ++it) {
        if (!validIndex(*it)) {
            continue;
        }
        if (m_entries[size_t(*it)].selectedSeq != 0) {
            --m_selectedCount;
            selectionChangedHere = true;
        }
        m_entries.erase(m_entries.begin() + *it);
        ++removed;
    }
    if (removed == 0) {
        return;
    }
    // Entries after each removed one have moved down, so every id is mapped anew.
    rebuildIdIndex();
    // The current index is clamped to the new end, or moved to the first removed position when it
    // was at or after it. With 10 entries, removing {3, 7} turns current 5 into 3 and current 8
    // into 7.
    if (m_current >= count()) {
        m_current = count() - 1;
    } else if (!indexes.isEmpty() && m_current >= indexes.first()) {
        m_current = std::min(indexes.first(), count() - 1);
    }
    // The anchor restarts at the current index, and any pending press no longer points at the same
    // entry.
    m_anchor = m_current;
    m_pressIndex = -1;
    m_deferredSelectOnly = false;
    relayout();
    if (selectionChangedHere) {
        m_selectionDirty = true;
        selectionTouched();
    }
}

void ThumbnailGrid::removeSelected()
{
    removeIndexes(selectedIndexes());
}

void ThumbnailGrid::reload(int index)
{
    // Only file entries can be reloaded; given pictures have no source to read again.
    if (!validIndex(index) || m_entries[size_t(index)].path.isEmpty()) {
        return;
    }
    Entry &entry = m_entries[size_t(index)];
    // A new id, so a decode of the old file still in flight is not taken for the new one.
    m_indexOfId.remove(entry.id);
    entry.id = m_nextId++;
    m_indexOfId.insert(entry.id, index);
    entry.source = QImage();
    entry.shown = QImage();
    // Back to None, so the next updateLoads requests the entry again if it is near the view.
    entry.load = Load::None;
    m_visibleReadyReported = false;
    requestUpdate();
    scheduleLoads();
}

QString ThumbnailGrid::fileName(int index) const
{
    return validIndex(index) ? m_entries[size_t(index)].path : QString();
}

void ThumbnailGrid::renameFile(int index, const QString &path)
{
    // Only an entry that already has a path is renamed; a given picture never gains one.
    if (isFile(index) && !path.isEmpty()) {
        m_entries[size_t(index)].path = path;
    }
}

bool ThumbnailGrid::isFile(int index) const
{
    return validIndex(index) && !m_entries[size_t(index)].path.isEmpty();
}

void ThumbnailGrid::setBottomText(int index, const QString &text)
{
    if (validIndex(index)) {
        m_entries[size_t(index)].bottomText = text;
        requestUpdate();
    }
}

QString ThumbnailGrid::bottomText(int index) const
{
    return validIndex(index) ? m_entries[size_t(index)].bottomText : QString();
}

void ThumbnailGrid::setInfoText(int index, const QString &text)
{
    if (validIndex(index)) {
        m_entries[size_t(index)].infoText = text;
        requestUpdate();
    }
}

QString ThumbnailGrid::infoText(int index) const
{
    return validIndex(index) ? m_entries[size_t(index)].infoText : QString();
}

void ThumbnailGrid::setTag(int index, int tag)
{
    if (validIndex(index)) {
        m_entries[size_t(index)].tag = tag;
    }
}

int ThumbnailGrid::tag(int index) const
{
    return validIndex(index) ? m_entries[size_t(index)].tag : 0;
}

void ThumbnailGrid::setThumbnailSize(const QSize &size)
{
    // Each side is at least 16 pixels, and an unchanged size does nothing.
    const QSize bounded = size.expandedTo(QSize(16, 16));
    if (bounded == m_geometry.thumb) {
        return;
    }
    // The index to keep in view is chosen before the geometry changes: the current index, else the
    // first visible one.
    const int keep = m_current >= 0 ? m_current : visibleRange().first;
    m_geometry.thumb = bounded;
    m_visibleReadyReported = false;
    relayout();
    if (validIndex(keep)) {
        ensureVisible(keep);
    }
}

void ThumbnailGrid::setFramePictures(const QImage &normal, const QImage &selected)
{
    m_frameNormal = normal;
    // Without a selected frame, the normal frame is used for both states.
    m_frameSelected = selected.isNull() ? normal : selected;
    requestUpdate();
}

void ThumbnailGrid::setPictureArea(const QRect &area)
{
    m_pictureArea = area;
    m_visibleReadyReported = false;
    requestUpdate();
    scheduleLoads();
}

QRect ThumbnailGrid::pictureArea() const
{
    // Without a set area, the picture fills the thumb box less 4 pixels on each side; a set area
    // is cut to the box.
    const QRect box(QPoint(0, 0), m_geometry.thumb);
    if (m_pictureArea.isEmpty()) {
        return box.adjusted(4, 4, -4, -4);
    }
    return m_pictureArea.intersected(box);
}

void ThumbnailGrid::setBackgroundColor(const QColor &color)
{
    m_background = color;
    requestUpdate();
}

void ThumbnailGrid::setThumbnailBackground(const QColor &color)
{
    m_thumbBackground = color;
    requestUpdate();
}

void ThumbnailGrid::setBorderColor(const QColor &color)
{
    m_border = color;
    requestUpdate();
}

void ThumbnailGrid::setTextColor(const QColor &color)
{
    m_textColor = color;
    requestUpdate();
}

void ThumbnailGrid::setTransformProvider(TransformProvider provider)
{
    m_transformProvider = std::move(provider);
    requestUpdate();
}

void ThumbnailGrid::setOverlayPainter(OverlayPainter painter)
{
    m_overlayPainter = std::move(painter);
    requestUpdate();
}

void ThumbnailGrid::setPopupMenu(QMenu *menu)
{
    m_popupMenu = menu;
}

// ---- selection

void ThumbnailGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
}

// selectedSeq is 0 for an unselected entry and otherwise a number from a counter that only grows,
// so it records the order of selecting. Per-entry signals go out at once, while selectionChanged
// waits for selectionTouched. The index must be valid.
void ThumbnailGrid::setSelectedInternal(int index, bool on)
{
    Entry &entry = m_entries[size_t(index)];
    if (on && entry.selectedSeq == 0) {
        entry.selectedSeq = m_nextSeq++;
        ++m_selectedCount;
        m_selectionDirty = true;
        emit imageSelected(index);
    } else if (!on && entry.selectedSeq != 0) {
        entry.selectedSeq = 0;
        --m_selectedCount;
        m_selectionDirty = true;
        emit imageDeselected(index);
    }
}

void ThumbnailGrid::selectionTouched()
{
    // Inside a batch, or with nothing changed, this does nothing; the outermost endSelectionBatch
    // calls it again.
    if (m_batch > 0 || !m_selectionDirty) {
        return;
    }
    m_selectionDirty = false;
    requestUpdate();
    emit selectionChanged();
}

void ThumbnailGrid::beginSelectionBatch()
{
    ++m_batch;
}

void ThumbnailGrid::endSelectionBatch()
{
    // Batches nest, and an extra end with no batch open is ignored.
    if (m_batch > 0 && --m_batch == 0) {
        selectionTouched();
    }
}

void ThumbnailGrid::selectAt(int index, bool addToSelection)
{
    if (!validIndex(index)) {
        return;
    }
    beginSelectionBatch();
    // Without adding, or in single selection, every other index is deselected first, in the same
    // batch, so one selectionChanged covers both steps.
    if (!addToSelection || !m_multiSelect) {
        for (int selected : selectedIndexes()) {
            if (selected != index && validIndex(selected)) {
                setSelectedInternal(selected, false);
            }
        }
    }
    setSelectedInternal(index, true);
    m_anchor = index;
    setCurrentIndex(index);
    endSelectionBatch();
}

void ThumbnailGrid::deselectAt(int index)
{
    if (!validIndex(index)) {
        return;
    }
    setSelectedInternal(index, false);
    // Not batched, so a change is reported at once.
    selectionTouched();
}

void ThumbnailGrid::selectAll()
{
    beginSelectionBatch();
    for (int i = 0; i < count(); ++i) {
        setSelectedInternal(i, true);
    }
    endSelectionBatch();
}

void ThumbnailGrid::deselectAll()
{
    beginSelectionBatch();
    for (int index : selectedIndexes()) {
        if (validIndex(index)) {
            setSelectedInternal(index, false);
        }
    }
    endSelectionBatch();
}

void ThumbnailGrid::invertSelection()
{
    beginSelectionBatch();
    // Decide every index from the state before the command, then apply: listeners may react to each signal.
    std::vector<char> was(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        was[i] = m_entries[i].selectedSeq != 0;
    }
    for (size_t i = 0; i < was.size() && i < m_entries.size(); ++i) {
        setSelectedInternal(int(i), !was[i]);
    }
    endSelectionBatch();
}

bool ThumbnailGrid::isSelected(int index) const
{
    return validIndex(index) && m_entries[size_t(index)].selectedSeq != 0;
}

QList<int> ThumbnailGrid::selectedIndexes() const
{
    std::vector<std::pair<quint64, int>> picked;
    picked.reserve(size_t(m_selectedCount));
    // Scanning stops once m_selectedCount entries are found. Sorting by sequence gives the order
    // of selecting: entry 0 with sequence 5 and entry 3 with sequence 2 give [3, 0].
    for (size_t i = 0; i < m_entries.size() && int(picked.size()) < m_selectedCount; ++i) {
        if (m_entries[i].selectedSeq != 0) {
            picked.emplace_back(m_entries[i].selectedSeq, int(i));
        }
    }
    std::sort(picked.begin(), picked.end());
    QList<int> out;
    out.reserve(qsizetype(picked.size()));
    for (const auto &pair : picked) {
        out.append(pair.second);
    }
    return out;
}

void ThumbnailGrid::setCurrentIndex(int index)
{
    if (!validIndex(index)) {
        index = -1;
    }
    // An invalid index becomes -1, meaning no current index, and currentChanged is sent only on a
    // real change.
    if (index == m_current) {
        return;
    }
    m_current = index;
    requestUpdate();
    emit currentChanged(index);
}

void ThumbnailGrid::selectOnly(int index)
{
    beginSelectionBatch();
    for (int selected : selectedIndexes()) {
        if (selected != index && validIndex(selected)) {
            setSelectedInternal(selected, false);
        }
    }
    if (validIndex(index)) {
        setSelectedInternal(index, true);
    }
    endSelectionBatch();
}

void ThumbnailGrid::selectRange(int from, int to, bool add)
{
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    beginSelectionBatch();
    // When replacing, only selections outside [low, high] are dropped, so those inside keep their
    // older sequence numbers.
    if (!add) {
        for (int selected : selectedIndexes()) {
            if ((selected < low || selected > high) && validIndex(selected)) {
                setSelectedInternal(selected, false);
            }
        }
    }
    // Selected from the anchor towards the pointer, so the order of selecting follows the gesture.
    const int step = from <= to ? 1 : -1;
    // The loop always reaches to, even when from equals to; invalid indexes on the way are
    // skipped.
    for (int i = from;; i += step) {
        if (validIndex(i)) {
            setSelectedInternal(i, true);
        }
        if (i == to) {
            break;
        }
    }
    endSelectionBatch();
}

// ---- geometry and scrolling

int ThumbnailGrid::contentTop() const
{
    // The scroll bar value is the content y shown at the top of the viewport.
    return verticalScrollBar()->value();
}

void ThumbnailGrid::relayout()
{
    // Count and width are stored even while updates are held, so geometry queries stay current;
    // only the scroll bar, repaint and loads wait for unlockUpdate.
    m_geometry.count = count();
    m_geometry.width = viewport()->width();
    if (m_updateLock > 0) {
        m_layoutPending = true;
        return;
    }
    syncScrollBar();
    viewport()->update();
    scheduleLoads();
}

void ThumbnailGrid::layoutLater()
{
    // Appending thousands of entries must not touch the scroll bar each time: it catches up once, later.
    m_geometry.count = count();
    m_geometry.width = viewport()->width();
    m_layoutPending = true;
    if (m_updateLock == 0) {
        viewport()->update();
        m_loadTimer->start();
    }
}

void ThumbnailGrid::syncScrollBar()
{
    m_layoutPending = false;
    QScrollBar *bar = verticalScrollBar();
    const int pageHeight = viewport()->height();
    // The range is the content height less one page. Three rows of 148 plus spacing 8 make 452, so
    // a 300-pixel viewport scrolls from 0 to 152. A line step is a third of a row.
    bar->setRange(0, std::max(0, m_geometry.contentHeight() - pageHeight));
    bar->setPageStep(std::max(1, pageHeight));
    bar->setSingleStep(std::max(1, m_geometry.rowHeight() / 3));
}

void ThumbnailGrid::requestUpdate()
{
    if (m_updateLock == 0) {
        viewport()->update();
    }
}

void ThumbnailGrid::lockUpdate()
{
    ++m_updateLock;
}

void ThumbnailGrid::unlockUpdate()
{
    // Held updates nest; the last unlock does a full relayout, which also catches up any pending
    // scroll-bar sync and schedules loads.
    if (m_updateLock > 0 && --m_updateLock == 0) {
        relayout();
    }
}

QRect ThumbnailGrid::visualRect(int index) const
{
    if (!validIndex(index)) {
        return {};
    }
    // Converts content coordinates to viewport coordinates by subtracting the scroll value;
    // indexAt adds it back.
    return m_geometry.thumbRect(index).translated(0, -contentTop());
}

int ThumbnailGrid::indexAt(const QPoint &viewportPos) const
{
    return m_geometry.indexAt(viewportPos + QPoint(0, contentTop()));
}

QPair<int, int> ThumbnailGrid::visibleRange() const
{
    return m_geometry.indexesInBand(contentTop(), viewport()->height());
}

void ThumbnailGrid::ensureVisible(int index, bool centre)
{
    if (!validIndex(index)) {
        return;
    }
    if (m_layoutPending) {
        // Also while held, or the scroll position would be clamped to a stale range.
        syncScrollBar();
    }
    const QRect cell = m_geometry.cellRect(index);
    const int top = contentTop();
    const int height = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    // The scroll bar clamps any value outside its range, so cells near the ends stop short of the
    // centre.
    if (centre) {
        bar->setValue(cell.center().y() - height / 2);
    } else if (cell.top() < top) {
        bar->setValue(cell.top() - m_geometry.spacing);
    } else if (cell.bottom() >= top + height) {
        bar->setValue(cell.bottom() + 1 + m_geometry.spacing - height);
    }
}

void ThumbnailGrid::scrollContentsBy(int, int)
{
    // The band's geometry is in viewport coordinates and would no longer match the content under
    // it.
    if (m_rubberBand && m_rubberBand->isVisible()) {
        m_rubberBand->hide();
    }
    // The visible set has changed: the whole viewport is repainted, the ready report may fire
    // again, and loads follow the new range.
    m_visibleReadyReported = false;
    viewport()->update();
    scheduleLoads();
}

void ThumbnailGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_visibleReadyReported = false;
    // A new width may change the column count, so the layout and scroll range are recomputed.
    relayout();
}

QString ThumbnailGrid::FailureReason(const QString &path)
{
    // Causes are checked from the file system inward: existence, permission, size, then whether
    // the header reads. If the header reads, decoding itself failed.
    const QFileInfo info(path);
    if (!info.exists()) {
        return QStringLiteral("The file no longer exists.");
    }
    if (!info.isReadable()) {
        return QStringLiteral("No permission to read the file.");
    }
    if (info.size() == 0) {
        return QStringLiteral("The file is empty.");
    }
    ImageParams params;
    QString error;
    if (!readParams(path, params, &error)) {
        return error.isEmpty() ? QStringLiteral("Not a picture that can be read.")
                               : QStringLiteral("Not a picture that can be read: %1").arg(error);
    }
    return QStringLiteral("The picture cannot be decoded.");
}

bool ThumbnailGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // A picture that cannot be shown says why.
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = indexAt(help->pos());
        // Only failed file entries get a reason; everything else falls through to the default
        // tooltip handling.
        if (validIndex(index) && m_entries[size_t(index)].load == Load::Failed
            && !m_entries[size_t(index)].path.isEmpty()) {
            QToolTip::showText(help->globalPos(), FailureReason(m_entries[size_t(index)].path), viewport());
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ThumbnailGrid::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The text lines below the cells follow the font, so the row height and scroll range
        // change too.
        m_geometry.textHeight = fontMetrics().height() + 4;
        relayout();
    }
}

// ---- loading

QSize ThumbnailGrid::decodeBox() const
{
    // A square on the longer picture-area side, in device pixels and rounded: 112 x 100 at ratio
    // 1.25 gives 140 x 140. Being square, the box does not depend on the thumb transform, which is
    // applied after decoding.
    const QSize area = pictureArea().size();
    const qreal ratio = devicePixelRatioF();
    const int edge = int(std::max(area.width(), area.height()) * ratio + 0.5);
    return QSize(edge, edge);
}

void ThumbnailGrid::scheduleLoads()
{
    // A pass that is already pending is not restarted. While updates are held, the last
    // unlockUpdate schedules loads through relayout.
    if (m_updateLock == 0 && !m_loadTimer->isActive()) {
        m_loadTimer->start();
    }
}

void ThumbnailGrid::updateLoads()
{
    const QPair<int, int> visible = visibleRange();
    // With no visible rows, the loader is given an empty list.
    if (visible.first > visible.second) {
        m_loader->setWanted({});
        return;
    }
    // Nearby means one screen above and one below: it is decoded ahead of scrolling and kept; the rest is
    // dropped, so memory follows the screen, not the list.
    const int screen = visible.second - visible.first + 1;
    const int keepFirst = std::max(0, visible.first - screen);
    const int keepLast = std::min(count() - 1, visible.second + screen);
    for (int i = 0; i < count(); ++i) {
        if (i >= keepFirst && i <= keepLast) {
            continue;
        }
        Entry &entry = m_entries[size_t(i)];
        // Only file entries are freed, since given pictures have no source to decode again; failed
        // entries stay failed.
        if (!entry.path.isEmpty() && entry.load == Load::Ready) {
            entry.source = QImage();
            entry.shown = QImage();
            entry.load = Load::None;
        }
    }
    const QSize box = decodeBox();
    std::vector<ThumbnailLoadQueue::Request> wanted;
    const auto want = [&](int i) {
        const Entry &entry = m_entries[size_t(i)];
        if (entry.path.isEmpty() || entry.load == Load::Failed) {
            return;
        }
        // A ready entry is requested again only when its decode was made for a box smaller than
        // the current one.
        if (entry.load == Load::Ready && fitsInside(box, entry.decodedBox)) {
            return;
        }
        wanted.push_back({ entry.id, entry.path, box });
    };
    // Requests are listed visible first, then the screen below, then the screen above from the
    // nearest entry outwards.
    for (int i = visible.first; i <= visible.second; ++i) {
        want(i);
    }
    for (int i = visible.second + 1; i <= keepLast; ++i) {
        want(i);
    }
    for (int i = visible.first - 1; i >= keepFirst; --i) {
        want(i);
    }
    m_loader->setWanted(std::move(wanted));
}

void ThumbnailGrid::onDecoded(quint64 id, const QImage &image, const QSize &box)
{
    // An id missing from the map belongs to an entry removed, cleared or reloaded since the
    // request, and its result is dropped.
    const int index = m_indexOfId.value(id, -1);
    if (index < 0) {
        return;
    }
    if (const QSize size = pictureSizeOf(image); size.isValid()) {
        emit pictureSizeRead(index, size);
    }
    Entry &entry = m_entries[size_t(index)];
    if (image.isNull()) {
        entry.load = Load::Failed;
    } else {
        const QPair<int, int> visible = visibleRange();
        const int screen = std::max(1, visible.second - visible.first + 1);
        // Uses the same window as updateLoads, with a screen of at least one, so results outside
        // the kept range are not stored.
        if (index < visible.first - screen || index > visible.second + screen) {
            return; // scrolled far away meanwhile: not worth keeping
        }
        entry.source = image;
        entry.decodedBox = box;
        entry.shown = QImage();
        entry.load = Load::Ready;
    }
    // Only the cell's own rectangle is repainted, and only when it is on screen.
    if (m_updateLock == 0) {
        const QRect rect = visualRect(index);
        if (rect.intersects(viewport()->rect())) {
            viewport()->update(rect);
        }
    }
    emit thumbnailReady(index);
    // Reported once, until a scroll, resize, reload, or size or area change clears the flag.
    if (!m_visibleReadyReported && allVisibleReady()) {
        m_visibleReadyReported = true;
        emit visibleThumbnailsReady();
    }
}

bool ThumbnailGrid::isThumbnailReady(int index) const
{
    // Failed counts as ready here, because the entry is no longer waiting.
    return validIndex(index) && m_entries[size_t(index)].load != Load::None;
}

int ThumbnailGrid::readyCount() const
{
    int ready = 0;
    for (const Entry &entry : m_entries) {
        if (!entry.path.isEmpty() && entry.load == Load::Ready) {
            ++ready;
        }
    }
    return ready;
}

bool ThumbnailGrid::allVisibleReady() const
{
    // Failed entries count as done, and an empty range gives true.
    const QPair<int, int> visible = visibleRange();
    for (int i = visible.first; i <= visible.second; ++i) {
        if (m_entries[size_t(i)].load == Load::None) {
            return false;
        }
    }
    return true;
}

int ThumbnailGrid::queuedLoads() const
{
    return m_loader->queuedCount() + m_loader->inFlightCount();
}

void ThumbnailGrid::rebuildIdIndex()
{
    // Maps each id to its current position; needed after any erase shifts entries.
    m_indexOfId.clear();
    m_indexOfId.reserve(count());
    for (int i = 0; i < count(); ++i) {
        m_indexOfId.insert(m_entries[size_t(i)].id, i);
    }
}

// ---- painting

const QImage &ThumbnailGrid::shownPicture(int index)
{
    Entry &entry = m_entries[size_t(index)];
    if (entry.source.isNull()) {
        return nullImage();
    }
    // The cached picture holds while the transform and area are unchanged; onDecoded clears it
    // when a new decode arrives.
    const ThumbTransform transform = m_transformProvider ? m_transformProvider(index) : ThumbTransform();
    const QSize area = pictureArea().size();
    if (!entry.shown.isNull() && entry.shownTransform == transform && entry.shownArea == area) {
        return entry.shown;
    }
    const qreal ratio = devicePixelRatioF();
    // The target is in device pixels: an area of 112 x 112 at ratio 2 gives 224 x 224.
    const QSize target = area * ratio;
    QImage picture = applyThumbTransform(entry.source, transform);
    // A decode made for a smaller box is stretched until the new one arrives; other pictures only shrink.
    const bool stale = !entry.path.isEmpty() && !fitsInside(target, entry.decodedBox);
    // Pictures larger than the target are shrunk; smaller ones keep their size unless their decode
    // is stale.
    if (!fitsInside(picture.size(), target) || stale) {
        picture = picture.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // With the ratio set, deviceIndependentSize gives logical pixels for centring in paintCell.
    picture.setDevicePixelRatio(ratio);
    entry.shown = picture;
    entry.shownTransform = transform;
    entry.shownArea = area;
    return entry.shown;
}

void ThumbnailGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    painter.fillRect(dirty, m_background);
    // Only rows that meet the dirty rectangle are visited; each cell, with its text lines, is then
    // checked against it.
    const QPair<int, int> range = m_geometry.indexesInBand(contentTop() + dirty.top(), dirty.height());
    for (int i = range.first; i <= range.second; ++i) {
        const QRect box = visualRect(i);
        QRect cell = box;
        cell.setHeight(box.height() + m_geometry.textHeight);
        if (cell.intersects(dirty)) {
            paintCell(painter, i, box);
        }
    }
}

void ThumbnailGrid::paintCell(QPainter &painter, int index, const QRect &box)
{
    const Entry &entry = m_entries[size_t(index)];
    const bool selected = entry.selectedSeq != 0;
    const QImage &frame = selected ? m_frameSelected : m_frameNormal;
    if (!frame.isNull()) {
        painter.drawImage(box, frame);
    } else {
        painter.fillRect(box, m_thumbBackground);
        painter.setPen(m_border);
        // Shrunk by one, so the one-pixel outline stays inside the box.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }

    const QRect area = pictureArea().translated(box.topLeft());
    const QImage &picture = shownPicture(index);
    if (!picture.isNull()) {
        const QSizeF size = picture.deviceIndependentSize();
        // Centred in the picture area, which is kept in box coordinates and moved to the cell
        // here.
        const QPointF at(
            area.left() + (area.width() - size.width()) / 2.0, area.top() + (area.height() - size.height()) / 2.0);
        painter.drawImage(at, picture);
    } else if (entry.load == Load::Failed) {
        // An unreadable picture: a crossed outline in the middle of the area.
        const int edge = std::max(8, std::min(area.width(), area.height()) / 3);
        const QRect mark(area.center().x() - edge / 2, area.center().y() - edge / 2, edge, edge);
        painter.setPen(QPen(QColor(150, 150, 150), 1));
        painter.drawRect(mark);
        painter.drawLine(mark.topLeft(), mark.bottomRight());
        painter.drawLine(mark.topRight(), mark.bottomLeft());
    }

    if (!entry.infoText.isEmpty()) {
        // The info band lies over the bottom of the picture area, half transparent, with its text
        // elided at the right.
        const int lineHeight = painter.fontMetrics().height() + 2;
        const QRect band(area.left(), area.bottom() + 1 - lineHeight, area.width(), lineHeight);
        painter.fillRect(band, QColor(0, 0, 0, 140));
        painter.setPen(m_textColor);
        painter.drawText(band.adjusted(3, 0, -3, 0), Qt::AlignCenter,
            painter.fontMetrics().elidedText(entry.infoText, Qt::ElideRight, band.width() - 6));
    }

    if (m_overlayPainter) {
        // Saved and restored, so the overlay's pen, brush or font does not carry into the rest of
        // the cell.
        painter.save();
        m_overlayPainter(painter, index, box);
        painter.restore();
    }

    // Frame pictures show selection themselves; without them a highlight outline is drawn.
    if (selected && frame.isNull()) {
        QPen pen(palette().color(QPalette::Highlight), 2);
        painter.setPen(pen);
        painter.drawRect(box.adjusted(1, 1, -1, -1));
    }

    // The name may use most of the gap beside its cell: small thumbnails would elide every name alike otherwise.
    const int spare = std::max(0, m_geometry.columnGap() - 4) / 2;
    // With a gap of 35, the text may reach 15 pixels to each side, so a 120-wide cell gets 150.
    const QRect textRect(box.left() - spare, box.bottom() + 3, box.width() + 2 * spare, m_geometry.textHeight - 3);
    if (!entry.bottomText.isEmpty()) {
        // A name slightly too long for a small cell is drawn a little smaller before it is elided.
        QFont font = painter.font();
        const qreal base = font.pointSizeF();
        // Shrinks in half points down to 80% of the size, so from 10 points it stops at 8. A font
        // set in pixels reports a point size of -1 and is not shrunk.
        while (base > 0 && font.pointSizeF() > base * 0.8
            && QFontMetrics(font).horizontalAdvance(entry.bottomText) > textRect.width() - 6) {
            font.setPointSizeF(font.pointSizeF() - 0.5);
        }
        painter.setFont(font);
        const QString text = painter.fontMetrics().elidedText(entry.bottomText, Qt::ElideMiddle, textRect.width() - 6);
        if (selected) {
            const int textWidth = painter.fontMetrics().horizontalAdvance(text) + 8;
            // The highlight hugs the elided text with 4 pixels on each side, centred under the
            // cell.
            const QRect back(textRect.center().x() - textWidth / 2, textRect.top(), textWidth, textRect.height() - 1);
            painter.setRenderHint(QPainter::Antialiasing, true);
            QPainterPath path;
            path.addRoundedRect(back, 3, 3);
            painter.fillPath(path, palette().color(QPalette::Highlight));
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(palette().color(QPalette::HighlightedText));
        } else {
            painter.setPen(m_textColor);
        }
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, text);
        // Back to the widget font, since the next cell starts from the painter's font.
        painter.setFont(this->font());
    }

    if (index == m_current && hasFocus()) {
        QPen pen(m_textColor, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The focus outline surrounds both the box and its text lines.
        painter.drawRect(box.adjusted(-2, -2, 1, 1 + m_geometry.textHeight));
    }
}

// ---- keyboard

void ThumbnailGrid::moveCurrent(int index, Qt::KeyboardModifiers modifiers)
{
    if (count() == 0) {
        return;
    }
    // Targets beyond either end land on the first or last entry.
    index = std::clamp(index, 0, count() - 1);
    // Without a valid anchor, the current index starts a range, or the target if there is no
    // current index.
    if (m_anchor < 0 || !validIndex(m_anchor)) {
        m_anchor = validIndex(m_current) ? m_current : index;
    }
    setCurrentIndex(index);
    // Shift extends from the anchor, and keeps other selections when Ctrl is held too. Ctrl alone
    // moves only the current index. Otherwise the target alone is selected and becomes the anchor.
    // In single selection, both modifiers are ignored.
    if ((modifiers & Qt::ShiftModifier) && m_multiSelect) {
        selectRange(m_anchor, index, modifiers & Qt::ControlModifier);
    } else if (!(modifiers & Qt::ControlModifier) || !m_multiSelect) {
        selectOnly(index);
        m_anchor = index;
    }
    ensureVisible(index);
}

void ThumbnailGrid::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int columns = m_geometry.columns();
    // The number of rows that fit wholly in the viewport, at least one.
    const int pageRows = std::max(1, viewport()->height() / std::max(1, m_geometry.rowHeight()));
    const int from = validIndex(m_current) ? m_current : -1;
    // With no current index, every move goes to the fallback, which is the first entry.
    const auto step = [&](int delta, int fallback) { moveCurrent(from < 0 ? fallback : from + delta, modifiers); };
    if (event->matches(QKeySequence::SelectAll)) {
        if (m_multiSelect) {
            selectAll();
        }
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        step(-1, 0);
        return;
    case Qt::Key_Right:
        step(1, 0);
        return;
    case Qt::Key_Up:
        // Up from the first row does nothing.
        if (from >= columns || from < 0) {
            step(-columns, 0);
        }
        return;
    case Qt::Key_Down:
        // The last row may be short: down from above it lands on the last thumbnail.
        if (from < 0) {
            step(0, 0);
        } else if (from / columns < (count() - 1) / columns) {
            step(columns, 0);
        }
        return;
    case Qt::Key_PageUp:
        step(-columns * pageRows, 0);
        return;
    case Qt::Key_PageDown:
        step(columns * pageRows, 0);
        return;
    case Qt::Key_Home:
        moveCurrent(0, modifiers);
        return;
    case Qt::Key_End:
        moveCurrent(count() - 1, modifiers);
        return;
    case Qt::Key_Space:
        // Ctrl+Space toggles the current entry in multiple selection and selects it alone in
        // single selection.
        if ((modifiers & Qt::ControlModifier) && validIndex(m_current)) {
            beginSelectionBatch();
            if (!m_multiSelect) {
                selectOnly(m_current);
            } else {
                setSelectedInternal(m_current, !isSelected(m_current));
            }
            m_anchor = m_current;
            endSelectionBatch();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (validIndex(m_current)) {
            emit activated(m_current);
            return;
        }
        break;
    default:
        break;
    }
    // Keys not used here, such as plain Space, go to the scroll area.
    QAbstractScrollArea::keyPressEvent(event);
}

// ---- mouse

void ThumbnailGrid::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const int index = indexAt(pos);
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // Stored in content coordinates, so the band and the drag distance stay correct while the view
    // scrolls.
    m_pressPos = pos + QPoint(0, contentTop());
    m_pressIndex = index;
    m_deferredSelectOnly = false;

    if (event->button() == Qt::RightButton) {
        // A right press on a selected entry keeps the whole selection for the menu.
        if (index >= 0 && !isSelected(index)) {
            selectOnly(index);
            m_anchor = index;
        }
        if (index >= 0) {
            setCurrentIndex(index);
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (index >= 0) {
        if (shift && m_multiSelect) {
            selectRange(validIndex(m_anchor) ? m_anchor : index, index, ctrl);
        } else if (ctrl && m_multiSelect) {
            beginSelectionBatch();
            setSelectedInternal(index, !isSelected(index));
            endSelectionBatch();
            m_anchor = index;
        } else if (isSelected(index) && m_selectedCount > 1) {
            // Pressing inside a multiple selection may start a drag; the click narrows it on release.
            m_deferredSelectOnly = true;
            m_anchor = index;
        } else {
            selectOnly(index);
            m_anchor = index;
        }
        setCurrentIndex(index);
        return;
    }
    // A press on empty space clears the selection unless Ctrl or Shift keeps it; in multiple
    // selection it also starts a rubber band.
    if (!ctrl && !shift) {
        deselectAll();
    }
    if (m_multiSelect) {
        // Kept so the band adds to the selection held at the press.
        m_selectionBeforeBand = (ctrl || shift) ? selectedIndexes() : QList<int>();
        m_bandAdds = ctrl || shift;
        if (!m_rubberBand) {
            m_rubberBand = new QRubberBand(QRubberBand::Rectangle, viewport());
        }
        m_rubberBand->setGeometry(QRect(pos, QSize()));
        m_rubberBand->show();
    }
}

void ThumbnailGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_rubberBand && m_rubberBand->isVisible() && (event->buttons() & Qt::LeftButton)) {
        const QPoint contentPos = pos + QPoint(0, contentTop());
        // The band runs from the press point to the pointer in content coordinates. At each move
        // the selection is rebuilt as the kept selection plus every cell the band meets, so
        // shrinking the band deselects cells again.
        const QRect band = QRect(m_pressPos, contentPos).normalized();
        m_rubberBand->setGeometry(band.translated(0, -contentTop()));
        std::set<int> wanted(m_selectionBeforeBand.cbegin(), m_selectionBeforeBand.cend());
        const QPair<int, int> rows = m_geometry.indexesInBand(band.top(), band.height() + 1);
        for (int i = rows.first; i <= rows.second; ++i) {
            if (m_geometry.cellRect(i).intersects(band)) {
                wanted.insert(i);
            }
        }
        beginSelectionBatch();
        for (int selected : selectedIndexes()) {
            if (!wanted.count(selected) && validIndex(selected)) {
                setSelectedInternal(selected, false);
            }
        }
        for (int i : wanted) {
            if (validIndex(i)) {
                setSelectedInternal(i, true);
            }
        }
        endSelectionBatch();
        // Dragging past the top or bottom scrolls by a quarter row for each move event.
        if (pos.y() < 0) {
            verticalScrollBar()->setValue(contentTop() - m_geometry.rowHeight() / 4);
        } else if (pos.y() >= viewport()->height()) {
            verticalScrollBar()->setValue(contentTop() + m_geometry.rowHeight() / 4);
        }
        return;
    }
    // Movement is measured in content coordinates, so scrolling counts toward the drag distance.
    if (m_pressIndex >= 0 && (event->buttons() & Qt::LeftButton)
        && (pos + QPoint(0, contentTop()) - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // A drag keeps the selection it started with.
        m_deferredSelectOnly = false;
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ThumbnailGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_rubberBand && m_rubberBand->isVisible()) {
        m_rubberBand->hide();
    }
    // The deferred narrowing happens only when the release lands on the pressed cell and no drag
    // cleared it.
    if (m_deferredSelectOnly && m_pressIndex >= 0 && indexAt(event->position().toPoint()) == m_pressIndex) {
        selectOnly(m_pressIndex);
    }
    m_deferredSelectOnly = false;
    m_pressIndex = -1;
    emit mouseReleased();
}

void ThumbnailGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A double click on a cell makes it current and activates it; on empty space it does nothing.
    const int index = indexAt(event->position().toPoint());
    if (index >= 0) {
        setCurrentIndex(index);
        emit activated(index);
    }
}

void ThumbnailGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_popupMenu) {
        m_popupMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    // Without a menu the event is ignored, so it goes on to the parent.
    event->ignore();
}

void ThumbnailGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Repaints so the focus outline of the current cell appears or goes away.
    requestUpdate();
}

void ThumbnailGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    requestUpdate();
}

} // namespace vimbrel::imaging
