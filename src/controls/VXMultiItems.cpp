/*
 * Shows a list of captions as chips, laid out left to right in wrapping rows. Pointer movement
 * highlights a chip and signals the change. A click on a delete area removes that chip, and a
 * click on a chip signals the click. A click on empty space can open a text editor that holds the
 * captions separated by commas. Committing the editor makes the items match the text: new names
 * are added through OnAddNewItem, items are moved into the text's order, and the rest are deleted.
 * Layout is lazy: changes set m_layoutDirty, and the layout runs before a paint or a hit test.
 */
#include "controls/VXMultiItems.h"

#include "platform/skin/Colors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace vimbrel::controls {

namespace {

// Chip colours without a skin, from the base $F0CAA6.
constexpr skin::BgrColor kChipBase = 0xF0CAA6;
// The completion list is sized to show at most this many rows; any more names scroll.
constexpr int kCompletionRows = 6;

// Rounds to the nearest integer, then clamps to a colour channel's range of 0 to 255.
int clampChannel(double value)
{
    return std::clamp(int(std::nearbyint(value)), 0, 255);
}

// Each channel loses 30 percent of its value; for example, 200 becomes 140.
QColor darker30(const QColor &c)
{
    return QColor(clampChannel(c.red() - 0.30 * c.red()), clampChannel(c.green() - 0.30 * c.green()),
        clampChannel(c.blue() - 0.30 * c.blue()));
}

// Each channel moves half of the way to 255; for example, 101 becomes 101 + 77 = 178.
QColor halfwayToWhite(const QColor &c)
{
    return QColor(clampChannel(c.red() + 0.5 * (255 - c.red())), clampChannel(c.green() + 0.5 * (255 - c.green())),
        clampChannel(c.blue() + 0.5 * (255 - c.blue())));
}

// Captions are compared without regard to case, both among the items and among the known names.
bool sameCaption(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The editor is a child of the control, and the completion list is a child of the editor. The list
// is therefore placed in editor coordinates and clipped to the editor.
TVXMultiItems::TVXMultiItems(QWidget *parent)
    : TVXSkinedControl(parent)
    , m_editor(new QPlainTextEdit(this))
    , m_completion(new QListWidget(m_editor))
{
    // This section replaces the base control's section for the control's own background.
    SkinData().setSection(QStringLiteral("CHECKBOX"));
    setMouseTracking(true);

    m_editor->setObjectName(QStringLiteral("TextEditor"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setTabChangesFocus(true);
    m_editor->setProperty("skinSection", m_editControlSkinSection);
    QFont editorFont = m_editor->font();
    editorFont.setPointSize(11);
    m_editor->setFont(editorFont);
    m_editor->hide();
    // The editor's keys and focus changes pass through eventFilter below.
    m_editor->installEventFilter(this);

    m_completion->setObjectName(QStringLiteral("CompletionList"));
    m_completion->setFocusPolicy(Qt::NoFocus);
    m_completion->setFrameShape(QFrame::Box);
    m_completion->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_completion->hide();
    // A double-click on a name inserts it just as Enter does.
    connect(m_completion, &QListWidget::itemDoubleClicked, this, [this] { AcceptCompletion(); });

    ApplyEditorColours();
    // After a skin command the editor colours are reapplied and the chips are laid out again,
    // because the width of the delete glyph comes from the skin.
    connect(&Glue(), &SkinGlue::skinCommandHandled, this, [this] {
        ApplyEditorColours();
        MarkLayoutDirty();
    });
}

TVXMultiItems::~TVXMultiItems()
{
    // The flag stops the base paintEvent while the items are torn down.
    m_destroying = true;
    m_items.clear();
}

bool TVXMultiItems::SkinActive()
{
    // A skin counts as present only when a manager exists and reports itself active.
    const skin::SkinManager *manager = SkinData().manager();
    return manager && manager->isActive();
}

// Linear search that returns the first item whose caption matches without regard to case, or -1.
int TVXMultiItems::IndexOfCaption(const QString &caption) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (sameCaption(m_items[i].Caption, caption)) {
            return int(i);
        }
    }
    return -1;
}

// Keeps m_knownNames sorted without regard to case and free of duplicates that differ only in
// case. For example, with "Alpha" and "Gamma", adding "beta" places it between them, and adding
// "ALPHA" does nothing. RebuildCompletion relies on this order.
void TVXMultiItems::AddKnownName(const QString &name)
{
    const auto less = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    const auto at = std::lower_bound(m_knownNames.begin(), m_knownNames.end(), name, less);
    if (at == m_knownNames.end() || !sameCaption(*at, name)) {
        m_knownNames.insert(at, name);
    }
}

void TVXMultiItems::MarkLayoutDirty()
{
    // Layout is deferred to the next paint or pointer event, which calls Layout only while this
    // flag is set.
    m_layoutDirty = true;
    update();
}

// ---- items

void TVXMultiItems::AddItem(const QString &caption, int val)
{
    // Each added caption also becomes a completion candidate.
    AddKnownName(caption);
    // The bounds stay empty until the next layout fills them.
    m_items.push_back({ caption, { val, {} } });
    MarkLayoutDirty();
}

void TVXMultiItems::ClearItems()
{
    m_items.clear();
    m_layoutDirty = false;
    // The highlight signal is raised only when a chip was highlighted.
    if (m_highlighted >= 0) {
        m_highlighted = -1;
        m_overDelete = false;
        emit OnItemHighlighted(this, false, QString(), -1);
    }
    update();
}

void TVXMultiItems::DeleteItem(int index)
{
    // An index outside the items is ignored.
    if (index < 0 || index >= ItemCount()) {
        return;
    }
    // A copy is taken because the handler of OnDeleteItem may change m_items.
    const Item item = m_items[std::size_t(index)];
    emit OnDeleteItem(this, item.Caption, item.Obj.Val);
    // The handler may have changed the chips: the one removed is found again by its place and caption.
    if (index < ItemCount() && m_items[std::size_t(index)].Caption == item.Caption) {
        m_items.erase(m_items.begin() + index);
    }
    // After a delete the indices have shifted, so any highlight is dropped.
    if (m_highlighted >= 0) {
        m_highlighted = -1;
        m_overDelete = false;
        emit OnItemHighlighted(this, false, QString(), -1);
    }
    MarkLayoutDirty();
}

QString TVXMultiItems::GetItemCaption(int index) const
{
    // index must be in range; the accessors and the setter below do not check it.
    return m_items[std::size_t(index)].Caption;
}

int TVXMultiItems::GetItemValue(int index) const
{
    return m_items[std::size_t(index)].Obj.Val;
}

void TVXMultiItems::SetItemCaption(int index, const QString &caption)
{
    m_items[std::size_t(index)].Caption = caption;
    // The chip's width depends on its caption, so the chips are laid out again.
    MarkLayoutDirty();
}

void TVXMultiItems::SetKnownNames(const QStringList &names)
{
    // Rebuilt through AddKnownName, so the input's order and any duplicates that differ only in
    // case do not matter.
    m_knownNames.clear();
    for (const QString &name : names) {
        AddKnownName(name);
    }
}

// ---- properties

void TVXMultiItems::SetHoverSkinSection(const QString &value)
{
    m_hoverSkinSection = value;
    update();
}

void TVXMultiItems::SetItemSkinSection(const QString &value)
{
    m_itemSkinSection = value;
    update();
}

void TVXMultiItems::SetEditControlSkinSection(const QString &value)
{
    // An unchanged section skips the palette update.
    if (value == m_editControlSkinSection) {
        return;
    }
    m_editControlSkinSection = value;
    m_editor->setProperty("skinSection", value);
    ApplyEditorColours();
}

void TVXMultiItems::ApplyEditorColours()
{
    // The editor's text must stand out on its background in either look.
    QPalette palette = m_editor->palette();
    const skin::SkinManager *manager = SkinData().manager();
    // The skin's colours are used only when a skin is active and the section has a valid colour.
    // Otherwise the editor shows black text on white. The completion list takes the same palette.
    if (SkinActive() && manager->sectionColor(m_editControlSkinSection).isValid()) {
        palette.setColor(QPalette::Base, manager->sectionColor(m_editControlSkinSection));
        palette.setColor(QPalette::Text, manager->sectionTextColor(m_editControlSkinSection, false));
    } else {
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
    }
    m_editor->setPalette(palette);
    m_completion->setPalette(palette);
}

// ---- layout and painting

void TVXMultiItems::LayoutItems()
{
    // The layout runs only when something has marked it dirty.
    if (m_layoutDirty) {
        Layout();
    }
}

// Works out the width of the delete area first. With a skin and delete buttons, it is the glyph's
// width, and the glyph is centred vertically in the chip. With a skin but no buttons, it is 0.
// Without a skin, it is kItemHeight, because the plain look always draws a cross. Returns false
// when auto-size asked for another height.
bool TVXMultiItems::Layout()
{
    const bool skinned = SkinActive();
    m_deleteTop = 0;
    if (skinned && m_showDeleteButtons) {
        const QSize glyph = SkinData().manager()->closeGlyphSize();
        m_deleteWidth = glyph.width();
        m_deleteTop = (kItemHeight - glyph.height()) / 2;
    } else if (skinned) {
        m_deleteWidth = 0;
    } else {
        m_deleteWidth = kItemHeight;
    }

    const QRect client = contentsRect();
    const int usable = client.width() - 2 * kMargin;
    const QFontMetrics metrics { QFont() };
    int x = kMargin;
    int y = kMargin;
    for (Item &item : m_items) {
        // Width of a chip: the caption's advance, plus the delete area, plus an inset on each
        // side.
        const int w = metrics.horizontalAdvance(item.Caption) + m_deleteWidth + 2 * kTextInset;
        // A chip that passes the usable width starts a new row, but only when its row already
        // holds a chip. A chip that is too wide for an empty row stays on that row and runs past
        // the edge.
        if (x + w > usable) {
            if (x > kMargin) {
                y += kItemHeight + kRowGap;
            }
            item.Obj.Bounds = { kMargin, y, kMargin + w, y + kItemHeight };
            x = kMargin + w + kItemGap;
        } else {
            item.Obj.Bounds = { x, y, x + w, y + kItemHeight };
            x += w + kItemGap;
        }
    }

    if (m_autoSize) {
        // Height needed: the top of the last row, plus one chip, plus the bottom margin. This is
        // raised to m_minHeight, and the frame's share of height() is added to it.
        int needed = kItemHeight + y + kMargin;
        if (needed != client.height()) {
            needed = std::max(needed, m_minHeight);
            if (needed != client.height()) {
                // Both limits are set before the resize arrives, so its handlers see the final height limits.
                const int total = needed + height() - client.height();
                // Growing raises the maximum first and shrinking lowers the minimum first, so at
                // no step is the minimum above the maximum.
                if (total > height()) {
                    setMaximumHeight(total);
                    setMinimumHeight(total);
                } else {
                    setMinimumHeight(total);
                    setMaximumHeight(total);
                }
                // The dirty flag stays set, so the paint that follows the resize lays the chips
                // out again.
                return false;
            }
        }
    }
    m_layoutDirty = false;
    return true;
}

void TVXMultiItems::PaintControl(QImage &picture)
{
    // If the layout changed the height, this paint is skipped and the picture keeps the base's
    // Color fill.
    if (m_layoutDirty && !Layout()) {
        return;
    }
    QPainter painter(&picture);
    // The picture covers only the client area, so the drawing rectangle starts at the origin and
    // is measured in device-independent pixels.
    const QRect client(QPoint(0, 0), picture.deviceIndependentSize().toSize());
    painter.setFont(QFont());
    if (SkinActive()) {
        PaintSkinned(painter, client);
    } else {
        PaintPlain(painter, client);
    }
}

void TVXMultiItems::PaintSkinned(QPainter &painter, const QRect &client)
{
    skin::SkinManager *manager = SkinData().manager();
    // While the pointer is over the control, its background uses the hover section.
    manager->paintSection(painter, m_hover ? m_hoverSkinSection : SkinData().section(), client, skin::StateNormal);
    const QSize glyph = manager->closeGlyphSize();
    for (int i = 0; i < ItemCount(); ++i) {
        const Item &item = m_items[std::size_t(i)];
        const QRect box = item.Obj.Bounds.ToQRect();
        const bool hot = i == m_highlighted;
        manager->paintSection(painter, m_itemSkinSection, box, hot ? skin::StateHot : skin::StateNormal);
        QFont font;
        QColor text = manager->sectionTextColor(m_itemSkinSection, hot);
        // With m_justHighlight set, the highlighted chip shows underlined text in the
        // application's highlight colour instead of the skin's hot text colour.
        if (hot && m_justHighlight) {
            text = QApplication::palette().color(QPalette::Highlight);
            font.setUnderline(true);
        }
        painter.setFont(font);
        painter.setPen(text);
        // The text leaves kTextInset at the left and the delete area at the right.
        const QRect textBox(box.left() + kTextInset, box.top(), box.width() - kTextInset - m_deleteWidth, box.height());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.Caption);
        if (m_showDeleteButtons) {
            // The glyph sits at the chip's right end, m_deleteTop down. It is drawn hot only when
            // the pointer is over the delete area of the highlighted chip.
            const QRect close(
                item.Obj.Bounds.Right - m_deleteWidth, box.top() + m_deleteTop, m_deleteWidth, glyph.height());
            manager->drawCloseGlyph(painter, close, hot && m_overDelete ? skin::StateHot : skin::StateNormal);
        }
    }
}

void TVXMultiItems::PaintPlain(QPainter &painter, const QRect &client)
{
    // Without a skin, the background is the window colour under the pointer and the button face
    // colour otherwise.
    painter.fillRect(client, skin::fromBgr(m_hover ? skin::clWindow : skin::clBtnFace));
    const QColor base = skin::fromBgr(kChipBase);
    // A highlighted chip is filled halfway between the chip base and white. The border is 30
    // percent darker than whichever fill is used.
    const QColor hotFill = halfwayToWhite(base);
    for (int i = 0; i < ItemCount(); ++i) {
        const Item &item = m_items[std::size_t(i)];
        const TRect &b = item.Obj.Bounds;
        const bool hot = i == m_highlighted;
        const QColor fill = hot ? hotFill : base;
        const QColor border = darker30(fill);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        // The half-pixel offset puts the one-pixel antialiased pen on pixel centres, so the border
        // stays inside the chip's bounds.
        painter.drawRoundedRect(QRectF(b.Left + 0.5, b.Top + 0.5, b.Width() - 1, b.Height() - 1), 1.5, 1.5);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::black);
        const QRect textBox(b.Left + kTextInset, b.Top, b.Width() - kTextInset - m_deleteWidth, b.Height());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.Caption);
        // The cross fills the last kItemHeight pixels of the chip, inset by 5 pixels, which
        // matches the delete width that Layout sets without a skin.
        QPen cross(border, 3);
        cross.setCapStyle(Qt::RoundCap);
        painter.setPen(cross);
        painter.drawLine(QPoint(b.Right - kItemHeight + 5, b.Top + 5), QPoint(b.Right - 5, b.Bottom - 5));
        painter.drawLine(QPoint(b.Right - kItemHeight + 5, b.Bottom - 5), QPoint(b.Right - 5, b.Top + 5));
    }
}

