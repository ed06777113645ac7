/*
 * Shows property groups and rows as a two-column grid (name, value) with its own vertical scroll
 * offset, painted into an off-screen image with skin sections or palette colours as fallback, and
 * edits a row's value through an in-place widget chosen by the value's type. DisplayOrder is the
 * single source of layout: painting, hit tests, scrolling into view and keyboard navigation all
 * walk the bands it builds. Changes in the group and row collections call ContentChanged to reset
 * the scroll range, and their deleting signals go to Forget so no selection, hover or editor keeps
 * a pointer to a removed object. The editor is opened by a double click or Enter and closed by
 * HideEditor, which is reached from Enter or Escape in the editor, clicks elsewhere, scroll-bar
 * commands and focus leaving the editor; it writes the value back only when the user changed
 * something and then emits OnItemChanged.
 */
#include "controls/VXPropertyEditor.h"

#include "controls/RealSpinBox.h"
#include "controls/exDateTimePicker.h"
#include "platform/skin/Blend.h"
#include "platform/skin/TextCut.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace vimbrel::controls {

namespace {

constexpr int kSplitterReach = 3; // pixels either side of the column boundary
// The expand box is 9 pixels square starting at x 5, so it ends at 14 and the header caption at 17
// leaves a 3-pixel gap.
constexpr int kExpandBoxLeft = 5;
constexpr int kExpandBoxSize = 9;
constexpr int kCaptionLeft = 17;
constexpr int kTextIndent = 3;
constexpr int kTextMargin = 6;
// A selected header gets a pressed-button section blended over it at 60 percent, a hovered one at
// 40 percent.
constexpr int kHoverOverlayPercent = 40;
constexpr int kSelectedOverlayPercent = 60;
// The overlay image is filled with this colour before its section is painted, and skin::blendLayer
// is given the same value as its key.
constexpr QRgb kOverlayKey = 0xFF00FF;

// The clear button's glyph: a red cross of 16 by 16 pixels.
QIcon clearGlyph()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 2.5-pixel antialiased pen with round caps; the strokes run from 4 to 12, leaving a 4-pixel
    // margin on every side.
    painter.setPen(QPen(QColor(0xd0, 0x20, 0x20), 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(4, 4), QPointF(12, 12));
    painter.drawLine(QPointF(12, 4), QPointF(4, 12));
    return QIcon(pixmap);
}

// Stores typed into a value of class Value when it differs from the stored one; true when it did.
template <typename Value, typename T> bool StoreIfDifferent(TVXPropertyItemValue *value, const T &typed)
{
    // The cast depends on the caller choosing Value to match value->ValueType(), as
    // ApplyEditorValue's switch does. The typed value is stored even when equal; only the return
    // value reports whether it differed, and only operator== is needed for that.
    auto *stored = static_cast<Value *>(value);
    const bool differs = !(typed == stored->Value());
    stored->SetValue(typed);
    return differs;
}

// Text drawn at x within a band, vertically centred as the band's height and the font's height allow.
void drawBandText(QPainter &painter, int x, int top, int height, const QString &text)
{
    const QFontMetrics metrics = painter.fontMetrics();
    // Baseline = top + half the spare height + ascent; for a 20-pixel band, a 14-pixel font height
    // and an ascent of 11, the baseline lands at top + 3 + 11 = top + 14.
    painter.drawText(x, top + (height - metrics.height()) / 2 + metrics.ascent(), text);
}

} // namespace

TVXPropertyEditor::TVXPropertyEditor(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_glue(new SkinGlue(this))
    , m_groups(std::make_unique<TVXPropertyGroups>(this))
    , m_items(std::make_unique<TVXPropertyItems>(this, m_groups.get()))
    , m_columnNameWidth(width() / 2)
{
    // The viewport is never moved by QAbstractScrollArea; ContentChanged switches the vertical bar
    // on when the content is taller than the client, and painting applies m_scrollOffset itself.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Tracking lets mouseMoveEvent update the hovered band and the splitter cursor without a
    // button held.
    viewport()->setMouseTracking(true);
    // paintEvent covers the whole viewport with one image, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Any change in either collection recomputes the scroll range and repaints.
    connect(m_groups.get(), &TVXPropertyGroups::changed, this, &TVXPropertyEditor::ContentChanged);
    connect(m_items.get(), &TVXPropertyItems::changed, this, &TVXPropertyEditor::ContentChanged);
    // Selection, hover and the open editor are dropped before the group or row they point to is
    // deleted.
    connect(m_groups.get(), &TVXPropertyGroups::deleting, this,
        [this](TVXPropertyGroup *group) { Forget(group, nullptr); });
    connect(m_items.get(), &TVXPropertyItems::deleting, this, [this](TVXPropertyItem *item) { Forget(nullptr, item); });
    // A scroll-bar command first closes the editor, keeping what was typed.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        if (m_editing) {
            HideEditor(true);
        }
    });
    // The application-wide focus signal is what closes the editor when the user moves focus out of
    // it.
    connect(qApp, &QApplication::focusChanged, this, &TVXPropertyEditor::FocusChanged);
    // Sets the scroll range and bar visibility for the initial, empty collections.
    ContentChanged();
}

TVXPropertyEditor::~TVXPropertyEditor()
{
    // Stops ContentChanged and paintEvent from running, and keeps HideEditor from taking the
    // focus, while the members are torn down.
    m_destroying = true;
    // Focus changes caused by destroying child widgets must not reach FocusChanged on a
    // half-destroyed grid.
    disconnect(qApp, &QApplication::focusChanged, this, &TVXPropertyEditor::FocusChanged);
    // The editing state is dropped without applying anything, so nothing is written into rows that
    // are about to be destroyed.
    m_editing = false;
    m_editedItem = nullptr;
    // Rows leave their groups' lists before the groups go.
    m_items->blockSignals(true);
    m_groups->blockSignals(true);
    m_items.reset();
    m_groups.reset();
}

