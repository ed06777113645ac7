/*
 * Tests for the TVXPropertyEditor grid, which lays out group headers and property rows in a name
 * column and a value column. The helpers build grids through the shared fixture, either plain
 * integer rows or the every-editor set loaded from JSON, and drive the grid with synthetic keys,
 * mouse events and wheel events. The tests fix the default settings, the scroll range and steps,
 * hit-testing in display order, the column boundary drag, keyboard walking through groups, and the
 * in-place editor of each value type. They also check when an editor's change is applied,
 * announced or dropped, how deleted bands are forgotten, and which palette colours or skin
 * sections the cells are painted with.
 */
#include "GridFixture.h"

#include "controls/RealSpinBox.h"
#include "controls/exDateTimePicker.h"
#include "platform/skin/SkinManager.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>

using namespace vimbrel::controls;
using vimbrel::controls::test::addRow;
using vimbrel::controls::test::everyEditorJson;
using vimbrel::controls::test::shownGrid;
using Band = TVXPropertyEditor::Band;

namespace {

// A grid of count ungrouped integer rows named "row N".
std::unique_ptr<TVXPropertyEditor> gridOfRows(int count, QSize size = QSize(300, 200))
{
    // Each row gets an integer value; at the default row height of 20, N rows make N times 20
    // pixels of content.
    auto grid = shownGrid(size);
    for (int i = 0; i < count; ++i) {
        addRow(*grid, QStringLiteral("row %1").arg(i))->SetValue(CreatePropertyValue(piInteger));
    }
    return grid;
}

// The grid of every value type, groups shown, active so that editors take the focus.
std::unique_ptr<TVXPropertyEditor> everyEditorGrid()
{
    // The grid is made active because editors are expected to take the focus, which only happens
    // in the active window.
    auto grid = shownGrid(QSize(360, 320));
    EXPECT_TRUE(LoadPropertyRows(*grid, everyEditorJson()));
    grid->SetShowGroups(true);
    grid->SetColumnNameWidth(150);
    QApplication::setActiveWindow(grid.get());
    return grid;
}

// Linear search by row name; a missing name fails the test and returns null.
TVXPropertyItem *rowNamed(TVXPropertyEditor &grid, const QString &name)
{
    for (int i = 0; i < grid.Items().Count(); ++i) {
        if (grid.Items().GetItem(i)->NameStr() == name) {
            return grid.Items().GetItem(i);
        }
    }
    ADD_FAILURE() << "no row " << name.toStdString();
    return nullptr;
}

void openEditor(TVXPropertyEditor &grid, TVXPropertyItem *row)
{
    // ScrollIntoView yields the row's top in viewport coordinates, which ShowEditor needs to place
    // the editor.
    const auto top = grid.ScrollIntoView({ nullptr, row });
    // An ASSERT in this helper returns only from the helper, so callers then run on, but the test
    // is already marked failed.
    ASSERT_TRUE(top.has_value());
    grid.ShowEditor(row, *top);
    ASSERT_TRUE(grid.Editing());
    ASSERT_NE(grid.InplaceEditor(), nullptr);
}

void pressKey(QWidget *widget, Qt::Key key)
{
    QTest::keyClick(widget, key);
}

void typeInto(QAbstractSpinBox *spin, const QString &text)
{
    // Selecting everything first makes the typed text replace the whole value instead of inserting
    // into it.
    spin->selectAll();
    QTest::keyClicks(spin, text);
}

void sendMouse(QWidget *viewport, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    // Built by hand so that the held buttons can be set independently. Moves carry no changed
    // button; other event types report the left button, and a release passes NoButton as the held
    // state.
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

bool sendWheel(TVXPropertyEditor &grid, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint pos(10, 10);
    // 120 is one standard wheel notch; a negative vertical delta moves the view down.
    QWheelEvent wheel(pos, grid.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
        Qt::NoScrollPhase, false);
    // The event is ignored before sending, so isAccepted reports only whether the grid took it.
    wheel.ignore();
    QApplication::sendEvent(grid.viewport(), &wheel);
    return wheel.isAccepted();
}

} // namespace

TEST(PropertyEditor, NewGridStartsWithItsDefaults)
{
    TVXPropertyEditor grid;
    EXPECT_EQ(grid.ItemHeight(), 20);
    EXPECT_EQ(grid.GroupHeight(), 30);
    EXPECT_EQ(grid.GroupSkin(), QStringLiteral("PANEL"));
    EXPECT_EQ(grid.ItemNameSkin(), QStringLiteral("PANEL"));
    EXPECT_EQ(grid.ItemValueSkin(), QStringLiteral("PANEL"));
    // A new grid's name column is half of its width.
    EXPECT_EQ(grid.ColumnNameWidth(), grid.width() / 2);
    EXPECT_FALSE(grid.ShowGroups());
    EXPECT_EQ(grid.ItemShift(), 10);
    EXPECT_FALSE(grid.Modified());
    EXPECT_EQ(grid.Glue().BorderStyle(), bsSingle);
    EXPECT_EQ(grid.Glue().SkinData().section(), QStringLiteral("PANEL"));
}

TEST(PropertyEditor, ScrollBarAndPageSteps)
{
    auto grid = gridOfRows(40);
    QScrollBar *bar = grid->verticalScrollBar();
    // 40 rows at 20 pixels each give 800 pixels of content.
    EXPECT_EQ(grid->ContentHeight(), 800);
    EXPECT_TRUE(bar->isVisible());
    // Range 0 to 800 with a page of 200: the bar's value runs from 0 to 600.
    EXPECT_EQ(bar->maximum(), 600);
    EXPECT_EQ(bar->pageStep(), 200);
    // One scroll-bar step is one row height.
    EXPECT_EQ(bar->singleStep(), 20);
    // A page step from 500 would reach 700, which is clamped to the maximum of 600.
    bar->setValue(500);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(grid->ScrollOffset(), 600);
    // One single step back from 600 moves up by one row to 580.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(grid->ScrollOffset(), 580);

    // The value column takes what the name column and the bar leave.
    grid->SetColumnNameWidth(100);
    EXPECT_EQ(grid->ColumnValueWidth(), grid->viewport()->width() - 100);
    // The viewport is narrower than the 300-pixel grid because the vertical bar takes part of the
    // width.
    EXPECT_LT(grid->viewport()->width(), 300);
    grid->SetColumnNameWidth(5000);
    EXPECT_EQ(grid->ColumnNameWidth(), grid->viewport()->width());
    EXPECT_EQ(grid->ColumnValueWidth(), 0);

    // Ten rows make 200 pixels, which fits the page, so the bar is expected to hide and the offset
    // to return to 0.
    while (grid->Items().Count() > 10) {
        grid->Items().Delete(0);
    }
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(grid->ScrollOffset(), 0);
}

TEST(PropertyEditor, CollapsingAtTheEndPullsTheContentDown)
{
    auto grid = shownGrid();
    grid->SetShowGroups(true);
    grid->Groups().Add();
    grid->Groups().Add();
    for (int i = 0; i < 40; ++i) {
        // i / 20 puts the first 20 rows in group 0 and the rest in group 1.
        addRow(*grid, QStringLiteral("r%1").arg(i), i / 20);
    }
    // Two 30-pixel headers plus 20 rows of 20 pixels under each give 860.
    EXPECT_EQ(grid->ContentHeight(), 30 + 400 + 30 + 400);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    // Scrolled to the end, the offset is the content height minus the 200-pixel page.
    EXPECT_EQ(grid->ScrollOffset(), 860 - 200);
    grid->Groups().GetItem(1)->SetExpanded(false);
    // Collapsing the last group leaves 30 + 400 + 30 = 460 pixels, so the offset is pulled down to
    // 260.
    EXPECT_EQ(grid->ScrollOffset(), 460 - 200);
    grid->Groups().GetItem(0)->SetExpanded(false);
    // With both groups collapsed, the 60 pixels of headers fit the page and the offset drops to 0.
    EXPECT_EQ(grid->ScrollOffset(), 0);
}

TEST(PropertyEditor, ItemAtPosFollowsTheDisplayOrder)
{
    auto grid = shownGrid();
    grid->Groups().Add();
    TVXPropertyItem *grouped = addRow(*grid, QStringLiteral("grouped"), 0);
    TVXPropertyItem *loose = addRow(*grid, QStringLiteral("loose"));
    // Group 3 does not exist, since only group 0 was added.
    TVXPropertyItem *stray = addRow(*grid, QStringLiteral("stray"), 3);

    int top = -1;
    // Without groups the rows stack in collection order at 20 pixels each: grouped at 0 to 19,
    // loose at 20 to 39, stray at 40 to 59, and 60 lies past the end.
    EXPECT_EQ(grid->ItemAtPos(QPoint(0, 0), &top), (Band { nullptr, grouped }));
    EXPECT_EQ(grid->ItemAtPos(QPoint(999, 59)), (Band { nullptr, stray })); // x plays no part
    EXPECT_TRUE(grid->ItemAtPos(QPoint(0, 60)).IsNone());

    grid->SetShowGroups(true); // headers first; a row naming no group is not shown
    // With groups, the 30-pixel header spans 0 to 29, its row 30 to 49, and the loose row 50 to
    // 69, for 70 pixels in all.
    EXPECT_EQ(grid->ItemAtPos(QPoint(0, 29)), (Band { grid->Groups().GetItem(0), nullptr }));
    EXPECT_EQ(grid->ItemAtPos(QPoint(0, 30), &top), (Band { nullptr, grouped }));
    EXPECT_EQ(top, 30);
    EXPECT_EQ(grid->ItemAtPos(QPoint(0, 50)), (Band { nullptr, loose }));
    EXPECT_TRUE(grid->ItemAtPos(QPoint(0, 70)).IsNone());
    EXPECT_EQ(grid->ContentHeight(), 70);
}

TEST(PropertyEditor, ExpandBoxTogglesWithoutSelecting)
{
    struct Case {
        QPoint pos;
        bool toggles;
    };
    // With headers 23 high the box spans x 5 to 14 and y 7 to 16, right and bottom edges excluded.
    for (const Case c : { Case { { 5, 7 }, true }, Case { { 13, 15 }, true }, Case { { 14, 7 }, false },
             Case { { 5, 16 }, false }, Case { { 4, 10 }, false } }) {
        SCOPED_TRACE(testing::Message() << c.pos.x() << "," << c.pos.y());
        auto grid = shownGrid();
        grid->SetShowGroups(true);
        grid->SetGroupHeight(23);
        TVXPropertyGroup *group = grid->Groups().Add();
        addRow(*grid, QStringLiteral("a"), 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, c.pos);
        // A click inside the box collapses the group and selects nothing; a click outside selects
        // the header and leaves the group open.
        EXPECT_EQ(group->Expanded(), !c.toggles);
        EXPECT_EQ(grid->Selected(), (c.toggles ? Band {} : Band { group, nullptr }));
        // Collapsed, only the 23-pixel header remains; open, the 20-pixel row adds to it for 43.
        EXPECT_EQ(grid->ContentHeight(), c.toggles ? 23 : 43);
    }
}

TEST(PropertyEditor, ColumnBoundaryDragsAndKeepsItsClicks)
{
    auto grid = gridOfRows(3);
    grid->SetColumnNameWidth(150);
    QWidget *viewport = grid->viewport();

    // The split cursor shows within reach of the boundary at 150: at x 152 but not at 153.
    sendMouse(viewport, QEvent::MouseMove, QPoint(152, 5), Qt::NoButton);
    EXPECT_EQ(viewport->cursor().shape(), Qt::SplitHCursor);
    sendMouse(viewport, QEvent::MouseMove, QPoint(153, 5), Qt::NoButton);
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);

