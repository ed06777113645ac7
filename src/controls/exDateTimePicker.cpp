/*
 * Shows a TDateTime (days since 1899-12-30, with the time of day as the fraction) as a date edit
 * beside a time edit, and converts between that number, QDate and QTime, and locale text. The date
 * edit's minimum day marks "no date" and reads as blank through the special value text. The time
 * edit reads as blank at its minimum only after SetEmpty, until a real date is picked or a time is
 * set. DatePart, TimePart and Join do all the splitting and joining, so Text, SetText and the
 * value accessors agree.
 */
#include "controls/exDateTimePicker.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTimeEdit>

#include <cmath>

namespace vimbrel::controls {

namespace {

// Arrange gives both editors the full client height, so this is also their smallest height.
constexpr int kMinHeight = 20;
constexpr double kMsecsPerDay = 86400000.0;
// Day zero of TDateTime: DatePart(0) is this day, and Join of this day at midnight is 0.
const QDate kEpoch(1899, 12, 30);
// The earliest day a date edit holds stands for "no date"; stored dates start there too.
const QDate kEmptyDate(100, 1, 1);
// Shown instead of the earliest day and of a cleared time; a blank so the box reads as empty.
const QString kEmptyText = QStringLiteral(" ");

// The locale's short formats with four-digit years and seconds, so no part of a stored value is cut off.
QString dateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // For example, a short format "dd.MM.yy" becomes "dd.MM.yyyy", while a format that already has
    // "yyyy" is kept.
    if (!format.contains(QLatin1String("yyyy"))) {
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    }
    return format;
}

QString timeFormat()
{
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // For example, "HH:mm" becomes "HH:mm:ss" and "h:mm AP" becomes "h:mm:ss AP"; a format that
    // already has seconds is kept.
    if (!format.contains(QLatin1String("ss"))) {
        format.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    }
    return format;
}

} // namespace

TexDateTimePicker::TexDateTimePicker(QWidget *parent)
    : TVXSkinedControl(parent)
    , m_dateEdit(new QDateEdit(this))
    , m_timePicker(new QTimeEdit(this))
{
    SkinData().setSection(QStringLiteral("EDIT"));
    setMinimumHeight(kMinHeight);
    m_dateEdit->setObjectName(QStringLiteral("dateEdit"));
    m_timePicker->setObjectName(QStringLiteral("timePicker"));
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->setDisplayFormat(dateFormat());
    // The minimum is the empty marker, so the special value text below is shown exactly when the
    // date equals kEmptyDate.
    m_dateEdit->setDateRange(kEmptyDate, QDate(9999, 12, 31));
    m_dateEdit->setSpecialValueText(kEmptyText);
    m_timePicker->setDisplayFormat(timeFormat());
    // Both children report their key presses through eventFilter; the geometry set here holds only
    // until Arrange runs at the end.
    for (QWidget *child : { static_cast<QWidget *>(m_dateEdit), static_cast<QWidget *>(m_timePicker) }) {
        child->setGeometry(0, 0, child->width(), height());
        child->installEventFilter(this);
    }
    // Once the user picks a date, the time shows again even at midnight.
    connect(m_dateEdit, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (date != kEmptyDate) {
            m_timePicker->setSpecialValueText(QString());
        }
    });
    // Giving the picker focus puts it on the date edit.
    setFocusProxy(m_dateEdit);
    const QDateTime now = QDateTime::currentDateTime();
    SetDateValue(kEpoch.daysTo(now.date()));
    // For example, 18:00 gives 0.75.
    SetTimeValue(now.time().msecsSinceStartOfDay() / kMsecsPerDay);
    Arrange();
}

QDate TexDateTimePicker::DatePart(TDateTime value)
{
    // Truncation toward zero keeps the day of negative values: -1.25 gives -1, which is
    // 1899-12-29.
    return kEpoch.addDays(static_cast<qint64>(std::trunc(value)));
}

QTime TexDateTimePicker::TimePart(TDateTime value)
{
    // fabs makes the fraction of a negative value count forward from midnight: -1.25 gives 0.25,
    // which is 06:00.
    const double fraction = std::fabs(value - std::trunc(value));
    // A fraction that rounds to a whole day is the last millisecond of the day, never midnight of the same day.
    const qint64 msecs = std::min<qint64>(std::llround(fraction * kMsecsPerDay), qint64(kMsecsPerDay) - 1);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs));
}

TDateTime TexDateTimePicker::Join(const QDate &date, const QTime &time)
{
    const double days = static_cast<double>(kEpoch.daysTo(date));
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / kMsecsPerDay : 0.0;
    // Mirrors TimePart: before the epoch the fraction is subtracted, so 1899-12-29 06:00 gives -1
    // - 0.25 = -1.25; an invalid time counts as midnight.
    return days >= 0 ? days + fraction : days - fraction;
}

bool TexDateTimePicker::IsDateEmpty() const
{
    return m_dateEdit->date() == kEmptyDate;
}

TDateTime TexDateTimePicker::DateValue() const
{
    // Whole days only; the empty date and the epoch day both give 0.
    return IsDateEmpty() ? 0.0 : static_cast<double>(kEpoch.daysTo(m_dateEdit->date()));
}