void TVXPropertyEditor::SetItemHeight(int value)
{
    // The test runs before the clamp, so a negative height is stored as 0; every row band uses
    // this height, so the scroll range is recomputed.
    if (value != m_itemHeight) {
        m_itemHeight = std::max(0, value);
        ContentChanged();
    }
}

void TVXPropertyEditor::SetGroupHeight(int value)
{
    // Same rule as the row height, for the header bands.
    if (value != m_groupHeight) {
        m_groupHeight = std::max(0, value);
        ContentChanged();
    }
}

void TVXPropertyEditor::SetGroupSkin(const QString &value)
{
    // Skin section names only affect painting, so a repaint is enough.
    m_groupSkin = value;
    viewport()->update();
}

void TVXPropertyEditor::SetItemNameSkin(const QString &value)
{
    m_itemNameSkin = value;
    viewport()->update();
}

void TVXPropertyEditor::SetItemValueSkin(const QString &value)
{
    m_itemValueSkin = value;
    viewport()->update();
}

void TVXPropertyEditor::SetColumnNameWidth(int value)
{
    // While visible the width is capped at the client width (client 300, request 450 gives 300); a
    // hidden control keeps the requested width. Negative requests become 0.
    if (isVisible()) {
        value = std::min(value, ClientWidth());
    }
    value = std::max(0, value);
    if (value != m_columnNameWidth) {
        m_columnNameWidth = value;
        viewport()->update();
    }
}

int TVXPropertyEditor::ColumnValueWidth() const
{
    // The value column takes what the name column leaves, 0 when the name column fills the client.
    return std::max(0, ClientWidth() - m_columnNameWidth);
}

void TVXPropertyEditor::SetShowGroups(bool value)
{
    if (value != m_showGroups) {
        // Toggling groups changes which bands DisplayOrder produces, so the scroll range must
        // follow.
        m_showGroups = value;
        ContentChanged();
    }
}

void TVXPropertyEditor::SetItemShift(int value)
{
    if (value != m_itemShift) {
        // The shift indents the name cell of grouped rows only; layout heights are unchanged, so
        // only a repaint is needed.
        m_itemShift = std::max(0, value);
        viewport()->update();
    }
}

void TVXPropertyEditor::ResetModified()
{
    // Clears the bold marking on every row's value.
    for (int i = 0; i < m_items->Count(); ++i) {
        m_items->GetItem(i)->Modified = false;
    }
    viewport()->update();
}

void TVXPropertyEditor::ClearValues()
{
    for (int i = 0; i < m_items->Count(); ++i) {
        // Rows without a value object are skipped; Modified flags are left as they are and no
        // OnItemChanged is emitted.
        if (TVXPropertyItemValue *value = m_items->GetItem(i)->Value()) {
            value->Clear();
        }
    }
    viewport()->update();
}

int TVXPropertyEditor::ClientWidth() const
{
    // The viewport narrows when the vertical bar is shown, so this width depends on
    // ContentChanged's last decision.
    return viewport()->width();
}

int TVXPropertyEditor::ClientHeight() const
{
    return viewport()->height();
}

bool TVXPropertyEditor::IsUngrouped(const TVXPropertyItem *row) const
{
    return row->GroupIndex() == -1;
}

// Builds bands with tops in content coordinates starting at 0. With groups shown: each visible
// header, then its visible rows if it is expanded, and after all groups the visible ungrouped
// rows; a hidden or collapsed group hides its rows, since grouped rows are only added through
// their group. Without groups: every visible row in collection order and no headers. Example,
// header height 22, row height 20, one expanded group of 2 rows plus one ungrouped row: tops 0,
// 22, 42, 62.
std::vector<TVXPropertyEditor::DisplayBand> TVXPropertyEditor::DisplayOrder() const
{
    std::vector<DisplayBand> bands;
    int top = 0;
    const auto addRow = [&](TVXPropertyItem *row) {
        bands.push_back({ { nullptr, row }, top, m_itemHeight });
        top += m_itemHeight;
    };
    if (m_showGroups) {
        for (int i = 0; i < m_groups->Count(); ++i) {
            TVXPropertyGroup *group = m_groups->GetItem(i);
            if (!group->Visible()) {
                continue;
            }
            bands.push_back({ { group, nullptr }, top, m_groupHeight });
            top += m_groupHeight;
            if (group->Expanded()) {
                for (TVXPropertyItem *row : group->RowList()) {
                    if (row->Visible()) {
                        addRow(row);
                    }
                }
            }
        }
    }
    for (int i = 0; i < m_items->Count(); ++i) {
        TVXPropertyItem *row = m_items->GetItem(i);
        if (row->Visible() && (!m_showGroups || IsUngrouped(row))) {
            addRow(row);
        }
    }
    return bands;
}

int TVXPropertyEditor::ContentHeight() const
{
    const auto bands = DisplayOrder();
    // The bottom of the last band; for the example in DisplayOrder, 62 + 20 = 82.
    return bands.empty() ? 0 : bands.back().top + bands.back().height;
}

TVXPropertyEditor::Band TVXPropertyEditor::ItemAtPos(const QPoint &point, int *top) const
{
    // Band tops are turned into viewport coordinates by subtracting the scroll offset; a point
    // below the last band yields the empty band, and *top receives the viewport top of the band
    // found.
    for (const DisplayBand &each : DisplayOrder()) {
        const int screenTop = each.top - m_scrollOffset;
        if (point.y() >= screenTop && point.y() < screenTop + each.height) {
            if (top) {
                *top = screenTop;
            }
            return each.band;
        }
    }
    return {};
}

