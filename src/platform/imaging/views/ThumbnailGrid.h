#pragma once

#include "platform/imaging/views/GridGeometry.h"
#include "platform/imaging/views/ThumbnailLoadQueue.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QRubberBand;
class QTimer;

namespace vimbrel::imaging {

// How a thumbnail is turned before it is drawn: clockwise by angle (a multiple of 90), then mirrored left to
// right and/or upside down.
struct ThumbTransform {
    int angle = 0;
    bool mirrorLeftRight = false;
    bool mirrorUpsideDown = false;

    bool isIdentity() const { return (angle % 360) == 0 && !mirrorLeftRight && !mirrorUpsideDown; }
    friend bool operator==(const ThumbTransform &, const ThumbTransform &) = default;
};

// Applies a transform to a picture (exact for multiples of 90 degrees).
QImage applyThumbTransform(const QImage &image, const ThumbTransform &transform);

// A scrolling grid of framed thumbnails. Only the cells on screen are painted; thumbnails of files are decoded
// on a thread pool as they come near the screen and dropped again when they are far from it, so a list of any
// length costs a few screens of pictures. Entries are files (decoded on demand) or fixed pictures (folders).
// Selection keeps the order in which thumbnails were selected. Main thread only.
class ThumbnailGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Asked at paint time for the turn of an index's thumbnail, so a decoded thumbnail is never shown unturned.
    using TransformProvider = std::function<ThumbTransform(int index)>;
    // Draws marks over a thumbnail after its picture; box is the thumbnail box in viewport coordinates.
    using OverlayPainter = std::function<void(QPainter &painter, int index, const QRect &box)>;

    explicit ThumbnailGrid(QWidget *parent = nullptr);
    ~ThumbnailGrid() override;

    // Loading. The decoder must be thread-safe (see ThumbnailDecoder).
    void setDecoder(ThumbnailDecoder decoder);
    void setLoaderThreads(int count);
    // See ThumbnailLoadQueue::setIdleTask.
    void setLoaderIdleTask(std::function<void()> task);
    // Drops the queued loads and waits for those running, so what the decoder uses may go.
    void stopLoading();

    // Entries; each append returns the new index.
    int appendFile(const QString &path);
    int appendPicture(const QImage &picture);
    int count() const { return int(m_entries.size()); }
    void clear();
    // Removes entries and forgets their pictures; the others keep their selection and order.
    void removeIndexes(QList<int> indexes);
    void removeSelected();
    // Forgets the decoded thumbnail so it is read again (the file changed).
    void reload(int index);
    QString fileName(int index) const;
    // The file of an entry was renamed or moved: the entry keeps its picture under the new path.
    void renameFile(int index, const QString &path);
    bool isFile(int index) const;
    void setBottomText(int index, const QString &text);
    QString bottomText(int index) const;
    void setInfoText(int index, const QString &text);
    QString infoText(int index) const;
    void setTag(int index, int tag);
    int tag(int index) const;

    // Appearance.
    void setThumbnailSize(const QSize &size);
    QSize thumbnailSize() const { return m_geometry.thumb; }
    // Frame pictures the size of a thumbnail box, drawn behind the picture; null images draw a plain border.
    void setFramePictures(const QImage &normal, const QImage &selected);
    // The part of the thumbnail box the picture is fitted into; an empty rectangle means the box less 4 pixels.
    void setPictureArea(const QRect &area);
    QRect pictureArea() const;
    void setBackgroundColor(const QColor &color);
    void setThumbnailBackground(const QColor &color);
    void setBorderColor(const QColor &color);
    void setTextColor(const QColor &color);
    void setTransformProvider(TransformProvider provider);
    void setOverlayPainter(OverlayPainter painter);
    void setPopupMenu(QMenu *menu);

