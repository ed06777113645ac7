/*
 * Keeps a collection's elements in a display order of their own, separate from their index, and
 * provides the drawing helpers that the list view's elements paint with. Each element holds its
 * order. SetOrder and Delete shift the other elements' orders so they stay 0..count-1, each once,
 * and then RebuildOrderList refills m_orderList, an array indexed by order that is kept only while
 * the collection allows reordering. SetOrders and SetAllowItemsReorder accept orders only as such
 * a permutation, or renumber by index. The drawing routines try a skin section first, then the
 * platform style while g_themesEnabled is set, then plain palette drawing.
 */
#include "controls/aceCommon.h"

#include "platform/skin/TextCut.h"
#include "platform/skin/ThemePainting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace vimbrel::controls {

// TacCollectionElement

TacCollectionElement::TacCollectionElement(TacCollection *collection)
    : m_collection(collection)
    , m_order(collection ? collection->Count() : 0)
{
}

TacCollectionElement::~TacCollectionElement() = default;

// An element with no collection reports -1.
int TacCollectionElement::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TacCollectionElement::SetOrder(int value)
{
    // Refuses when there is no collection, when the element itself is locked, when the value is
    // unchanged, or when the value is outside 0..count-1.
    if (!m_collection || !AllowReorder || value == m_order || value < 0 || value >= m_collection->Count()) {
        return;
    }
    // The element that now holds the target position can veto the move by having AllowReorder
    // unset.
    const TacCollectionElement *holder = m_collection->ElementAtOrder(value);
    if (holder && !holder->AllowReorder) {
        return;
    }
    for (int i = 0; i < m_collection->Count(); ++i) {
        TacCollectionElement *other = m_collection->GetItem(i);
        if (other == this) {
            continue;
        }
        // Moving from 1 to 3 pulls orders 2 and 3 down to 1 and 2. Moving from 3 to 1 pushes
        // orders 1 and 2 up to 2 and 3. Either way the orders stay a permutation once this element
        // takes value.
        if (value > m_order && other->m_order > m_order && other->m_order <= value) {
            --other->m_order;
        } else if (value < m_order && other->m_order >= value && other->m_order < m_order) {
            ++other->m_order;
        }
    }
    m_order = value;
    // This must follow the renumbering, or ElementAtOrder would keep returning elements from their
    // old places.
    m_collection->RebuildOrderList();
    Changed();
}

void TacCollectionElement::SetCaption(const QString &value)
{
    if (value != m_caption) {
        m_caption = value;
        Changed();
    }
}

void TacCollectionElement::SetVisible(bool value)
{
    if (value != m_visible) {
        m_visible = value;
        Changed();
    }
}

// CaptionWidth is stored so that a later GetHintText can tell whether the caption was cut.
QString TacCollectionElement::GetCutCaption(const QFontMetrics &metrics)
{
    CaptionWidth = metrics.horizontalAdvance(m_caption);
    return skin::cutText(metrics, m_caption, ElementRect.Width());
}

// Relies on the CaptionWidth left by the last GetCutCaption, so it reflects the most recent paint.
QString TacCollectionElement::GetHintText() const
{
    QString text;
    if (ElementRect.Width() < CaptionWidth) {
        text = m_caption;
    }
    if (ShowHint) {
        if (!text.isEmpty()) {
            text += QLatin1Char('\n');
        }
        text += Hint;
    }
    return text;
}

QString TacCollectionElement::DisplayName() const
{
    // ClassName is virtual, so a subclass shows its own name when the caption is empty.
    QString name = m_caption.isEmpty() ? ClassName() : m_caption;
    if (m_collection && m_collection->AllowItemsReorder()) {
        name += QStringLiteral(" (order: %1)").arg(m_order);
    }
    return name;
}