void TVXMultiItems::resizeEvent(QResizeEvent *event)
{
    // A new width can change the wrapping, so the layout is marked before the base handler runs.
    // The open editor keeps covering the client area.
    m_layoutDirty = true;
    TVXSkinedControl::resizeEvent(event);
    m_editor->setGeometry(contentsRect());
    emit OnResize(this);
}

// ---- pointer

int TVXMultiItems::ItemAt(QPoint point, bool *overDelete) const
{
    // Hit test over the chip bounds, with edges included; the first chip found wins. The delete
    // area is the part right of Right - m_deleteWidth, so with a delete width of 0 it is never
    // hit.
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const TRect &b = m_items[i].Obj.Bounds;
        if (point.x() >= b.Left && point.x() <= b.Right && point.y() >= b.Top && point.y() <= b.Bottom) {
            if (overDelete) {
                *overDelete = point.x() > b.Right - m_deleteWidth;
            }
            return int(i);
        }
    }
    if (overDelete) {
        *overDelete = false;
    }
    return -1;
}

void TVXMultiItems::PointerMoved(QPoint point)
{
    bool overDelete = false;
    const int index = ItemAt(point, &overDelete);
    // The cursor is an arrow over a delete area and a hand over a chip. In empty space it is an
    // I-beam, but only when editing in the text control is allowed.
    if (overDelete) {
        setCursor(Qt::ArrowCursor);
    } else if (index >= 0) {
        setCursor(Qt::PointingHandCursor);
    } else {
        setCursor(m_canEditInTextControl ? Qt::IBeamCursor : Qt::ArrowCursor);
    }
    // The signal compares with the highlight from before this move, so it fires once for each
    // change of chip.
    if (index != m_highlighted) {
        if (index >= 0) {
            const Item &item = m_items[std::size_t(index)];
            emit OnItemHighlighted(this, true, item.Caption, item.Obj.Val);
        } else {
            emit OnItemHighlighted(this, false, QString(), -1);
        }
    }
    // The first move after entering always repaints, so the hover background appears. Later moves
    // repaint only when the chip or the delete state changes.
    if (!m_hover) {
        m_hover = true;
        m_highlighted = index;
        m_overDelete = overDelete;
        update();
    } else if (index != m_highlighted || overDelete != m_overDelete) {
        m_highlighted = index;
        m_overDelete = overDelete;
        update();
    }
}