    // A press at 148 is within the boundary's reach and starts a drag, during which the name width
    // follows the pointer's x.
    sendMouse(viewport, QEvent::MouseButtonPress, QPoint(148, 5));
    sendMouse(viewport, QEvent::MouseMove, QPoint(90, 5));
    EXPECT_EQ(grid->ColumnNameWidth(), 90);
    sendMouse(viewport, QEvent::MouseMove, QPoint(3, 5));
    // Dragging far left stops at ItemShift plus 5 pixels.
    EXPECT_EQ(grid->ColumnNameWidth(), grid->ItemShift() + 5);
    sendMouse(viewport, QEvent::MouseMove, QPoint(900, 5));
    // Dragging far right stops at the viewport width.
    EXPECT_EQ(grid->ColumnNameWidth(), viewport->width());
    sendMouse(viewport, QEvent::MouseMove, QPoint(120, 5));
    sendMouse(viewport, QEvent::MouseButtonRelease, QPoint(120, 5), Qt::NoButton);
    EXPECT_TRUE(grid->Selected().IsNone()); // a click on the boundary selects nothing
    // After the release, pointer moves no longer change the width.
    sendMouse(viewport, QEvent::MouseMove, QPoint(40, 5), Qt::NoButton);
    EXPECT_EQ(grid->ColumnNameWidth(), 120);

