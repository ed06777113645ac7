// The list view's answers to the user: keys, mouse, wheel, hints, context menus and in-place renaming.
#include "controls/aceListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolTip>

#include <algorithm>

namespace vimbrel::controls {

namespace {

// Handles user input for the list view. ArrowTarget picks where an arrow key moves the focus among
// groups and items, and keyPressEvent applies that move. Space, Delete and F2 run item actions,
// deletion and renaming. A left press becomes a column resize, a header drag with sliding
// neighbours, a click on an element or a rubber-band selection frame. The press state lives in
// m_pressed, m_dragged, m_resizedColumn, m_moved, m_frameActive and m_dblClicked: LeftPress sets
// it and a left release resets all of it. Context menus reuse actions found by object name, and
// renaming uses one lazily created QLineEdit watched through eventFilter.
constexpr int kResizeReach = 10;
// Number of animation steps a header takes to slide aside while another header is dragged;
// DragColumn stores it as each sliding column's AnimationStepCount.
constexpr int kSlideSteps = 15;
// Appended to the editor's text only when measuring, so the editor keeps four spaces of room past
// what has been typed.
constexpr char kEditorPadding[] = "    ";

// In these styles items are laid out in rows of m_flowColumns across. Up and Down then step a
// whole row, and Left and Right step one item.
bool isFlow(TViewStyle style)
{
    return style == vsSmallIcon || style == vsTile;
}

// Returns the first action with that object name, or null. Matching by name lets each rebuild of a
// menu reuse the actions it made before.
QAction *findAction(QMenu *menu, const QString &name)
{
    const QList<QAction *> actions = menu->actions();
    const auto at = std::find_if(actions.begin(), actions.end(), [&](QAction *a) { return a->objectName() == name; });
    return at == actions.end() ? nullptr : *at;
}

// Puts action right after previous (first when previous is null).
void placeAfter(QMenu *menu, QAction *previous, QAction *action)
{
    const QList<QAction *> actions = menu->actions();
    // indexOf gives -1 for an action not in the menu, so at becomes 0 and the action goes first.
    // For the menu [a, b, c], previous b gives at 2, so the action is inserted before c; previous
    // c gives at 3, which equals the size, so insertAction gets null and appends.
    const qsizetype at = previous ? actions.indexOf(previous) + 1 : 0;
    menu->insertAction(at < actions.size() ? actions.at(at) : nullptr, action);
}

} // namespace

// The visible items in collection order that share the item's place: those without a group when groups are
// shown, else all of them.
static std::vector<TacListItem *> walkableItems(const TacListView &view, bool ungroupedOnly)
{
    std::vector<TacListItem *> items;
    for (int i = 0; i < view.Items().Count(); ++i) {
        TacListItem *item = view.Items().GetItem(i);
        // Hidden items are left out, so step counts in stepFrom cover visible items only.
        if (!item->Hidden() && (!ungroupedOnly || !item->Group())) {
            items.push_back(item);
        }
    }
    return items;
}

// Returns the element steps places from `from`, or null when `from` is not in items or the target
// falls outside. There is no clamping: with 5 items, `from` at index 3 and steps 4, index 7 gives
// null rather than the last item.
static TacListItem *stepFrom(const std::vector<TacListItem *> &items, const TacListItem *from, int steps)
{
    const auto at = std::find(items.begin(), items.end(), from);
    if (at == items.end()) {
        return nullptr;
    }
    const auto index = (at - items.begin()) + steps;
    return index >= 0 && index < std::ptrdiff_t(items.size()) ? items[std::size_t(index)] : nullptr;
}

static TacListGroup *visibleGroupBeside(const TacListGroup *group, int direction)
{
    // The element that VisibleNeighbour returns is static_cast to a group without a check. Callers
    // pass -1 for the group before and 1 for the group after.
    return static_cast<TacListGroup *>(group->VisibleNeighbour(direction));
}

// Returns the element the focus should move to for an arrow key, or null when there is none.
// Returning the focused element itself absorbs the key without a move.
TacCollectionElement *TacListView::ArrowTarget(int key) const
{
    const bool flow = isFlow(m_viewStyle);
    // n is the row width in flow styles, kept at least 1 so an empty m_flowColumns still steps one
    // item.
    const int n = std::max(1, int(m_flowColumns.size()));
    if (!m_focused) {
        // Before anything has the focus, Up and Down start at the top.
        if (key != Qt::Key_Up && key != Qt::Key_Down) {
            return nullptr;
        }
        if (m_showGroups) {
            if (TacCollectionElement *first = m_groups->FirstVisible()) {
                return first;
            }
        }
        const std::vector<TacListItem *> items = walkableItems(*this, m_showGroups);
        return items.empty() ? nullptr : items.front();
    }
    // A focused group header: Up lands on the last visible item of the previous group if that
    // group is expanded, else on its header. Down enters this group's own items if it is visible
    // and expanded, else goes to the next header. Any other key keeps the focus.
    if (auto *group = dynamic_cast<TacListGroup *>(m_focused)) {
        switch (key) {
        case Qt::Key_Up: {
            TacListGroup *previous = visibleGroupBeside(group, -1);
            if (previous && previous->Expanded() && previous->LastVisibleItem()) {
                return previous->LastVisibleItem();
            }
            return previous;
        }
        case Qt::Key_Down:
            if (group->FirstVisibleItem() && group->Visible() && group->Expanded()) {
                return group->FirstVisibleItem();
            }
            return visibleGroupBeside(group, 1);
        default:
            return group;
        }
    }
    // Any focused element that is not a group is taken to be an item.
    auto *item = static_cast<TacListItem *>(m_focused);
    TacListGroup *group = item->Group();
    // Grouped items move within their group, a row at a time in flow styles. Leaving upward lands
    // on the group's own header, and leaving downward lands on the next group's header. Left and
    // Right cross into the neighbouring group's last or first item, and stay put at either end.
    if (group && m_showGroups) {
        switch (key) {
        case Qt::Key_Up: {
            TacListItem *target = group->PrevVisibleItem(item, flow ? n : 1);
            return target ? static_cast<TacCollectionElement *>(target) : group;
        }
        case Qt::Key_Down: {
            if (TacListItem *target = group->NextVisibleItem(item, flow ? n : 1)) {
                return target;
            }
            return visibleGroupBeside(group, 1);
        }
        case Qt::Key_Right: {
            if (!flow) {
                return item;
            }
            if (TacListItem *next = group->NextVisibleItem(item)) {
                return next;
            }
            TacListGroup *following = visibleGroupBeside(group, 1);
            TacListItem *first = following ? following->FirstVisibleItem() : nullptr;
            return first ? first : item;
        }
        case Qt::Key_Left: {
            if (!flow) {
                return item;
            }
            if (TacListItem *previous = group->PrevVisibleItem(item)) {
                return previous;
            }
            TacListGroup *before = visibleGroupBeside(group, -1);
            TacListItem *last = before ? before->LastVisibleItem() : nullptr;
            return last ? last : item;
        }
        default:
            return nullptr;
        }
    }
    // Ungrouped items, or all items when groups are hidden, step through walkableItems. Example:
    // in a flow of 4 columns, Down from index 2 targets index 6; with only 5 items stepFrom
    // returns null and the focus stays.
    const std::vector<TacListItem *> items = walkableItems(*this, m_showGroups);
    switch (key) {
    case Qt::Key_Up:
        return stepFrom(items, item, flow ? -n : -1);
    case Qt::Key_Down:
        return stepFrom(items, item, flow ? n : 1);
    case Qt::Key_Right:
        return flow ? stepFrom(items, item, 1) : item;
    case Qt::Key_Left:
        return flow ? stepFrom(items, item, -1) : item;
    default:
        return nullptr;
    }
}

// Space, Delete and F2 are accepted even when their flag or a focused item is missing, so they
// never reach the scroll area.
void TacListView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    switch (key) {
    case Qt::Key_Space:
        if (TacListItem *item = FocusedItem()) {
            ApplyItemActions(item, m_spaceKeyActions);
        }
        event->accept();
        return;
    case Qt::Key_Delete:
        if (m_allowDeleting) {
            DeleteSelectedItems();
        }
        event->accept();
        return;
    case Qt::Key_F2:
        if (m_allowRename && FocusedItem()) {
            StartEditing(FocusedItem());
        }
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Right expands and Left collapses a focused group, but only when group buttons are shown.
        // Otherwise the key falls through to moving the focus.
        if (TacListGroup *group = FocusedGroup(); group && m_showGroupButtons) {
            group->SetExpanded(key == Qt::Key_Right);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    default:
        // Page keys, Home and End move the scroll bars.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    TacCollectionElement *target = ArrowTarget(key);
    // With no target, or a target equal to the focused element, the key is still accepted but
    // nothing is redrawn.
    if (!target || target == m_focused) {
        return;
    }
    // The focus change, new selection and scrolling are shown together in the single update that
    // EndUpdate(true) ends.
    BeginUpdate();
    m_focused = target;
    // Holding Ctrl moves only the focus. Without it, the selection is replaced by the target
    // alone.
    if (m_allowSelection && !(event->modifiers() & Qt::ControlModifier)) {
        ClearSelectionMarks();
        if (auto *item = dynamic_cast<TacListItem *>(target)) {
            item->SetSelected(true);
        } else {
            // ArrowTarget returns only items or groups, so anything that is not an item is a group
            // here.
            static_cast<TacListGroup *>(target)->SetSelected(true);
        }
    }
    ScrollIntoView(target);
    EndUpdate(true);
}

void TacListView::DeleteSelectedItems()
{
    BeginUpdate();
    // The walk goes backwards so that deleting index i leaves the lower indexes still to be
    // visited where they were.
    for (int i = m_items->Count() - 1; i >= 0; --i) {
        // The OnDeletion handler may delete other items as well, leaving i past the end of the
        // collection; such indexes are skipped.
        if (i >= m_items->Count()) {
            continue;
        }
        TacListItem *item = m_items->GetItem(i);
        if (!item->Selected()) {
            continue;
        }
        // The focus moves off the item before it is deleted. It goes to the next visible item,
        // else the previous one, both in the same group or among all visible items. Failing those
        // it goes to the group, which is null for an ungrouped item.
        if (m_focused == item) {
            const std::vector<TacListItem *> items = walkableItems(*this, false);
            TacListItem *next = nullptr;
            if (item->Group()) {
                next = item->Group()->NextVisibleItem(item);
                next = next ? next : item->Group()->PrevVisibleItem(item);
            } else {
                next = stepFrom(items, item, 1);
                next = next ? next : stepFrom(items, item, -1);
            }
            m_focused = next ? static_cast<TacCollectionElement *>(next) : item->Group();
        }
        emit OnDeletion(item);
        // The host may have removed it while it heard of it.
        const int index = m_items->IndexOf(item);
        if (index >= 0) {
            m_items->Delete(index);
        }
        UpdateView(true);
    }
    EndUpdate(true);
}

// Mouse

TacListColumn *TacListView::ResizeTargetAt(QPoint point) const
{
    // Only points inside the header strip can grab a column edge. The grab zone is the first
    // kResizeReach pixels of a column, and it resizes the column before that one. Example: a
    // column starting at x 120 gives a grab zone of 120 to 129.
    if (!m_showColumnHeaders || point.y() < 0 || point.y() >= m_columnHeight) {
        return nullptr;
    }
    const std::vector<TacListColumn *> columns = m_columns->VisibleInOrder();
    // The loop starts at 1 because the first visible column has no column before it to resize.
    for (std::size_t i = 1; i < columns.size(); ++i) {
        const TRect &rect = columns[i]->ElementRect;
        if (point.x() >= rect.Left && point.x() < rect.Left + kResizeReach && rect.Contains(point)) {
            return columns[i - 1];
        }
    }
    // The first kResizeReach pixels of the empty header area, right of the last column, resize
    // that last column.
    if (!columns.empty() && m_emptyHeaderArea.Contains(point) && point.x() < m_emptyHeaderArea.Left + kResizeReach) {
        return columns.back();
    }
    return nullptr;
}

void TacListView::mousePressEvent(QMouseEvent *event)
{
    // Only the left button runs the press logic; other buttons go to the scroll area's own
    // handler.
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    event->accept();
    LeftPress(event->position().toPoint(), event->modifiers());
}

void TacListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // OnDblClick is emitted for any button. m_dblClicked is set before LeftPress, so a double
    // click on a grab zone fits the column, and the left release calls DblClick instead of
    // ClickAt.
    emit OnDblClick(this);
    m_dblClicked = true;
    if (event->button() == Qt::LeftButton) {
        event->accept();
        LeftPress(event->position().toPoint(), event->modifiers());
    }
}

void TacListView::LeftPress(QPoint point, Qt::KeyboardModifiers modifiers)
{
    // Pressing anywhere ends a rename and keeps the typed text.
    EndEditing(true);
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
    m_pressPoint = point;
    m_moved = false;
    m_pressModifiers = modifiers;
    m_pressed = ElementAt(point);
    // A grab zone wins over the element under the point. Next comes a pressed element, and last
    // the blank area, which clears the selection and may start a frame.
    if (TacListColumn *column = ResizeTargetAt(point)) {
        m_resizedColumn = column;
        if (m_dblClicked) {
            column->FitWidth();
            // A start width of -1 marks the column as already fitted, so mouseMoveEvent, which
            // checks for a width of 0 or more, does not drag it.
            m_resizeStartWidth = -1;
        } else {
            m_resizeStartWidth = column->Width();
        }
        return;
    }
    if (m_pressed) {
        PressOnColumns(point, m_pressed);
        return;
    }
    if (!m_emptyHeaderArea.Contains(point)) {
        ClearSelectionMarks();
        if (m_multiSelect && m_allowSelection) {
            m_frameActive = true;
            // The frame is not allowed to start above the top of the items area.
            m_frameStart = m_frameEnd = QPoint(point.x(), std::max(point.y(), ItemsArea().Top));
        }
    }
}

void TacListView::PressOnColumns(QPoint, TacCollectionElement *element)
{
    // An element becomes m_dragged only if it and its collection both allow reordering. A
    // non-column element is recorded but gets no slide setup.
    auto *dragged = dynamic_cast<TacListColumn *>(element);
    if (!element->AllowReorder || !element->Collection() || !element->Collection()->AllowItemsReorder()) {
        return;
    }
    m_dragged = element;
    if (!dragged) {
        return;
    }
    // Each column's current order is copied into SavedOrder, the working order for the drag.
    // TargetRect is shifted by the dragged width: left for columns after the dragged one, right
    // for the others. Example: a dragged width of 80 moves a later column at Left 200 to Left 120.
    for (int i = 0; i < m_columns->Count(); ++i) {
        TacListColumn *column = m_columns->GetItem(i);
        column->SavedOrder = column->Order();
        column->AnimatedRect = column->ElementRect;
        column->Animating = false;
        column->SlideDirection = false;
        const int shift = dragged->Order() < column->Order() ? -dragged->Width() : dragged->Width();
        column->TargetRect = { column->ElementRect.Left + shift, column->ElementRect.Top,
            column->ElementRect.Right + shift, column->ElementRect.Bottom };
    }
    // The dragged header itself is drawn where the mouse has taken it: nowhere else yet.
    dragged->OffsetVisibleRect(0);
}

void TacListView::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    // m_moved is only set while something is dragged with the left button down and the mouse away
    // from the press point.
    if (m_dragged && leftHeld && point != m_pressPoint) {
        m_moved = true;
    }
    if (!(m_dragged && m_moved)) {
        // The resize width is the start width plus the horizontal distance moved. Example: start
        // 100, press at x 300 and mouse now at 340 give a width of 140.
        if (m_resizedColumn && leftHeld) {
            if (m_resizeStartWidth >= 0) {
                m_resizedColumn->SetWidth(m_resizeStartWidth + point.x() - m_pressPoint.x());
            }
        } else {
            SetHotElement(ElementAt(point));
            if (ResizeTargetAt(point)) {
                viewport()->setCursor(Qt::SplitHCursor);
            } else {
                viewport()->unsetCursor();
            }
        }
    } else if (dynamic_cast<TacListColumn *>(m_dragged)) {
        DragColumn(point);
    }
    // The selection frame grows whichever of the branches above ran.
    if (m_frameActive && leftHeld) {
        UpdateSelectionFrame(point);
    }
}

