/*
 * Tests TCompass, a dial whose position is an angle. A mouse press maps a point to an angle under
 * shift, inversion and wedge snapping, and AngleToPoint maps it back. Setters clamp out-of-range
 * values and ignore repeated or non-finite positions without signalling. OnDelayChange fires once
 * per burst of changes, driven by DelayPending and DelayTimerTick. Drawing is exercised at
 * degenerate sizes and in both shapes.
 */
#include "controls/Compass.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vimbrel::controls;

TEST(Compass, PointsGiveAnglesWithShiftInversionAndWedgeSnapping)
{
    struct Case {
        int shift;
        bool inverted;
        bool wedge;
        QPoint point;
        double angle;
    };
    // A 100 by 100 dial centred at (50, 50).
    const Case cases[] = {
        { 0, false, false, { 20, 50 }, 0 },
        { 0, false, false, { 50, 20 }, 90 },
        { 0, false, false, { 80, 50 }, 180 },
        { 0, false, false, { 50, 80 }, 270 },
        { 0, false, false, { 20, 20 }, 45 },
        { 0, true, false, { 20, 50 }, 360 },
        { 0, true, false, { 50, 20 }, 270 },
        { 0, true, false, { 80, 50 }, 180 },
        { 0, true, false, { 50, 80 }, 90 },
        { 90, false, false, { 50, 20 }, 0 },
        { 90, false, false, { 20, 50 }, 270 },
        // A wedge of 90: 200 and 225 go to 90, 300 to 0.
        { 20, false, true, { 80, 50 }, 90 }, // 160 before snapping
        { 0, false, true, { 80, 50 }, 90 }, // 180
        { 0, false, true, { 50, 80 }, 0 }, // 270
        { 0, false, true, { 30, 30 }, 45 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y() << " shift " << c.shift);
        TCompass compass;
        compass.SetShift(c.shift);
        compass.SetInverted(c.inverted);
        if (c.wedge) {
            compass.SetShape(csWedge);
            compass.SetWedgeAngle(90);
        }
        // A non-zero start means a press that set nothing could not pass the cases that expect 0.
        compass.SetDoublePosition(123);
        QTest::mousePress(&compass, Qt::LeftButton, {}, c.point);
        EXPECT_NEAR(compass.DoublePosition(), c.angle, 1e-9);
        QTest::mouseRelease(&compass, Qt::LeftButton, {}, c.point);
        // The drawing goes back the same way.
        if (!c.wedge) {
            // The radius is the press point's distance from Center, so AngleToPoint must land on
            // the pressed pixel. Wedge cases are skipped because snapping loses the pressed angle.
            const QPoint offset = c.point - compass.Center();
            const int radius = int(std::lround(std::hypot(offset.x(), offset.y())));
            const QPoint back = compass.AngleToPoint(compass.DoublePosition(), radius);
            EXPECT_EQ(back, c.point);
        }
    }
}

TEST(Compass, SettersClampAndRefuse)
{
    TCompass compass;
    EXPECT_EQ(compass.size(), QSize(100, 100));
    EXPECT_EQ(compass.CompassWidth(), 100);
    // Shift is capped at 360, Frequency raised to 1, WedgeAngle capped at 359 and TickLength
    // raised to 1.
    compass.SetShift(400);
    EXPECT_EQ(compass.Shift(), 360);
    compass.SetFrequency(0);
    EXPECT_EQ(compass.Frequency(), 1);
    compass.SetWedgeAngle(360);
    EXPECT_EQ(compass.WedgeAngle(), 359);
    compass.SetTickLength(-2);
    EXPECT_EQ(compass.TickLength(), 1);

    QSignalSpy changed(&compass, &TCompass::OnChange);
    // Position rounds 45.6 to 46. The repeat, NaN and infinity change nothing and emit nothing, so
    // OnChange counts once.
    compass.SetDoublePosition(45.6);
    EXPECT_EQ(compass.Position(), 46);
    compass.SetDoublePosition(45.6);
    compass.SetDoublePosition(std::nan(""));
    compass.SetDoublePosition(std::numeric_limits<double>::infinity());
    EXPECT_EQ(compass.DoublePosition(), 45.6);
    EXPECT_EQ(changed.count(), 1);

    compass.SetCompassWidth(40); // ignored while automatic
    EXPECT_EQ(compass.CompassWidth(), 100);
    // With a custom size the width stays 40 through a resize to 70 by 50. Back on automatic it
    // becomes 50, the smaller side.
    compass.SetCompassSize(csCustom);
    compass.SetCompassWidth(40);
    compass.resize(70, 50);
    EXPECT_EQ(compass.CompassWidth(), 40);
    compass.SetCompassSize(csAutomatic);
    EXPECT_EQ(compass.CompassWidth(), 50);
}

TEST(Compass, DelayedChangeComesOnceAfterTheLastChange)
{
    TCompass compass;
    QSignalSpy changed(&compass, &TCompass::OnChange);
    QSignalSpy delayed(&compass, &TCompass::OnDelayChange);

    compass.SetDoublePosition(10); // no delay: the timer never runs
    EXPECT_FALSE(compass.DelayPending());

    // Each of the four positions emits OnChange at once, but only one delayed change is pending.
    // The manual tick emits it and clears the pending state.
    compass.SetDelayValue(400);
    compass.SetPosition(20);
    compass.SetPosition(30);
    compass.SetPosition(40);
    EXPECT_EQ(changed.count(), 4);
    ASSERT_TRUE(compass.DelayPending());
    compass.DelayTimerTick(); // what the timer does when it runs out
    EXPECT_EQ(delayed.count(), 1);
    EXPECT_FALSE(compass.DelayPending());

    compass.SetPosition(50);
    // Cancelling drops the pending change unsent, and a delay of 0 never starts one, so the
    // delayed count stays 1.
    compass.CancelDelayChange();
    EXPECT_FALSE(compass.DelayPending());
    compass.SetDelayValue(0);
    compass.SetPosition(60);
    EXPECT_FALSE(compass.DelayPending());
    EXPECT_EQ(delayed.count(), 1);
}

TEST(Compass, TinyAndWedgeDialsPaint)
{
    // A 3 by 3 and a zero-width dial are painted in both shapes; the test passes if grabbing does
    // not fail.
    for (const QSize size : { QSize(3, 3), QSize(0, 10), QSize(70, 50) }) {
        TCompass compass;
        compass.resize(size);
        compass.SetShowTicks(true);
        compass.SetShape(csWedge);
        compass.SetWedgeAngle(90);
        compass.grab();
        compass.SetShape(csCircle);
        compass.grab();
    }
    SUCCEED();
}