// Only the sign of direction is used. The walk starts beside the element's own index or order and
// counts only visible elements. With count 2 it skips the first visible neighbour; a count of 0 or
// less never matches and yields null.
TacCollectionElement *TacCollectionElement::VisibleNeighbour(int direction, int count, bool byOrder) const
{
    if (direction == 0) {
        return const_cast<TacCollectionElement *>(this);
    }
    if (!m_collection) {
        return nullptr;
    }
    // Asking for display order has no effect unless the collection keeps m_orderList.
    const bool ordered = byOrder && m_collection->AllowItemsReorder();
    const int step = direction > 0 ? 1 : -1;
    int met = 0;
    for (int at = (ordered ? m_order : Index()) + step; at >= 0 && at < m_collection->Count(); at += step) {
        TacCollectionElement *element = ordered ? m_collection->ElementAtOrder(at) : m_collection->GetItem(at);
        if (element && element->Visible() && ++met == count) {
            return element;
        }
    }
    return nullptr;
}

TacCollectionElement *TacCollectionElement::NextOrPrevVisible(bool byOrder) const
{
    TacCollectionElement *next = NextVisible(byOrder);
    return next ? next : PrevVisible(byOrder);
}

// Moves AnimatedRect linearly from start to end. For example, with start 100, end 40 and 4 steps,
// step 1 gives round(-60/4*1+100) = 85, and step 4 gives 40. The frame after step 4 then ends the
// slide.
void TacCollectionElement::AnimationStepFrame()
{
    const int start = SlideDirection ? ElementRect.Left : TargetRect.Left;
    const int end = SlideDirection ? TargetRect.Left : ElementRect.Left;
    // A slide of no steps lands at its end at once.
    const int position = AnimationStepCount > 0
        ? static_cast<int>(std::nearbyint(double(end - start) / AnimationStepCount * AnimationStep + start))
        : end;
    // Only the horizontal edges move, and the width of ElementRect is kept.
    AnimatedRect.Left = position;
    AnimatedRect.Right = position + ElementRect.Width();
    ++AnimationStep;
    if (AnimationStep > AnimationStepCount) {
        Animating = false;
    }
}

// TacCollection

TacCollection::~TacCollection() = default;

// The constructor gave the new element the previous count as its order, so appending puts it at
// the matching slot.
void TacCollection::Added(TacCollectionElement *element)
{
    if (m_allowItemsReorder) {
        m_orderList.push_back(element);
    }
}

// The order is read before Take removes the element. The hook sees the element while it is still
// in the collection. The element is destroyed only after the orders close up and the list is
// rebuilt, and Update comes last.
void TacCollection::Delete(int index)
{
    Deleting(GetItem(index));
    const int order = GetItem(index)->m_order;
    std::unique_ptr<TacCollectionElement> element = Take(index);
    for (const auto &other : m_items) {
        if (other->m_order > order) {
            --other->m_order;
        }
    }
    RebuildOrderList();
    element.reset();
    Update();
}

// Deleting from the back keeps each index passed to Delete valid while the count falls.
void TacCollection::Clear()
{
    while (Count() > 0) {
        Delete(Count() - 1);
    }
}

// Uses a direct lookup while the display order is kept. Otherwise it scans for the first element
// carrying that order.
TacCollectionElement *TacCollection::ElementAtOrder(int order) const
{
    if (m_allowItemsReorder) {
        return order >= 0 && order < int(m_orderList.size()) ? m_orderList[std::size_t(order)] : nullptr;
    }
    for (const auto &element : m_items) {
        if (element->m_order == order) {
            return element.get();
        }
    }
    return nullptr;
}

// Uses m_orderList only when it is kept, and then it has one slot for each element.
TacCollectionElement *TacCollection::FirstVisible(bool byOrder) const
{
    const bool ordered = byOrder && m_allowItemsReorder;
    for (int i = 0; i < Count(); ++i) {
        TacCollectionElement *element = ordered ? m_orderList[std::size_t(i)] : GetItem(i);
        if (element->Visible()) {
            return element;
        }
    }
    return nullptr;
}

