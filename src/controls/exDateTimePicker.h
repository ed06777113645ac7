#pragma once

#include "controls/VXCommon.h"

#include <QDateTime>

class QDateEdit;
class QTimeEdit;

// Days since 1899-12-30 in local wall time; the fraction is the time of day. Before that day the sign belongs
// to the day count only (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

namespace vimbrel::controls {

// Edits one date and time as a date edit with a drop-down calendar beside a time picker; the date edit takes
// the left half. Either may be empty (Text ""), which reads as 0. Main thread.
class TexDateTimePicker : public TVXSkinedControl {
    Q_OBJECT
public:
    // Starts at today's date and the current time.
    explicit TexDateTimePicker(QWidget *parent = nullptr);

    // The whole-day part of the date edit (0 while it is empty).
    TDateTime DateValue() const;
    void SetDateValue(TDateTime value);
    // The time of day of the time picker as a fraction of a day, to the millisecond.
    TDateTime TimeValue() const;
    void SetTimeValue(TDateTime value);
    TDateTime DateTimeValue() const;
    void SetDateTimeValue(TDateTime value);

    // The value as the locale writes a short date and time; empty while the date edit is empty.
    QString Text() const;
    // An empty text empties both children. Otherwise the text is read by the locale's rules (short or long date
    // and time, or a date alone); false, with nothing changed, when it is not a date and time.
    bool SetText(const QString &value);

    QDateEdit *DateEdit() const { return m_dateEdit; }
    QTimeEdit *TimePicker() const { return m_timePicker; }

    // Splitting and joining a TDateTime; the time of day is kept to the millisecond.
    static QDate DatePart(TDateTime value);
    static QTime TimePart(TDateTime value);
    static TDateTime Join(const QDate &date, const QTime &time);
    // The locale's short date (four-digit year) and time with seconds; the time is left out at midnight.
    static QString DateTimeText(TDateTime value);
    // Reads a date and time as DateTimeText writes it, or by the locale's short or long formats, or a date alone.
    static bool ParseDateTime(const QString &text, TDateTime &value);

signals:
    // Key events of either child, passed on with the child as sender; the child still handles the key.
    void OnKeyDown(QObject *sender, int key, Qt::KeyboardModifiers modifiers);
    void OnKeyPress(QObject *sender, const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void PaintControl(QImage &picture) override;

private:
    void Arrange();
    void SetEmpty();
    bool IsDateEmpty() const;

    QDateEdit *m_dateEdit;
    QTimeEdit *m_timePicker;
};

} // namespace vimbrel::controls
