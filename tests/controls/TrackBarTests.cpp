/*
 * Tests two controls. The first is TEnTrackBar: its defaults, how position and range are clamped,
 * where owner-drawn ticks go, its geometry, mouse presses and drags, keys in each orientation, and
 * the value hint. The second is TsSpinBar, which must keep its embedded track bar and spin box
 * showing the same value. Tests that check focus put the bar in a shown, active window. The
 * expected pixel values come from one layout: a 200 by 50 bar whose track runs from x 10 to x 190,
 * so each of the 10 steps is 18 pixels.
 */
#include "controls/SpinBar.h"
#include "platform/skin/Colors.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace vimbrel::controls;

namespace {

// Sends a left-button press at pos, given in the widget's own coordinates, with no modifiers.
void press(QWidget *widget, QPoint pos)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
}

void drag(QWidget *widget, QPoint pos)
{
    // The event's own button is NoButton while its buttons state holds LeftButton, which is how a
    // move with the button held down is reported, so the bar treats it as a drag.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

TEST(TrackBar, NewControlHasItsOwnColoursAndSize)
{
    TEnTrackBar bar;
    EXPECT_EQ(bar.size(), QSize(200, 50));
    // The expected colours are built with skin::fromBgr from packed values, the same way the
    // control's defaults are built.
    EXPECT_EQ(bar.TrackColor(), vimbrel::skin::fromBgr(0xF8EBE4));
    EXPECT_EQ(bar.ThumbColor(), vimbrel::skin::fromBgr(0xFF8000));
    EXPECT_EQ(bar.BackColor(), vimbrel::skin::fromBgr(0xEFD3C6));
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 10);
    EXPECT_EQ(bar.ThumbBarSection(), QStringLiteral("BUTTON"));
    EXPECT_EQ(bar.focusPolicy(), Qt::StrongFocus);
}

// OnChange fires only when the clamped value differs from the current position. Setting 5 twice
// emits once, 99 clamps to 10 and emits, and 50 clamps to 10 again and emits nothing.
TEST(TrackBar, PositionIsClampedBeforeItIsCompared)
{
    struct Step {
        int set;
        int position;
        int changes;
    };
    TEnTrackBar bar;
    QSignalSpy changed(&bar, &TEnTrackBar::OnChange);
    const Step steps[] = {
        { 5, 5, 1 },
        { 5, 5, 1 }, // the same value
        { 99, 10, 2 }, // beyond Max
        { 50, 10, 2 }, // beyond Max again: already at the end
        { -3, 0, 3 },
        { -9, 0, 3 },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.set);
        bar.SetPosition(step.set);
        EXPECT_EQ(bar.Position(), step.position);
        EXPECT_EQ(changed.count(), step.changes);
    }

    bar.SetPosition(8);
    // With the position at 8, a Max of 6 drags the position to 6.
    bar.SetMax(6); // pulls the position down
    EXPECT_EQ(bar.Position(), 6);
    // Min may not reach Max, so a Min of 6 against a Max of 6 pushes Max up to 7.
    bar.SetMin(6); // Min stays below Max
    EXPECT_EQ(bar.Min(), 6);
    EXPECT_EQ(bar.Max(), 7);
    // Going the other way, a Max of 2 below Min 6 pulls Min down to 1 and the position from 6 to
    // 2.
    bar.SetMax(2);
    EXPECT_EQ(bar.Min(), 1);
    EXPECT_EQ(bar.Position(), 2);
    // Frequency, TrackWidth and TickWidth are raised to their floors: 0 becomes 1, 2 becomes 4,
    // and 0 becomes 1.
    bar.SetFrequency(0);
    EXPECT_EQ(bar.Frequency(), 1);
    bar.SetTrackWidth(2);
    EXPECT_EQ(bar.TrackWidth(), 4);
    bar.SetTickWidth(0);
    EXPECT_EQ(bar.TickWidth(), 1);
}