    // Double clicks open the editor only right of the boundary's reach.
    struct Case {
        int x;
        bool opens;
    };
    // With the boundary now at 120, a double click at 123 still counts as the boundary and opens
    // no editor, while 124 does.
    for (const Case c : { Case { 60, false }, Case { 123, false }, Case { 124, true } }) {
        SCOPED_TRACE(c.x);
        // y 25 falls in the second row.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(c.x, 25));
        EXPECT_EQ(grid->Editing(), c.opens);
        // The editor is closed between cases so each double click starts from the same state.
        grid->HideEditor(false);
    }
}

TEST(PropertyEditor, KeysWalkTheGroupsAndRows)
{
    auto grid = shownGrid(QSize(300, 400));
    grid->SetShowGroups(true);
    TVXPropertyGroup *first = grid->Groups().Add();
    TVXPropertyGroup *hidden = grid->Groups().Add();
    TVXPropertyGroup *collapsed = grid->Groups().Add();
    // A hidden group and a collapsed group check that the walk skips the first and stops on the
    // header of the second.
    hidden->SetVisible(false);
    collapsed->SetExpanded(false);
    TVXPropertyItem *loose1 = addRow(*grid, QStringLiteral("loose1"));
    TVXPropertyItem *a1 = addRow(*grid, QStringLiteral("a1"), 0);
    TVXPropertyItem *h1 = addRow(*grid, QStringLiteral("h1"), 1);
    TVXPropertyItem *a2 = addRow(*grid, QStringLiteral("a2"), 0);
    TVXPropertyItem *c1 = addRow(*grid, QStringLiteral("c1"), 2);
    TVXPropertyItem *c2 = addRow(*grid, QStringLiteral("c2"), 2);
    TVXPropertyItem *loose2 = addRow(*grid, QStringLiteral("loose2"));
    // An invisible row is never selected by the keys.
    addRow(*grid, QStringLiteral("invisible"))->SetVisible(false);
    Q_UNUSED(h1);

    const Band firstHeader { first, nullptr };
    const Band collapsedHeader { collapsed, nullptr };
    // y 10 lies in the first 30-pixel header, which the click selects.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(100, 10));
    ASSERT_EQ(grid->Selected(), firstHeader);

    struct Step {
        Qt::Key key;
        Band selected;
    };
    const Step steps[] = {
        { Qt::Key_Down, { nullptr, a1 } },
        { Qt::Key_Down, { nullptr, a2 } },
        { Qt::Key_Down, collapsedHeader }, // the hidden group is skipped
        { Qt::Key_Down, { nullptr, loose1 } }, // a collapsed header leads to the loose rows
        { Qt::Key_Down, { nullptr, loose2 } },
        { Qt::Key_Down, { nullptr, loose2 } }, // none after the last
        { Qt::Key_Up, { nullptr, loose1 } },
        { Qt::Key_Up, collapsedHeader },
        { Qt::Key_Right, collapsedHeader }, // expands
        { Qt::Key_Right, { nullptr, c1 } },
        { Qt::Key_Left, collapsedHeader },
        { Qt::Key_Left, collapsedHeader }, // collapses
        { Qt::Key_Up, { nullptr, a2 } },
        { Qt::Key_Up, { nullptr, a1 } },
        { Qt::Key_Up, firstHeader },
        { Qt::Key_Up, firstHeader },
    };
    // The step index is traced so a failing step can be found in the table.
    int index = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(index++);
        QTest::keyClick(grid.get(), step.key);
        EXPECT_EQ(grid->Selected(), step.selected);
    }
    // The last Left on the collapsed header collapsed it again.
    EXPECT_FALSE(collapsed->Expanded());

    // A row of a collapsed group reached by the keys opens its group.
    collapsed->SetExpanded(true);
    // Three Downs from the first header pass a1 and a2 and reach the collapsed header.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    ASSERT_EQ(grid->Selected(), collapsedHeader);
    QTest::keyClick(grid.get(), Qt::Key_Right);
    ASSERT_EQ(grid->Selected(), (Band { nullptr, c1 }));
    // Collapsing the group while its first row is selected, then pressing Down, is expected to
    // select the next row and open the group again.
    collapsed->SetExpanded(false);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->Selected(), (Band { nullptr, c2 }));
    EXPECT_TRUE(collapsed->Expanded());

    // Without groups the keys walk the visible rows in collection order.
    grid->SetShowGroups(false);
    // From c2 the next visible row in collection order is loose2, and Down stays there because the
    // only row after it is invisible.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->Selected(), (Band { nullptr, loose2 }));
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->Selected(), (Band { nullptr, loose2 }));
}