void TVXMultiItems::mouseMoveEvent(QMouseEvent *event)
{
    TVXSkinedControl::mouseMoveEvent(event);
    // Bounds must be current before the hit test. The point is moved into content coordinates,
    // which are the coordinates Bounds uses.
    LayoutItems();
    PointerMoved(event->position().toPoint() - contentsRect().topLeft());
}

void TVXMultiItems::leaveEvent(QEvent *event)
{
    TVXSkinedControl::leaveEvent(event);
    // Leaving always clears the hover state and signals no highlight, even when nothing was
    // highlighted.
    m_hover = false;
    m_highlighted = -1;
    m_overDelete = false;
    update();
    unsetCursor();
    emit OnItemHighlighted(this, false, QString(), -1);
}

void TVXMultiItems::mousePressEvent(QMouseEvent *event)
{
    TVXSkinedControl::mousePressEvent(event);
    // The chip is found at the press itself: a delete or a refill since the last movement may have moved them.
    LayoutItems();
    bool overDelete = false;
    const QPoint point = event->position().toPoint() - contentsRect().topLeft();
    const int index = ItemAt(point, &overDelete);
    if (index < 0) {
        // The editor opens only when m_canEditInTextControl holds and cancelEdit is still true
        // after the OnBeforeEdit handlers return.
        bool cancelEdit = true;
        emit OnBeforeEdit(this, cancelEdit);
        if (m_canEditInTextControl && cancelEdit) {
            StartEdit();
        }
    } else if (overDelete) {
        DeleteItem(index);
    } else {
        // A copy is taken, so the signal's arguments survive a handler that changes the items.
        const Item item = m_items[std::size_t(index)];
        emit OnItemClick(this, item.Caption, item.Obj.Val);
    }
}

