/*
 * Groups, columns and items of the list view, with their collections. Each element finds its
 * TacListView through its collection when it is built. Setters end in Changed, which passes the
 * change to the view's GroupsChanged, ColumnsChanged or ItemsChanged. Arrange places ElementRect
 * from a running position, and items also place a check box, an image and a text rectangle inside
 * it. Paint builds each element in an off-screen image (view background or fill, then a skin
 * section or plain colours, text, check box and images, then grid lines) and copies it onto the
 * canvas at ElementRect. Group membership lives in each item's m_group, so group queries scan all
 * items on every call, and a group's check state is derived from its items.
 */
#include "controls/aceListItems.h"

#include "controls/aceListView.h"
#include "platform/skin/Blend.h"
#include "platform/skin/Colors.h"
#include "platform/skin/TextCut.h"

#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vimbrel::controls {

namespace {

constexpr int kTextLeft = 5;
constexpr int kPartGap = 5;
constexpr int kPlusMinusSize = 9;
constexpr int kDefaultGlyph = 12;
// Passed to skin::blendLayer for the half-and-half mixes below.
constexpr int kHalf = 50;

// When this holds, layouts leave one pixel below each row for the line.
bool horizontalGrid(const TacListView *view)
{
    return view->GridLines() == glBoth || view->GridLines() == glHorizontal;
}

// A channel-wise average with alpha dropped: (200,100,0) and (100,100,100) give (150,100,50).
QColor mixColors(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

QString checkGlyphName(TListCheckBoxes kind, TCheckBoxState state)
{
    // Radio buttons have no greyed glyph, so a greyed radio is named as unchecked.
    if (kind == lcRadio) {
        return state == cbChecked ? QStringLiteral("RADIOCHECKED") : QStringLiteral("RADIOUNCHECKED");
    }
    switch (state) {
    case cbChecked:
        return QStringLiteral("BOXCHECKED");
    case cbGrayed:
        return QStringLiteral("BOXGRAYED");
    case cbUnchecked:
        break;
    }
    return QStringLiteral("BOXUNCHECKED");
}

// The size of a check box: a state image when the list has the check images, else the skin's glyph.
QSize checkBoxSize(const TacListView *view)
{
    // A state list needs more than five images, because drawCheckBox uses entries 4 and 5.
    if (const TImageList *states = view->StateImages(); states && states->Count() > 5) {
        return { states->Width(), states->Height() };
    }
    const skin::SkinManager *manager = view->SkinManager();
    // Without an active skin the mask is -1, and GetGlyphSize returns 12×12.
    const int mask = manager && manager->isActive() ? manager->glyphIndex(u"BOXCHECKED") : -1;
    return GetGlyphSize(manager, mask, kDefaultGlyph, kDefaultGlyph);
}

void drawCheckBox(
    QImage &bitmap, const TacListView *view, TListCheckBoxes kind, TCheckBoxState state, const TRect &rect)
{
    if (const TImageList *states = view->StateImages(); states && states->Count() > 5) {
        QPainter painter(&bitmap);
        // Entry 5 is checked and entry 4 is everything else, so a greyed state looks unchecked
        // with images.
        states->Draw(painter, rect.Left, rect.Top, state == cbChecked ? 5 : 4);
        return;
    }
    const skin::SkinManager *manager = view->SkinManager();
    const QString name = checkGlyphName(kind, state);
    const int mask = manager && manager->isActive() ? manager->glyphIndex(name) : -1;
    // Always drawn in the normal state and never flipped.
    DrawSmallGlyph(bitmap, manager, skin::StateNormal, false, name, mask, rect);
}

// Paints a section on a copy of the bitmap and mixes it half-and-half into the bitmap.
void blendSection(QImage &bitmap, const TacListView *view, const QString &section, int state, const TRect &rect)
{
    // A section the skin lacks leaves the bitmap untouched.
    const int index = view->SectionIndex(section);
    if (index < 0) {
        return;
    }
    // The whole bitmap is copied so rect keeps the same coordinates in the layer.
    QImage layer = bitmap.copy();
    {
        QPainter painter(&layer);
        PaintElementBack(painter, view->SkinManager(), state, section, index, rect);
    }
    skin::blendLayer(bitmap, layer, QPoint(0, 0), kHalf);
}

// Copies bitmap onto the picture behind canvas at `at`, mixed half-and-half with what is there.
void blendOntoCanvas(QPainter &canvas, const QImage &bitmap, QPoint at)
{
    // Only when the canvas paints into a QImage can the pixels underneath be read back. Any other
    // device gets an opaque copy.
    auto *picture = dynamic_cast<QImage *>(canvas.device());
    if (!picture) {
        canvas.drawImage(at, bitmap);
        return;
    }
    QImage under = picture->copy(QRect(at, bitmap.size()));
    skin::blendLayer(under, bitmap, QPoint(0, 0), kHalf);
    canvas.drawImage(at, under);
}

// Shifts rect so origin's top-left becomes 0,0: (110,50,130,60) against an origin at (100,40)
// gives (10,10,30,20).
TRect localRect(const TRect &rect, const TRect &origin)
{
    return { rect.Left - origin.Left, rect.Top - origin.Top, rect.Right - origin.Left, rect.Bottom - origin.Top };
}

// Accepts "true" or "false" in any case, or an integer where nonzero is true. " 2 " sets true.
// Text that is not a number returns false with value false.
bool readBoolean(const QString &text, bool &value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    bool ok = false;
    const long long number = trimmed.toLongLong(&ok);
    value = ok && number != 0;
    return ok;
}

bool isEnabledView(const TacListView *view)
{
    return view->isEnabled();
}

// Surrounding spaces are ignored, and any non-integer text yields fallback.
int readInteger(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// TacListElement

TacListElement::TacListElement(TacCollection *collection)
    : TacCollectionElement(collection)
    , m_listView(nullptr)
{
    // The view is taken from whichever of the three collection types owns the element. Any other
    // collection leaves m_listView null.
    if (auto *groups = dynamic_cast<TacListGroups *>(collection)) {
        m_listView = groups->ListView();
    } else if (auto *columns = dynamic_cast<TacListColumns *>(collection)) {
        m_listView = columns->ListView();
    } else if (auto *items = dynamic_cast<TacListItems *>(collection)) {
        m_listView = items->ListView();
    }
}

// Like GetCutCaption, but cut to an explicit width rather than ElementRect's width.
QString TacListElement::GetCutCaptionFor(const QFontMetrics &metrics, int width)
{
    CaptionWidth = metrics.horizontalAdvance(Caption());
    return skin::cutText(metrics, Caption(), width);
}

// TacListGroup

TacListGroup::TacListGroup(TacCollection *collection)
    : TacListElement(collection)
{
    // The qualified call skips any SetCaption override. Order is the count before the add, so the
    // first group is "Group 1".
    TacCollectionElement::SetCaption(QStringLiteral("Group %1").arg(Order() + 1));
}

void TacListGroup::SetDescription(const QString &value)
{
    if (value != m_description) {
        m_description = value;
        Changed();
    }
}

void TacListGroup::SetFooter(const QString &value)
{
    if (value != m_footer) {
        m_footer = value;
        Changed();
    }
}

void TacListGroup::SetImageIndex(int value)
{
    if (value != m_imageIndex) {
        m_imageIndex = value;
        Changed();
    }
}

void TacListGroup::SetExpanded(bool value)
{
    if (value != m_expanded) {
        m_expanded = value;
        // The view is refreshed before the group reports its own change.
        m_listView->UpdateView(true);
        Changed();
    }
}

void TacListGroup::SetCheckBoxes(TGroupCheckBoxes value)
{
    if (value != m_checkBoxes) {
        m_checkBoxes = value;
        Changed();
    }
}

TListCheckBoxes TacListGroup::EffectiveCheckKind() const
{
    switch (m_checkBoxes) {
    case gcCheck:
        return lcCheck;
    case gcRadio:
        return lcRadio;
    case gcNone:
        return lcNone;
    case gcInherit:
        break;
    }
    // gcInherit takes the list's own check-box setting.
    return m_listView->CheckBoxes();
}

// Scans every item of the view in index order on each call, so each group query below costs a pass
// over all items.
std::vector<TacListItem *> TacListGroup::GroupItems() const
{
    std::vector<TacListItem *> items;
    const TacListItems &all = m_listView->Items();
    for (int i = 0; i < all.Count(); ++i) {
        if (all.GetItem(i)->Group() == this) {
            items.push_back(all.GetItem(i));
        }
    }
    return items;
}

// With 3 items all checked the group is checked. One checked in check mode, or any greyed item,
// gives greyed. In radio mode any checked item makes the group checked. An empty group keeps its
// previous state.
void TacListGroup::RecomputeCheckState()
{
    const std::vector<TacListItem *> items = GroupItems();
    if (items.empty()) {
        return;
    }
    const auto checked = std::count_if(items.begin(), items.end(), [](auto *item) { return item->Checked(); });
    const auto greyed
        = std::count_if(items.begin(), items.end(), [](auto *item) { return item->CheckBoxState() == cbGrayed; });
    if (checked == std::ptrdiff_t(items.size()) || (checked > 0 && EffectiveCheckKind() == lcRadio)) {
        m_checkBoxState = cbChecked;
    } else if (checked > 0 || greyed > 0) {
        m_checkBoxState = cbGrayed;
    } else {
        m_checkBoxState = cbUnchecked;
    }
}

void TacListGroup::SetChecked(bool value)
{
    const TCheckBoxState wanted = value ? cbChecked : cbUnchecked;
    if (wanted == m_checkBoxState) {
        return;
    }
    // The update bracket holds off redrawing while many items change.
    m_listView->BeginUpdate();
    const std::vector<TacListItem *> items = GroupItems();
    // Writes the item's state directly, after the signal, so the item's setter with its radio
    // unchecking and per-item Changed is not used.
    const auto write = [this](TacListItem *item, TCheckBoxState state) {
        emit m_listView->OnItemSetCheck(item, state);
        item->m_checkBoxState = state;
    };
    // Checking a radio group checks only its first item.
    if (value && EffectiveCheckKind() == lcRadio && !items.empty()) {
        write(items.front(), wanted);
    } else {
        for (TacListItem *item : items) {
            write(item, wanted);
        }
    }
    m_checkBoxState = wanted;
    // The recomputed state replaces wanted unless the group is empty.
    RecomputeCheckState();
    m_listView->EndUpdate(true);
    Changed();
}

bool TacListGroup::Selected() const
{
    // A group counts as selected only while it is collapsed and holds a selected item.
    return SelectedItem() && !m_expanded;
}

void TacListGroup::SetSelected(bool value)
{
    // When selection is not allowed, nothing changes either way.
    if (!m_listView->AllowSelection()) {
        return;
    }
    const std::vector<TacListItem *> items = GroupItems();
    if (!value) {
        for (TacListItem *item : items) {
            item->SetSelected(false);
        }
        return;
    }
    if (items.empty()) {
        return;
    }
    if (m_listView->MultiSelect()) {
        SelectAllItems();
    } else {
        // Single selection picks the group's first item.
        m_listView->SelectSingleItem(items.front());
    }
}

void TacListGroup::SelectAllItems()
{
    const TacListItems &all = m_listView->Items();
    for (int i = 0; i < all.Count(); ++i) {
        // Marks every item of the view, so items outside this group are unmarked. One Changed
        // follows at the end instead of one per item.
        all.GetItem(i)->MarkSelected(all.GetItem(i)->Group() == this);
    }
    Changed();
}

TacListItem *TacListGroup::SelectedItem() const
{
    for (TacListItem *item : GroupItems()) {
        if (item->Selected()) {
            return item;
        }
    }
    return nullptr;
}

void TacListGroup::SetSelectedItem(TacListItem *item)
{
    m_listView->SelectSingleItem(item);
}

int TacListGroup::GetItemsCount(int flags) const
{
    const std::vector<TacListItem *> items = GroupItems();
    // flags are PassesFilter's bits. Zero counts every item of the group.
    return int(std::count_if(items.begin(), items.end(), [flags](auto *item) { return item->PassesFilter(flags); }));
}

int TacListGroup::ItemsCount() const
{
    return int(GroupItems().size());
}

TacListItem *TacListGroup::ItemAt(int n) const
{
    const std::vector<TacListItem *> items = GroupItems();
    // n counts items of the group in index order, hidden ones included.
    return n >= 0 && n < int(items.size()) ? items[std::size_t(n)] : nullptr;
}

TacListItem *TacListGroup::FirstVisibleItem() const
{
    for (TacListItem *item : GroupItems()) {
        if (item->Visible()) {
            return item;
        }
    }
    return nullptr;
}

TacListItem *TacListGroup::LastVisibleItem() const
{
    const std::vector<TacListItem *> items = GroupItems();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if ((*it)->Visible()) {
            return *it;
        }
    }
    return nullptr;
}

TacListItem *TacListGroup::NextVisibleItem(const TacListItem *item, int n) const
{
    const std::vector<TacListItem *> items = GroupItems();
    auto at = std::find(items.begin(), items.end(), item);
    // An item outside the group, or an n of 0 or less, gives null. With n 2 the first visible item
    // after it is skipped.
    if (at == items.end() || n <= 0) {
        return nullptr;
    }
    int met = 0;
    for (++at; at != items.end(); ++at) {
        if ((*at)->Visible() && ++met == n) {
            return *at;
        }
    }
    return nullptr;
}

TacListItem *TacListGroup::PrevVisibleItem(const TacListItem *item, int n) const
{
    const std::vector<TacListItem *> items = GroupItems();
    auto at = std::find(items.begin(), items.end(), item);
    if (at == items.end() || n <= 0) {
        return nullptr;
    }
    int met = 0;
    while (at != items.begin()) {
        --at;
        if ((*at)->Visible() && ++met == n) {
            return *at;
        }
    }
    return nullptr;
}

void TacListGroup::SelectSpan(TacListItem *given, int first, int last)
{
    // Without multi-select only the given item is selected, whatever the span.
    if (!m_listView->MultiSelect()) {
        m_listView->SelectSingleItem(given);
        return;
    }
    const std::vector<TacListItem *> items = GroupItems();
    // first is clamped to 0 and last is clipped to the group's size, so a last of -1 selects
    // nothing.
    for (int i = std::max(0, first); i <= last && i < int(items.size()); ++i) {
        items[std::size_t(i)]->SetSelected(true);
    }
}

void TacListGroup::SelectFromItemToEnd(TacListItem *item)
{
    const std::vector<TacListItem *> items = GroupItems();
    // An item not in the group gives at equal to the size, so the loop selects nothing.
    const int at = int(std::find(items.begin(), items.end(), item) - items.begin());
    SelectSpan(item, at, int(items.size()) - 1);
}

void TacListGroup::SelectFromStartToItem(TacListItem *item)
{
    const std::vector<TacListItem *> items = GroupItems();
    const int at = int(std::find(items.begin(), items.end(), item) - items.begin());
    // A missing item becomes -1 so the span is empty, instead of running to the end.
    SelectSpan(item, 0, at < int(items.size()) ? at : -1);
}

void TacListGroup::SelectBetween(TacListItem *a, TacListItem *b)
{
    const std::vector<TacListItem *> items = GroupItems();
    const int first = int(std::find(items.begin(), items.end(), a) - items.begin());
    const int second = int(std::find(items.begin(), items.end(), b) - items.begin());
    // Both items must be in this group. b is the one picked when only single selection is allowed.
    if (first == int(items.size()) || second == int(items.size())) {
        return;
    }
    SelectSpan(b, std::min(first, second), std::max(first, second));
}

// Copies only the caption and the image index.
void TacListGroup::Assign(const TacListGroup &other)
{
    SetCaption(other.Caption());
    SetImageIndex(other.ImageIndex());
}

void TacListGroup::Changed()
{
    m_listView->GroupsChanged();
}

// Relative to the group's top-left, in a band GroupHeight tall. With GroupHeight 20 and no state
// images, the box is (3,5,17,14) when buttons show and (3,5,9,14) when they do not, so the check
// box always starts to its right.
TRect TacListGroup::LocalExpandButtonRect() const
{
    const TRect band { 0, 0, 0, m_listView->GroupHeight() };
    const TImageList *states = m_listView->StateImages();
    if (m_listView->ShowGroupButtons() && states && states->Count() > 1) {
        return CenteredRect(0, states->Width(), states->Height(), band);
    }
    return CenteredRect(3, m_listView->ShowGroupButtons() ? 17 : 9, kPlusMinusSize, band);
}

TRect TacListGroup::ExpandButtonRect() const
{
    const TRect local = LocalExpandButtonRect();
    return { ElementRect.Left + local.Left, ElementRect.Top + local.Top, ElementRect.Left + local.Right,
        ElementRect.Top + local.Bottom };
}

void TacListGroup::Arrange(QPoint &position)
{
    const int height = m_listView->GroupHeight();
    // A group spans to the client width. The position moves down by its height plus one pixel when
    // horizontal grid lines show.
    ElementRect = { position.x(), position.y(), m_listView->ClientWidth(), position.y() + height };
    position.ry() += height + (horizontalGrid(m_listView) ? 1 : 0);
    CheckBoxRect = {};
    if (EffectiveCheckKind() != lcNone) {
        const QSize box = checkBoxSize(m_listView);
        // The check box sits right after the expand button, in view coordinates like ElementRect.
        const int left = ExpandButtonRect().Right;
        CheckBoxRect = CenteredRect(left, left + box.width(), box.height(), ElementRect);
    }
}

void TacListGroup::ArrangeFooter(QPoint &position)
{
    const int height = m_listView->ItemHeight();
    // The footer row uses the item height, not the group height.
    FooterRect = { position.x(), position.y(), m_listView->ClientWidth(), position.y() + height };
    position.ry() += height + (horizontalGrid(m_listView) ? 1 : 0);
}

void TacListGroup::ClickAt(QPoint point)
{
    // The expand button wins, then the check box. A click anywhere else selects the group.
    if (m_listView->ShowGroupButtons() && ExpandButtonRect().Contains(point)) {
        SetExpanded(!m_expanded);
    } else if (EffectiveCheckKind() != lcNone && CheckBoxRect.Contains(point)) {
        SetChecked(!Checked());
    } else {
        SetSelected(true);
    }
}

void TacListGroup::Paint(QPainter &canvas, bool paintBackground, bool)
{
    if (!Visible() || ElementRect.Width() <= 0 || ElementRect.Height() <= 0) {
        return;
    }
    TacListView *view = m_listView;
    const skin::SkinManager *manager = view->SkinManager();
    const int section = view->SectionIndex(view->GroupSkin());
    const TRect rect = ElementRect;
    const int width = rect.Width();
    const int height = rect.Height();
    const bool hot = view->HotElement() == this;
    const bool selected = Selected();
    // Bit 1 is hot and bit 2 is selected, matching PaintElementBack's states 0..3.
    const int state = (hot ? 1 : 0) | (selected ? 2 : 0);

    QImage bitmap(width, height, QImage::Format_RGB32);
    // The view's background shows through only for a skinned group when the caller asks for it.
    if (paintBackground && section >= 0) {
        bitmap = view->BackgroundUnder(rect);
    } else {
        bitmap.fill(view->Color());
    }

    // Parts from the left: expand button, check box, image, then the text.
    const TRect button = LocalExpandButtonRect();
    // Parts start after the expand button's rectangle even when no buttons show.
    int x = button.Right;
    TRect checkBox;
    if (EffectiveCheckKind() != lcNone) {
        checkBox = localRect(CheckBoxRect, rect);
        x = checkBox.Right + kPartGap;
    }
    const TImageList *groupImages = view->GroupImages();
    TRect image;
    if (m_imageIndex >= 0 && groupImages && groupImages->Count() > 0) {
        image = CenteredRect(x, x + groupImages->Width(), groupImages->Height(), { 0, 0, width, height });
        x = image.Right + 3;
    }
    x += 2;

    QString countText;
    if (view->ShowGroupItemsCount()) {
        // A handler may supply the count text. Otherwise the count includes hidden items.
        if (view->HasGroupCountHandler()) {
            emit view->OnGetGroupCount(this, countText);
        } else {
            countText = QString::number(ItemsCount());
        }
    }
    const QString caption
        = view->ShowGroupItemsCount() ? QStringLiteral("%1 (%2)").arg(Caption(), countText) : Caption();
    const QFontMetrics captionMetrics(view->GroupFont());
    const QFontMetrics descriptionMetrics(view->ItemFont());
    // The text width comes from the client width less 10, not from the group's own width.
    const int textWidth = std::max(0, view->ClientWidth() - 10 - x);
    const QString cutCaption = skin::cutText(captionMetrics, caption, textWidth);
    CaptionWidth = captionMetrics.horizontalAdvance(caption);
    const int captionHeight = captionMetrics.height();
    const int descriptionHeight = m_description.isEmpty() ? 0 : descriptionMetrics.height() + 1;
    // Centres the caption and description as one block. With height 30, a caption of 15 and a
    // description of 13+1, the top is (30-29)/2 = 0.
    const int captionTop = (height - captionHeight - descriptionHeight) / 2;
    const TRect captionRect { x, captionTop, width, captionTop + captionHeight };
    const TRect descriptionRect { x, captionRect.Bottom + 1, width, captionRect.Bottom + descriptionHeight };
    // The divider starts 4 px after the cut caption and runs 7 px below the caption's top.
    const int dividerLeft = x + captionMetrics.horizontalAdvance(cutCaption) + 4;
    const int dividerRight = width - 4;
    const int dividerTop = captionTop + 7;

    QPainter painter(&bitmap);
    QColor textColor = view->FontColor();
    // Plain drawing frames in the background colour unless the group is hot or selected. Hot and
    // selected together mix both colours, and the frame is darkened by 25.
    if (section < 0) {
        QColor pen = view->Color();
        if (hot && selected) {
            const QColor brush = mixColors(view->HotItemColor(), view->SelectItemColor());
            painter.setBrush(brush);
            pen = skin::shadeColor(brush, -25);
        } else if (hot || selected) {
            const QColor brush = hot ? view->HotItemColor() : view->SelectItemColor();
            painter.setBrush(brush);
            pen = skin::shadeColor(brush, -25);
        } else {
            painter.setBrush(Qt::NoBrush);
        }
        painter.setPen(pen);
        painter.drawRect(0, 0, width - 1, height - 1);
        // The painter is closed before PaintGridLines works on the bitmap, then reopened for the
        // text.
        painter.end();
        view->PaintGridLines(bitmap, canvas, rect);
        painter.begin(&bitmap);
        painter.setPen(textColor);
        painter.setFont(view->GroupFont());
        DrawElementText(painter, cutCaption, true, manager, -1, Qt::AlignLeft | Qt::AlignVCenter, captionRect, hot,
            isEnabledView(view));
        if (!m_description.isEmpty()) {
            painter.setFont(view->ItemFont());
            DrawElementText(painter, skin::cutText(descriptionMetrics, m_description, textWidth), true, manager, -1,
                Qt::AlignLeft | Qt::AlignVCenter, descriptionRect, hot, isEnabledView(view));
        }
        if (dividerLeft < dividerRight) {
            painter.setPen(skin::shadeColor(pen, -45));
            painter.drawLine(dividerLeft, dividerTop, dividerRight, dividerTop);
        }
    } else {
        // Skinned drawing paints the selected section, then blends in hot and focus layers, each
        // mixed half-and-half.
        painter.end();
        if (selected) {
            QPainter sectionPainter(&bitmap);
            PaintElementBack(sectionPainter, manager, state, view->GroupSkin(), section, { 0, 0, width, height });
        }
        if (hot) {
            blendSection(bitmap, view, view->GroupSkin(), skin::StateHot, { 0, 0, width, height });
        }
        if (view->FocusedElement() == this) {
            blendSection(bitmap, view, QStringLiteral("SPEEDBUTTON"), skin::StateNormal, { 0, 0, width, height });
        }
        view->PaintGridLines(bitmap, canvas, rect);
        painter.begin(&bitmap);
        painter.setFont(view->GroupFont());
        DrawElementText(painter, cutCaption, false, manager, section, Qt::AlignLeft | Qt::AlignVCenter, captionRect,
            state != 0, isEnabledView(view));
        if (!m_description.isEmpty()) {
            painter.setFont(view->ItemFont());
            DrawElementText(painter, skin::cutText(descriptionMetrics, m_description, textWidth), false, manager,
                section, Qt::AlignLeft | Qt::AlignVCenter, descriptionRect, state != 0, isEnabledView(view));
        }
        // The section's text colour is also used for the plus/minus box and the fallback divider.
        textColor = manager->sectionTextColor(section, state != 0);
        if (dividerLeft < dividerRight) {
            const int divider = view->SectionIndex(QStringLiteral("DIVIDERV"));
            const TRect band { dividerLeft, dividerTop, dividerRight, dividerTop + 2 };
            // Uses the skin's "DIVIDERV" section in a 2 px band when the skin has it, otherwise a
            // darkened line.
            if (divider >= 0) {
                PaintElementBack(painter, manager, skin::StateNormal, QStringLiteral("DIVIDERV"), divider, band);
            } else {
                painter.setPen(skin::shadeColor(textColor, -45));
                painter.drawLine(dividerLeft, dividerTop, dividerRight, dividerTop);
            }
        }
    }

    if (view->ShowGroupButtons()) {
        const TImageList *states = view->StateImages();
        if (states && states->Count() > 1) {
            // State image 0 shows expanded and 1 shows collapsed. Without them, DrawPlusMinus
            // draws a minus while expanded.
            states->Draw(painter, button.Left, button.Top, m_expanded ? 0 : 1);
        } else {
            painter.setPen(textColor);
            painter.setBrush(Qt::NoBrush);
            const TRect box = CenteredRect(3, 3 + kPlusMinusSize, kPlusMinusSize, { 0, 0, width, height });
            DrawPlusMinus(painter, box, m_expanded);
        }
    }
    // drawCheckBox opens its own painter on the bitmap, so this one must be closed first.
    painter.end();
    if (EffectiveCheckKind() != lcNone) {
        drawCheckBox(bitmap, view, EffectiveCheckKind(), m_checkBoxState, checkBox);
    }
    // image has a width only when the image was placed above.
    if (image.Width() > 0) {
        painter.begin(&bitmap);
        groupImages->Draw(painter, image.Left, image.Top, m_imageIndex);
        painter.end();
    }
    canvas.drawImage(rect.Left, rect.Top, bitmap);
}

void TacListGroup::PaintFooter(QPainter &canvas, bool paintBackground)
{
    // Nothing is drawn without footer text or a placed footer row.
    if (m_footer.isEmpty() || FooterRect.Width() <= 0) {
        return;
    }
    TacListView *view = m_listView;
    const int section = view->SectionIndex(view->GroupSkin());
    QImage bitmap(FooterRect.Width(), FooterRect.Height(), QImage::Format_RGB32);
    if (paintBackground && section >= 0) {
        bitmap = view->BackgroundUnder(FooterRect);
    } else {
        bitmap.fill(view->Color());
    }
    {
        QPainter painter(&bitmap);
        painter.setFont(view->ItemFont());
        painter.setPen(view->FontColor());
        // Cut to the client width less 10, and drawn 2 px in from the left.
        const QString text = skin::cutText(painter.fontMetrics(), m_footer, view->ClientWidth() - 10);
        DrawElementText(painter, text, section < 0, view->SkinManager(), section, Qt::AlignLeft | Qt::AlignVCenter,
            { 2, 0, FooterRect.Width(), FooterRect.Height() }, false, isEnabledView(view));
    }
    view->PaintGridLines(bitmap, canvas, FooterRect);
    canvas.drawImage(FooterRect.Left, FooterRect.Top, bitmap);
}

// TacListColumn

TacListColumn::TacListColumn(TacCollection *collection)
    : TacListElement(collection)
{
    TacCollectionElement::SetCaption(QStringLiteral("Column %1").arg(Order() + 1));
    // Columns can be moved by default.
    AllowReorder = true;
}

void TacListColumn::SetVisible(bool value)
{
    // The column at index 0 cannot be hidden.
    if (Index() != 0) {
        TacListElement::SetVisible(value);
    }
}

void TacListColumn::SetDataAlignment(TAlignment value)
{
    if (value != m_dataAlignment) {
        m_dataAlignment = value;
        Changed();
    }
}

void TacListColumn::SetImageIndex(int value)
{
    if (value != m_imageIndex) {
        m_imageIndex = value;
        Changed();
    }
}

void TacListColumn::SetWidth(int value)
{
    if (value != m_width) {
        // A value below kMinWidth is stored as kMinWidth.
        m_width = std::max(value, kMinWidth);
        Changed();
    }
}

void TacListColumn::SetSortKind(TSortKind value)
{
    if (value == m_sortKind) {
        return;
    }
    // Every column's sort kind is cleared directly, with no Changed, so only one column shows a
    // sort mark. Setting skNone leaves the others as they are.
    if (value != skNone) {
        for (int i = 0; i < m_listView->Columns().Count(); ++i) {
            m_listView->Columns().GetItem(i)->m_sortKind = skNone;
        }
    }
    m_sortKind = value;
    m_listView->SortItems(value, Index(), m_sortData);
    Changed();
}

void TacListColumn::SetSortData(TDataType value)
{
    if (value != m_sortData) {
        m_sortData = value;
        // Items are sorted again only if this column is the one sorting.
        if (m_sortKind != skNone) {
            m_listView->SortItems(m_sortKind, Index(), m_sortData);
        }
        Changed();
    }
}

void TacListColumn::SetDataPresentation(TDataPresentation value)
{
    if (value != m_dataPresentation) {
        m_dataPresentation = value;
        Changed();
    }
}

// Measures every item, hidden ones included. An empty list keeps the width, and SetWidth applies
// the minimum.
void TacListColumn::FitWidth()
{
    const TacListItems &items = m_listView->Items();
    if (items.Count() == 0) {
        return;
    }
    int widest = 0;
    for (int i = 0; i < items.Count(); ++i) {
        widest = std::max(widest, items.GetItem(i)->NeededCellWidth(Index()));
    }
    SetWidth(widest);
}

void TacListColumn::Assign(const TacListColumn &other)
{
    SetCaption(other.Caption());
    SetImageIndex(other.ImageIndex());
}

void TacListColumn::Changed()
{
    m_listView->ColumnsChanged();
}

void TacListColumn::Arrange(QPoint &position)
{
    // Columns are laid side by side, each ColumnHeight tall. The position moves right only.
    ElementRect = { position.x(), position.y(), position.x() + m_width, position.y() + m_listView->ColumnHeight() };
    position.rx() += m_width;
}

void TacListColumn::OffsetVisibleRect(int dx)
{
    // The header place the slide heads for: ElementRect shifted by dx across.
    TargetRect = { ElementRect.Left + dx, ElementRect.Top, ElementRect.Right + dx, ElementRect.Bottom };
}

void TacListColumn::ClickAt(QPoint)
{
    if (m_sortMode == smAutomatic) {
        // skNone and skDESC go to skASC. skASC goes to skDESC.
        SetSortKind(m_sortKind == skASC ? skDESC : skASC);
    }
}

void TacListColumn::Paint(QPainter &canvas, bool paintBackground, bool)
{
    if (!Visible() || ElementRect.Width() <= 0 || ElementRect.Height() <= 0) {
        return;
    }
    TacListView *view = m_listView;
    const skin::SkinManager *manager = view->SkinManager();
    int section = view->SectionIndex(view->ColumnSkin());
    QString sectionName = view->ColumnSkin();
    // A skin without the column section falls back to the "BUTTON" section.
    if (section < 0) {
        section = view->SectionIndex(QStringLiteral("BUTTON"));
        sectionName = QStringLiteral("BUTTON");
    }
    const int width = ElementRect.Width();
    const int height = ElementRect.Height();
    const bool hot = view->HotElement() == this;
    QImage bitmap(width, height, QImage::Format_RGB32);
    if (paintBackground && section >= 0) {
        bitmap = view->BackgroundUnder(ElementRect);
    } else {
        bitmap.fill(view->Color());
    }
    QPainter painter(&bitmap);
    if (section < 0) {
        // Plain headers fade from the face colour (the selection colour while hot) to the
        // background over the last 3%.
        const QColor face = hot ? view->SelectItemColor() : skin::fromBgr(skin::clBtnFace);
        QLinearGradient gradient(0, 0, 0, height);
        gradient.setColorAt(0, face);
        gradient.setColorAt(0.97, view->Color());
        gradient.setColorAt(1, view->Color());
        painter.fillRect(0, 0, width, height, gradient);
        painter.setPen(face);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, width - 1, height - 1);
    } else {
        PaintElementBack(
            painter, manager, hot ? skin::StateHot : skin::StateNormal, sectionName, section, { 0, 0, width, height });
    }

    int x = kTextLeft;
    const TImageList *smallImages = view->SmallImages();
    if (m_imageIndex >= 0 && smallImages && smallImages->Count() > 0) {
        smallImages->Draw(painter, x, (height - smallImages->Height()) / 2, m_imageIndex);
        x += smallImages->Width() + 3;
    }
    painter.setFont(view->ColumnFont());
    painter.setPen(view->FontColor());
    const QString text = GetCutCaptionFor(painter.fontMetrics(), width - x);
    DrawElementText(painter, text, section < 0, manager, section, Qt::AlignLeft | Qt::AlignVCenter,
        { x, 0, width, height }, hot, isEnabledView(view));

    const TImageList *states = view->StateImages();
    if (m_sortKind != skNone) {
        if (states && states->Count() > 2) {
            // State images 2 and 3 mark ascending and descending. Without them, a 6×3 triangle in
            // the pen colour sits at the top centre.
            states->Draw(painter, (width - states->Width()) / 2, 0, m_sortKind == skASC ? 2 : 3);
        } else {
            const QColor mark = section >= 0 ? manager->sectionTextColor(section, hot) : view->FontColor();
            painter.setPen(mark);
            painter.setBrush(mark);
            const int left = (width - 6) / 2;
            DrawSortArrow(painter, { left, 1, left + 6, 4 }, m_sortKind);
        }
    }
    painter.end();

    // The dragged column is drawn half-transparent at its target. While a drag runs, the others
    // are drawn at their sliding position.
    if (view->DraggedElement() == this) {
        blendOntoCanvas(canvas, bitmap, QPoint(TargetRect.Left, TargetRect.Top));
    } else if (view->DraggedElement()) {
        canvas.drawImage(AnimatedRect.Left, ElementRect.Top, bitmap);
    } else {
        canvas.drawImage(ElementRect.Left, ElementRect.Top, bitmap);
    }
}

// TacListItem

TacListItem::TacListItem(TacCollection *collection)
    : TacListElement(collection)
{
    // The qualified call keeps TacListItem::SetCaption, and with it UpdateFlowColumns, out of
    // construction.
    TacCollectionElement::SetCaption(QStringLiteral("Item %1").arg(Order() + 1));
}

void TacListItem::SetImageIndex(int value)
{
    if (value != m_imageIndex) {
        m_imageIndex = value;
        Changed();
    }
}

void TacListItem::SetStateIndex(int value)
{
    if (value != m_stateIndex) {
        m_stateIndex = value;
        Changed();
    }
}

void TacListItem::SetSelected(bool value)
{
    // The signal fires on every call, even when nothing changes or selection is not allowed.
    emit m_listView->OnItemSetSelection(this, value);
    if (value == m_selected || !m_listView->AllowSelection()) {
        return;
    }
    if (!m_listView->MultiSelect()) {
        // In single selection the other marks are cleared first.
        m_listView->ClearSelectionMarks();
    }
    m_selected = value;
    Changed();
}

void TacListItem::SetSubItems(const QStringList &value)
{
    m_subItems = value;
    // Always reports a change, even for equal lists.
    Changed();
}

void TacListItem::SetGroupIndex(int value)
{
    TacListGroups &groups = m_listView->Groups();
    // An index outside the groups stores the index but leaves the item with no group.
    TacListGroup *group = value >= 0 && value < groups.Count() ? groups.GetItem(value) : nullptr;
    if (value == m_groupIndex && group == m_group) {
        return;
    }
    TacListGroup *old = m_group;
    m_groupIndex = value;
    m_group = group;
    // Both the old and the new group recompute their check state, since one loses a member and the
    // other gains one.
    if (old) {
        old->RecomputeCheckState();
    }
    if (m_group) {
        m_group->RecomputeCheckState();
    }
    Changed();
}

void TacListItem::SetShowProgress(bool value)
{
    if (value != m_showProgress) {
        m_showProgress = value;
        Changed();
    }
}

void TacListItem::SetProgressPosition(int value)
{
    if (value != m_progressPosition) {
        m_progressPosition = value;
        // A changed position only repaints and does not trigger a layout. It is stored even while
        // the bar is hidden.
        if (m_showProgress) {
            m_listView->Repaint();
        }
    }
}

void TacListItem::SetCheckBoxState(TCheckBoxState value)
{
    // The signal fires before the comparison, so it fires for unchanged values too.
    emit m_listView->OnItemSetCheck(this, value);
    if (value == m_checkBoxState) {
        return;
    }
    if (value == cbChecked && EffectiveCheckKind() == lcRadio) {
        // A radio button answers only for its own group (or for the items without one).
        const TacListItems &all = m_listView->Items();
        for (int i = 0; i < all.Count(); ++i) {
            TacListItem *other = all.GetItem(i);
            if (other != this && other->m_group == m_group) {
                other->SetCheckBoxState(cbUnchecked);
            }
        }
    }
    m_checkBoxState = value;
    if (m_group) {
        m_group->RecomputeCheckState();
    }
    Changed();
}

// Flow columns are recomputed unless the view is inside an update.
void TacListItem::SetCaption(const QString &value)
{
    if (value == Caption()) {
        return;
    }
    TacListElement::SetCaption(value);
    if (!m_listView->Updating()) {
        m_listView->UpdateFlowColumns();
    }
}

bool TacListItem::Hidden() const
{
    // An item is hidden when it is invisible itself, or when its group is hidden or collapsed.
    return !Visible() || (m_group && !(m_group->Visible() && m_group->Expanded()));
}

bool TacListItem::PassesFilter(int flags) const
{
    // Each set flag adds one condition, and flags 0 passes every item. With ifSelected|ifVisible,
    // only selected visible items pass. The group flags let items without a group through.
    return (!(flags & ifSelected) || m_selected) && (!(flags & ifChecked) || Checked())
        && (!(flags & ifVisible) || Visible()) && (!(flags & ifNotFocused) || m_listView->FocusedElement() != this)
        && (!(flags & ifInGroup) || m_group) && (!(flags & ifGroupVisible) || !m_group || m_group->Visible())
        && (!(flags & ifGroupExpanded) || !m_group || m_group->Expanded());
}

TListCheckBoxes TacListItem::EffectiveCheckKind() const
{
    return m_group ? m_group->EffectiveCheckKind() : m_listView->CheckBoxes();
}

// Starts at 5, or after the group's expand button in a grouped report, then adds each part's width
// plus 5. With a 13 px check box and 16 px images: 5+18+21 = 44.
int TacListItem::Indent() const
{
    int indent = kTextLeft;
    if (m_listView->ViewStyle() == vsReport && m_listView->ShowGroups() && m_group) {
        indent = m_group->ExpandButtonRect().Right - m_group->ElementRect.Left;
    }
    if (EffectiveCheckKind() != lcNone) {
        indent += checkBoxSize(m_listView).width() + kPartGap;
    }
    if (const TImageList *images = m_listView->ViewImages(); images && images->Count() > 0) {
        indent += images->Width() + kPartGap;
    }
    return indent;
}

int TacListItem::NeededCellWidth(int columnIndex) const
{
    const TacListColumns &columns = m_listView->Columns();
    const std::vector<TacListColumn *> visible = columns.VisibleInOrder();
    // Only the first visible column by order carries the indent. With no visible columns, index 0
    // stands in.
    const bool first = visible.empty() ? columnIndex == 0 : visible.front()->Index() == columnIndex;
    const int indent = first ? Indent() : 0;
    QFont font = m_listView->ItemFont();
    QString itemSkin = m_listView->ItemSkin();
    QString progressSkin = QStringLiteral("PROGRESSH");
    QString focusedSkin = QStringLiteral("SPEEDBUTTON");
    // The paint handler may change the font and skin names, so the measurement uses what painting
    // would use.
    m_listView->DoItemPaint(const_cast<TacListItem *>(this), font, itemSkin, progressSkin, focusedSkin);
    const QFontMetrics metrics(font);
    if (columnIndex == 0) {
        return indent + metrics.horizontalAdvance(Caption()) + 10;
    }
    const int sub = columnIndex - 1;
    // A missing or empty subitem needs only the indent.
    if (sub >= m_subItems.size() || m_subItems.at(sub).isEmpty()) {
        return indent;
    }
    return indent + metrics.horizontalAdvance(m_subItems.at(sub)) + 10;
}

void TacListItem::Assign(const TacListItem &other)
{
    SetCaption(other.Caption());
    SetImageIndex(other.ImageIndex());
}

QString TacListItem::GetHintText() const
{
    QString text;
    const std::vector<TacListColumn *> columns = m_listView->Columns().VisibleInOrder();
    // In a report the item counts as cut when its first column is narrower than the caption needs.
    // Otherwise ElementRect's width is used.
    const bool cut = m_listView->ViewStyle() == vsReport && !columns.empty()
        ? columns.front()->Width() < NeededCellWidth(0)
        : ElementRect.Width() < NeededCellWidth(0);
    if (cut) {
        text = Caption();
    }
    if (ShowHint) {
        if (!text.isEmpty()) {
            text += QLatin1Char('\n');
        }
        text += Hint;
    }
    return text;
}

void TacListItem::Changed()
{
    m_listView->ItemsChanged();
}

int TacListItem::ItemWidth() const
{
    const bool report = m_listView->ViewStyle() == vsReport;
    const int client = m_listView->ClientWidth();
    switch (report ? m_listView->ReportItemWidth() : m_listView->ListItemWidth()) {
    case iwFixed:
        return m_listView->ItemWidth();
    case iwAutosize: {
        if (report) {
            return client;
        }
        // Autosized list items take their flow column's width, or the client width when FlowColumn
        // is out of range.
        const std::vector<int> &flow = m_listView->FlowColumnWidths();
        return FlowColumn >= 0 && FlowColumn < int(flow.size()) ? flow[std::size_t(FlowColumn)] : client;
    }
    case iwClientWidth:
        return client;
    case iwColumnsWidth: {
        const int total = m_listView->Columns().VisibleWidth();
        return total > 0 ? total : client;
    }
    }
    // A value outside the enumerators falls back to 150.
    return 150;
}

int TacListItem::ItemHeight() const
{
    return m_listView->ItemRowHeight();
}

void TacListItem::Arrange(QPoint &position)
{
    ElementRect = { position.x(), position.y(), position.x() + ItemWidth(), position.y() + ItemHeight() };
    // Only the report style moves the position down. In other styles the position is left
    // unchanged.
    if (m_listView->ViewStyle() == vsReport) {
        position.ry() += ElementRect.Height() + (horizontalGrid(m_listView) ? 1 : 0);
    }
    PlaceParts();
}

void TacListItem::PlaceParts()
{
    // Parts are placed from the left like the group's: after the expand button in a grouped
    // report, then the check box, then the image, each followed by a 5 px gap.
    int x = ElementRect.Left + kTextLeft;
    if (m_listView->ViewStyle() == vsReport && m_listView->ShowGroups() && m_group) {
        x = ElementRect.Left + (m_group->ExpandButtonRect().Right - m_group->ElementRect.Left);
    }
    CheckBoxRect = {};
    if (EffectiveCheckKind() != lcNone) {
        const QSize box = checkBoxSize(m_listView);
        CheckBoxRect = CenteredRect(x, x + box.width(), box.height(), ElementRect);
        x = CheckBoxRect.Right + kPartGap;
    }
    ImageRect = {};
    if (const TImageList *images = m_listView->ViewImages(); images && images->Count() > 0) {
        ImageRect = CenteredRect(x, x + images->Width(), images->Height(), ElementRect);
        x = ImageRect.Right + kPartGap;
    }
    const int lineHeight = QFontMetrics(m_listView->ItemFont()).height();
    int right = ElementRect.Right;
    if (m_listView->ViewStyle() == vsReport) {
        const std::vector<TacListColumn *> columns = m_listView->Columns().VisibleInOrder();
        if (!columns.empty()) {
            // In a report the text ends at the first column's right edge.
            right = ElementRect.Left + columns.front()->Width();
        }
    }
    // Tile text sits 3 px below the top so cell lines can follow beneath it. Other styles centre
    // it vertically.
    if (m_listView->ViewStyle() == vsTile) {
        TextRect = { x, ElementRect.Top + 3, right, ElementRect.Top + 3 + lineHeight };
    } else {
        TextRect = CenteredRect(x, right, lineHeight, ElementRect);
    }
}

void TacListItem::ClickAt(QPoint point)
{
    TacListView *view = m_listView;
    TacListItem *previous = view->FocusedItem();
    // Focus moves first, so the Shift range below uses the item focused before this click.
    view->SetFocusedElement(this);
    const Qt::KeyboardModifiers modifiers = view->PressModifiers();
    if (EffectiveCheckKind() != lcNone && CheckBoxRect.Contains(point)) {
        SetChecked(!Checked());
    } else if (TextRect.Contains(point) && m_selected && view->AllowRename()) {
        view->StartEditing(this);
    } else if (modifiers & Qt::ShiftModifier) {
        view->SelectRange(previous, this);
    } else {
        TOnItemActions actions = view->OnItemClickActions();
        if (modifiers & Qt::ControlModifier) {
            // Ctrl keeps the other items selected by dropping the deselect action.
            actions &= ~TOnItemActions(iaDeselectUnfocused);
        }
        view->ApplyItemActions(this, actions);
    }
}

void TacListItem::DblClick()
{
    m_listView->ApplyItemActions(this, m_listView->OnItemDblClickActions());
}

void TacListItem::Paint(QPainter &canvas, bool paintBackground, bool)
{
    TacListView *view = m_listView;
    const bool report = view->ViewStyle() == vsReport;
    const std::vector<TacListColumn *> columns = view->Columns().VisibleInOrder();
    if (Hidden() || (report && columns.empty()) || ElementRect.Width() <= 0 || ElementRect.Height() <= 0) {
        return;
    }
    const skin::SkinManager *manager = view->SkinManager();
    QFont font = view->ItemFont();
    QString itemSkin = view->ItemSkin();
    QString progressSkin = QStringLiteral("PROGRESSH");
    QString focusedSkin = QStringLiteral("SPEEDBUTTON");
    // The handler may change the font and skin names, and it says whether the text is drawn plain.
    const bool plainText = view->DoItemPaint(this, font, itemSkin, progressSkin, focusedSkin);
    const int section = view->SectionIndex(itemSkin);
    const TRect rect = ElementRect;
    const int width = rect.Width();
    const int height = rect.Height();
    const TRect whole { 0, 0, width, height };
    const bool hot = view->HotElement() == this;
    const int state = (hot ? 1 : 0) | (m_selected ? 2 : 0);
    // The in-place editor holding focus still counts as focused. An unfocused selection is drawn
    // silver, or blended when skinned.
    const bool focus = view->hasFocus() || (view->InplaceEditor() && view->InplaceEditor()->hasFocus());

    QImage bitmap(width, height, QImage::Format_RGB32);
    if (paintBackground && section >= 0) {
        bitmap = view->BackgroundUnder(rect);
    } else {
        bitmap.fill(view->Color());
    }
    const TRegularBack regular = view->RegularBack();
    // rbEven paints positions 0, 2, 4 and so on within the group. rbOdd paints the others.
    if (regular == rbAll || (regular == rbEven && m_positionInGroup % 2 == 0)
        || (regular == rbOdd && m_positionInGroup % 2 == 1)) {
        QPainter painter(&bitmap);
        if (section >= 0) {
            PaintElementBack(painter, manager, skin::StateNormal, itemSkin, section, whole);
        } else {
            painter.fillRect(0, 0, width, height, view->RegularItemColor());
        }
    }

    // The position is clamped to 0..100 percent of the width: 40 on a 200 px item gives 80.
    const int progressWidth = std::clamp(m_progressPosition, 0, 100) * width / 100;
    if (section < 0) {
        QPainter painter(&bitmap);
        QColor brush;
        if (hot && m_selected) {
            brush = mixColors(view->HotItemColor(), view->SelectItemColor());
        } else if (m_selected) {
            brush = focus ? view->SelectItemColor() : skin::fromBgr(skin::clSilver);
        } else if (hot) {
            brush = view->HotItemColor();
        }
        if (brush.isValid()) {
            painter.setBrush(brush);
            painter.setPen(skin::shadeColor(brush, -25));
        } else {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(view->Color());
        }
        // With a progress bar and no highlight, the frame is drawn after the bar instead.
        if (brush.isValid() || !m_showProgress) {
            painter.drawRect(0, 0, width - 1, height - 1);
        }
        if (m_showProgress) {
            const QColor progress = mixColors(brush.isValid() ? brush : view->Color(), view->ProgressItemColor());
            painter.setBrush(progress);
            painter.setPen(skin::shadeColor(progress, -25));
            if (progressWidth > 0) {
                painter.fillRect(0, 0, progressWidth, height, progress);
            }
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(0, 0, width - 1, height - 1);
        }
    } else {
        if (m_selected) {
            if (focus) {
                QPainter painter(&bitmap);
                PaintElementBack(painter, manager, state, itemSkin, section, whole);
            } else {
                blendSection(bitmap, view, itemSkin, state, whole);
            }
        }
        if (m_showProgress && progressWidth > 0) {
            QPainter painter(&bitmap);
            PaintElementBack(painter, manager, skin::StateNormal, progressSkin, view->SectionIndex(progressSkin),
                { 0, 0, progressWidth, height });
        }
        if (hot) {
            blendSection(bitmap, view, itemSkin, skin::StateHot, whole);
        }
        if (view->FocusedElement() == this) {
            blendSection(bitmap, view, focusedSkin, skin::StateNormal, whole);
        }
    }

    const TRect text = localRect(TextRect, rect);
    const bool edited = view->EditedElement() == this;
    const auto drawText = [&](QPainter &painter, const QString &value, int flags, const TRect &where) {
        DrawElementText(
            painter, value, plainText || section < 0, manager, section, flags, where, state != 0, isEnabledView(view));
    };
    {
        QPainter painter(&bitmap);
        painter.setFont(font);
        painter.setPen(view->FontColor());
        // Outside a report the caption is drawn once in TextRect. In a report it comes from the
        // column loop. It is left out while being edited.
        if (!report && !edited) {
            drawText(
                painter, GetCutCaptionFor(painter.fontMetrics(), text.Width()), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
    if (EffectiveCheckKind() != lcNone) {
        drawCheckBox(bitmap, view, EffectiveCheckKind(), m_checkBoxState, localRect(CheckBoxRect, rect));
    }
    if (const TImageList *images = view->ViewImages(); images && images->Count() > 0) {
        const TRect place = localRect(ImageRect, rect);
        bool useDefault = true;
        // The handler gets a copy of the image area, and its image replaces the default only if it
        // clears useDefault.
        if (view->HasImagePaintHandler()) {
            QImage image = bitmap.copy(place.ToQRect());
            emit view->OnImagePaint(this, useDefault, image);
            if (!useDefault) {
                QPainter painter(&bitmap);
                painter.drawImage(place.Left, place.Top, image);
            }
        }
        if (useDefault) {
            QPainter painter(&bitmap);
            images->Draw(painter, place.Left, place.Top, m_imageIndex);
        }
    }

    // Small icons show no cells.
    if (view->ViewStyle() != vsSmallIcon) {
        QPainter painter(&bitmap);
        painter.setFont(font);
        painter.setPen(view->FontColor());
        int lineTop = text.Bottom + 2;
        bool firstCell = true;
        for (TacListColumn *column : columns) {
            // The caption was already drawn above for non-report styles.
            if (!report && column->Index() == 0) {
                continue;
            }
            // Column 0 holds the caption. Column k holds subitem k-1, or nothing past the list.
            const QString value = column->Index() == 0
                ? (edited ? QString() : Caption())
                : (column->Index() - 1 < m_subItems.size() ? m_subItems.at(column->Index() - 1) : QString());
            TRect cell;
            if (report) {
                const int columnLeft = column->ElementRect.Left - rect.Left;
                const int columnRight = column->ElementRect.Right - rect.Left;
                // The first visible cell starts at the text, past the check box and image. Column
                // edges are made item-local by subtracting rect.Left.
                cell = { firstCell ? text.Left : columnLeft, 0, columnRight, height };
            } else {
                if (lineTop + text.Height() > height) {
                    break;
                }
                cell = { text.Left, lineTop, width, lineTop + text.Height() };
                lineTop = cell.Bottom + 2;
            }
            firstCell = false;
            switch (column->DataPresentation()) {
            case dpPlainText: {
                const TRect inner = report ? TRect { cell.Left + 5, cell.Top, cell.Right - 5, cell.Bottom } : cell;
                if (inner.Width() <= 0) {
                    break;
                }
                const int alignment = report ? AlignmentToTextFlag(column->DataAlignment()) : int(Qt::AlignLeft);
                if (!report) {
                    // Extra lines use the font without bold, italic or underline, in grey, and
                    // then the font and pen are restored.
                    QFont plain = font;
                    plain.setBold(false);
                    plain.setItalic(false);
                    plain.setUnderline(false);
                    painter.setFont(plain);
                    painter.setPen(skin::fromBgr(skin::clGray));
                    DrawElementText(painter, skin::cutText(painter.fontMetrics(), value, inner.Width()), true, manager,
                        -1, alignment | Qt::AlignVCenter, inner, false, isEnabledView(view));
                    painter.setFont(font);
                    painter.setPen(view->FontColor());
                } else {
                    drawText(painter, skin::cutText(painter.fontMetrics(), value, inner.Width()),
                        alignment | Qt::AlignVCenter, inner);
                }
                break;
            }
            case dpProgress: {
                const int percent = readInteger(value, 0);
                const int left = cell.Left + 3;
                // For a cell from 0 to 100 at 50%, the bar spans 3..50. A value outside 0..100
                // draws nothing.
                const int right = left + int(std::nearbyint(cell.Width() * percent / 100.0)) - 3;
                // A value out of range, or a bar too narrow to show, draws nothing.
                if (percent >= 0 && percent <= 100 && right > left) {
                    PaintElementBack(painter, manager, skin::StateNormal, progressSkin,
                        view->SectionIndex(progressSkin), { left, cell.Top + 3, right, cell.Bottom - 3 });
                }
                break;
            }
            case dpCheck: {
                bool checked = false;
                readBoolean(value, checked);
                const QSize box = checkBoxSize(view);
                const int left = cell.Left + (cell.Width() - box.width()) / 2;
                // The painter is closed around drawCheckBox, which opens its own, and its font and
                // pen are set again afterwards.
                painter.end();
                drawCheckBox(bitmap, view, lcCheck, checked ? cbChecked : cbUnchecked,
                    CenteredRect(left, left + box.width(), box.height(), cell));
                painter.begin(&bitmap);
                painter.setFont(font);
                painter.setPen(view->FontColor());
                break;
            }
            case dpImageFromList: {
                // Text that is not a number gives -1 and draws no image.
                const int index = readInteger(value, -1);
                const TImageList *images = view->SmallImages();
                if (index >= 0 && images) {
                    images->Draw(painter, cell.Left + (cell.Width() - images->Width()) / 2,
                        cell.Top + (cell.Height() - images->Height()) / 2, index);
                }
                break;
            }
            }
        }
    }
    // Grid lines go onto the finished image before it is copied to the canvas.
    view->PaintGridLines(bitmap, canvas, rect);
    canvas.drawImage(rect.Left, rect.Top, bitmap);
}

// Collections

TacListGroup *TacListGroups::Add()
{
    TacListGroup *group = TacCollection::Add<TacListGroup>();
    // Adding through the collection also notifies the view.
    m_view->GroupsChanged();
    return group;
}

void TacListGroups::Update()
{
    m_view->GroupsChanged();
}

void TacListGroups::Deleting(TacCollectionElement *element)
{
    auto *group = static_cast<TacListGroup *>(element);
    // Its items leave it rather than fall to whichever group takes its index.
    for (int i = 0; i < m_view->Items().Count(); ++i) {
        TacListItem *item = m_view->Items().GetItem(i);
        if (item->Group() == group) {
            item->m_group = nullptr;
            item->m_groupIndex = -1;
        }
    }
    // The view drops its references to the element before it is destroyed.
    m_view->Forget(element);
}

TacListColumn *TacListColumns::Add()
{
    TacListColumn *column = TacCollection::Add<TacListColumn>();
    m_view->ColumnsChanged();
    return column;
}

void TacListColumns::FitAll()
{
    // Only visible columns are fitted.
    for (TacListColumn *column : VisibleInOrder()) {
        column->FitWidth();
    }
}

int TacListColumns::VisibleWidth() const
{
    int total = 0;
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->Visible()) {
            total += GetItem(i)->Width();
        }
    }
    return total;
}

std::vector<TacListColumn *> TacListColumns::VisibleInOrder() const
{
    std::vector<TacListColumn *> columns;
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->Visible()) {
            columns.push_back(GetItem(i));
        }
    }
    // stable_sort keeps index order among equal orders.
    std::stable_sort(columns.begin(), columns.end(), [](auto *a, auto *b) { return a->Order() < b->Order(); });
    return columns;
}