void TVXPropertyEditor::ContentChanged()
{
    if (m_destroying) {
        return;
    }
    // Recomputes the scroll bar from the content height; called on every collection or layout
    // change and on resize.
    const int content = ContentHeight();
    const int client = ClientHeight();
    QScrollBar *bar = verticalScrollBar();
    // One wheel or arrow step is one row and one page is the client; both are kept at least 1 so a
    // zero height never gives a zero step.
    bar->setSingleStep(std::max(1, m_itemHeight));
    bar->setPageStep(std::max(1, client));
    // For content 500 and client 200 the range is 0 to 300, the offset at which the last band
    // touches the client's bottom.
    bar->setRange(0, std::max(0, content - client));
    // Shown at once (not on the next pass of the event loop), so the client width is right for what follows.
    setVerticalScrollBarPolicy(content > client ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Content that now ends above the client's bottom is pulled down to it.
    if (m_scrollOffset > 0 && content - m_scrollOffset < client) {
        SetScrollOffset(std::max(0, content - client));
    }
    viewport()->update();
}

void TVXPropertyEditor::SetScrollOffset(int value)
{
    // Only the lower bound is enforced here; callers clamp the upper one to content minus client.
    m_scrollOffset = std::max(0, value);
    QScrollBar *bar = verticalScrollBar();
    // Signals are blocked while the bar follows, so the change does not come back through
    // scrollContentsBy.
    const QSignalBlocker blocker(bar);
    bar->setValue(m_scrollOffset);
    viewport()->update();
}

void TVXPropertyEditor::scrollContentsBy(int, int)
{
    // Called when the user moves the scroll bar; the offset is read from the bar rather than
    // accumulated from the deltas, since painting is redone from the offset.
    m_scrollOffset = verticalScrollBar()->value();
    viewport()->update();
}

std::optional<int> TVXPropertyEditor::ScrollIntoView(Band band)
{
    // Scrolls as little as possible to show the whole band, then returns its viewport top for
    // placing the editor. Example: top 300, height 20, offset 100, client 200: 320 exceeds 300, so
    // the offset becomes 120 and 180 is returned. A band that is not displayed (hidden, or in a
    // collapsed group) gives nullopt.
    for (const DisplayBand &each : DisplayOrder()) {
        if (each.band != band) {
            continue;
        }
        int offset = m_scrollOffset;
        if (each.top < offset) {
            offset = each.top;
        } else if (each.top + each.height > offset + ClientHeight()) {
            offset = each.top + each.height - ClientHeight();
        }
        SetScrollOffset(offset);
        return each.top - m_scrollOffset;
    }
    return std::nullopt;
}

void TVXPropertyEditor::Forget(const TVXPropertyGroup *group, const TVXPropertyItem *item)
{
    // A null group or item matches nothing, so one call can forget either kind.
    const auto matches
        = [&](const Band &band) { return (group && band.group == group) || (item && band.item == item); };
    if (matches(m_selected)) {
        m_selected = {};
    }
    if (matches(m_hovered)) {
        m_hovered = {};
    }
    if (item && m_editedItem == item) {
        // The edit of a row being deleted is dropped without applying.
        HideEditor(false);
    }
}

// Painting

bool TVXPropertyEditor::PaintSection(QPainter &painter, const QString &section, const QRect &rect, int state) const
{
    // False when there is no skin manager, the section is unknown or the manager does not paint
    // it, so the caller paints palette colours instead.
    const skin::SkinManager *manager = m_glue->Manager();
    if (!manager) {
        return false;
    }
    const int index = manager->sectionIndex(section);
    return index != skin::kNoSection && manager->paintSection(painter, index, rect, state);
}

QColor TVXPropertyEditor::SectionTextColor(const QString &section, bool hot) const
{
    const skin::SkinManager *manager = m_glue->Manager();
    return manager ? manager->sectionTextColor(section, hot) : QColor();
}

void TVXPropertyEditor::paintEvent(QPaintEvent *)
{
    // m_painting stops a nested paint from starting while one is under way.
    if (m_destroying || m_painting) {
        return;
    }
    m_painting = true;
    const QSize size = viewport()->size();
    if (!size.isEmpty()) {
        // Everything is drawn into one image and copied to the viewport in one step.
        QImage picture(size, QImage::Format_RGB32);
        {
            QPainter painter(&picture);
            painter.setFont(font());
            const skin::SkinData &skinData = m_glue->SkinData();
            const skin::SkinManager *manager = m_glue->Manager();
            // The control's own skin paints the background; without it the plain background colour
            // is used.
            if (!manager || !manager->paintSection(painter, skinData.skinIndex(), picture.rect(), skinData.state())) {
                picture.fill(Color());
            }
            for (const DisplayBand &each : DisplayOrder()) {
                const int top = each.top - m_scrollOffset;
                // Only bands that overlap the viewport are painted; a band ending at 0 or starting
                // at the viewport height is skipped.
                if (top + each.height <= 0 || top >= size.height()) {
                    continue;
                }
                if (each.band.group) {
                    PaintHeader(painter, each.band.group, top);
                } else {
                    PaintRow(painter, each.band.item, top);
                }
            }
        }
        QPainter screen(viewport());
        screen.drawImage(0, 0, picture);
    }
    m_painting = false;
}

void TVXPropertyEditor::PaintHeader(QPainter &painter, TVXPropertyGroup *group, int top)
{
    const int width = ClientWidth();
    // The header is drawn into its own image so the hover or selection overlay blends over the
    // header alone.
    QImage header(width, m_groupHeight, QImage::Format_RGB32);
    // The button colour stays visible when the group skin section paints nothing.
    header.fill(palette().color(QPalette::Button));
    {
        QPainter headerPainter(&header);
        PaintSection(headerPainter, m_groupSkin, header.rect(), skin::StateNormal);
    }
    const Band band { group, nullptr };
    const int percent = m_selected == band ? kSelectedOverlayPercent : (m_hovered == band ? kHoverOverlayPercent : 0);
    if (percent > 0) {
        QImage overlay(header.size(), QImage::Format_RGB32);
        overlay.fill(QColor::fromRgb(kOverlayKey));
        QPainter overlayPainter(&overlay);
        // Without a SPEEDBUTTON section the overlay is a plain highlight fill.
        if (!PaintSection(overlayPainter, QStringLiteral("SPEEDBUTTON"), overlay.rect(), skin::StatePressed)) {
            overlay.fill(palette().color(QPalette::Highlight));
        }
        overlayPainter.end();
        skin::blendLayer(header, overlay, QPoint(0, 0), percent, kOverlayKey);
    }
    painter.drawImage(0, top, header);

    // For a 22-pixel header the 9-pixel box starts 6 pixels down; the minus runs along its fifth
    // row from x 7 to 11, and the vertical bar of the plus, at x 9, is drawn only while the group
    // is collapsed.
    const int boxTop = top + (m_groupHeight - kExpandBoxSize) / 2;
    const int boxRight = kExpandBoxLeft + kExpandBoxSize;
    const int boxBottom = boxTop + kExpandBoxSize;
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // drawRect with a 1-pixel pen covers one pixel more than the given size, hence the size minus
    // 1.
    painter.drawRect(kExpandBoxLeft, boxTop, kExpandBoxSize - 1, kExpandBoxSize - 1);
    painter.drawLine(kExpandBoxLeft + 2, boxTop + 4, boxRight - 3, boxTop + 4);
    if (!group->Expanded()) {
        painter.drawLine(kExpandBoxLeft + 4, boxTop + 2, kExpandBoxLeft + 4, boxBottom - 3);
    }
    painter.setBrush(Qt::NoBrush);

    const QColor skinned = SectionTextColor(m_groupSkin, false);
    painter.setPen(skinned.isValid() ? skinned : palette().color(QPalette::ButtonText));
    // The caption is cut to fit the header width less the text margin.
    drawBandText(painter, kCaptionLeft, top, m_groupHeight,
        skin::cutText(painter.fontMetrics(), group->Caption(), width - kTextMargin));
}

void TVXPropertyEditor::PaintRow(QPainter &painter, TVXPropertyItem *row, int top)
{
    const Band band { nullptr, row };
    // Selection wins over hover: selected rows paint in the pressed state, hovered ones in the hot
    // state.
    const int state
        = m_selected == band ? skin::StatePressed : (m_hovered == band ? skin::StateHot : skin::StateNormal);
    const QPalette &colors = palette();
    // Only grouped rows are indented, and only while groups are shown.
    const int nameLeft = m_showGroups && row->Group() ? m_itemShift : 0;
    const QRect nameCell(nameLeft, top, m_columnNameWidth - nameLeft, m_itemHeight);
    const QRect valueCell(m_columnNameWidth, top, ColumnValueWidth(), m_itemHeight);

    // Without a skin: button-coloured names and base-coloured values with thin rules, the selection highlighted.
    const bool plainName = !PaintSection(painter, m_itemNameSkin, nameCell, state);
    if (plainName) {
        const QColor fill = state == skin::StatePressed
            ? colors.color(QPalette::Highlight)
            : (state == skin::StateHot ? colors.color(QPalette::Button).lighter(110) : colors.color(QPalette::Button));
        painter.fillRect(nameCell, fill);
    }
    const bool plainValue = !PaintSection(painter, m_itemValueSkin, valueCell, state);
    if (plainValue) {
        const QColor base = colors.color(QPalette::Base);
        const QColor fill = state == skin::StatePressed ? colors.color(QPalette::Highlight).lighter(130)
                                                        : (state == skin::StateHot ? base.darker(106) : base);
        painter.fillRect(valueCell, fill);
    }
    if (plainName || plainValue) {
        painter.setPen(colors.color(QPalette::Mid));
        painter.drawLine(nameCell.left(), nameCell.bottom(), valueCell.right(), valueCell.bottom());
        painter.drawLine(valueCell.left(), valueCell.top(), valueCell.left(), valueCell.bottom());
    }

    const QFont normalFont = painter.font();
    // The skinned name colour is the hot one for both hot and pressed rows; the palette fallback
    // switches to highlighted text only for the selected row.
    QColor nameColor = SectionTextColor(m_itemNameSkin, state != skin::StateNormal);
    if (plainName) {
        nameColor = colors.color(state == skin::StatePressed ? QPalette::HighlightedText : QPalette::Text);
    }
    painter.setPen(nameColor);
    drawBandText(painter, nameCell.left() + kTextIndent, top, m_itemHeight,
        skin::cutText(painter.fontMetrics(), row->NameStr(), nameCell.width() - kTextMargin));

    QColor valueColor = SectionTextColor(m_itemValueSkin, false);
    if (plainValue) {
        valueColor = colors.color(state == skin::StatePressed ? QPalette::HighlightedText : QPalette::Text);
    }
    // Values changed through the editor are shown bold until ResetModified.
    if (row->Modified) {
        QFont bold = normalFont;
        bold.setBold(true);
        painter.setFont(bold);
    }
    painter.setPen(valueColor);
    drawBandText(painter, valueCell.left() + kTextIndent, top, m_itemHeight,
        skin::cutText(painter.fontMetrics(), row->ValueStr(), valueCell.width() - kTextMargin));
    // The font is restored so the next band starts from the normal font.
    painter.setFont(normalFont);
}

// Scrolling, mouse and keys

bool TVXPropertyEditor::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        // Leaving the viewport clears the hover, so no band stays highlighted.
        m_hovered = {};
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TVXPropertyEditor::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new size changes the client height, so the scroll range and the bar's visibility are
    // recomputed.
    ContentChanged();
}