TEST(PropertyEditor, EnterOnAScrolledRowOpensItsEditorWhereItIsShown)
{
    auto grid = gridOfRows(40);
    grid->SetColumnNameWidth(150);
    QApplication::setActiveWindow(grid.get());
    // y 85 falls in row 4, which spans 80 to 99.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(50, 85));
    ASSERT_EQ(grid->Selected(), (Band { nullptr, grid->Items().GetItem(4) }));
    // At offset 100 row 4 lies above the view.
    grid->verticalScrollBar()->setValue(100);
    // Enter is expected to scroll the selected row back to the top, at offset 80, and open its
    // editor at y 0.
    QTest::keyClick(grid.get(), Qt::Key_Return);
    ASSERT_TRUE(grid->Editing());
    EXPECT_EQ(grid->ScrollOffset(), 80);
    EXPECT_EQ(grid->InplaceEditor()->y(), 0);
    // The clear button takes a 20 by 20 square at the start of the value column, and the editor
    // takes the rest of that column.
    EXPECT_EQ(grid->ClearButton()->geometry(), QRect(grid->ColumnNameWidth(), 0, 20, 20));
    EXPECT_EQ(
        grid->InplaceEditor()->geometry(), QRect(grid->ColumnNameWidth() + 20, 0, grid->ColumnValueWidth() - 20, 20));

    // Scrolling with the bar closes the editor; the wheel does nothing while it is open.
    EXPECT_FALSE(sendWheel(*grid, -120));
    EXPECT_EQ(grid->ScrollOffset(), 80);
    // A bar step closes the editor and scrolls one row further, to 100.
    grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(grid->ScrollOffset(), 100);
}