void TexDateTimePicker::SetDateValue(TDateTime value)
{
    m_dateEdit->setDate(DatePart(value));
}

TDateTime TexDateTimePicker::TimeValue() const
{
    // Read even while the date is empty; for example, 06:00 gives 0.25.
    return m_timePicker->time().msecsSinceStartOfDay() / kMsecsPerDay;
}

void TexDateTimePicker::SetTimeValue(TDateTime value)
{
    // Clearing the special text makes a midnight time visible again after SetEmpty.
    m_timePicker->setSpecialValueText(QString());
    m_timePicker->setTime(TimePart(value));
}

TDateTime TexDateTimePicker::DateTimeValue() const
{
    // With no date, only the time picker's fraction is returned, so the result lies in [0, 1).
    if (IsDateEmpty()) {
        return TimeValue();
    }
    return Join(m_dateEdit->date(), m_timePicker->time());
}

void TexDateTimePicker::SetDateTimeValue(TDateTime value)
{
    // Date first, then time, both from the same value; SetTimeValue also undoes the blank time
    // that SetEmpty leaves.
    SetDateValue(value);
    SetTimeValue(value);
}

QString TexDateTimePicker::DateTimeText(TDateTime value)
{
    const QDate date = DatePart(value);
    const QTime time = TimePart(value);
    const QLocale locale;
    QString text = locale.toString(date, dateFormat());
    // For example, 1.5 gives 1899-12-31 followed by 12:00:00 in the locale's format, while 1.0
    // gives the date alone.
    if (time.msecsSinceStartOfDay() != 0) {
        text += QLatin1Char(' ') + locale.toString(time, timeFormat());
    }
    return text;
}

bool TexDateTimePicker::ParseDateTime(const QString &text, TDateTime &value)
{
    const QLocale locale;
    const QString trimmed = text.trimmed();
    // Tried in this order: the exact form DateTimeText writes, this date format alone at midnight,
    // the locale's short and then long date-time, and last the locale's short date at midnight.
    // The first valid result wins.
    QDateTime parsed = locale.toDateTime(trimmed, dateFormat() + QLatin1Char(' ') + timeFormat());
    if (!parsed.isValid()) {
        parsed = QDateTime(locale.toDate(trimmed, dateFormat()), QTime(0, 0));
    }
    for (const QLocale::FormatType type : { QLocale::ShortFormat, QLocale::LongFormat }) {
        if (!parsed.isValid()) {
            parsed = locale.toDateTime(trimmed, type);
        }
    }
    if (!parsed.isValid()) {
        parsed = QDateTime(locale.toDate(trimmed, QLocale::ShortFormat), QTime(0, 0));
    }
    // Days at or before the empty marker are refused, since setting them would make the control
    // read as empty.
    if (!parsed.isValid() || parsed.date() <= kEmptyDate) {
        return false;
    }
    value = Join(parsed.date(), parsed.time());
    return true;
}

QString TexDateTimePicker::Text() const
{
    // An empty date gives an empty text even when the time picker holds a time.
    return IsDateEmpty() ? QString() : DateTimeText(DateTimeValue());
}

void TexDateTimePicker::SetEmpty()
{
    m_dateEdit->setDate(kEmptyDate);
    // The special text is set before the time moves to its minimum, so the time picker shows blank
    // just as the date edit does.
    m_timePicker->setSpecialValueText(kEmptyText);
    m_timePicker->setTime(m_timePicker->minimumTime());
}

bool TexDateTimePicker::SetText(const QString &value)
{
    if (value.isEmpty()) {
        SetEmpty();
        return true;
    }
    TDateTime parsed = 0;
    // value is written only by ParseDateTime on success, so a failed parse leaves both children
    // unchanged.
    if (!ParseDateTime(value, parsed)) {
        return false;
    }
    SetDateTimeValue(parsed);
    return true;
}

void TexDateTimePicker::resizeEvent(QResizeEvent *event)
{
    TVXSkinedControl::resizeEvent(event);
    Arrange();
}

void TexDateTimePicker::Arrange()
{
    const QRect client = contentsRect();
    const int half = client.width() / 2;
    m_dateEdit->setGeometry(client.left(), client.top(), half, client.height());
    // For example, a 200-pixel client gives the date edit x 0 to 99 and the time picker x 99 to
    // 199, so the two overlap by one pixel column.
    const int timeLeft = half - 1;
    m_timePicker->setGeometry(client.left() + timeLeft, client.top(), client.width() - timeLeft, client.height());
}

bool TexDateTimePicker::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_dateEdit || watched == m_timePicker) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Every key press of either child is reported; OnKeyPress follows only for keys that
        // produce text.
        emit OnKeyDown(watched, key->key(), key->modifiers());
        if (!key->text().isEmpty()) {
            emit OnKeyPress(watched, key->text());
        }
    }
    // Returning the base result rather than true lets the child still handle the key.
    return TVXSkinedControl::eventFilter(watched, event);
}

void TexDateTimePicker::PaintControl(QImage &picture)
{
    // The skin's picture of an edit box is taken from just inside its frame.
    PaintBackground(picture, QPoint(2, 1));
}

} // namespace vimbrel::controls