// ---- text editor

void TVXMultiItems::StartEdit()
{
    // The editor starts with the captions joined by ", ". For example, items red and blue give
    // "red, blue". The caret is placed at the end, and the editor covers the client area and takes
    // the focus.
    QStringList captions;
    for (const Item &item : m_items) {
        captions.append(item.Caption);
    }
    m_editor->setPlainText(captions.join(QStringLiteral(", ")));
    m_editor->moveCursor(QTextCursor::End);
    m_editor->setGeometry(contentsRect());
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void TVXMultiItems::ApplyEdit()
{
    // A commit happens only while the editor is shown.
    if (!m_editor->isHidden()) {
        CommitEdit();
    }
}

void TVXMultiItems::CommitEdit()
{
    // Hiding the focused editor below can send it a FocusOut, which calls back here; the flag
    // stops that second commit.
    if (m_committing || m_editor->isHidden()) {
        return;
    }
    m_committing = true;
    const QString text = m_editor->toPlainText();
    m_completion->hide();
    m_editor->hide();
    // p counts the items that already match the text in order: items 0 to p-1 follow the text.
    int p = 0;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QString caption = piece.trimmed();
        if (caption.isEmpty()) {
            continue;
        }
        // Trace with items A, B, C and the text "C, A, D". C is at index 2, with p 0, so C moves
        // to the front: C, A, B. A is at index 1, which equals p. D is new and is inserted at 2:
        // C, A, D, B, with p 3. B is then deleted. A name that appears twice in the text hits b <
        // p, so p stays unchanged and the repeat is ignored.
        const int b = IndexOfCaption(caption);
        if (b < 0) {
            AddKnownName(caption);
            int newVal = 0;
            // A handler may set the new item's value through the reference; otherwise it stays 0.
            emit OnAddNewItem(this, caption, newVal);
            m_items.insert(m_items.begin() + std::min(p, ItemCount()), { caption, { newVal, {} } });
        } else if (p < b) {
            const Item moved = m_items[std::size_t(b)];
            m_items.erase(m_items.begin() + b);
            m_items.insert(m_items.begin() + p, moved);
        } else if (b < p) {
            --p;
        }
        ++p;
    }
    // Items are removed from the end so the lower indices stay valid. Each one goes through
    // DeleteItem, so OnDeleteItem fires for it.
    for (int i = ItemCount() - 1; i >= p; --i) {
        DeleteItem(i);
    }
    MarkLayoutDirty();
    m_committing = false;
}