TEST(PropertyEditor, WheelScrollsAndIsConsumedOnlyWhenTheGridScrolls)
{
    auto grid = gridOfRows(40);
    // One notch scrolls by one row height of 20.
    EXPECT_TRUE(sendWheel(*grid, -120));
    EXPECT_EQ(grid->ScrollOffset(), 20);
    // With Control a notch scrolls by a page, from 20 to 220.
    EXPECT_TRUE(sendWheel(*grid, -120, Qt::ControlModifier));
    EXPECT_EQ(grid->ScrollOffset(), 220);
    // With Shift the grid neither scrolls nor accepts the event.
    EXPECT_FALSE(sendWheel(*grid, -120, Qt::ShiftModifier));
    EXPECT_EQ(grid->ScrollOffset(), 220);
    // Twenty notches up would go far above the top; the offset clamps at 0 and the event is still
    // accepted.
    EXPECT_TRUE(sendWheel(*grid, 120 * 20));
    EXPECT_EQ(grid->ScrollOffset(), 0);
    EXPECT_TRUE(sendWheel(*grid, -60)); // half a notch waits for the other half
    EXPECT_EQ(grid->ScrollOffset(), 0);
    EXPECT_TRUE(sendWheel(*grid, -60));
    EXPECT_EQ(grid->ScrollOffset(), 20);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 20);

    // Three rows fit without scrolling, so the wheel event is left unaccepted.
    auto small = gridOfRows(3);
    EXPECT_FALSE(sendWheel(*small, -120)); // nothing to scroll: the wheel goes on to the parent
}