TEST(TrackBar, TicksFollowTheFrequency)
{
    TEnTrackBar bar;
    bar.show();
    // tkOwnerDraw reports each tick through OnDrawTick, and grab() forces the paint that emits
    // them.
    bar.SetTickStyle(tkOwnerDraw);
    bar.SetFrequency(3);
    std::vector<std::pair<int, QPoint>> ticks;
    QObject::connect(&bar, &TEnTrackBar::OnDrawTick,
        [&](TEnTrackBar *, QPainter *, QPoint location, int index) { ticks.emplace_back(index, location); });
    bar.grab();
    // Track of 200 - 12 - 8 = 180 pixels over a range of 10: 18 per step, from 4 + 6.
    const std::vector<std::pair<int, QPoint>> expected
        = { { 0, QPoint(10, 0) }, { 3, QPoint(64, 0) }, { 6, QPoint(118, 0) }, { 9, QPoint(172, 0) } };
    // With Frequency 3 over 0..10 only indexes 0, 3, 6 and 9 are drawn, each at 10 + 18 × index,
    // giving 10, 64, 118 and 172.
    EXPECT_EQ(ticks, expected);

    ticks.clear();
    // Making the bar taller than it is wide turns it vertical, and the same offsets move onto the
    // y axis, so tick 3 sits at y 64.
    bar.resize(50, 200);
    ASSERT_EQ(bar.Orientation(), toVertical);
    bar.grab();
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[1].second, QPoint(0, 64));
}

TEST(TrackBar, GeometryAndAnEmptyRange)
{
    TEnTrackBar bar;
    bar.show();
    // The track is 8 high and centred in the 50-pixel height, from y 21 to y 29, and spans 180
    // from x 10.
    EXPECT_EQ(bar.TrackRect(), QRect(10, 21, 180, 8));
    bar.SetPosition(5);
    // At position 5 the thumb's left edge is 4 + 5 × 18 = 94. It is 12 × 18 and its top is (50 −
    // 18) / 2 = 16.
    EXPECT_EQ(bar.ThumbRect(), QRect(4 + 90, 16, 12, 18));
    bar.SetThumbBarWidth(8);
    bar.SetThumbBarHeight(15);
    bar.resize(50, 200); // turning vertical keeps the thumb's size
    // Width and height are given for the horizontal layout and are swapped when the bar is
    // vertical.
    EXPECT_EQ(bar.ThumbRect().size(), QSize(15, 8));
    bar.resize(200, 50);
    EXPECT_EQ(bar.ThumbRect().size(), QSize(8, 15));

    // Max = Min (reachable only through the fields' extremes) never divides by zero.
    bar.SetMin(std::numeric_limits<int>::max());
    // Min at INT_MAX must still leave Min below Max, and the following paint must not divide by a
    // zero range.
    EXPECT_LT(bar.Min(), bar.Max());
    bar.grab();
}

