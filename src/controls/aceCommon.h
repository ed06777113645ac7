#pragma once

#include "controls/OwnedItems.h"
#include "controls/VXCommon.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class QFontMetrics;
class QImage;
class QPainter;

namespace vimbrel::controls {

// Base of the grouped list view: the same skin glue as TVXSkinedControl; its skin data's colour shift is left
// unset.
class TacSkinedControl : public TVXSkinedControl {
    Q_OBJECT
public:
    using TVXSkinedControl::TVXSkinedControl;
};

// A rectangle whose right and bottom edges are exclusive, for layout and hit tests.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(QPoint point) const
    {
        return point.x() >= Left && point.x() < Right && point.y() >= Top && point.y() < Bottom;
    }
    QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
    static TRect FromQRect(const QRect &rect)
    {
        return { rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1 };
    }
    bool operator==(const TRect &) const = default;
};

class TacCollection;

// An element of a list view's collection: caption, hint, visibility, a display order and the rectangle where
// the owner's last layout put it, with the state of a column's slide animation. Owned by its collection.
class TacCollectionElement {
public:
    // Gets the collection's count as its order; the collection adds it (TacCollection::Add).
    explicit TacCollectionElement(TacCollection *collection);
    virtual ~TacCollectionElement();
    TacCollectionElement(const TacCollectionElement &) = delete;
    TacCollectionElement &operator=(const TacCollectionElement &) = delete;

    TacCollection *Collection() const { return m_collection; }
    int Index() const;

    int Order() const { return m_order; }
    // Moves the element to display position value, shifting the elements between; only when both it and the
    // element now at value allow reordering and 0 <= value < count.
    virtual void SetOrder(int value);
    QString Caption() const { return m_caption; }
    virtual void SetCaption(const QString &value);
    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool value);

    int Tag = 0;
    QString Hint;
    bool ShowHint = false;
    // Set by the owner's layout, in its client coordinates with scrolling applied.
    TRect ElementRect;
    // The caption's width in pixels at the last paint.
    int CaptionWidth = 0;
    // A dragged column's header place, or one end of another column's slide.
    TRect TargetRect;
    // Slides from ElementRect to TargetRect when set, the other way otherwise.
    bool SlideDirection = false;
    int SavedOrder = 0;
    bool Animating = false;
    TRect AnimatedRect;
    int AnimationStep = 0;
    int AnimationStepCount = 0;
    // May change its order, and may give its place to another element.
    bool AllowReorder = false;

    // Stores the caption's width and returns it shortened with "..." to the element's width.
    virtual QString GetCutCaption(const QFontMetrics &metrics);
    // The caption when it does not fit, then the hint when ShowHint, on lines of their own.
    virtual QString GetHintText() const;
    // Tells the owner to lay out and repaint.
    virtual void Changed() = 0;
    // Takes the running layout position, sets ElementRect and advances the position.
    virtual void Arrange(QPoint &position) = 0;
    virtual void OffsetVisibleRect(int dx) = 0;
    virtual void ClickAt(QPoint point) = 0;
    virtual void DblClick() = 0;
    virtual void Paint(QPainter &canvas, bool paintBackground, bool overlay) = 0;

    // The caption (the class name when empty), with " (order: N)" while the collection keeps a display order.
    QString DisplayName() const;
    // Direction 0: the element itself; +1 / -1: the count-th visible element after or before it, by collection
    // index or by display order (when asked and the collection keeps one); null past the end.
    TacCollectionElement *VisibleNeighbour(int direction, int count = 1, bool byOrder = false) const;
    TacCollectionElement *NextVisible(bool byOrder = false) const { return VisibleNeighbour(1, 1, byOrder); }
    TacCollectionElement *PrevVisible(bool byOrder = false) const { return VisibleNeighbour(-1, 1, byOrder); }
    TacCollectionElement *NextOrPrevVisible(bool byOrder = false) const;

    // One frame of a slide: AnimatedRect moves a step between ElementRect and TargetRect; past the last step (or
    // at once when there are no steps) the slide ends.
    void AnimationStepFrame();

protected:
    virtual QString ClassName() const { return QStringLiteral("TacCollectionElement"); }

private:
    friend class TacCollection;
    TacCollection *m_collection;
    int m_order = 0;
    QString m_caption;
    bool m_visible = true;
};