void TacListView::DragColumn(QPoint point)
{
    auto *dragged = static_cast<TacListColumn *>(m_dragged);
    // The dragged header is drawn offset by the distance the mouse has moved since the press.
    dragged->OffsetVisibleRect(point.x() - m_pressPoint.x());
    const int x = point.x();
    for (TacListColumn *column : m_columns->VisibleInOrder()) {
        if (column == dragged) {
            continue;
        }
        const TRect &rect = column->ElementRect;
        // A column behind the dragged one (in working order) moves aside once the mouse passes its left edge,
        // one before it once the mouse passes its right edge; it moves back when the mouse returns.
        const bool behind = column->SavedOrder > dragged->SavedOrder;
        bool slide = false;
        // SlideDirection false means the column sits at its own rect; true means it has slid to
        // TargetRect. A column that has slid needs the mouse to cross its other edge to go back,
        // so it does not flicker at a single boundary.
        if (!column->SlideDirection) {
            slide = behind ? x >= rect.Left : x < rect.Right;
        } else {
            slide = behind ? x >= rect.Right : x < rect.Left;
        }
        if (!slide) {
            continue;
        }
        // AnimatedRect takes the rect of the side the column now moves to.
        column->AnimatedRect = column->SlideDirection ? column->ElementRect : column->TargetRect;
        column->SlideDirection = !column->SlideDirection;
        // Swapping SavedOrder hands this column's slot to the dragged column; the release applies
        // the dragged column's SavedOrder with SetOrder.
        std::swap(column->SavedOrder, dragged->SavedOrder);
        column->Animating = true;
        column->AnimationStep = 1;
        column->AnimationStepCount = kSlideSteps;
        m_animator->Resume();
    }
    viewport()->update();
}