void TVXPropertyEditor::wheelEvent(QWheelEvent *event)
{
    const int content = ContentHeight();
    const int client = ClientHeight();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    int step = 0;
    // Plain wheel scrolls one row per notch, Ctrl one page; any other modifier leaves step 0 and
    // the event goes to the parent.
    if (modifiers == Qt::NoModifier) {
        step = m_itemHeight;
    } else if (modifiers == Qt::ControlModifier) {
        step = client;
    }
    // While editing, or when everything fits, the wheel is ignored so the page around the grid can
    // scroll.
    if (m_editing || content <= client || step == 0) {
        event->ignore();
        return;
    }
    // A notch (120) is one step; finer wheels add up to one.
    m_wheelRemainder += event->angleDelta().y();
    // Example: three deltas of 40 give 40, 80 and then 120, one notch, remainder 0. A delta of
    // -120 gives -1 notch, so the offset grows and the content moves up. Truncating division keeps
    // the remainder's sign.
    const int notches = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0) {
        // Clamped to 0 through content minus client, the bar's range.
        SetScrollOffset(std::clamp(m_scrollOffset - notches * step, 0, content - client));
    }
    // The grid keeps the wheel while it scrolls, so the page around it does not move as well.
    event->accept();
}

void TVXPropertyEditor::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseMoveEvent(event);
    event->accept();
    if (m_editing) {
        return;
    }
    // While editing, hover and splitter dragging are frozen.
    const int x = event->position().toPoint().x();
    if (m_dragging) {
        // The name column cannot be dragged narrower than the item shift plus 5 or wider than the
        // client; with a shift of 10, x = 2 gives 15.
        SetColumnNameWidth(std::clamp(x, m_itemShift + 5, std::max(m_itemShift + 5, ClientWidth())));
        return;
    }
    const Band band = ItemAtPos(event->position().toPoint());
    if (band != m_hovered) {
        m_hovered = band;
        viewport()->update();
    }
    const bool nearBoundary = std::abs(x - m_columnNameWidth) < kSplitterReach;
    // The split cursor shows only over rows, since headers span both columns.
    if (band.item && nearBoundary) {
        viewport()->setCursor(Qt::SplitHCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void TVXPropertyEditor::mousePressEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mousePressEvent(event);
    event->accept();
    // A new press ends any double-click sequence, so the following release counts as a click.
    m_afterDoubleClick = false;
    // A left press within 2 pixels of the column boundary starts a width drag.
    if (event->button() == Qt::LeftButton && !m_editing
        && std::abs(event->position().toPoint().x() - m_columnNameWidth) < kSplitterReach) {
        m_dragging = true;
    }
}

void TVXPropertyEditor::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseReleaseEvent(event);
    event->accept();
    // Any release ends a drag.
    m_dragging = false;
    // The release that ends a double click is not a click of its own.
    if (m_afterDoubleClick) {
        m_afterDoubleClick = false;
        return;
    }
    // A release outside the viewport, for example after dragging off it, is not a click.
    if (event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint())) {
        Click(event->position().toPoint());
    }
}