TEST(TrackBar, PressesPageOrSlideToThePointer)
{
    struct Case {
        bool autoSliding;
        int x;
        int position;
        bool dragging;
    };
    // Range 0..10 on a track from x 10 to 190, the thumb at 5 (x 94 to 106), PageSize 2.
    const Case cases[] = {
        { false, 100, 5, true }, // on the thumb: drags
        { false, 150, 7, false }, // right of it: a page up
        { false, 40, 3, false }, // left of it: a page down
        { true, 154, 8, true }, // slides to the pressed point
        { true, 19, 0, true },
    };
    // Each case uses a new window so that an earlier case's focus or drag cannot carry over. The
    // window is made active because the press is expected to give the bar focus.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        QWidget window;
        auto *bar = new TEnTrackBar(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        bar->SetPosition(5);
        bar->SetPageSize(2);
        bar->SetAutoSliding(c.autoSliding);
        // y 25 falls inside the track's band of y 21 to y 29.
        press(bar, QPoint(c.x, 25));
        // Without autoSliding, a press beside the thumb moves the position one PageSize of 2
        // toward the pointer. With autoSliding it jumps to the pointer: x 154 is 144/180 of the
        // track, which is 8, while x 19 is only half a step in and gives 0.
        EXPECT_EQ(bar->Position(), c.position);
        EXPECT_EQ(bar->Dragging(), c.dragging);
        EXPECT_TRUE(bar->hasFocus());
        if (c.dragging) {
            // Drags map the pointer as the press did: x 118 is 108/180 of the track, 6 of 10.
            drag(bar, QPoint(118, 25));
            EXPECT_EQ(bar->Position(), 6);
            // ThumbState is 2 during a drag and returns to 0 on release.
            EXPECT_EQ(bar->ThumbState(), 2);
            // A pointer far past the track's end clamps to Max 10.
            drag(bar, QPoint(900, 25));
            EXPECT_EQ(bar->Position(), 10);
            QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(900, 25));
            EXPECT_FALSE(bar->Dragging());
            EXPECT_EQ(bar->ThumbState(), 0);
        }
    }

    // Off the track presses count only with UseAllTrackBar.
    TEnTrackBar bar;
    bar.SetPageSize(2);
    // y 2 is above the track band, so the press is ignored until UseAllTrackBar is set. After that
    // it pages from 0 to 2.
    press(&bar, QPoint(150, 2));
    EXPECT_EQ(bar.Position(), 0);
    bar.SetUseAllTrackBar(true);
    press(&bar, QPoint(150, 2));
    EXPECT_EQ(bar.Position(), 2);
}

TEST(TrackBar, KeysFollowTheOrientation)
{
    struct Case {
        Qt::Key key;
        int horizontal;
        int vertical;
    };
    // PageSize is 3. Horizontally, Up and Right add one, Down and Left subtract one, PageUp adds a
    // page and PageDown subtracts one. Vertically, Up and PageUp subtract while Down and PageDown
    // add. Left, Right, Home and End behave the same in both orientations.
    const Case cases[] = {
        { Qt::Key_Up, 6, 4 },
        { Qt::Key_Down, 4, 6 },
        { Qt::Key_Left, 4, 4 },
        { Qt::Key_Right, 6, 6 },
        { Qt::Key_PageUp, 8, 2 },
        { Qt::Key_PageDown, 2, 8 },
        { Qt::Key_Home, 0, 0 },
        { Qt::Key_End, 10, 10 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.key));
        TEnTrackBar bar;
        bar.show();
        bar.SetPageSize(3);
        bar.SetPosition(5);
        QTest::keyClick(&bar, c.key);
        EXPECT_EQ(bar.Position(), c.horizontal);
        bar.resize(30, 120); // taller than wide: vertical
        ASSERT_EQ(bar.Orientation(), toVertical);
        bar.SetPosition(5);
        QTest::keyClick(&bar, c.key);
        EXPECT_EQ(bar.Position(), c.vertical);
    }
}

TEST(TrackBar, AutoHintShowsTheValue)
{
    QWidget window;
    auto *bar = new TEnTrackBar(&window);
    window.show();
    bar->SetAutoHint(true);
    bar->SetPosition(7);
    ASSERT_NE(bar->ValueHint(), nullptr);
    EXPECT_TRUE(bar->ValueHint()->isVisible());
    EXPECT_EQ(bar->ValueHint()->text(), QStringLiteral("7"));
    const QRect thumb(bar->mapToGlobal(bar->ThumbRect().topLeft()), bar->ThumbRect().size());
    // The hint is centred over the thumb, with its bottom edge 5 pixels above the thumb's top, in
    // global coordinates.
    EXPECT_EQ(bar->ValueHint()->pos().y() + bar->ValueHint()->height(), thumb.top() - 5);
    EXPECT_EQ(bar->ValueHint()->pos().x() + bar->ValueHint()->width() / 2, thumb.center().x());
    bar->SetAutoHint(false);
    // Turning AutoHint off leaves no hint label, and ValueHint returns null.
    EXPECT_EQ(bar->ValueHint(), nullptr);
}