bool TVXMultiItems::eventFilter(QObject *watched, QEvent *event)
{
    // Only the editor's events are handled here; every event still reaches the base filter unless
    // a case returns true.
    if (watched != m_editor) {
        return TVXSkinedControl::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (isEnter(key)) {
            if (m_completion->isVisible()) {
                AcceptCompletion();
            }
            // Enter never breaks the line, and alone it does not commit.
            return true;
        }
        // While the list is open, Up and Down move its selection, clamped to the first and last
        // rows, and never reach the editor.
        if (m_completion->isVisible() && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            const int row = m_completion->currentRow() + (key == Qt::Key_Up ? -1 : 1);
            m_completion->setCurrentRow(std::clamp(row, 0, m_completion->count() - 1));
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The list is rebuilt after each key release except Up and Down, and except Left and Right
        // while the list is hidden.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            break;
        }
        if ((key == Qt::Key_Left || key == Qt::Key_Right) && !m_completion->isVisible()) {
            break;
        }
        RebuildCompletion(key);
        break;
    }
    case QEvent::FocusOut:
        // A context menu of the editor takes the focus only for a moment.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            CommitEdit();
        }
        break;
    default:
        break;
    }
    return TVXSkinedControl::eventFilter(watched, event);
}

void TVXMultiItems::RebuildCompletion(int key)
{
    // The list is always hidden first. No list is shown after Enter, while text is selected, or
    // with the caret at the start.
    m_completion->hide();
    const QTextCursor cursor = m_editor->textCursor();
    const int caret = cursor.position();
    if (isEnter(key) || cursor.hasSelection() || caret == 0) {
        return;
    }
    const QString text = m_editor->toPlainText();
    // The fragment runs from just after the last comma before the caret up to the caret, trimmed.
    // For example, in "red, bl" with the caret at 7, the comma is at 3, so the fragment is " bl",
    // which trims to "bl".
    const int start = int(text.lastIndexOf(QLatin1Char(','), caret - 1)) + 1;
    const QString fragment = text.mid(start, caret - start).trimmed();
    if (fragment.isEmpty()) {
        return;
    }
    m_completion->clear();
    bool inRun = false;
    // Because the names are sorted without regard to case, the prefix matches form one run, and
    // the loop stops at the first name after it. Names already shown as chips are left out.
    for (const QString &name : std::as_const(m_knownNames)) {
        if (name.startsWith(fragment, Qt::CaseInsensitive)) {
            inRun = true;
            if (IndexOfCaption(name) < 0) {
                m_completion->addItem(name);
            }
        } else if (inRun) {
            break;
        }
    }
    if (m_completion->count() == 0) {
        return;
    }
    m_completion->setCurrentRow(0);

    int first = start;
    // The list lines up with the fragment's first non-space character.
    while (first < caret && text[first].isSpace()) {
        ++first;
    }
    QTextCursor before(m_editor->document());
    before.setPosition(caret - 1);
    QTextCursor fragmentStart(m_editor->document());
    fragmentStart.setPosition(first);
    const QPoint offset = m_editor->viewport()->mapTo(m_editor, QPoint(0, 0));
    // The list starts 15 pixels below the top of the caret's line. The viewport offset turns
    // viewport coordinates into editor coordinates.
    int top = m_editor->cursorRect(before).top() + 15 + offset.y();
    int left = m_editor->cursorRect(fragmentStart).left() + offset.x();

    const int rows = std::min(m_completion->count(), kCompletionRows);
    const int frame = 2 * m_completion->frameWidth();
    int width = 0;
    const QFontMetrics metrics(m_completion->font());
    for (int i = 0; i < m_completion->count(); ++i) {
        width = std::max(width, metrics.horizontalAdvance(m_completion->item(i)->text()));
    }
    // The width is the widest name plus 16 plus the frame, capped at the editor's width. The
    // height is up to kCompletionRows rows of the first row's height.
    width = std::min(width + 16 + frame, m_editor->width());
    const int height = rows * std::max(1, m_completion->sizeHintForRow(0)) + frame;
    // Kept inside the editor, which clips its children.
    left = std::clamp(left, 0, std::max(0, m_editor->width() - width));
    // A list that would pass the editor's bottom is moved up. A list taller than the editor is
    // moved up to 0 and still runs past the bottom.
    top = std::min(top, std::max(0, m_editor->height() - height));
    m_completion->setGeometry(left, top, width, height);
    m_completion->show();
    m_completion->raise();
}

void TVXMultiItems::AcceptCompletion()
{
    const QListWidgetItem *item = m_completion->currentItem();
    if (!item) {
        return;
    }
    const QString text = m_editor->toPlainText();
    const int caret = m_editor->textCursor().position();
    // The whole comma-separated piece around the caret is replaced with a space and the name. For
    // example, "red, bl, x" with the caret at 7 replaces " bl" (positions 4 to 7), which gives
    // "red, blue, x", and the caret ends at 10. At the end of the text, the caret is capped at the
    // last position.
    const int start = caret > 0 ? int(text.lastIndexOf(QLatin1Char(','), caret - 1)) + 1 : 0;
    const qsizetype next = text.indexOf(QLatin1Char(','), caret);
    const int end = next < 0 ? int(text.size()) : int(next);
    const QString inserted = QLatin1Char(' ') + item->text();
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    // Just past the name and one more character: behind the comma that follows it, or at the line end.
    cursor.setPosition(std::min(start + 1 + int(inserted.size()), m_editor->document()->characterCount() - 1));
    m_editor->setTextCursor(cursor);
    m_completion->hide();
}

} // namespace vimbrel::controls