void TVXPropertyEditor::Click(const QPoint &pos)
{
    // Focus is taken first so keyboard navigation works after a click.
    setFocus(Qt::MouseFocusReason);
    int top = 0;
    const Band band = ItemAtPos(pos, &top);
    if (m_editing) {
        // While editing, a click on another band or on the edited row's name closes the editor and
        // applies; a click in the same row's value column leaves it open. Either way nothing is
        // selected.
        if (band.item != m_editedItem || pos.x() < m_columnNameWidth) {
            HideEditor(true);
        }
        return;
    }
    // A click on the column boundary only belongs to the splitter.
    if (std::abs(pos.x() - m_columnNameWidth) <= kSplitterReach) {
        return;
    }
    if (band.group) {
        // The hit rectangle is the same 9-pixel box PaintHeader draws; elsewhere on the header the
        // group is selected.
        const QRect box(kExpandBoxLeft, top + (m_groupHeight - kExpandBoxSize) / 2, kExpandBoxSize, kExpandBoxSize);
        if (box.contains(pos)) {
            band.group->SetExpanded(!band.group->Expanded());
            return;
        }
    }
    // A click below the last band selects nothing.
    Select(band);
}

void TVXPropertyEditor::Select(Band band)
{
    m_selected = band;
    viewport()->update();
}

void TVXPropertyEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    event->accept();
    m_afterDoubleClick = true;
    const QPoint pos = event->position().toPoint();
    const Band band = ItemAtPos(pos);
    // Only a row's value column opens the editor; the boundary reach is excluded so a double click
    // on the splitter does not.
    if (band.item && pos.x() > m_columnNameWidth + kSplitterReach) {
        // Scrolling first guarantees the row is on screen and gives the viewport top where the
        // editor goes.
        if (const auto top = ScrollIntoView(band)) {
            ShowEditor(band.item, *top);
        }
    }
}