void TacListView::UpdateSelectionFrame(QPoint point)
{
    m_frameEnd = QPoint(point.x(), std::max(point.y(), ItemsArea().Top));
    const QRect frame = FrameRect();
    // Every move recomputes the marks for all items from the current frame, so items the frame
    // leaves are unmarked again. Hidden items and items of zero height are never marked.
    for (int i = 0; i < m_items->Count(); ++i) {
        TacListItem *item = m_items->GetItem(i);
        item->MarkSelected(
            !item->Hidden() && item->ElementRect.Height() > 0 && frame.intersects(item->ElementRect.ToQRect()));
    }
    Repaint();
}

void TacListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const QPoint point = event->position().toPoint();
    // There are three outcomes. A moved column drop commits the new order. A release without
    // movement counts as a click. A moved drag of any other element only resets the state.
    if (m_dragged && m_moved && dynamic_cast<TacListColumn *>(m_dragged)) {
        auto *column = static_cast<TacListColumn *>(m_dragged);
        m_dragged = nullptr;
        // Slide animations are stopped before the new order is applied.
        for (int i = 0; i < m_columns->Count(); ++i) {
            m_columns->GetItem(i)->Animating = false;
        }
        column->SetOrder(column->SavedOrder);
        Repaint();
    } else if (!m_moved) {
        TacCollectionElement *pressed = m_pressed;
        m_pressed = nullptr;
        m_dragged = nullptr;
        // The release must land on the same element as the press to count as a click.
        if (pressed && ElementAt(point) == pressed) {
            auto *item = dynamic_cast<TacListItem *>(pressed);
            if (m_dblClicked && item) {
                item->DblClick();
            } else if (!m_resizedColumn) {
                pressed->ClickAt(point);
            }
        }
        m_resizedColumn = nullptr;
        m_resizeStartWidth = -1;
        // OnClick is emitted only for single clicks, even one over no element.
        if (!m_dblClicked) {
            emit OnClick(this);
        }
    }
    // All press state is reset whichever branch ran.
    m_pressed = nullptr;
    m_dragged = nullptr;
    m_resizedColumn = nullptr;
    m_resizeStartWidth = -1;
    m_moved = false;
    m_frameActive = false;
    m_dblClicked = false;
    Repaint();
}

