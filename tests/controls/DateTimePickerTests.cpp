/*
 * Checks TexDateTimePicker, a widget that pairs a date edit and a time edit over one TDateTime
 * value counted in days, with the time of day as the fraction. Each test builds a fresh picker and
 * drives it through its value setters, its text, a resize or key events. It then reads the result
 * back from the two children exposed by DateEdit and TimePicker and from the value getters. The
 * tests share only the two constants in the anonymous namespace, which let expected values be
 * written as a day number plus a fraction of a day.
 */
#include "controls/exDateTimePicker.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimeEdit>
#include <gtest/gtest.h>

using namespace vimbrel::controls;

namespace {

constexpr double kDay20080517 = 39585; // days from 1899-12-30
// One millisecond as a fraction of a day, since a day holds 86400000 ms; used as the tolerance
// wherever a value must survive the time edit's millisecond precision.
constexpr double kOneMs = 1.0 / 86400000.0;

} // namespace

TEST(DateTimePicker, SplitsAndJoinsDateAndTime)
{
    // Each case pairs a raw value with the date and the time the two children are expected to show
    // for it.
    struct Case {
        TDateTime value;
        QDate date;
        QTime time;
    };
    // In the first case 14.5 / 24 is 0.604166..., so the children show 2008-05-17 and 14:30. For
    // -1.25 the whole part -1 gives the day before the epoch and the fraction's size 0.25 gives
    // 06:00, not 18:00. The fourth case lies a quarter of a millisecond short of the next day and
    // is expected to stay at 23:59:59.999 on the same date.
    const Case cases[] = {
        { kDay20080517 + 14.5 / 24, QDate(2008, 5, 17), QTime(14, 30) },
        { kDay20080517 + (14 * 3600 + 30 * 60 + 17.25) / 86400, QDate(2008, 5, 17), QTime(14, 30, 17, 250) },
        { -1.25, QDate(1899, 12, 29), QTime(6, 0) }, // before the epoch the sign belongs to the day count
        { 1.0 - kOneMs / 4, QDate(1899, 12, 30), QTime(23, 59, 59, 999) }, // never wraps to the same midnight
        { 2958465.5, QDate(9999, 12, 31), QTime(12, 0) },
    };
    TexDateTimePicker picker;
    for (const Case &c : cases) {
        // Labels a failure with the expected date, since otherwise all five cases would report the
        // same lines.
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        picker.SetDateTimeValue(c.value);
        EXPECT_EQ(picker.DateEdit()->date(), c.date);
        EXPECT_EQ(picker.TimePicker()->time(), c.time);
        // DateValue is expected to be the value truncated toward zero, which gives -1 for -1.25
        // and so agrees with the sign rule of the third case.
        EXPECT_DOUBLE_EQ(picker.DateValue(), std::trunc(c.value));
        // TimeValue is compared with the shown time turned back into a fraction, within half a
        // millisecond, so it must follow what the time child holds.
        EXPECT_NEAR(picker.TimeValue(), c.time.msecsSinceStartOfDay() * kOneMs, kOneMs / 2);
        // The joined value may differ from the input by up to a millisecond, because the time
        // child keeps only whole milliseconds.
        EXPECT_NEAR(picker.DateTimeValue(), c.value, kOneMs);
    }

    picker.SetDateTimeValue(kDay20080517 + 14.5 / 24);
    EXPECT_DOUBLE_EQ(picker.DateValue(), kDay20080517);
    // 0.6041666 is 14.5 / 24 rounded, the fraction for 14:30.
    EXPECT_NEAR(picker.TimeValue(), 0.6041666, 1e-6);
    picker.SetTimeValue(kDay20080517 + 0.25); // only the fraction is taken
    // The day set before stays, so the joined value is that day plus 0.25, which is 06:00 on
    // 2008-05-17.
    EXPECT_DOUBLE_EQ(picker.DateTimeValue(), kDay20080517 + 0.25);
}

TEST(DateTimePicker, StartsAtNow)
{
    // Reads the clock on both sides of construction, so whatever moment the picker takes as now
    // must fall between the two readings.
    const QDateTime before = QDateTime::currentDateTime();
    TexDateTimePicker picker;
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime shown(picker.DateEdit()->date(), picker.TimePicker()->time());
    EXPECT_GE(shown, before.addMSecs(-1));
    EXPECT_LE(shown, after);
    // The date child is also expected to open a calendar popup by default.
    EXPECT_EQ(picker.DateEdit()->calendarPopup(), true);
}