TEST(SpinBar, KeepsTrackAndEditInStep)
{
    TsSpinBar spin;
    spin.SetMin(-255);
    spin.SetMax(255);
    QSignalSpy changed(&spin, &TsSpinBar::OnChange);
    QSpinBox *edit = spin.SpinEdit();

    struct Step {
        std::function<void()> act;
        int position;
        int trackPosition;
        QString editText;
        int changes;
    };
    // The change count rises only when the value actually moves. Clearing the edit keeps −30.
    // Typing "300" is three changes, to 3, 30 and 255, but the edit keeps the typed text until
    // editingFinished writes back 255. SetPosition of 255 or 1000 changes nothing. SetMax(10)
    // pulls 12 down to 10, which counts as a change.
    const Step steps[] = {
        { [&] { spin.TrackBar()->SetPosition(100); }, 100, 100, QStringLiteral("100"), 1 },
        { [&] { edit->setValue(-30); }, -30, -30, QStringLiteral("-30"), 2 },
        { [&] { edit->clear(); }, -30, -30, QString(), 2 }, // an empty edit changes nothing
        // Each keystroke is a change: 3, 30, then 300 held at 255.
        { [&] { QTest::keyClicks(edit, QStringLiteral("300")); }, 255, 255, QStringLiteral("300"), 5 },
        { [&] { emit edit->editingFinished(); }, 255, 255, QStringLiteral("255"), 5 }, // written back clamped
        { [&] { spin.SetPosition(255); }, 255, 255, QStringLiteral("255"), 5 },
        { [&] { spin.SetPosition(1000); }, 255, 255, QStringLiteral("255"), 5 },
        { [&] { spin.SetPosition(12); }, 12, 12, QStringLiteral("12"), 6 },
        { [&] { spin.SetMax(10); }, 10, 10, QStringLiteral("10"), 7 },
    };
    int index = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(index++);
        step.act();
        EXPECT_EQ(spin.Position(), step.position);
        EXPECT_EQ(spin.TrackBar()->Position(), step.trackPosition);
        EXPECT_EQ(edit->text(), step.editText);
        EXPECT_EQ(changed.count(), step.changes);
    }
}

TEST(SpinBar, SizeAndLayout)
{
    TsSpinBar spin;
    EXPECT_EQ(spin.width(), 200);
    const int fixed = spin.height();
    // The height is fixed at 21 pixels or more, and a later resize to 40 does not change it.
    EXPECT_GE(fixed, 21);
    spin.resize(192, 40);
    EXPECT_EQ(spin.height(), fixed);
    spin.SetSpinEditWidth(50);
    // The edit sits at the right edge of the 192-pixel width, from x 142, and the track bar fills
    // the rest to its left.
    EXPECT_EQ(spin.SpinEdit()->geometry(), QRect(142, 0, 50, fixed));
    EXPECT_EQ(spin.TrackBar()->geometry(), QRect(0, 0, 142, fixed));
    spin.SetSpinEditWidth(190);
    // An edit width of 190 leaves the control 200 wide.
    EXPECT_EQ(spin.width(), 200);
    spin.SetSpinEditWidth(4);
    // The edit width has a floor of 10.
    EXPECT_EQ(spin.SpinEditWidth(), 10);
    // The embedded track bar slides to the pointer and accepts presses anywhere on the bar, not
    // only on the track.
    EXPECT_TRUE(spin.TrackBar()->AutoSliding());
    EXPECT_TRUE(spin.TrackBar()->UseAllTrackBar());
    EXPECT_EQ(spin.TrackBarSection(), QStringLiteral("PANEL"));
}