    // Selection. Programmatic changes emit the same per-index signals as the user's.
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    void selectAt(int index, bool addToSelection = true);
    void deselectAt(int index);
    void selectAll();
    void deselectAll();
    void invertSelection();
    bool isSelected(int index) const;
    int selectedCount() const { return m_selectedCount; }
    // Selected indexes in the order they were selected.
    QList<int> selectedIndexes() const;
    // Changes between begin and end repaint and report selectionChanged once; batches nest.
    void beginSelectionBatch();
    void endSelectionBatch();
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    // Scrolling.
    void ensureVisible(int index, bool centre = false);
    int indexAt(const QPoint &viewportPos) const;
    // Thumbnail box of an index in viewport coordinates.
    QRect visualRect(int index) const;
    // First and last index with a cell on screen; first > last when none.
    QPair<int, int> visibleRange() const;

    // Painting hold: while held, changes neither repaint nor lay out; nests.
    void lockUpdate();
    void unlockUpdate();
    bool isUpdateLocked() const { return m_updateLock > 0; }

    // Loading state, for the view's owner, tests and benchmarks.
    bool isThumbnailReady(int index) const;
    int readyCount() const;
    bool allVisibleReady() const;
    int queuedLoads() const;

    // Why the picture of a file cannot be shown, in words for its tooltip: gone, unreadable, empty, or not a
    // picture this program reads (with the reader's reason).
    static QString FailureReason(const QString &path);

signals:
    void imageSelected(int index);
    void imageDeselected(int index);
    void selectionChanged();
    void currentChanged(int index);
    // Double click or Return on a thumbnail.
    void activated(int index);
    void mouseReleased();
    void thumbnailReady(int index);
    // A decode noted the whole picture's size (see pictureSizeOf).
    void pictureSizeRead(int index, const QSize &size);
    // Every thumbnail on screen is decoded (or failed) after a load arrived.
    void visibleThumbnailsReady();

protected:
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Load : quint8 { None, Ready, Failed };
    struct Entry {
        quint64 id = 0;
        QString path; // empty for a fixed picture
        QImage source; // decoded thumbnail or the fixed picture
        QSize decodedBox;
        Load load = Load::None;
        // The picture as drawn: turned and fitted to the picture area, remade when either changes.
        QImage shown;
        ThumbTransform shownTransform;
        QSize shownArea;
        QString bottomText;
        QString infoText;
        int tag = 0;
        quint64 selectedSeq = 0; // 0 = not selected, else the order of selecting
    };

    bool validIndex(int index) const { return index >= 0 && index < count(); }
    void relayout();
    void layoutLater();
    void syncScrollBar();
    void requestUpdate();
    void scheduleLoads();
    void updateLoads();
    void onDecoded(quint64 id, const QImage &image, const QSize &box);
    QSize decodeBox() const;
    const QImage &shownPicture(int index);
    void paintCell(QPainter &painter, int index, const QRect &box);
    void setSelectedInternal(int index, bool on);
    void selectionTouched();
    void selectOnly(int index);
    void selectRange(int from, int to, bool add);
    void moveCurrent(int index, Qt::KeyboardModifiers modifiers);
    void rebuildIdIndex();
    int contentTop() const;

    std::vector<Entry> m_entries;
    QHash<quint64, int> m_indexOfId;
    quint64 m_nextId = 1;
    quint64 m_nextSeq = 1;
    int m_selectedCount = 0;
    int m_current = -1;
    int m_anchor = -1;
    bool m_multiSelect = true;
    int m_batch = 0;
    bool m_selectionDirty = false;
    int m_updateLock = 0;
    bool m_layoutPending = false;

    GridGeometry m_geometry;
    QRect m_pictureArea;
    QImage m_frameNormal;
    QImage m_frameSelected;
    QColor m_background { 83, 83, 83 };
    QColor m_thumbBackground { 83, 83, 83 };
    QColor m_border { 0, 0, 0 };
    QColor m_textColor { 255, 255, 255 };
    TransformProvider m_transformProvider;
    OverlayPainter m_overlayPainter;
    QPointer<QMenu> m_popupMenu;

    ThumbnailLoadQueue *m_loader;
    QTimer *m_loadTimer;
    bool m_visibleReadyReported = false;

    // Mouse state.
    QPoint m_pressPos;
    int m_pressIndex = -1;
    bool m_deferredSelectOnly = false;
    QRubberBand *m_rubberBand = nullptr;
    QList<int> m_selectionBeforeBand;
    bool m_bandAdds = false;
};

} // namespace vimbrel::imaging