TacCollectionElement *TacCollection::LastVisible(bool byOrder) const
{
    const bool ordered = byOrder && m_allowItemsReorder;
    for (int i = Count() - 1; i >= 0; --i) {
        TacCollectionElement *element = ordered ? m_orderList[std::size_t(i)] : GetItem(i);
        if (element->Visible()) {
            return element;
        }
    }
    return nullptr;
}

// For three elements, {2,0,1} passes. {0,0,2} fails on the repeated 0, and a list of the wrong
// length fails at once.
bool TacCollection::OrdersArePermutation(const std::vector<int> &orders) const
{
    if (int(orders.size()) != Count()) {
        return false;
    }
    std::vector<bool> seen(orders.size(), false);
    for (const int order : orders) {
        if (order < 0 || order >= Count() || seen[std::size_t(order)]) {
            return false;
        }
        seen[std::size_t(order)] = true;
    }
    return true;
}

std::vector<int> TacCollection::Orders() const
{
    std::vector<int> orders;
    for (const auto &element : m_items) {
        orders.push_back(element->m_order);
    }
    return orders;
}

// The orders are assigned by index: orders[i] becomes the order of the element at index i.
bool TacCollection::SetOrders(const std::vector<int> &orders)
{
    if (!OrdersArePermutation(orders)) {
        return false;
    }
    for (int i = 0; i < Count(); ++i) {
        GetItem(i)->m_order = orders[std::size_t(i)];
    }
    RebuildOrderList();
    Update();
    return true;
}

// Turning the flag off leaves the orders as they are and only drops m_orderList. Turning it on
// with orders that are not a permutation renumbers them 0..count-1 by index.
void TacCollection::SetAllowItemsReorder(bool value)
{
    m_allowItemsReorder = value;
    if (value && !OrdersArePermutation(Orders())) {
        for (int i = 0; i < Count(); ++i) {
            GetItem(i)->m_order = i;
        }
    }
    RebuildOrderList();
    Update();
}

// Each element fills the slot named by its order, so this needs the orders to be 0..count-1, each
// once.
void TacCollection::RebuildOrderList()
{
    m_orderList.clear();
    if (!m_allowItemsReorder) {
        return;
    }
    m_orderList.assign(m_items.size(), nullptr);
    for (const auto &element : m_items) {
        m_orderList[std::size_t(element->m_order)] = element.get();
    }
}

// Drawing routines

namespace {

// A process-wide setting read by every drawing routine below.
bool g_themesEnabled = true;

// Kind picks the side of the apex. For example, kind 0 puts the apex at the left middle with the
// base on the right edge. Any kind other than 0, 1 or 2 points down.
QPolygon trianglePoints(const TRect &r, int kind)
{
    const int midX = r.Left + r.Width() / 2;
    const int midY = r.Top + r.Height() / 2;
    switch (kind) {
    case 0:
        return QPolygon({ QPoint(r.Left, midY), QPoint(r.Right, r.Top), QPoint(r.Right, r.Bottom) });
    case 1:
        return QPolygon({ QPoint(midX, r.Top), QPoint(r.Left, r.Bottom), QPoint(r.Right, r.Bottom) });
    case 2:
        return QPolygon({ QPoint(r.Right, midY), QPoint(r.Left, r.Top), QPoint(r.Left, r.Bottom) });
    default:
        return QPolygon({ QPoint(midX, r.Bottom), QPoint(r.Left, r.Top), QPoint(r.Right, r.Top) });
    }
}

// Paints on a copy turned upside down, so a glyph drawn the right way up ends up flipped in place.
template <typename Draw> void drawFlipped(QImage &bitmap, const QRect &area, Draw draw)
{
    QImage piece = bitmap.copy(area).mirrored(false, true);
    {
        // The painter lives only in this block, so it has finished with piece before piece is
        // mirrored back.
        QPainter painter(&piece);
        draw(painter, piece.rect());
    }
    QPainter back(&bitmap);
    back.drawImage(area.topLeft(), piece.mirrored(false, true));
}

} // namespace