// Adds to the selection and never clears it. With no anchor, the same item or single selection,
// only the clicked item is selected.
void TacListView::SelectRange(TacListItem *anchor, TacListItem *clicked)
{
    if (!clicked) {
        return;
    }
    if (!anchor || anchor == clicked || !m_multiSelect) {
        clicked->SetSelected(true);
        return;
    }
    BeginUpdate();
    TacListGroup *anchorGroup = anchor->Group();
    TacListGroup *clickedGroup = clicked->Group();
    if (m_showGroups && anchorGroup && clickedGroup) {
        if (anchorGroup == clickedGroup) {
            anchorGroup->SelectBetween(anchor, clicked);
        } else {
            // Groups are ordered by Index. The lower group is selected from its end item onward,
            // the upper group up to its item, and every group strictly between them whole.
            const bool anchorFirst = anchorGroup->Index() < clickedGroup->Index();
            TacListGroup *lower = anchorFirst ? anchorGroup : clickedGroup;
            TacListGroup *upper = anchorFirst ? clickedGroup : anchorGroup;
            lower->SelectFromItemToEnd(anchorFirst ? anchor : clicked);
            upper->SelectFromStartToItem(anchorFirst ? clicked : anchor);
            for (int i = lower->Index() + 1; i < upper->Index(); ++i) {
                TacListGroup *between = m_groups->GetItem(i);
                for (int n = 0; n < between->ItemsCount(); ++n) {
                    between->ItemAt(n)->SetSelected(true);
                }
            }
        }
    } else {
        // Without groups the range runs over collection indexes, inclusive. Example: anchor 7 and
        // clicked 3 select indexes 3 to 7.
        const int first = std::min(anchor->Index(), clicked->Index());
        const int last = std::max(anchor->Index(), clicked->Index());
        for (int i = first; i <= last; ++i) {
            m_items->GetItem(i)->SetSelected(true);
        }
    }
    EndUpdate(true);
}