void TacListColumns::Update()
{
    m_view->ColumnsChanged();
}

void TacListColumns::Deleting(TacCollectionElement *element)
{
    m_view->Forget(element);
}

TacListItem *TacListItems::Add()
{
    TacListItem *item = TacCollection::Add<TacListItem>();
    m_view->ItemsChanged();
    return item;
}

// order is expected to name each current item once. Ownership moves out in that sequence, and the
// items' orders are neither renumbered nor announced by an Update.
void TacListItems::Reorder(const std::vector<TacListItem *> &order)
{
    std::vector<std::unique_ptr<TacCollectionElement>> items;
    for (TacListItem *item : order) {
        const int at = IndexOf(item);
        items.push_back(std::move(m_items[std::size_t(at)]));
        m_items.erase(m_items.begin() + at);
    }
    m_items = std::move(items);
}

void TacListItems::Update()
{
    m_view->ItemsChanged();
}

void TacListItems::Deleting(TacCollectionElement *element)
{
    auto *item = static_cast<TacListItem *>(element);
    TacListGroup *group = item->Group();
    // The item leaves its group before the recount, so the group's state no longer includes it.
    item->m_group = nullptr;
    if (group) {
        group->RecomputeCheckState();
    }
    m_view->Forget(element);
}

} // namespace vimbrel::controls