TEST(DateTimePicker, EmptyTextEmptiesBothChildren)
{
    TexDateTimePicker picker;
    picker.SetDateTimeValue(kDay20080517 + 0.5);
    // SetText reports whether the text was taken; an empty string is expected to be taken and to
    // blank both children.
    ASSERT_TRUE(picker.SetText(QString()));
    EXPECT_TRUE(picker.DateEdit()->text().trimmed().isEmpty());
    EXPECT_TRUE(picker.TimePicker()->text().trimmed().isEmpty());
    // An emptied picker is expected to read as 0.0 and to give back an empty Text.
    EXPECT_EQ(picker.DateTimeValue(), 0.0);
    EXPECT_EQ(picker.Text(), QString());

    // A date picked afterwards shows its time again, midnight included.
    picker.SetDateTimeValue(kDay20080517);
    EXPECT_FALSE(picker.TimePicker()->text().trimmed().isEmpty());
}

TEST(DateTimePicker, TextRoundTripsAndRefusesWhatIsNoDate)
{
    TexDateTimePicker picker;
    const TDateTime value = kDay20080517 + (14 * 3600 + 30 * 60 + 17) / 86400.0;
    picker.SetDateTimeValue(value);
    const QString text = picker.Text();
    // Only the year is checked, which leaves the rest of the text's format open.
    EXPECT_TRUE(text.contains(QStringLiteral("2008"))) << text.toStdString();
    // Moves the value elsewhere first, so the check below proves that SetText restored it.
    picker.SetDateTimeValue(1000);
    ASSERT_TRUE(picker.SetText(text));
    EXPECT_NEAR(picker.DateTimeValue(), value, kOneMs);

    // Text that is no date is expected to be refused with false and to leave the value as it was.
    EXPECT_FALSE(picker.SetText(QStringLiteral("not a date")));
    EXPECT_NEAR(picker.DateTimeValue(), value, kOneMs);
}

TEST(DateTimePicker, ArrangesTheChildrenSideBySide)
{
    TexDateTimePicker picker;
    // Without a border the client is the whole widget, which makes the child rectangles exact
    // numbers.
    picker.SetBorderStyle(bsNone);
    picker.resize(201, 15);
    picker.show();
    EXPECT_EQ(picker.height(), 20); // raised to the least height
    // With a width of 201 the date child takes 201 / 2 = 100 pixels from x 0, so its right() is
    // 99; the time child starts at that same 99 and runs 102 pixels to the right edge, 99 + 102 =
    // 201.
    EXPECT_EQ(picker.DateEdit()->geometry(), QRect(0, 0, 100, 20));
    EXPECT_EQ(picker.TimePicker()->geometry(), QRect(99, 0, 102, 20));

    picker.SetBorderStyle(bsSingle);
    picker.resize(201, 30);
    const QRect client = picker.contentsRect();
    // With a border the same split is applied to the contents rectangle: the date child takes half
    // its width, and the time child starts on the date child's right() and ends on the client's
    // right edge.
    EXPECT_EQ(picker.DateEdit()->geometry(), QRect(client.left(), client.top(), client.width() / 2, client.height()));
    EXPECT_EQ(picker.TimePicker()->geometry().left(), picker.DateEdit()->geometry().right());
    EXPECT_EQ(picker.TimePicker()->geometry().right(), client.right());
}

TEST(DateTimePicker, PassesChildKeysOnAndFocusesTheDate)
{
    QWidget window;
    // The picker is parented to a window so that showing and activating the window lets it take
    // real keyboard focus.
    auto *picker = new TexDateTimePicker(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    picker->setFocus();
    // Focusing the picker is expected to hand the focus on to its date child.
    EXPECT_EQ(QApplication::focusWidget(), picker->DateEdit());

    // Spies on the picker's own key signals, to check that a key sent to a child is passed on by
    // the picker.
    QSignalSpy keyDown(picker, &TexDateTimePicker::OnKeyDown);
    QSignalSpy keyPress(picker, &TexDateTimePicker::OnKeyPress);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QApplication::sendEvent(picker->TimePicker(), &key);
    ASSERT_EQ(keyDown.count(), 1);
    // The first argument is expected to be the child that got the key and the second the key code;
    // for OnKeyPress the second is the typed text.
    EXPECT_EQ(keyDown.at(0).at(0).value<QObject *>(), picker->TimePicker());
    EXPECT_EQ(keyDown.at(0).at(1).toInt(), int(Qt::Key_5));
    ASSERT_EQ(keyPress.count(), 1);
    EXPECT_EQ(keyPress.at(0).at(1).toString(), QStringLiteral("5"));
}