// The elements of a list view's collection, optionally kept in a display order of their own.
class TacCollection : public TOwnedItems<TacCollectionElement> {
public:
    TacCollection() = default;
    virtual ~TacCollection();
    TacCollection(const TacCollection &) = delete;
    TacCollection &operator=(const TacCollection &) = delete;

    // A new element of class T at the end, with the next order.
    template <typename T> T *Add()
    {
        auto *element = static_cast<T *>(Append(std::make_unique<T>(this)));
        Added(element);
        return element;
    }
    // Deletes the element at index; the orders behind it close up, whether or not reordering is allowed.
    void Delete(int index);
    // Deletes every element, the last first.
    void Clear();

    TacCollectionElement *FirstVisible(bool byOrder = false) const;
    TacCollectionElement *LastVisible(bool byOrder = false) const;

    bool AllowItemsReorder() const { return m_allowItemsReorder; }
    // Turning it on builds the display order from the elements' orders (renumbered by index when they are not
    // 0..count-1 each once); every call ends with Update.
    void SetAllowItemsReorder(bool value);
    // The element at display position order, through the display order when kept; null when none.
    TacCollectionElement *ElementAtOrder(int order) const;

    // The elements' orders by index, to store them.
    std::vector<int> Orders() const;
    // Orders read back from outside: applied only when they give each position 0..count-1 exactly once.
    bool SetOrders(const std::vector<int> &orders);

    // The collection's update notification.
    virtual void Update() {}

protected:
    // Told before an element leaves the collection, while it is still in it.
    virtual void Deleting(TacCollectionElement *) {}

private:
    friend class TacCollectionElement;
    void Added(TacCollectionElement *element);
    void RebuildOrderList();
    bool OrdersArePermutation(const std::vector<int> &orders) const;

    bool m_allowItemsReorder = false;
    // Elements by order; kept only while m_allowItemsReorder.
    std::vector<TacCollectionElement *> m_orderList;
};

// Drawing routines of the list view's elements: skin first, then the platform style, then plain drawing.

enum TSortKind { skNone, skASC, skDESC };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Whether the platform style draws what no skin does (else plain drawing); on unless turned off.
bool ThemesEnabled();
void SetThemesEnabled(bool value);

// A triangle filled with the painter's pen and brush pointing 0 left, 1 up, 2 right, 3 down.
void DrawTriangle(QPainter &canvas, const TRect &rect, int kind);
// skASC the upward triangle, skDESC the downward one, skNone nothing.
void DrawSortArrow(QPainter &canvas, const TRect &rect, TSortKind sortKind);
// With a section (index >= 0, not plain): in the section's text colour; otherwise with the painter's pen.
void DrawElementText(QPainter &canvas, const QString &text, bool plain, const skin::SkinManager *manager,
    int sectionIndex, int flags, const TRect &rect, bool hot, bool enabled);
// Draws skin glyph mask upside down at rect's top-left.
void DrawFlippedGlyph(QImage &bitmap, const skin::SkinManager *manager, const TRect &rect, int state, int mask);
// A section's background in state 0 normal, 1 hot, 2 pressed or selected, 3 both.
void PaintElementBack(QPainter &canvas, const skin::SkinManager *manager, int state, const QString &sectionName,
    int sectionIndex, const TRect &rect);
// The skin glyph's size, else the default.
QSize GetGlyphSize(const skin::SkinManager *manager, int maskIndex, int defaultWidth = 12, int defaultHeight = 12);
// A check box, radio button or track-bar thumb glyph by name.
void DrawSmallGlyph(QImage &bitmap, const skin::SkinManager *manager, int state, bool upward, const QString &name,
    int maskIndex, const TRect &rect);
// A box with a minus, or a plus unless minus.
void DrawPlusMinus(QPainter &canvas, const TRect &rect, bool minus);
int AlignmentToTextFlag(TAlignment alignment);
// From left to right, height tall, centred vertically in reference.
TRect CenteredRect(int left, int right, int height, const TRect &reference);
TRect ShrinkRect(const TRect &rect, int dx, int dy);
// True when the rectangles overlap or touch.
bool RectsIntersect(const TRect &a, const TRect &b);
bool IsBetween(int value, int bound1, int bound2);
void SwapIntegers(int &a, int &b);
QPoint MakePoint(int x, int y);

} // namespace vimbrel::controls
