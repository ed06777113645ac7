/*
 * Tests TacListView, a list with groups, columns, check boxes, sorting, selection, in-place
 * renaming and context menus, by building it in a real window and sending it mouse, key, wheel and
 * context-menu events. ListFixture owns the window, the list and a second line edit that can draw
 * the focus away. It offers helpers that add groups, items and columns and find them again by
 * caption. fillGroups fills a fixture with four groups, the third collapsed, which many tests walk
 * through by caption. The mouse helpers aim at points taken from each element's rectangles after
 * UpdateView has laid the list out.
 */
#include "controls/aceListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace vimbrel::controls;

namespace {

// A shown list without a border, so its client is its size (less a scroll bar when one shows).
struct ListFixture {
    // Owns the list and the line edit through Qt parenting, so destroying the fixture destroys
    // both.
    QWidget window;
    TacListView *list;
    // A second widget that takes focus, so that a test can end an edit by focus loss.
    QLineEdit *elsewhere;

    explicit ListFixture(QSize size = QSize(300, 600))
    {
        // Zero margins put the list at the window's top-left, so the size passed in is the list's
        // own.
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        list = new TacListView(&window);
        list->Glue().SetBorderStyle(bsNone);
        // A fixed size keeps the layout from resizing the list, which keeps the pixel positions in
        // the tests predictable.
        list->setFixedSize(size);
        elsewhere = new QLineEdit(&window);
        layout->addWidget(list);
        layout->addWidget(elsewhere);
        window.show();
        // Activates the window so that setFocus really gives the list keyboard focus, on which
        // every key test relies.
        QApplication::setActiveWindow(&window);
        list->setFocus();
    }

    // Appends a group; its position among the groups is the index that item helpers take as
    // groupIndex.
    TacListGroup *group(const QString &caption)
    {
        TacListGroup *group = list->Groups().Add();
        group->SetCaption(caption);
        return group;
    }
    // A groupIndex of -1 leaves the item in no group; subItems fill the cells of the columns after
    // the first, so subItems[0] is column 1.
    TacListItem *item(const QString &caption, int groupIndex = -1, const QStringList &subItems = {})
    {
        TacListItem *item = list->Items().Add();
        item->SetCaption(caption);
        item->SetGroupIndex(groupIndex);
        item->SetSubItems(subItems);
        return item;
    }
    TacListColumn *column(const QString &caption, int width = 100)
    {
        TacListColumn *column = list->Columns().Add();
        column->SetCaption(caption);
        column->SetWidth(width);
        return column;
    }
    // Searches the groups before the items and returns the first match, so a caption shared by a
    // group and an item resolves to the group; null when nothing matches.
    TacCollectionElement *named(const QString &caption) const
    {
        for (int i = 0; i < list->Groups().Count(); ++i) {
            if (list->Groups().GetItem(i)->Caption() == caption) {
                return list->Groups().GetItem(i);
            }
        }
        for (int i = 0; i < list->Items().Count(); ++i) {
            if (list->Items().GetItem(i)->Caption() == caption) {
                return list->Items().GetItem(i);
            }
        }
        return nullptr;
    }
    // The cast gives null when the caption names a group rather than an item.
    TacListItem *itemNamed(const QString &caption) const { return dynamic_cast<TacListItem *>(named(caption)); }
    QStringList captions() const
    {
        QStringList result;
        for (int i = 0; i < list->Items().Count(); ++i) {
            result << list->Items().GetItem(i)->Caption();
        }
        return result;
    }
    // Captions of the selected items in item order, the order in which the tests write their
    // expected lists.
    QStringList selected() const
    {
        QStringList result;
        for (int i = 0; i < list->Items().Count(); ++i) {
            if (list->Items().GetItem(i)->Selected()) {
                result << list->Items().GetItem(i)->Caption();
            }
        }
        return result;
    }