bool ThemesEnabled()
{
    return g_themesEnabled;
}

void SetThemesEnabled(bool value)
{
    g_themesEnabled = value;
}

void DrawTriangle(QPainter &canvas, const TRect &rect, int kind)
{
    canvas.drawPolygon(trianglePoints(rect, kind));
}

void DrawSortArrow(QPainter &canvas, const TRect &rect, TSortKind sortKind)
{
    if (sortKind == skASC) {
        DrawTriangle(canvas, rect, 1);
    } else if (sortKind == skDESC) {
        DrawTriangle(canvas, rect, 3);
    }
}

// Save and restore keep the pen and brush changes from leaking to the caller. A disabled element
// takes the skin's disabled text colour rather than the section colour.
void DrawElementText(QPainter &canvas, const QString &text, bool plain, const skin::SkinManager *manager,
    int sectionIndex, int flags, const TRect &rect, bool hot, bool enabled)
{
    canvas.save();
    if (!plain && sectionIndex >= 0 && manager && manager->isActive()) {
        canvas.setPen(enabled ? manager->sectionTextColor(sectionIndex, hot)
                              : manager->skin().textColor(sectionIndex, skin::StateDisabled));
    }
    canvas.setBrush(Qt::NoBrush);
    canvas.drawText(rect.ToQRect(), flags, text);
    canvas.restore();
}

// The glyph's own size sets the area, so only the top-left corner of rect is used. Without a
// manager nothing is drawn.
void DrawFlippedGlyph(QImage &bitmap, const skin::SkinManager *manager, const TRect &rect, int state, int mask)
{
    if (!manager) {
        return;
    }
    const QRect area(QPoint(rect.Left, rect.Top), manager->glyphSize(mask));
    drawFlipped(
        bitmap, area, [&](QPainter &painter, const QRect &where) { manager->drawGlyph(painter, mask, where, state); });
}

// If the skin section does not paint, the code falls through to the platform style and then to the
// palette. In the palette path, "EDIT" is always sunken, states 0 and 1 are raised, state 2 is
// sunken and state 3 or more is a flat fill.
void PaintElementBack(QPainter &canvas, const skin::SkinManager *manager, int state, const QString &sectionName,
    int sectionIndex, const TRect &rect)
{
    const QRect area = rect.ToQRect();
    if (sectionIndex >= 0 && manager && manager->paintSection(canvas, sectionIndex, area, state)) {
        return;
    }
    if (g_themesEnabled) {
        skin::paintThemeElement(canvas, sectionName, area, state);
        return;
    }
    const QPalette palette;
    if (sectionName == QLatin1String("EDIT")) {
        qDrawShadePanel(&canvas, area, palette, true, 1, &palette.brush(QPalette::Base));
    } else if (state <= 1) {
        qDrawShadePanel(&canvas, area, palette, false, 1, &palette.brush(QPalette::Button));
    } else if (state == 2) {
        qDrawShadePanel(&canvas, area, palette, true, 1, &palette.brush(QPalette::Button));
    } else {
        canvas.fillRect(area, palette.brush(QPalette::Button));
    }
}

QSize GetGlyphSize(const skin::SkinManager *manager, int maskIndex, int defaultWidth, int defaultHeight)
{
    const QSize fallback(defaultWidth, defaultHeight);
    // An inactive skin or a negative mask gives the default size without asking the manager.
    return manager && manager->isActive() && maskIndex >= 0 ? manager->glyphSize(maskIndex, fallback) : fallback;
}