void TacListView::wheelEvent(QWheelEvent *event)
{
    event->accept();
    EndEditing(true);
    const QPoint point = event->position().toPoint();
    // Only an unmodified wheel scrolls, and only when there is room to scroll.
    if (m_vertMax > 0 && event->modifiers() == Qt::NoModifier) {
        const int notches = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
        // DefaultDeltasPerStep is 120. A delta of 240 gives 2 notches, moving m_vertPos 2 row
        // heights toward the top. A delta of 30 gives 0 notches but still scrolls one row in its
        // direction.
        const int lines = notches != 0 ? notches : (event->angleDelta().y() > 0 ? 1 : -1);
        if (event->angleDelta().y() != 0) {
            SetVertPosition(m_vertPos - lines * ItemRowHeight());
        }
    }
    // The hot element is refreshed because the content moved under the cursor.
    SetHotElement(ElementAt(point));
}

bool TacListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Leave:
        SetHotElement(nullptr);
        viewport()->unsetCursor();
        break;
    // An element's hint is shown with the element's rect, so the tip closes once the mouse leaves
    // that rect. Without a hint the widget's own tool tip is used. Returning true keeps the base
    // class from showing another tip.
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        TacCollectionElement *element = ElementAt(help->pos());
        const QString text = element ? element->GetHintText() : QString();
        if (!text.isEmpty()) {
            QToolTip::showText(help->globalPos(), HintWithinClient(text), viewport(), element->ElementRect.ToQRect());
        } else if (!toolTip().isEmpty()) {
            QToolTip::showText(help->globalPos(), toolTip(), viewport());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

QString TacListView::HintWithinClient(const QString &text) const
{
    // Each line is measured in the tool-tip font. When any line is wider than the client area, the
    // hint becomes an HTML table of that width. The text is HTML-escaped so markup in captions
    // shows literally, and newlines become line breaks.
    const QFontMetrics metrics(QToolTip::font());
    const QStringList lines = text.split(QLatin1Char('\n'));
    const bool wide = std::any_of(lines.begin(), lines.end(),
        [&](const QString &line) { return metrics.horizontalAdvance(line) > ClientWidth(); });
    if (!wide) {
        return text;
    }
    // A table of the client's width makes the hint wrap there.
    return QStringLiteral("<table width=%1><tr><td>%2</td></tr></table>")
        .arg(ClientWidth())
        .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

void TacListView::focusOutEvent(QFocusEvent *event)
{
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

// Context menus

void TacListView::contextMenuEvent(QContextMenuEvent *event)
{
    TacCollectionElement *element = ElementAt(event->pos());
    // The element under the mouse is remembered for the menu handlers that run later.
    m_context = element;
    // The menus are tried in order: column menu, then group menu, then the general popup menu. If
    // none applies, the event is ignored so it goes on to the parent.
    if (dynamic_cast<TacListColumn *>(element) && m_columnMenu) {
        BuildColumnMenu();
        m_columnMenu->popup(event->globalPos());
        return;
    }
    if (auto *group = dynamic_cast<TacListGroup *>(element); group && m_groupMenu) {
        BuildGroupMenu(group);
        m_groupMenu->popup(event->globalPos());
        return;
    }
    if (m_popupMenu) {
        m_popupMenu->popup(event->globalPos());
        return;
    }
    event->ignore();
}

void TacListView::BuildColumnMenu()
{
    QMenu *menu = m_columnMenu;
    if (!menu) {
        return;
    }
    // ensure makes an action only when none of that name exists yet, and inserts it right after
    // previous. Actions already in the menu keep their places.
    const auto ensure = [&](const QString &name, const QString &caption, QAction *previous) {
        QAction *action = findAction(menu, name);
        if (!action) {
            action = new QAction(caption, this);
            action->setObjectName(name);
            placeAfter(menu, previous, action);
        }
        return action;
    };
    QAction *fit = ensure(QStringLiteral("FitColSizeMI"), QStringLiteral("Fit column size"), nullptr);
    QAction *fitAll = ensure(QStringLiteral("FitAllColSizeMI"), QStringLiteral("Fit all columns size"), fit);
    QAction *divider = ensure(QStringLiteral("DivCMMI"), QStringLiteral("-"), fitAll);
    divider->setSeparator(true);
    QAction *previous = divider;
    for (int n = 0; n < m_columns->Count(); ++n) {
        TacListColumn *column = m_columns->GetItem(n);
        // Each column gets one checkable entry named ColMI plus its index, with the index stored
        // as data; the first column's entry is disabled so it cannot be hidden.
        QAction *entry = ensure(QStringLiteral("ColMI%1").arg(n), column->Caption(), previous);
        entry->setText(column->Caption());
        entry->setData(n);
        entry->setCheckable(true);
        entry->setChecked(column->Visible());
        entry->setEnabled(n != 0);
        previous = entry;
    }
    // Entries left from a build with more columns are removed until the first missing number. Only
    // actions this view owns are deleted.
    for (int n = m_columns->Count();; ++n) {
        QAction *stale = findAction(menu, QStringLiteral("ColMI%1").arg(n));
        if (!stale) {
            break;
        }
        menu->removeAction(stale);
        if (stale->parent() == this) {
            stale->deleteLater();
        }
    }
}

void TacListView::BuildGroupMenu(TacListGroup *group)
{
    QMenu *menu = m_groupMenu;
    if (!menu) {
        return;
    }
    // New actions go after the menu's current last action, and each one made becomes the anchor
    // for the next.
    QAction *previous = menu->actions().isEmpty() ? nullptr : menu->actions().constLast();
    const auto ensure = [&](const QString &name, const QString &caption) {
        QAction *action = findAction(menu, name);
        if (!action) {
            action = new QAction(caption, this);
            action->setObjectName(name);
            placeAfter(menu, previous, action);
        }
        previous = action;
        return action;
    };
    QAction *collapse = ensure(QStringLiteral("CollapseGroupMI"), QStringLiteral("Collapse group"));
    QAction *expand = ensure(QStringLiteral("ExpandGroupMI"), QStringLiteral("Expand group"));
    ensure(QStringLiteral("DivGMMI"), QStringLiteral("-"))->setSeparator(true);
    ensure(QStringLiteral("CollapseAllGroupsMI"), QStringLiteral("Collapse all groups"));
    ensure(QStringLiteral("ExpandAllGroupsMI"), QStringLiteral("Expand all groups"));
    // Only one of Collapse and Expand shows for a group, chosen by its state. With no group both
    // are shown.
    collapse->setVisible(!group || group->Expanded());
    expand->setVisible(!group || !collapse->isVisible());
}

void TacListView::ColumnMenuTriggered(QAction *action)
{
    const QString name = action->objectName();
    if (name == QLatin1String("FitColSizeMI")) {
        if (auto *column = dynamic_cast<TacListColumn *>(m_context)) {
            column->FitWidth();
        }
    } else if (name == QLatin1String("FitAllColSizeMI")) {
        m_columns->FitAll();
    } else if (name.startsWith(QLatin1String("ColMI"))) {
        // The column index comes from the action's data and is range-checked, since the columns
        // may have changed after the menu was built.
        const int n = action->data().toInt();
        if (n >= 0 && n < m_columns->Count()) {
            m_columns->GetItem(n)->SetVisible(action->isChecked());
        }
    }
}

void TacListView::GroupMenuTriggered(QAction *action)
{
    const QString name = action->objectName();
    // Collapse and Expand both toggle the remembered group, since only the entry matching its
    // state is visible.
    if (name == QLatin1String("CollapseGroupMI") || name == QLatin1String("ExpandGroupMI")) {
        if (auto *group = dynamic_cast<TacListGroup *>(m_context)) {
            group->SetExpanded(!group->Expanded());
        }
    } else if (name == QLatin1String("CollapseAllGroupsMI") || name == QLatin1String("ExpandAllGroupsMI")) {
        BeginUpdate();
        for (int i = 0; i < m_groups->Count(); ++i) {
            m_groups->GetItem(i)->SetExpanded(name == QLatin1String("ExpandAllGroupsMI"));
        }
        EndUpdate(true);
    }
}

// In-place renaming

void TacListView::StartEditing(TacCollectionElement *element)
{
    // Only items can be renamed. The editor is created once, as a child of the viewport. Its
    // events go through eventFilter, and each text change refits it through PlaceEditor.
    auto *item = dynamic_cast<TacListItem *>(element);
    if (!item) {
        return;
    }
    ScrollIntoView(item);
    m_edited = item;
    if (!m_editor) {
        m_editor = new QLineEdit(viewport());
        m_editor->setObjectName(QStringLiteral("InplaceEditor"));
        m_editor->installEventFilter(this);
        connect(m_editor, &QLineEdit::textChanged, this, &TacListView::PlaceEditor);
    }
    m_editor->setFont(font());
    m_editor->setText(item->Caption());
    PlaceEditor();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    Repaint();
}

void TacListView::PlaceEditor()
{
    auto *item = dynamic_cast<TacListItem *>(m_edited);
    if (!m_editor || !item) {
        return;
    }
    const TRect text = item->TextRect;
    // The width is the text plus padding, capped at the space from the text's left edge to the
    // client's right edge. Example: Left 40, client width 300 and 310 needed give 260. The editor
    // starts 3 pixels above the text rect and is 7 pixels taller.
    const int width = std::min(
        m_editor->fontMetrics().horizontalAdvance(m_editor->text() + kEditorPadding), ClientWidth() - text.Left);
    m_editor->setGeometry(text.Left, text.Top - 3, std::max(0, width), text.Height() + 7);
}

void TacListView::EndEditing(bool keepText)
{
    // Nothing to end: no repaint either, so a scroll-bar step under way keeps its new position.
    if (m_ending || m_destroying || (!m_edited && !(m_editor && m_editor->isVisible()))) {
        return;
    }
    // Any call to EndEditing that arrives while this one runs returns at once.
    m_ending = true;
    auto *item = dynamic_cast<TacListItem *>(m_edited);
    // m_edited is cleared before the editor is hidden, so eventFilter no longer treats the
    // editor's focus loss as part of an edit.
    m_edited = nullptr;
    if (m_editor && m_editor->isVisible()) {
        const QString text = m_editor->text();
        const bool editorHadFocus = m_editor->hasFocus();
        m_editor->hide();
        if (keepText && item) {
            item->SetCaption(text);
        }
        // The list takes the focus back from its editor, not from a widget the user moved to.
        QWidget *focus = QApplication::focusWidget();
        if (editorHadFocus || !focus || focus == m_editor) {
            setFocus(Qt::OtherFocusReason);
        }
    }
    m_ending = false;
    Repaint();
}

bool TacListView::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter commit and Escape cancels, and all three keys are consumed. Losing focus
    // commits, except when a popup such as a context menu takes the focus.
    if (watched == m_editor && m_edited) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                EndEditing(key != Qt::Key_Escape);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut
            && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            EndEditing(true);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace vimbrel::controls