void TVXPropertyEditor::keyPressEvent(QKeyEvent *event)
{
    if (m_editing) {
        // Keys typed into the editor's widgets go through the event filter; here they fall to the
        // base class.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const Band selected = m_selected;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected.item) {
            if (const auto top = ScrollIntoView(selected)) {
                ShowEditor(selected.item, *top);
            }
        }
        break;
    case Qt::Key_Left:
        // Left collapses a selected header, or moves from a grouped row to its header.
        if (selected.group) {
            selected.group->SetExpanded(false);
        } else if (selected.item && m_showGroups && selected.item->Group()) {
            const Band header { selected.item->Group(), nullptr };
            Select(header);
            ScrollIntoView(header);
        }
        break;
    case Qt::Key_Right:
        // Right expands a collapsed header; on an expanded one it selects the first visible row,
        // if any.
        if (selected.group) {
            if (!selected.group->Expanded()) {
                selected.group->SetExpanded(true);
                break;
            }
            const auto &rows = selected.group->RowList();
            const auto first = std::find_if(rows.begin(), rows.end(), [](auto *row) { return row->Visible(); });
            if (first != rows.end()) {
                Select({ nullptr, *first });
                ScrollIntoView(m_selected);
            }
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Up and Down follow the display order; at either end, or with nothing selected, nothing
        // changes.
        const Band next = event->key() == Qt::Key_Down ? NextBand(selected) : PrevBand(selected);
        if (next.IsNone()) {
            break;
        }
        TVXPropertyGroup *group = next.item ? next.item->Group() : nullptr;
        // Moving onto a row of a collapsed group expands the group so the selection is displayed.
        if (m_showGroups && group && group->Visible() && !group->Expanded()) {
            group->SetExpanded(true);
        }
        Select(next);
        ScrollIntoView(next);
        break;
    }
    default:
        // Unhandled keys go to the base class and are not accepted here.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

TVXPropertyEditor::Band TVXPropertyEditor::NextHeaderOrUngrouped(const TVXPropertyGroup *after) const
{
    // A null group starts the search at the first header. After the last visible header come the
    // ungrouped rows, which DisplayOrder puts after all groups.
    for (int i = after ? after->Index() + 1 : 0; i < m_groups->Count(); ++i) {
        if (m_groups->GetItem(i)->Visible()) {
            return { m_groups->GetItem(i), nullptr };
        }
    }
    for (int i = 0; i < m_items->Count(); ++i) {
        TVXPropertyItem *row = m_items->GetItem(i);
        if (row->Visible() && IsUngrouped(row)) {
            return { nullptr, row };
        }
    }
    return {};
}

TVXPropertyEditor::Band TVXPropertyEditor::LastOfHeader(int beforeIndex) const
{
    // The last band displayed for the nearest visible group before beforeIndex: its last visible
    // row when expanded and non-empty, otherwise its header. With beforeIndex equal to the group
    // count it gives the last band of all groups.
    for (int i = beforeIndex - 1; i >= 0; --i) {
        TVXPropertyGroup *group = m_groups->GetItem(i);
        if (!group->Visible()) {
            continue;
        }
        if (group->Expanded()) {
            const auto &rows = group->RowList();
            const auto last = std::find_if(rows.rbegin(), rows.rend(), [](auto *row) { return row->Visible(); });
            if (last != rows.rend()) {
                return { nullptr, *last };
            }
        }
        return { group, nullptr };
    }
    return {};
}

TVXPropertyEditor::Band TVXPropertyEditor::NextBand(Band band) const
{
    const auto nextRowIn = [](const std::vector<TVXPropertyItem *> &rows, const TVXPropertyItem *after) {
        // A null row starts at the list's beginning; otherwise the search starts just after it.
        auto it = after ? std::find(rows.begin(), rows.end(), after) : rows.begin();
        if (after && it != rows.end()) {
            ++it;
        }
        const auto found = std::find_if(it, rows.end(), [](auto *row) { return row->Visible(); });
        return found == rows.end() ? nullptr : *found;
    };
    const auto nextRowInCollection = [this](const TVXPropertyItem *after, bool ungroupedOnly) -> TVXPropertyItem * {
        // Walks the collection by the row's own index, so order here is collection order, not
        // group order.
        for (int i = after->Index() + 1; i < m_items->Count(); ++i) {
            TVXPropertyItem *row = m_items->GetItem(i);
            if (row->Visible() && (!ungroupedOnly || IsUngrouped(row))) {
                return row;
            }
        }
        return nullptr;
    };
    if (!m_showGroups) {
        // Without groups only rows are displayed, so a header or the empty band has no successor.
        return band.item ? Band { nullptr, nextRowInCollection(band.item, false) } : Band {};
    }
    if (band.group) {
        if (band.group->Expanded()) {
            if (TVXPropertyItem *first = nextRowIn(band.group->RowList(), nullptr)) {
                return { nullptr, first };
            }
        }
        // A collapsed or empty group passes straight on to the next header or the first ungrouped
        // row.
        return NextHeaderOrUngrouped(band.group);
    }
    if (!band.item) {
        return {};
    }
    if (TVXPropertyGroup *group = band.item->Group()) {
        if (TVXPropertyItem *next = nextRowIn(group->RowList(), band.item)) {
            return { nullptr, next };
        }
        // After a group's last visible row comes the next visible header or, after the last group,
        // the first ungrouped row.
        return NextHeaderOrUngrouped(group);
    }
    // Ungrouped rows follow each other in collection order, skipping grouped ones; the last gives
    // none.
    return { nullptr, nextRowInCollection(band.item, true) };
}

TVXPropertyEditor::Band TVXPropertyEditor::PrevBand(Band band) const
{
    if (!m_showGroups) {
        if (!band.item) {
            return {};
        }
        // Without groups the previous visible row in collection order, none for the first.
        for (int i = band.item->Index() - 1; i >= 0; --i) {
            if (m_items->GetItem(i)->Visible()) {
                return { nullptr, m_items->GetItem(i) };
            }
        }
        return {};
    }
    if (band.group) {
        // Before a header comes the previous visible group's last band; the first header has none.
        return LastOfHeader(band.group->Index());
    }
    if (!band.item) {
        return {};
    }
    if (TVXPropertyGroup *group = band.item->Group()) {
        const auto &rows = group->RowList();
        auto it = std::find(rows.rbegin(), rows.rend(), band.item);
        if (it != rows.rend()) {
            ++it;
        }
        const auto found = std::find_if(it, rows.rend(), [](auto *row) { return row->Visible(); });
        // Above a group's first visible row is its header.
        return found != rows.rend() ? Band { nullptr, *found } : Band { group, nullptr };
    }
    for (int i = band.item->Index() - 1; i >= 0; --i) {
        TVXPropertyItem *row = m_items->GetItem(i);
        if (row->Visible() && IsUngrouped(row)) {
            return { nullptr, row };
        }
    }
    // Above the first ungrouped row is the last band of the last visible group.
    return LastOfHeader(m_groups->Count());
}

// The in-place editor

QWidget *TVXPropertyEditor::CreateEditor(TVXPropertyItemValue *value)
{
    QWidget *editor = nullptr;
    // Every editor marks the edit as changed on its first change, so an editor closed untouched
    // writes nothing back.
    const auto markChanged = [this] { m_editorChanged = true; };
    switch (value->ValueType()) {
    case piNoValue:
        break;
    case piInteger: {
        auto *spin = new QSpinBox(viewport());
        // The full 32-bit range lets any stored integer be shown without the spin box clamping it.
        spin->setRange(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        spin->setValue(static_cast<TVXPropertyItemInteger *>(value)->Value());
        connect(spin, &QSpinBox::textChanged, this, markChanged);
        editor = spin;
        break;
    }
    case piReal: {
        auto *spin = new RealSpinBox(viewport());
        spin->setValue(static_cast<TVXPropertyItemReal *>(value)->Value());
        connect(spin, &RealSpinBox::textChanged, this, markChanged);
        editor = spin;
        break;
    }
    case piDateTime: {
        auto *picker = new TexDateTimePicker(viewport());
        const TDateTime stored = static_cast<TVXPropertyItemDateTime *>(value)->Value();
        // A stored date-time of 0 is shown as empty text rather than as a date.
        if (stored == 0) {
            picker->SetText(QString());
        } else {
            picker->SetDateTimeValue(stored);
        }
        connect(picker->DateEdit(), &QDateEdit::dateTimeChanged, this, markChanged);
        connect(picker->TimePicker(), &QTimeEdit::dateTimeChanged, this, markChanged);
        editor = picker;
        break;
    }
    case piString: {
        // The stored string itself, not a text a handler may show in its place.
        auto *edit = new QLineEdit(static_cast<TVXPropertyItemString *>(value)->Value(), viewport());
        connect(edit, &QLineEdit::textChanged, this, markChanged);
        editor = edit;
        break;
    }
    case piStringList: {
        auto *list = static_cast<TVXPropertyItemStringList *>(value);
        auto *combo = new QComboBox(viewport());
        combo->setEditable(false);
        combo->addItems(list->Strings);
        // A stored index past the list's end shows no selection.
        combo->setCurrentIndex(list->ItemIndex() < list->Strings.size() ? list->ItemIndex() : -1);
        connect(combo, &QComboBox::currentIndexChanged, this, markChanged);
        editor = combo;
        break;
    }
    }
    if (editor) {
        editor->setObjectName(QStringLiteral("InplaceEditor"));
        editor->installEventFilter(this);
        // Children get the filter too, since key presses go to the focused child (such as a spin
        // box's line edit), not the composite editor.
        for (QWidget *child : editor->findChildren<QWidget *>()) {
            child->installEventFilter(this);
        }
    }
    return editor;
}

void TVXPropertyEditor::ShowEditor(TVXPropertyItem *row, int top)
{
    // Opening on another row applies the open edit first.
    if (m_editing) {
        HideEditor(true);
    }
    // The widget from the previous edit is deleted only here, when the next edit starts.
    delete m_editor;
    m_editor = nullptr;
    // Rows without a value, or read-only rows, open nothing.
    if (!row || !row->Value() || row->IsReadOnly()) {
        return;
    }
    m_editedItem = row;
    m_editedType = row->ValueType();
    m_editing = true;
    m_editorChanged = false;
    m_editor = CreateEditor(row->Value());
    // The clear button is made once and reused across edits.
    if (!m_clearButton) {
        m_clearButton = new QToolButton(viewport());
        m_clearButton->setObjectName(QStringLiteral("ClearButton"));
        m_clearButton->setIcon(clearGlyph());
        m_clearButton->setIconSize(QSize(16, 16));
        m_clearButton->setFocusPolicy(Qt::ClickFocus);
        connect(m_clearButton, &QToolButton::clicked, this, &TVXPropertyEditor::ClearButtonClick);
    }
    // The button takes a square of row height at the left of the value cell; the editor fills the
    // rest.
    m_clearButton->setGeometry(m_columnNameWidth, top, m_itemHeight, m_itemHeight);
    m_clearButton->show();
    m_editor->setGeometry(
        m_columnNameWidth + m_itemHeight, top, std::max(0, ColumnValueWidth() - m_itemHeight), m_itemHeight);
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void TVXPropertyEditor::ClearButtonClick()
{
    if (!m_editing || !m_editor) {
        return;
    }
    // Spin boxes are set to 0 and then emptied; ApplyEditorValue reads empty text as 0.
    if (auto *spin = qobject_cast<QSpinBox *>(m_editor)) {
        spin->setValue(0);
        spin->clear();
    } else if (auto *real = qobject_cast<RealSpinBox *>(m_editor)) {
        real->setValue(0);
        real->clear();
    } else if (auto *picker = qobject_cast<TexDateTimePicker *>(m_editor)) {
        picker->SetText(QString());
    } else if (auto *edit = qobject_cast<QLineEdit *>(m_editor)) {
        edit->clear();
    } else if (auto *combo = qobject_cast<QComboBox *>(m_editor)) {
        combo->setCurrentIndex(-1);
    }
    // Clearing always counts as a change, even if the value was already empty.
    m_editorChanged = true;
    // Focus returns to the editor after the click gave it to the button.
    m_editor->setFocus(Qt::OtherFocusReason);
}

bool TVXPropertyEditor::ApplyEditorValue(TVXPropertyItemValue *value)
{
    // A spin box emptied by the clear button reads as 0.
    const auto spinText = [this] { return static_cast<QAbstractSpinBox *>(m_editor)->text().trimmed(); };
    switch (value->ValueType()) {
    case piNoValue:
        return false;
    case piInteger: {
        auto *spin = static_cast<QSpinBox *>(m_editor);
        // Text typed but not yet committed by the spin box becomes its value before it is read.
        spin->interpretText();
        return StoreIfDifferent<TVXPropertyItemInteger>(value, spinText().isEmpty() ? 0 : spin->value());
    }
    case piReal:
        return StoreIfDifferent<TVXPropertyItemReal>(
            value, spinText().isEmpty() ? 0.0 : static_cast<RealSpinBox *>(m_editor)->value());
    case piDateTime:
        return StoreIfDifferent<TVXPropertyItemDateTime>(
            value, static_cast<TexDateTimePicker *>(m_editor)->DateTimeValue());
    case piString:
        return StoreIfDifferent<TVXPropertyItemString>(value, static_cast<QLineEdit *>(m_editor)->text());
    case piStringList: {
        auto *stored = static_cast<TVXPropertyItemStringList *>(value);
        const int typed = static_cast<QComboBox *>(m_editor)->currentIndex();
        const bool differs = typed != stored->ItemIndex();
        // The combo's index is stored as is, -1 when nothing is selected.
        stored->SetItemIndex(typed);
        return differs;
    }
    }
    return false;
}

void TVXPropertyEditor::HideEditor(bool apply)
{
    if (!m_editing || m_closing) {
        return;
    }
    // m_closing blocks re-entry: hiding the focused editor moves focus, and FocusChanged would
    // otherwise call back in.
    m_closing = true;
    if (m_editor && m_editor->isVisible()) {
        m_editor->hide();
        m_clearButton->hide();
    }
    TVXPropertyItem *row = m_editedItem;
    TVXPropertyItemValue *value = row ? row->Value() : nullptr;
    // Only what the user changed is applied, and only into a value of the type the editor was made for.
    const bool changed = apply && m_editorChanged && m_editor && value && value->ValueType() == m_editedType
        && ApplyEditorValue(value);
    // The editing state is cleared before OnItemChanged, so handlers see the editor closed and may
    // open it again.
    m_editedItem = nullptr;
    m_editing = false;
    m_editorChanged = false;
    if (changed) {
        m_modified = true;
        // Both the grid-wide flag and the row's own flag are set; the row's flag makes its value
        // paint bold.
        row->Modified = true;
        viewport()->update();
        emit OnItemChanged(value, value->ValueType());
    }
    // The grid takes the focus back from its editor, not from a widget the user moved to.
    QWidget *focus = QApplication::focusWidget();
    if (!m_destroying && (!focus || focus == this || InsideEditor(focus))) {
        setFocus(Qt::OtherFocusReason);
    }
    m_closing = false;
}

bool TVXPropertyEditor::InsideEditor(const QWidget *widget) const
{
    // The editor, any of its descendants and the clear button all count as inside.
    return widget && m_editor && (widget == m_editor || m_editor->isAncestorOf(widget) || widget == m_clearButton);
}

void TVXPropertyEditor::FocusChanged(QWidget *old, QWidget *now)
{
    // Closes only when focus moves from inside the editor to outside; a null new focus, as when
    // the application loses activation, leaves the editor open.
    if (!m_editing || m_closing || !now || !InsideEditor(old) || InsideEditor(now)) {
        return;
    }
    // The editor's own pop-ups (the calendar, the combo box's list) are still the editor.
    if (now->window() != window() && now->window()->windowType() == Qt::Popup) {
        return;
    }
    HideEditor(true);
}

bool TVXPropertyEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys pressed in the editor's widgets while editing are handled; everything else goes to
    // the base class.
    if (m_editing && event->type() == QEvent::KeyPress && InsideEditor(qobject_cast<QWidget *>(watched))) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter applies and Escape discards; both are consumed so the editor widget does not act
        // on them too.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            HideEditor(true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            HideEditor(false);
            return true;
        }
        if (key == Qt::Key_Delete) {
            // A non-editable combo box has no text to delete, so Delete clears its selection
            // instead.
            if (auto *combo = qobject_cast<QComboBox *>(m_editor)) {
                combo->setCurrentIndex(-1);
                return true;
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace vimbrel::controls