TEST(PropertyEditor, EveryEditorTypeAppliesWhatTheUserChanged)
{
    struct Case {
        QString row;
        const char *editorClass;
        std::function<void(QWidget *)> edit;
        QString shownAfter;
    };
    // Each case names the row, the expected editor class as reported by the meta-object system, an
    // edit to perform, and the text the row is expected to show after applying it.
    const Case cases[] = {
        { QStringLiteral("ISO speed"), "QSpinBox",
            [](QWidget *editor) { typeInto(static_cast<QSpinBox *>(editor), QStringLiteral("-1600")); },
            QStringLiteral("-1600") },
        { QStringLiteral("Exposure bias"), "vimbrel::controls::RealSpinBox",
            [](QWidget *editor) { typeInto(static_cast<RealSpinBox *>(editor), QStringLiteral("2.5e-7")); },
            QStringLiteral("2.5e-07") },
        { QStringLiteral("Taken"), "vimbrel::controls::TexDateTimePicker",
            [](QWidget *editor) { static_cast<TexDateTimePicker *>(editor)->DateEdit()->setDate(QDate(2010, 1, 2)); },
            TexDateTimePicker::DateTimeText(TexDateTimePicker::Join(QDate(2010, 1, 2), QTime(14, 30))) },
        { QStringLiteral("Metering"), "QComboBox",
            [](QWidget *editor) { static_cast<QComboBox *>(editor)->setCurrentIndex(2); }, QStringLiteral("Pattern") },
        { QStringLiteral("Make"), "QLineEdit",
            [](QWidget *editor) {
                static_cast<QLineEdit *>(editor)->selectAll();
                QTest::keyClicks(editor, QStringLiteral("Other make"));
            },
            QStringLiteral("Other make") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        auto grid = everyEditorGrid();
        TVXPropertyItem *row = rowNamed(*grid, c.row);
        const QString before = row->ValueStr();
        QSignalSpy changed(grid.get(), &TVXPropertyEditor::OnItemChanged);

        // Opened and closed with Enter, untouched: nothing is applied, not even a rounding of the value.
        openEditor(*grid, row);
        EXPECT_STREQ(grid->InplaceEditor()->metaObject()->className(), c.editorClass);
        // The focus is expected on the editor itself, or on its focus proxy when it has one.
        EXPECT_EQ(QApplication::focusWidget(),
            grid->InplaceEditor()->focusProxy() ? grid->InplaceEditor()->focusProxy() : grid->InplaceEditor());
        pressKey(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(grid->Editing());
        EXPECT_EQ(changed.count(), 0);
        EXPECT_FALSE(row->Modified);
        EXPECT_EQ(row->ValueStr(), before);

        // Changed, then Escape: the stored value stays.
        openEditor(*grid, row);
        c.edit(grid->InplaceEditor());
        pressKey(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(row->ValueStr(), before);

        // Changed, then Enter: stored, marked and announced.
        openEditor(*grid, row);
        c.edit(grid->InplaceEditor());
        pressKey(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(grid->InplaceEditor()->isVisible());
        EXPECT_EQ(row->ValueStr(), c.shownAfter);
        EXPECT_TRUE(row->Modified);
        EXPECT_TRUE(grid->Modified());
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).value<TVXPropertyItemValue *>(), row->Value());
        EXPECT_EQ(changed.at(0).at(1).value<TVXPropertyItemType>(), row->ValueType());
        // After Enter the focus is expected back on the grid.
        EXPECT_EQ(QApplication::focusWidget(), grid.get());

        // Resetting clears the row's flag, while the grid's own Modified is expected to stay true.
        grid->ResetModified();
        EXPECT_FALSE(row->Modified);
        EXPECT_TRUE(grid->Modified());
    }
}

TEST(PropertyEditor, ARealKeepsItsPrecisionAndTypingTheSameValueChangesNothing)
{
    auto grid = everyEditorGrid();
    TVXPropertyItem *row = rowNamed(*grid, QStringLiteral("Exposure bias"));
    QSignalSpy changed(grid.get(), &TVXPropertyEditor::OnItemChanged);
    openEditor(*grid, row);
    auto *spin = static_cast<RealSpinBox *>(grid->InplaceEditor());
    // The stored value is shown as "0.0125".
    EXPECT_EQ(spin->text(), QStringLiteral("0.0125"));
    // "0.01250" parses to the same value, so Enter must store nothing, mark nothing and announce
    // nothing.
    typeInto(spin, QStringLiteral("0.01250"));
    pressKey(spin, Qt::Key_Return);
    EXPECT_EQ(static_cast<TVXPropertyItemReal *>(row->Value())->Value(), 0.0125);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(row->Modified);

    // Values near the largest double, the smallest negative subnormal, the smallest normal double,
    // and a value with more digits than a double holds; each must survive the editor and RealText
    // unchanged.
    for (const double value : { 1e308, -4.9e-324, 2.2250738585072014e-308, 123456789.123456789 }) {
        static_cast<TVXPropertyItemReal *>(row->Value())->SetValue(value);
        openEditor(*grid, row);
        spin = static_cast<RealSpinBox *>(grid->InplaceEditor());
        EXPECT_EQ(spin->value(), value);
        typeInto(spin, RealText(value));
        pressKey(spin, Qt::Key_Return);
        EXPECT_EQ(static_cast<TVXPropertyItemReal *>(row->Value())->Value(), value);
    }
    EXPECT_EQ(changed.count(), 0);
}

TEST(PropertyEditor, ClearButtonEmptiesEveryEditor)
{
    struct Case {
        QString row;
        std::function<bool(TVXPropertyItemValue *)> cleared;
    };
    // Each predicate checks the empty state of one value type: zero for numbers and date-times,
    // index -1 for a string list, and an empty string.
    const Case cases[] = {
        { QStringLiteral("ISO speed"),
            [](TVXPropertyItemValue *v) { return static_cast<TVXPropertyItemInteger *>(v)->Value() == 0; } },
        { QStringLiteral("Exposure bias"),
            [](TVXPropertyItemValue *v) { return static_cast<TVXPropertyItemReal *>(v)->Value() == 0.0; } },
        { QStringLiteral("Taken"),
            [](TVXPropertyItemValue *v) { return static_cast<TVXPropertyItemDateTime *>(v)->Value() == 0.0; } },
        { QStringLiteral("Metering"),
            [](TVXPropertyItemValue *v) { return static_cast<TVXPropertyItemStringList *>(v)->ItemIndex() == -1; } },
        { QStringLiteral("Make"),
            [](TVXPropertyItemValue *v) { return static_cast<TVXPropertyItemString *>(v)->Value().isEmpty(); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        auto grid = everyEditorGrid();
        TVXPropertyItem *row = rowNamed(*grid, c.row);
        QSignalSpy changed(grid.get(), &TVXPropertyEditor::OnItemChanged);
        openEditor(*grid, row);
        // Clicking the button moves the focus to it, and the test expects the focus to return to
        // the editor or a child of it.
        QTest::mouseClick(grid->ClearButton(), Qt::LeftButton);
        ASSERT_TRUE(grid->Editing()); // the focus went to the button and back
        EXPECT_TRUE(grid->InplaceEditor()->isAncestorOf(QApplication::focusWidget())
            || grid->InplaceEditor() == QApplication::focusWidget());
        // The cleared value is applied with Enter and announced once.
        pressKey(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(c.cleared(row->Value()));
        EXPECT_EQ(row->ValueStr(), QString());
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST(PropertyEditor, DeleteInTheListAndLeavingTheEditorApply)
{
    auto grid = everyEditorGrid();
    QSignalSpy changed(grid.get(), &TVXPropertyEditor::OnItemChanged);
    TVXPropertyItem *metering = rowNamed(*grid, QStringLiteral("Metering"));
    openEditor(*grid, metering);
    // Delete in the combo box clears its choice but leaves the editor open.
    pressKey(grid->InplaceEditor(), Qt::Key_Delete);
    EXPECT_EQ(static_cast<QComboBox *>(grid->InplaceEditor())->currentIndex(), -1);
    EXPECT_TRUE(grid->Editing());

    // Opening the next editor closes this one, keeping what was chosen.
    TVXPropertyItem *make = rowNamed(*grid, QStringLiteral("Make"));
    // Opening another row's editor closes the open one and applies its cleared choice.
    openEditor(*grid, make);
    EXPECT_EQ(metering->ValueStr(), QString());
    EXPECT_EQ(changed.count(), 1);

    // Typing into the string editor and then focusing a widget outside it applies the text, and
    // the focus stays on that widget.
    QTest::keyClicks(grid->InplaceEditor(), QStringLiteral("!"));
    QLineEdit elsewhere(grid.get());
    elsewhere.show();
    elsewhere.setFocus(); // the focus leaves the editor, and stays where it went
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(make->ValueStr(), QStringLiteral("Kestrane Optik!"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(QApplication::focusWidget(), &elsewhere);

    // A click on the grid takes the focus and so closes the editor, applying it.
    openEditor(*grid, make);
    // The click on the grid takes the focus from the editor, which applies the appended text.
    QTest::keyClicks(grid->InplaceEditor(), QStringLiteral("?"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(make->ValueStr(), QStringLiteral("Kestrane Optik!?"));
}

TEST(PropertyEditor, ReadOnlyRowsAndRowsWithoutValueOpenNoEditor)
{
    auto grid = everyEditorGrid();
    // Both rows come from the loaded JSON and are expected to open no editor, by Enter or by
    // double click.
    for (const QString &name : { QStringLiteral("Lens"), QStringLiteral("Notes") }) {
        SCOPED_TRACE(name.toStdString());
        TVXPropertyItem *row = rowNamed(*grid, name);
        int top = *grid->ScrollIntoView({ nullptr, row });
        // x 200 is right of the 150-pixel name column, in the value column.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(200, top + 5));
        ASSERT_EQ(grid->Selected(), (Band { nullptr, row }));
        QTest::keyClick(grid.get(), Qt::Key_Return);
        EXPECT_FALSE(grid->Editing());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(200, top + 5));
        EXPECT_FALSE(grid->Editing());
    }
}

TEST(PropertyEditor, ForgetsDeletedBandsAndClearsValues)
{
    auto grid = everyEditorGrid();
    TVXPropertyItem *make = rowNamed(*grid, QStringLiteral("Make"));
    // y 35 falls in the first row of the first group, below the 30-pixel header.
    sendMouse(grid->viewport(), QEvent::MouseMove, QPoint(60, 35), Qt::NoButton);
    ASSERT_EQ(grid->Hovered(), (Band { nullptr, make }));
    openEditor(*grid, make);
    QTest::keyClicks(grid->InplaceEditor(), QStringLiteral("x"));
    // Deleting the row under the editor and the pointer is expected to close the editor and clear
    // the edited and hovered bands.
    grid->Items().Delete(make->Index());
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(grid->EditedItem(), nullptr);
    EXPECT_TRUE(grid->Hovered().IsNone());
    // Grabbing forces a paint pass over the grid without the deleted row.
    grid->viewport()->grab(); // paints without the row

    // y 5 lies in the first group's header.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(200, 5));
    ASSERT_EQ(grid->Selected(), (Band { grid->Groups().GetItem(0), nullptr }));
    // Deleting the selected group is expected to clear the selection.
    grid->Groups().Delete(0);
    EXPECT_TRUE(grid->Selected().IsNone());

    TVXPropertyItem *iso = rowNamed(*grid, QStringLiteral("ISO speed"));
    // ClearValues empties each value but leaves the Modified flags as they were.
    iso->Modified = true;
    grid->ClearValues();
    EXPECT_EQ(iso->ValueStr(), QString());
    EXPECT_TRUE(iso->Modified);
    // The string list keeps its three choices; only the chosen index is cleared.
    EXPECT_EQ(
        static_cast<TVXPropertyItemStringList *>(rowNamed(*grid, QStringLiteral("Metering"))->Value())->Strings.size(),
        3);
}

TEST(PropertyEditor, PaintsWithAndWithoutASkin)
{
    auto grid = everyEditorGrid();
    const QPalette palette = grid->palette();
    const int makeTop = 30; // the first row of the first group
    const int biasTop = 120; // "Exposure bias", neither hovered nor selected
    const int valueX = grid->ColumnNameWidth() + 200; // right of the value's text
    // Each call grabs the viewport again, so it reads the state at that moment.
    const auto at = [&](int x, int y) { return grid->viewport()->grab().toImage().pixelColor(x, y); };

    // Without a skin: header in the button colour, names likewise, values on the base colour.
    EXPECT_EQ(at(200, 2), palette.color(QPalette::Button));
    // x 140 lies in the name column, which ends at 150.
    EXPECT_EQ(at(140, biasTop + 2), palette.color(QPalette::Button));
    EXPECT_EQ(at(valueX, makeTop + 2), palette.color(QPalette::Base));
    // The click selects the first row, whose name cell is then expected in the highlight colour.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(140, makeTop + 10));
    EXPECT_EQ(at(140, makeTop + 2), palette.color(QPalette::Highlight));

    // With an active skin manager, the name and value cells are painted from the named skin
    // sections instead of palette colours.
    vimbrel::skin::SkinManager manager;
    manager.setActive(true);
    grid->SetItemNameSkin(QStringLiteral("SPEEDBUTTON"));
    grid->SetItemValueSkin(QStringLiteral("ALPHAEDIT"));
    // Paints one skin section into an image the size of a cell and reads the pixel at the same
    // position within it, giving the colour the grid should show there.
    const auto sectionPixel = [&](const char *section, QSize size, QPoint pos, int state) {
        QImage reference(size, QImage::Format_RGB32);
        reference.fill(Qt::black);
        QPainter painter(&reference);
        manager.paintSection(painter, QString::fromLatin1(section), reference.rect(), state);
        return reference.pixelColor(pos);
    };
    // The selected row's value cell is expected to use the pressed state of its section.
    EXPECT_EQ(at(valueX, makeTop + 10),
        sectionPixel("ALPHAEDIT", QSize(grid->ColumnValueWidth(), 20), QPoint(200, 10), vimbrel::skin::StatePressed));
    // The name cell starts after the ItemShift indent, so its width and the sampled x both drop by
    // ItemShift.
    const int nameWidth = grid->ColumnNameWidth() - grid->ItemShift();
    EXPECT_EQ(at(140, biasTop + 10),
        sectionPixel("SPEEDBUTTON", QSize(nameWidth, 20), QPoint(140 - grid->ItemShift(), 10), 0));
    // Deactivating the skin manager at the end restores unskinned painting.
    manager.setActive(false);
}