void DrawSmallGlyph(QImage &bitmap, const skin::SkinManager *manager, int state, bool upward, const QString &name,
    int maskIndex, const TRect &rect)
{
    if (maskIndex >= 0 && manager && manager->isActive()) {
        // Upward glyphs are drawn through DrawFlippedGlyph, which places the glyph at its own size
        // at rect's top-left.
        if (upward) {
            DrawFlippedGlyph(bitmap, manager, rect, state, maskIndex);
        } else {
            QPainter painter(&bitmap);
            manager->drawGlyph(painter, maskIndex, rect.ToQRect(), state);
        }
        return;
    }
    QPainter painter(&bitmap);
    if (g_themesEnabled) {
        skin::drawThemeGlyph(painter, name, rect.ToQRect(), state, upward);
        return;
    }
    // Plain frame controls: an arrow for the thumb, a circle or a box for the others.
    const QPalette palette;
    const QRect area = rect.ToQRect();
    // State 1 (hot) outlines in the highlight colour.
    painter.setPen(state == 1 ? palette.color(QPalette::Highlight) : palette.color(QPalette::WindowText));
    if (name == QLatin1String("TRACKBAR")) {
        painter.setBrush(painter.pen().color());
        // The thumb is shrunk by 2 px at each side and 3 px at top and bottom, then filled with
        // the pen colour, pointing up or down.
        DrawTriangle(painter, ShrinkRect(rect, 2, 3), upward ? 1 : 3);
    } else if (name.startsWith(QLatin1String("RADIO"))) {
        painter.setBrush(palette.base());
        painter.drawEllipse(area.adjusted(0, 0, -1, -1));
        if (name == QLatin1String("RADIOCHECKED")) {
            painter.setBrush(painter.pen().color());
            painter.drawEllipse(area.adjusted(3, 3, -4, -4));
        }
    } else {
        painter.setBrush(palette.base());
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        if (name == QLatin1String("BOXCHECKED")) {
            painter.drawLine(area.left() + 2, area.center().y(), area.center().x(), area.bottom() - 2);
            painter.drawLine(area.center().x(), area.bottom() - 2, area.right() - 2, area.top() + 2);
        }
    }
}

// The frame is one pixel short on each axis because the pen adds that pixel. For a 9×9 box at 0,0
// the frame spans 0..8, the bar runs from x 2 to 6 at y 4, and the plus adds x 4 from y 2 to 6.
void DrawPlusMinus(QPainter &canvas, const TRect &rect, bool minus)
{
    canvas.drawRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1);
    const int midY = rect.Top + rect.Height() / 2;
    const int midX = rect.Left + rect.Width() / 2;
    canvas.drawLine(rect.Left + 2, midY, rect.Right - 3, midY);
    if (!minus) {
        canvas.drawLine(midX, rect.Top + 2, midX, rect.Bottom - 3);
    }
}

int AlignmentToTextFlag(TAlignment alignment)
{
    switch (alignment) {
    case taLeftJustify:
        return Qt::AlignLeft;
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    }
    // A value outside the three enumerators falls back to left alignment.
    return Qt::AlignLeft;
}

// For a reference with top 10 and height 20, a height of 9 gives top 10+11/2 = 15, so the
// rectangle runs from 15 to 24. A height larger than the reference starts above it.
TRect CenteredRect(int left, int right, int height, const TRect &reference)
{
    const int top = reference.Top + (reference.Height() - height) / 2;
    return { left, top, right, top + height };
}

TRect ShrinkRect(const TRect &rect, int dx, int dy)
{
    return { rect.Left + dx, rect.Top + dy, rect.Right - dx, rect.Bottom - dy };
}

// The inclusive comparisons count shared edges as overlap, even though TRect treats right and
// bottom as exclusive.
bool RectsIntersect(const TRect &a, const TRect &b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// The bounds may come in either order, and both ends count.
bool IsBetween(int value, int bound1, int bound2)
{
    return value >= std::min(bound1, bound2) && value <= std::max(bound1, bound2);
}

void SwapIntegers(int &a, int &b)
{
    std::swap(a, b);
}

QPoint MakePoint(int x, int y)
{
    return { x, y };
}

} // namespace vimbrel::controls