    // Sends the event straight to the viewport with both local and global positions, so the list
    // sees the exact point. button is the one that changed, and buttons is the set held during the
    // event.
    void mouse(QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *viewport = list->viewport();
        QMouseEvent event(type, QPointF(point), viewport->mapToGlobal(QPointF(point)), button, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    void press(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, modifiers);
    }
    // A move with the left button held, as during a drag.
    void drag(QPoint point) { mouse(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton); }
    // A move with no button held, which only tracks hovering.
    void hover(QPoint point) { mouse(QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton); }
    void release(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    void click(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(point, modifiers);
        release(point, modifiers);
    }
    // Follows Qt's order for a double click: a press, a release, then a double-click event in
    // place of the second press, and a last release.
    void doubleClick(QPoint point)
    {
        click(point);
        mouse(QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
        release(point);
    }
    // Sends a context menu event as if from the mouse, with no press or release before it.
    void rightClick(QPoint point)
    {
        QWidget *viewport = list->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &event);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // QTest::keyClick sends both the press and the release to the list.
        QTest::keyClick(list, Qt::Key(key), modifiers);
    }
};

// Centre of a TRect, rounded down; clicks aim here so that they stay clear of borders and edges.
QPoint centre(const TRect &rect)
{
    return { (rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2 };
}

// Groups "G0" (a0..a4), "G1" (b0..b2), "G2" collapsed (c0), "G3" (d0); one column.
void fillGroups(ListFixture &f)
{
    f.column(QStringLiteral("Name"), 200);
    // The groups and items are added between BeginUpdate and EndUpdate, so they are added as one
    // batch.
    f.list->BeginUpdate();
    // Each pair is a caption prefix and the number of items its group gets: five, three, one and
    // one, ten items in all.
    const std::pair<const char *, int> groups[] = { { "a", 5 }, { "b", 3 }, { "c", 1 }, { "d", 1 } };
    for (int g = 0; g < 4; ++g) {
        f.group(QStringLiteral("G%1").arg(g));
        for (int i = 0; i < groups[g].second; ++i) {
            // Item captions are the prefix and a running number, such as a0 to a4 in group 0.
            f.item(QStringLiteral("%1%2").arg(QLatin1String(groups[g].first)).arg(i), g);
        }
    }
    // Collapses G2, so its item c0 lies inside a collapsed group for the tests that walk past it.
    f.list->Groups().GetItem(2)->SetExpanded(false);
    f.list->EndUpdate(true);
}

} // namespace

TEST(ListView, GroupCheckStateFollowsItsItems)
{
    struct Case {
        TGroupCheckBoxes kind;
        std::vector<TCheckBoxState> items;
        TCheckBoxState group;
    };
    // Under gcCheck a group reads checked only when all its items are, unchecked only when none
    // are, and grayed otherwise, also when an item is itself grayed. Under gcRadio one checked
    // item makes it checked. gcInherit, with the list set to lcCheck, gives the same grayed state
    // as gcCheck.
    const Case cases[] = {
        { gcCheck, { cbUnchecked, cbUnchecked }, cbUnchecked },
        { gcCheck, { cbChecked, cbUnchecked }, cbGrayed },
        { gcCheck, { cbChecked, cbChecked }, cbChecked },
        { gcCheck, { cbGrayed, cbUnchecked }, cbGrayed },
        { gcRadio, { cbChecked, cbUnchecked }, cbChecked },
        { gcRadio, { cbUnchecked, cbUnchecked }, cbUnchecked },
        { gcInherit, { cbChecked, cbUnchecked }, cbGrayed },
    };
    for (const Case &c : cases) {
        ListFixture f;
        f.list->SetCheckBoxes(lcCheck);
        TacListGroup *group = f.group(QStringLiteral("G"));
        group->SetCheckBoxes(c.kind);
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            f.item(QString::number(i), 0)->SetCheckBoxState(c.items[i]);
        }
        EXPECT_EQ(group->CheckBoxState(), c.group) << "kind " << c.kind << ", first item " << c.items[0];
    }

    // Checking a group gives its state to all its items, in a radio group to the first only.
    for (const TGroupCheckBoxes kind : { gcCheck, gcRadio }) {
        ListFixture f;
        TacListGroup *group = f.group(QStringLiteral("G"));
        group->SetCheckBoxes(kind);
        TacListItem *first = f.item(QStringLiteral("1"), 0);
        TacListItem *second = f.item(QStringLiteral("2"), 0);
        group->SetChecked(true);
        EXPECT_TRUE(group->Checked());
        EXPECT_TRUE(first->Checked());
        // The second item is expected to be checked only under gcCheck.
        EXPECT_EQ(second->Checked(), kind == gcCheck);
        group->SetChecked(false);
        // Unchecking the group clears every item in either mode.
        EXPECT_FALSE(first->Checked() || second->Checked());
        EXPECT_EQ(group->CheckBoxState(), cbUnchecked);
    }

    // A group without items takes the state it is given.
    ListFixture f;
    TacListGroup *empty = f.group(QStringLiteral("Empty"));
    empty->SetCheckBoxes(gcCheck);
    empty->SetChecked(true);
    // With no items to follow, the group reads back exactly the state it was given.
    EXPECT_EQ(empty->CheckBoxState(), cbChecked);
    empty->SetChecked(false);
    EXPECT_EQ(empty->CheckBoxState(), cbUnchecked);
}

TEST(ListView, RadioItemsAnswerOnlyForTheirOwnGroup)
{
    ListFixture f;
    f.list->SetCheckBoxes(lcRadio);
    f.group(QStringLiteral("G0"));
    f.group(QStringLiteral("G1"));
    TacListItem *a0 = f.item(QStringLiteral("a0"), 0);
    TacListItem *a1 = f.item(QStringLiteral("a1"), 0);
    TacListItem *b0 = f.item(QStringLiteral("b0"), 1);
    TacListItem *b1 = f.item(QStringLiteral("b1"), 1);
    TacListItem *loose0 = f.item(QStringLiteral("x0"));
    TacListItem *loose1 = f.item(QStringLiteral("x1"));

    // Each group, and the items in no group, form separate radio sets, so one checked item in each
    // can stand together.
    a0->SetChecked(true);
    b0->SetChecked(true);
    loose0->SetChecked(true);
    EXPECT_TRUE(a0->Checked() && b0->Checked() && loose0->Checked());
    // Checking a1 unchecks a0 in the same group and leaves b0 and the ungrouped x0 alone.
    a1->SetChecked(true);
    EXPECT_FALSE(a0->Checked());
    EXPECT_TRUE(a1->Checked() && b0->Checked() && loose0->Checked());
    // The ungrouped items form one set of their own, so x1 takes over from x0.
    loose1->SetChecked(true);
    EXPECT_FALSE(loose0->Checked());
    EXPECT_TRUE(a1->Checked() && b0->Checked());
    EXPECT_FALSE(b1->Checked());

    // Turning radio buttons on keeps the first checked item of each group.
    ListFixture g;
    g.list->SetCheckBoxes(lcCheck);
    g.group(QStringLiteral("G0"));
    g.group(QStringLiteral("G1"));
    for (const char *name : { "a0", "a1" }) {
        g.item(QLatin1String(name), 0)->SetChecked(true);
    }
    for (const char *name : { "b0", "b1" }) {
        g.item(QLatin1String(name), 1)->SetChecked(true);
    }
    // Switching from lcCheck to lcRadio, with two checked items in each group, keeps only the
    // earlier one of each pair.
    g.list->SetCheckBoxes(lcRadio);
    EXPECT_TRUE(g.itemNamed(QStringLiteral("a0"))->Checked());
    EXPECT_FALSE(g.itemNamed(QStringLiteral("a1"))->Checked());
    EXPECT_TRUE(g.itemNamed(QStringLiteral("b0"))->Checked());
    EXPECT_FALSE(g.itemNamed(QStringLiteral("b1"))->Checked());
    // Group 0 is expected to read cbChecked through the one item it keeps checked.
    EXPECT_EQ(g.list->Groups().GetItem(0)->CheckBoxState(), cbChecked);
}

TEST(ListView, ColumnWidthStaysAtLeastThirtyAndTheFirstColumnStaysVisible)
{
    ListFixture f;
    TacListColumn *first = f.column(QStringLiteral("First"));
    TacListColumn *second = f.list->Columns().Add();
    // A column added without settings is expected to be 100 wide and captioned Column 2, the
    // number being its position counted from one.
    EXPECT_EQ(second->Width(), 100);
    EXPECT_EQ(second->Caption(), QStringLiteral("Column 2"));
    // Each pair is a width set and the width read back: anything below 30, negatives included, is
    // raised to 30.
    const std::pair<int, int> widths[] = { { 10, 30 }, { 29, 30 }, { 30, 30 }, { 250, 250 }, { -5, 30 } };
    for (const auto &[value, expected] : widths) {
        second->SetWidth(value);
        EXPECT_EQ(second->Width(), expected) << value;
    }
    // Hiding the first column is refused and it stays visible; hiding another column works.
    first->SetVisible(false);
    EXPECT_TRUE(first->Visible());
    second->SetVisible(false);
    EXPECT_FALSE(second->Visible());
}

TEST(ListView, SortsStablyByTheColumnsDataType)
{
    struct Case {
        TSortKind kind;
        TDataType type;
        int column;
        std::vector<std::pair<const char *, QStringList>> items;
        QStringList order;
    };
    // Numbers compare by value, so 9 comes before 10, and a cell that is no number sorts first
    // ascending and last descending. A missing cell counts as empty text, so an item without that
    // sub-item leads an ascending sort. Column 0 sorts by caption in code-unit order, B before a
    // before b. A date that cannot be read sorts before valid ones. The last two cases need a
    // stable sort: one, two and three share the key 1 and keep their order both ways.
    const Case cases[] = {
        { skASC, dtNumber, 1, { { "ten", { "10" } }, { "nine", { "9" } }, { "text", { "x" } } },
            { "text", "nine", "ten" } },
        { skDESC, dtNumber, 1, { { "ten", { "10" } }, { "nine", { "9" } }, { "text", { "x" } } },
            { "ten", "nine", "text" } },
        { skASC, dtString, 1, { { "long", { "b", "z" } }, { "short", {} }, { "mid", { "a" } } },
            { "short", "mid", "long" } },
        { skASC, dtString, 2, { { "long", { "b", "z" } }, { "short", { "q" } }, { "none", {} } },
            { "short", "none", "long" } },
        { skASC, dtString, 0, { { "b", {} }, { "B", {} }, { "a", {} } }, { "B", "a", "b" } },
        { skASC, dtDateTime, 1,
            { { "late", { "2024-05-01T10:00:00" } }, { "bad", { "yesterday" } },
                { "early", { "2023-01-01T00:00:00" } } },
            { "bad", "early", "late" } },
        // Equal keys keep their order both ways.
        { skASC, dtNumber, 1, { { "one", { "1" } }, { "two", { "1" } }, { "zero", { "0" } }, { "three", { "1" } } },
            { "zero", "one", "two", "three" } },
        { skDESC, dtNumber, 1, { { "one", { "1" } }, { "two", { "1" } }, { "zero", { "0" } }, { "three", { "1" } } },
            { "one", "two", "three", "zero" } },
    };
    for (const Case &c : cases) {
        ListFixture f;
        f.column(QStringLiteral("Name"));
        f.column(QStringLiteral("A"));
        f.column(QStringLiteral("B"));
        for (const auto &[caption, subItems] : c.items) {
            f.item(QLatin1String(caption), -1, subItems);
        }
        TacListColumn *column = f.list->Columns().GetItem(c.column);
        // Setting the kind is expected to sort at once, with no further call.
        column->SetSortData(c.type);
        column->SetSortKind(c.kind);
        EXPECT_EQ(f.captions(), c.order) << "column " << c.column << " type " << c.type << " kind " << c.kind;
    }
}

TEST(ListView, HeaderClicksSortAutomaticColumnsOnly)
{
    ListFixture f;
    TacListColumn *name = f.column(QStringLiteral("Name"));
    TacListColumn *size = f.column(QStringLiteral("Size"));
    for (const char *caption : { "b", "c", "a" }) {
        f.item(QLatin1String(caption));
    }
    size->SetSortKind(skASC);
    // Lays the list out so that the column's ElementRect holds its header rectangle before it is
    // clicked.
    f.list->UpdateView(true);
    // A click on an automatic column's header starts it at ascending and clears the sort of the
    // other column.
    f.click(centre(name->ElementRect));
    EXPECT_EQ(name->SortKind(), skASC);
    EXPECT_EQ(size->SortKind(), skNone);
    EXPECT_EQ(f.captions(), QStringList({ "a", "b", "c" }));
    // A second click on the same header turns it to descending.
    f.click(centre(name->ElementRect));
    EXPECT_EQ(name->SortKind(), skDESC);
    EXPECT_EQ(f.captions(), QStringList({ "c", "b", "a" }));

    // In smManual mode a header click leaves both the kind and the order as they were.
    name->SetSortMode(smManual);
    f.click(centre(name->ElementRect));
    EXPECT_EQ(name->SortKind(), skDESC);
    EXPECT_EQ(f.captions(), QStringList({ "c", "b", "a" }));
}

TEST(ListView, CountsItemsByFilterFlags)
{
    ListFixture f;
    TacListGroup *group = f.group(QStringLiteral("G"));
    TacListItem *checked = f.item(QStringLiteral("checked"), 0);
    checked->SetChecked(true);
    TacListItem *selected = f.item(QStringLiteral("selected"), 0);
    selected->SetSelected(true);
    TacListItem *hiddenChecked = f.item(QStringLiteral("hidden"), 0);
    hiddenChecked->SetChecked(true);
    hiddenChecked->SetVisible(false);
    TacListItem *focused = f.item(QStringLiteral("focused"), 0);
    f.list->SetFocusedElement(focused);
    TacListItem *loose = f.item(QStringLiteral("loose"));

    // Each pair is a filter mask and the number of G's items that pass it, the flags combining as
    // all-of. G holds four items, so 0 gives four. Two are checked but one of them is hidden, so
    // checked and visible gives one. ifNotFocused leaves out the focused item. The last mask
    // passes all four while G is visible and expanded, and the ungrouped item is never counted.
    const std::pair<int, int> counts[] = { { 0, 4 }, { ifSelected, 1 }, { ifChecked, 2 }, { ifVisible, 3 },
        { ifChecked | ifVisible, 1 }, { ifNotFocused, 3 }, { ifInGroup | ifGroupVisible | ifGroupExpanded, 4 } };
    for (const auto &[flags, count] : counts) {
        EXPECT_EQ(group->GetItemsCount(flags), count) << "flags " << flags;
    }
    // An ungrouped item fails ifInGroup yet is expected to pass the flags about its group's
    // visibility and expansion.
    EXPECT_FALSE(loose->PassesFilter(ifInGroup));
    EXPECT_TRUE(loose->PassesFilter(ifGroupVisible | ifGroupExpanded));
    // Collapsing the group makes its items fail ifGroupExpanded while ifGroupVisible still passes.
    group->SetExpanded(false);
    EXPECT_FALSE(checked->PassesFilter(ifGroupExpanded));
    EXPECT_TRUE(checked->PassesFilter(ifGroupVisible));
}

TEST(ListView, ArrowKeysMoveByViewStyle)
{
    struct Case {
        TViewStyle style;
        bool groups;
        const char *from;
        int key;
        const char *to; // the same as from when the key does not move
    };
    // In vsReport Up and Down move one row at a time through group headers and items, and Left and
    // Right leave an item where it is. Without groups the headers drop out and c0 is not reached,
    // so b2 leads to d0. In vsSmallIcon and vsTile items flow in three columns, so Down from a1
    // reaches a4, three places on, and Down from a2, with nothing three ahead in G0, reaches the
    // next header. Right crosses into the next group, while Left from a0 and Right from d0 stay
    // put at the ends.
    const Case cases[] = {
        { vsReport, true, "a0", Qt::Key_Up, "G0" },
        { vsReport, true, "a1", Qt::Key_Down, "a2" },
        { vsReport, true, "a4", Qt::Key_Down, "G1" },
        { vsReport, true, "a1", Qt::Key_Right, "a1" },
        { vsReport, true, "a1", Qt::Key_Left, "a1" },
        { vsReport, true, "G1", Qt::Key_Up, "a4" },
        { vsReport, true, "G1", Qt::Key_Down, "b0" },
        { vsReport, true, "G0", Qt::Key_Up, "G0" },
        { vsReport, true, "b2", Qt::Key_Down, "G2" },
        // A collapsed group leads to the next group, not into its items.
        { vsReport, true, "G2", Qt::Key_Down, "G3" },
        { vsReport, true, "G3", Qt::Key_Up, "G2" },
        { vsReport, false, "a4", Qt::Key_Down, "b0" },
        { vsReport, false, "b0", Qt::Key_Up, "a4" },
        { vsReport, false, "b2", Qt::Key_Down, "d0" },
        { vsSmallIcon, true, "a1", Qt::Key_Down, "a4" },
        { vsSmallIcon, true, "a2", Qt::Key_Down, "G1" },
        { vsSmallIcon, true, "a3", Qt::Key_Up, "a0" },
        { vsSmallIcon, true, "a1", Qt::Key_Up, "G0" },
        { vsSmallIcon, true, "a1", Qt::Key_Right, "a2" },
        { vsSmallIcon, true, "a4", Qt::Key_Right, "b0" },
        { vsSmallIcon, true, "b0", Qt::Key_Left, "a4" },
        { vsSmallIcon, true, "a0", Qt::Key_Left, "a0" },
        { vsSmallIcon, true, "d0", Qt::Key_Right, "d0" },
        { vsTile, true, "b0", Qt::Key_Down, "G2" },
        { vsTile, false, "a0", Qt::Key_Down, "a3" },
        { vsTile, false, "a4", Qt::Key_Right, "b0" },
        { vsTile, false, "b0", Qt::Key_Up, "a2" },
    };
    for (const Case &c : cases) {
        ListFixture f(QSize(300, 900));
        fillGroups(f);
        // An item width of 100 in a 300-wide list gives the three flow columns that the other
        // styles depend on.
        f.list->SetItemWidth(100);
        f.list->SetShowGroupButtons(false); // Left and Right on a group then move instead of folding
        f.list->SetShowGroups(c.groups);
        f.list->SetViewStyle(c.style);
        if (c.style != vsReport) {
            // The expected targets hold only with exactly three flow columns, so a different
            // layout stops the case here.
            ASSERT_EQ(f.list->FlowColumnWidths().size(), 3u);
        }
        // Sets the starting element directly, whether it is a group or an item.
        f.list->SetFocusedElement(f.named(QLatin1String(c.from)));
        f.key(c.key);
        ASSERT_NE(f.list->FocusedElement(), nullptr);
        EXPECT_EQ(f.list->FocusedElement()->Caption(), QLatin1String(c.to))
            << "style " << c.style << (c.groups ? " grouped" : "") << " from " << c.from << " key " << c.key;
    }
}

TEST(ListView, ArrowKeysSelectTheTargetAndFoldGroups)
{
    ListFixture f;
    fillGroups(f);
    f.list->SetFocusedElement(f.named(QStringLiteral("a0")));
    f.key(Qt::Key_Down);
    // A plain Down moves the focus and selects the target, replacing the selection.
    EXPECT_EQ(f.selected(), QStringList({ "a1" }));
    // With Control the focus moves on but the selection stays on a1.
    f.key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(f.list->FocusedElement()->Caption(), QStringLiteral("a2"));
    EXPECT_EQ(f.selected(), QStringList({ "a1" }));

    auto *g1 = static_cast<TacListGroup *>(f.named(QStringLiteral("G1")));
    f.list->SetFocusedElement(g1);
    // Left on a focused group collapses it and Right expands it again.
    f.key(Qt::Key_Left);
    EXPECT_FALSE(g1->Expanded());
    f.key(Qt::Key_Right);
    EXPECT_TRUE(g1->Expanded());

    // Before anything has the focus, Down starts at the first group.
    ListFixture fresh;
    fillGroups(fresh);
    fresh.key(Qt::Key_Down);
    ASSERT_NE(fresh.list->FocusedElement(), nullptr);
    EXPECT_EQ(fresh.list->FocusedElement()->Caption(), QStringLiteral("G0"));
}

TEST(ListView, ShiftClickSelectsAcrossGroups)
{
    struct Case {
        const char *anchor;
        const char *clicked;
        QStringList selected;
    };
    // The range runs in display order between anchor and clicked item in either direction and
    // crosses groups, taking every item between, c0 included.
    const Case cases[] = {
        { "a2", "b1", { "a2", "a3", "a4", "b0", "b1" } },
        { "b1", "a2", { "a2", "a3", "a4", "b0", "b1" } },
        { "a1", "d0", { "a1", "a2", "a3", "a4", "b0", "b1", "b2", "c0", "d0" } },
        { "a3", "a1", { "a1", "a2", "a3" } },
    };
    for (const Case &c : cases) {
        ListFixture f;
        fillGroups(f);
        // Expands G2 so that c0 is laid out and falls inside ranges that cross it.
        f.list->Groups().GetItem(2)->SetExpanded(true);
        f.list->SetMultiSelect(true);
        f.list->UpdateView(true);
        // The plain click sets the anchor, and the shift-click extends the selection from there.
        f.click(centre(f.itemNamed(QLatin1String(c.anchor))->ElementRect));
        f.click(centre(f.itemNamed(QLatin1String(c.clicked))->ElementRect), Qt::ShiftModifier);
        EXPECT_EQ(f.selected(), c.selected) << c.anchor << " to " << c.clicked;
        // The focus ends on the clicked item, not on the anchor.
        EXPECT_EQ(f.list->FocusedItem(), f.itemNamed(QLatin1String(c.clicked)));
    }

    // Without MultiSelect only the clicked item is selected.
    ListFixture single;
    fillGroups(single);
    single.list->UpdateView(true);
    single.click(centre(single.itemNamed(QStringLiteral("a1"))->ElementRect));
    single.click(centre(single.itemNamed(QStringLiteral("b1"))->ElementRect), Qt::ShiftModifier);
    // Without MultiSelect Shift selects no range, and the click just moves the single selection.
    EXPECT_EQ(single.selected(), QStringList({ "b1" }));
}

TEST(ListView, RubberBandSelectsExactlyTheTouchedItems)
{
    // Runs once without and once with horizontal grid lines, since the lines change where two rows
    // meet.
    for (const TGridLines grid : { glNone, glHorizontal }) {
        ListFixture f;
        f.column(QStringLiteral("Name"), 200);
        f.list->SetShowGroups(false);
        f.list->SetGridLines(grid);
        for (int i = 0; i < 6; ++i) {
            f.item(QStringLiteral("i%1").arg(i));
        }
        f.list->SetMultiSelect(true);
        f.list->UpdateView(true);
        const auto rect = [&](int i) { return f.list->Items().GetItem(i)->ElementRect; };
        const int x = 50;
        // A start 40 pixels below the last item is empty space, so the press opens the selection
        // frame instead of selecting an item.
        const QPoint start(x, rect(5).Bottom + 40);
        ASSERT_EQ(f.list->ElementAt(start), nullptr);
        f.press(start);
        ASSERT_TRUE(f.list->SelectionFrameActive());

        // Each step moves the frame's free corner to y while the frame keeps its start, and the
        // selection is expected to be worked out again from the frame each time, so shrinking it
        // drops items. Reaching rect(3).Top takes i3 to i5, one pixel above rect(2).Bottom adds
        // i2, one pixel below rect(5).Bottom touches nothing and one pixel above it takes i5
        // again.
        const struct {
            int y;
            QStringList selected;
        } steps[] = {
            { rect(3).Top, { "i3", "i4", "i5" } }, { rect(2).Bottom - 1, { "i2", "i3", "i4", "i5" } },
            { rect(5).Bottom + 1, {} }, { rect(5).Bottom - 1, { "i5" } },
            { -20, { "i0", "i1", "i2", "i3", "i4", "i5" } }, // never above the item area
        };
        for (const auto &step : steps) {
            f.drag(QPoint(x + 10, step.y));
            EXPECT_EQ(f.selected(), step.selected) << "grid " << grid << " y " << step.y;
        }
        if (grid == glHorizontal) {
            // The grid line between two rows belongs to neither.
            f.drag(QPoint(x, rect(4).Bottom));
            EXPECT_EQ(f.selected(), QStringList({ "i5" }));
        }
        // Releasing the button ends the frame.
        f.release(QPoint(x, 0));
        EXPECT_FALSE(f.list->SelectionFrameActive());
    }

    // A press on empty space clears the selection even without MultiSelect, and draws no frame.
    ListFixture f;
    f.column(QStringLiteral("Name"));
    f.item(QStringLiteral("only"))->SetSelected(true);
    f.list->UpdateView(true);
    f.click(QPoint(20, 400));
    EXPECT_TRUE(f.selected().isEmpty());
    EXPECT_FALSE(f.list->SelectionFrameActive());
}

TEST(ListView, RenamesInPlaceWithEnterEscapeAndFocusOut)
{
    struct Case {
        const char *how;
        QString caption;
    };
    // Four ways to end an edit with the caption each should leave: Enter, focus loss and the click
    // route, which ends with Return, keep the new text, and Escape keeps old.
    const Case cases[]
        = { { "enter", "renamed" }, { "escape", "old" }, { "focus out", "renamed" }, { "click", "renamed" } };
    for (const Case &c : cases) {
        ListFixture f;
        f.column(QStringLiteral("Name"), 200);
        TacListItem *item = f.item(QStringLiteral("old"));
        f.item(QStringLiteral("other"));
        f.list->SetAllowRename(true);
        f.list->UpdateView(true);
        const QString how = QLatin1String(c.how);
        if (how == QLatin1String("click")) {
            // A click on the text of the selected item starts it.
            f.click(centre(item->TextRect));
            // The first click only selects the item; the edit starts with a second click on the
            // text of the now selected item.
            ASSERT_EQ(f.list->EditedElement(), nullptr);
            f.click(centre(item->TextRect));
        } else {
            f.list->SetFocusedElement(item);
            f.key(Qt::Key_F2);
        }
        ASSERT_EQ(f.list->EditedElement(), item) << c.how;
        QLineEdit *editor = f.list->InplaceEditor();
        ASSERT_TRUE(editor && editor->isVisible());
        EXPECT_EQ(editor->text(), QStringLiteral("old"));
        EXPECT_TRUE(editor->hasFocus());
        // Keeps the editor's width before typing, to check that it widens as the text grows.
        const int narrow = editor->width();
        // Selects all so that the typed text replaces old instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("renamed"));
        EXPECT_GT(editor->width(), narrow);
        if (how == QLatin1String("escape")) {
            QTest::keyClick(editor, Qt::Key_Escape);
        } else if (how == QLatin1String("focus out")) {
            // Moving the focus to the other line edit ends the edit by focus loss.
            f.elsewhere->setFocus();
        } else {
            QTest::keyClick(editor, Qt::Key_Return);
        }
        EXPECT_EQ(item->Caption(), c.caption) << c.how;
        EXPECT_EQ(f.list->EditedElement(), nullptr);
        // The editor is expected to be hidden, while the same pointer is still read through the
        // test.
        EXPECT_FALSE(editor->isVisible());
        // The list takes the focus back, except from a widget the user moved to.
        EXPECT_EQ(f.list->hasFocus(), how != QLatin1String("focus out")) << c.how;
    }
}

TEST(ListView, HostRemovingElementsLeavesNoDanglingReference)
{
    ListFixture f;
    fillGroups(f);
    f.list->SetAllowRename(true);
    QMenu groupMenu;
    f.list->SetGroupMenu(&groupMenu);
    f.list->UpdateView(true);
    TacListItem *a1 = f.itemNamed(QStringLiteral("a1"));
    const QPoint where = centre(a1->ElementRect);
    // Makes a1 the hot, pressed, focused, context and edited element at once, so the deletion
    // below must clear every one of those references.
    f.hover(where);
    ASSERT_EQ(f.list->HotElement(), a1);
    f.press(where);
    ASSERT_EQ(f.list->PressedElement(), a1);
    f.list->SetFocusedElement(a1);
    f.rightClick(where);
    ASSERT_EQ(f.list->ContextElement(), a1);
    f.list->StartEditing(a1);
    ASSERT_EQ(f.list->EditedElement(), a1);

    // Deleting by index is expected to null all five references and to hide the in-place editor.
    f.list->Items().Delete(a1->Index());
    EXPECT_EQ(f.list->HotElement(), nullptr);
    EXPECT_EQ(f.list->PressedElement(), nullptr);
    EXPECT_EQ(f.list->FocusedElement(), nullptr);
    EXPECT_EQ(f.list->ContextElement(), nullptr);
    EXPECT_EQ(f.list->EditedElement(), nullptr);
    EXPECT_FALSE(f.list->InplaceEditor()->isVisible());

    // What follows touches the places where the item was.
    f.drag(where + QPoint(0, 3));
    f.release(where);
    f.hover(where);
    f.key(Qt::Key_Down);
    // grab paints the widget, so a non-null image shows that painting still works after the
    // deletion.
    EXPECT_FALSE(f.list->grab().isNull());

    // A group's removal clears it and unlinks its items; the items behind it keep their groups.
    auto *g0 = static_cast<TacListGroup *>(f.named(QStringLiteral("G0")));
    f.list->SetFocusedElement(g0);
    f.rightClick(centre(g0->ElementRect));
    // Deleting group 0 unlinks its items, so a0 has no group and the index -1, while b0 keeps G1,
    // whose index falls from 1 to 0.
    f.list->Groups().Delete(0);
    EXPECT_EQ(f.list->FocusedElement(), nullptr);
    EXPECT_EQ(f.list->ContextElement(), nullptr);
    EXPECT_EQ(f.itemNamed(QStringLiteral("a0"))->Group(), nullptr);
    EXPECT_EQ(f.itemNamed(QStringLiteral("a0"))->GroupIndex(), -1);
    EXPECT_EQ(f.itemNamed(QStringLiteral("b0"))->Group()->Caption(), QStringLiteral("G1"));
    EXPECT_EQ(f.itemNamed(QStringLiteral("b0"))->GroupIndex(), 0);

    // Clearing all items and groups, then hovering and painting, checks that the list copes with
    // being empty.
    f.list->Items().Clear();
    f.list->Groups().Clear();
    f.hover(where);
    EXPECT_FALSE(f.list->grab().isNull());
}

TEST(ListView, GroupIndexLinksOnlyToAnExistingGroup)
{
    ListFixture f;
    TacListGroup *group = f.group(QStringLiteral("G0"));
    TacListItem *item = f.item(QStringLiteral("a"), 0);
    EXPECT_EQ(item->Group(), group);
    // An index past the existing groups leaves the item with no group.
    item->SetGroupIndex(5);
    EXPECT_EQ(item->Group(), nullptr);
    // Setting 0 links it again and -1 unlinks it.
    item->SetGroupIndex(0);
    item->SetGroupIndex(-1);
    EXPECT_EQ(item->Group(), nullptr);

    // Unselecting a group unselects its items; selecting it without MultiSelect picks its first item.
    f.item(QStringLiteral("b"), 0);
    item->SetGroupIndex(0);
    // Without MultiSelect, selecting the group selects only its first item, a.
    group->SetSelected(true);
    EXPECT_EQ(f.selected(), QStringList({ "a" }));
    group->SetSelected(false);
    EXPECT_TRUE(f.selected().isEmpty());
    f.list->SetMultiSelect(true);
    group->SetSelected(true);
    // With MultiSelect, selecting the group selects all its items.
    EXPECT_EQ(f.selected(), QStringList({ "a", "b" }));
}

TEST(ListView, DeleteKeyTellsTheHostOfEveryItemAndMovesTheFocus)
{
    ListFixture f;
    fillGroups(f);
    f.list->SetMultiSelect(true);
    QStringList heard;
    QObject::connect(f.list, &TacListView::OnDeletion, [&](TacListItem *item) { heard << item->Caption(); });
    // Selects three items across two groups and puts the focus on a1.
    for (const char *name : { "a1", "a2", "b0" }) {
        f.itemNamed(QLatin1String(name))->SetSelected(true);
    }
    f.list->SetFocusedElement(f.named(QStringLiteral("a1")));
    // With AllowDeleting off, Delete does nothing: no OnDeletion signal and all ten items stay.
    f.key(Qt::Key_Delete);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(f.list->Items().Count(), 10);

    f.list->SetAllowDeleting(true);
    f.key(Qt::Key_Delete);
    // Once allowed, each selected item is reported through OnDeletion in reverse item order, b0
    // first, and removed, which leaves seven; the focus moves to a3, the item that followed the
    // deleted a1 and a2.
    EXPECT_EQ(heard, QStringList({ "b0", "a2", "a1" }));
    EXPECT_EQ(f.list->Items().Count(), 7);
    ASSERT_NE(f.list->FocusedElement(), nullptr);
    EXPECT_EQ(f.list->FocusedElement()->Caption(), QStringLiteral("a3"));
}

TEST(ListView, ClickFiresOnceAndSpaceWorksBeforeAnyClick)
{
    ListFixture f;
    f.column(QStringLiteral("Name"));
    f.list->SetCheckBoxes(lcCheck);
    TacListItem *first = f.item(QStringLiteral("first"));
    TacListItem *second = f.item(QStringLiteral("second"));
    int clicks = 0;
    QObject::connect(f.list, &TacListView::OnClick, [&] { ++clicks; });

    first->SetSelected(true);
    f.list->SetFocusedElement(first);
    // Space toggles the focused item's check box before any mouse click has reached the list.
    f.key(Qt::Key_Space);
    EXPECT_TRUE(first->Checked());

    f.list->UpdateView(true);
    // A click on the text selects the item and is expected to fire OnClick only once for the press
    // and release.
    f.click(centre(second->TextRect));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f.selected(), QStringList({ "second" }));
    // A click on the check box toggles the check and also counts as a click.
    f.click(centre(second->CheckBoxRect));
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(second->Checked());
    // Control-click without MultiSelect replaces the selection instead of adding to it.
    f.click(centre(first->TextRect), Qt::ControlModifier);
    EXPECT_EQ(f.selected(), QStringList({ "first" })); // one selection without MultiSelect
}

TEST(ListView, PageKeysScrollByAPageAndTheWheelByALine)
{
    ListFixture f(QSize(300, 200));
    f.column(QStringLiteral("Name"));
    f.list->SetShowGroups(false);
    for (int i = 0; i < 40; ++i) {
        f.item(QStringLiteral("i%1").arg(i));
    }
    f.list->UpdateView(true);
    ASSERT_GT(f.list->VertMaximum(), 0);
    const int page = f.list->verticalScrollBar()->pageStep();
    // The page step equals the client height, so PageDown scrolls by exactly one viewport.
    EXPECT_EQ(page, f.list->ClientHeight());
    f.key(Qt::Key_PageDown);
    EXPECT_EQ(f.list->VertPosition(), page);
    f.key(Qt::Key_PageUp);
    EXPECT_EQ(f.list->VertPosition(), 0);

    // A wheel delta of -120, one notch toward the user, is expected to scroll down by one item
    // row.
    QWheelEvent wheel(QPointF(20, 50), f.list->viewport()->mapToGlobal(QPointF(20, 50)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.list->viewport(), &wheel);
    EXPECT_EQ(f.list->VertPosition(), f.list->ItemRowHeight());
    // A hundred more notches overshoot the range and are expected to stop at VertMaximum.
    for (int i = 0; i < 100; ++i) {
        QApplication::sendEvent(f.list->viewport(), &wheel);
    }
    EXPECT_EQ(f.list->VertPosition(), f.list->VertMaximum());
}

TEST(ListView, ContextMenusShowTheirFixedEntries)
{
    ListFixture f;
    fillGroups(f);
    f.column(QStringLiteral("Size"));
    QMenu columnMenu;
    QMenu groupMenu;
    QMenu popup;
    f.list->SetColumnMenu(&columnMenu);
    f.list->SetGroupMenu(&groupMenu);
    f.list->SetPopupMenu(&popup);
    f.list->UpdateView(true);
    // Finds a menu action by its objectName, or null when there is none.
    const auto action = [](QMenu &menu, const char *name) -> QAction * {
        for (QAction *each : menu.actions()) {
            if (each->objectName() == QLatin1String(name)) {
                return each;
            }
        }
        return nullptr;
    };

    f.rightClick(centre(f.list->Columns().GetItem(1)->ElementRect));
    EXPECT_TRUE(columnMenu.isVisible());
    QStringList names;
    for (QAction *a : columnMenu.actions()) {
        names << a->objectName();
    }
    // The column menu is expected to hold two fit actions, a divider, then one entry per column in
    // column order, named ColMI plus the column's index.
    EXPECT_EQ(names, QStringList({ "FitColSizeMI", "FitAllColSizeMI", "DivCMMI", "ColMI0", "ColMI1" }));
    // The first column's entry is disabled, in line with the first column refusing to be hidden.
    EXPECT_FALSE(action(columnMenu, "ColMI0")->isEnabled());
    EXPECT_EQ(action(columnMenu, "ColMI1")->text(), QStringLiteral("Size"));
    columnMenu.hide();
    // Triggering the Size entry hides column 1.
    action(columnMenu, "ColMI1")->trigger();
    EXPECT_FALSE(f.list->Columns().GetItem(1)->Visible());

    f.list->Columns().Delete(1);
    // After column 1 is deleted, the menu is rebuilt explicitly and its entry is gone.
    f.list->BuildColumnMenu();
    EXPECT_EQ(action(columnMenu, "ColMI1"), nullptr);

    auto *g0 = static_cast<TacListGroup *>(f.named(QStringLiteral("G0")));
    f.rightClick(centre(g0->ElementRect));
    EXPECT_TRUE(groupMenu.isVisible());
    // For an expanded group the menu shows collapse and hides expand; once the group is collapsed
    // the two swap.
    EXPECT_TRUE(action(groupMenu, "CollapseGroupMI")->isVisible());
    EXPECT_FALSE(action(groupMenu, "ExpandGroupMI")->isVisible());
    groupMenu.hide();
    action(groupMenu, "CollapseGroupMI")->trigger();
    EXPECT_FALSE(g0->Expanded());
    f.rightClick(centre(g0->ElementRect));
    EXPECT_FALSE(action(groupMenu, "CollapseGroupMI")->isVisible());
    EXPECT_TRUE(action(groupMenu, "ExpandGroupMI")->isVisible());
    groupMenu.hide();
    EXPECT_FALSE(popup.isVisible());

    // A right click near the bottom of the client, away from the header and the groups, opens the
    // general popup menu.
    f.rightClick(QPoint(20, f.list->ClientHeight() - 5));
    EXPECT_TRUE(popup.isVisible());
    popup.hide();
    // The expand-all action sits in the group menu and expands every group, G2 included.
    action(groupMenu, "ExpandAllGroupsMI")->trigger();
    for (int i = 0; i < f.list->Groups().Count(); ++i) {
        EXPECT_TRUE(f.list->Groups().GetItem(i)->Expanded());
    }
}

TEST(ListView, DraggedColumnSlidesItsNeighbourOnlyPastItsEdge)
{
    ListFixture f;
    TacListColumn *first = f.column(QStringLiteral("First"));
    TacListColumn *second = f.column(QStringLiteral("Second"));
    f.list->Columns().SetAllowItemsReorder(true);
    f.item(QStringLiteral("x"));
    f.list->UpdateView(true);
    // Every move keeps this y, five pixels into the header, so the drag stays in the header row.
    const int y = first->ElementRect.Top + 5;
    const QPoint start(first->ElementRect.Left + 50, y);
    f.press(start);
    ASSERT_EQ(f.list->DraggedElement(), first);
    EXPECT_EQ(first->TargetRect, first->ElementRect); // drawn where it was taken until the mouse moves

    // Over half of the neighbour but not past its left edge: nothing slides.
    f.drag(QPoint(second->ElementRect.Left - 1, y));
    EXPECT_FALSE(second->Animating);
    // Five pixels past the edge the neighbour starts sliding, and the list's animator has work to
    // do.
    f.drag(QPoint(second->ElementRect.Left + 5, y));
    EXPECT_TRUE(second->Animating);
    // SlideDirection is true on this forward move and false on the way back below.
    EXPECT_TRUE(second->SlideDirection);
    EXPECT_FALSE(f.list->Animator().Idle());
    // Steps the animator by hand until the slide ends, so the test does not wait on timers.
    while (second->Animating) {
        f.list->Animator().Execute();
    }
    EXPECT_EQ(second->AnimatedRect.Left, second->TargetRect.Left);
    // One more Execute after the slide ends lets the animator report idle.
    f.list->Animator().Execute();
    EXPECT_TRUE(f.list->Animator().Idle());

    // Back past the edge it slides back; forward again and released, the columns change places.
    f.drag(QPoint(second->ElementRect.Left - 5, y));
    EXPECT_FALSE(second->SlideDirection);
    f.drag(QPoint(second->ElementRect.Left + 5, y));
    // Releasing past the edge swaps the two columns' Order, and since a drag is no click no sort
    // starts.
    f.release(QPoint(second->ElementRect.Left + 5, y));
    EXPECT_EQ(f.list->DraggedElement(), nullptr);
    EXPECT_EQ(first->Order(), 1);
    EXPECT_EQ(second->Order(), 0);
    EXPECT_EQ(first->SortKind(), skNone); // a drag is no click
}

TEST(ListView, ResizesColumnsAtTheirEdgeAndFitsThemOnDoubleClick)
{
    ListFixture f;
    TacListColumn *first = f.column(QStringLiteral("Name"), 60);
    TacListColumn *second = f.column(QStringLiteral("Size"), 60);
    f.item(QStringLiteral("a rather long caption for sixty pixels"));
    f.list->UpdateView(true);
    const int y = 5;
    // Three pixels right of the second column's left edge grabs the boundary, which resizes the
    // first column, not the second.
    const QPoint edge(second->ElementRect.Left + 3, y);
    f.press(edge);
    f.drag(edge + QPoint(40, 0));
    f.release(edge + QPoint(40, 0));
    // Dragging 40 pixels widens the first column from 60 to 100 and starts no sort on the second.
    EXPECT_EQ(first->Width(), 100);
    EXPECT_EQ(second->SortKind(), skNone);

    f.list->UpdateView(true);
    // A double click on the same boundary fits the first column to the width its cell needs, over
    // 100 for this long caption.
    f.doubleClick(QPoint(second->ElementRect.Left + 3, y));
    EXPECT_EQ(first->Width(), f.list->Items().GetItem(0)->NeededCellWidth(0));
    EXPECT_GT(first->Width(), 100);
    EXPECT_EQ(second->SortKind(), skNone);
}

TEST(ListView, EmptyListShowsItsCaptionAndUpdatesNest)
{
    ListFixture f(QSize(200, 100));
    // Grabs the empty list with its default caption and then with an empty caption; different
    // images show that a caption was drawn.
    const QImage empty = f.list->viewport()->grab().toImage();
    f.list->SetCaptionOnEmpty(QString());
    const QImage blank = f.list->viewport()->grab().toImage();
    EXPECT_NE(empty, blank);

    f.list->EndUpdate(true); // without BeginUpdate: nothing
    EXPECT_FALSE(f.list->Updating());
    f.list->BeginUpdate();
    // Update calls nest, so two BeginUpdate calls need two EndUpdate calls before Updating turns
    // false.
    f.list->BeginUpdate();
    f.list->EndUpdate(true);
    EXPECT_TRUE(f.list->Updating());
    f.list->EndUpdate(true);
    EXPECT_FALSE(f.list->Updating());
}

TEST(ListView, ItemHintIsTheCutCaptionThenItsOwnHint)
{
    struct Case {
        int width;
        bool showHint;
        QString hint;
    };
    // Each case gives a column width, ShowHint and the hint expected. At 300 the caption fits, so
    // the hint is empty or just the own hint. At 40 the caption is cut and the hint starts with
    // the whole caption, with the own hint on a new line when ShowHint is set.
    const Case cases[] = {
        { 300, false, QString() },
        { 300, true, QStringLiteral("own") },
        { 40, false, QStringLiteral("a caption too long for its column") },
        { 40, true, QStringLiteral("a caption too long for its column\nown") },
    };
    for (const Case &c : cases) {
        ListFixture f;
        f.column(QStringLiteral("Name"), c.width);
        TacListItem *item = f.item(QStringLiteral("a caption too long for its column"));
        item->Hint = QStringLiteral("own");
        item->ShowHint = c.showHint;
        f.list->UpdateView(true);
        EXPECT_EQ(item->GetHintText(), c.hint) << c.width << " " << c.showHint;
    }
}
