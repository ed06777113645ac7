/*
 * Converts between the text forms that EXIF and IPTC fields store and the TDateTime day count, and
 * builds display texts for other stored values. Parsing uses small digit-run helpers: a part is
 * read only when every character is a decimal digit. Out-of-range parts are clamped before the
 * date is checked as a whole. Formatting writes fixed-width, zero-padded fields as Latin-1 bytes.
 * The display texts use the default locale's number format with the unit words of ExifUnitTexts.
 * The functions hold no state of their own and can be called in any order.
 */
#include "mainwindow/metadata/MetadataValues.h"

#include "controls/exDateTimePicker.h"
#include "core/MetadataTables.h"

#include <QDateTime>
#include <QLocale>
#include <QStringDecoder>
#include <QTimeZone>

#include <array>
#include <cmath>

using vimbrel::controls::TexDateTimePicker;

namespace vimbrel::metadata {

namespace {

// A part that is all decimal digits (a sign is refused too: EXIF writes none).
std::optional<int> decimal(QStringView text)
{
    // More than nine digits could overflow int, so such a part is refused rather than read; an
    // empty part is refused as well.
    if (text.isEmpty() || text.size() > 9) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    // Every character was checked, so the text is plain digits that fit an int; leading zeros are
    // fine, "07" gives 7.
    return text.toInt();
}

// -1 stands for a part that was not found and counts as above every limit.
int limited(int value, int low, int high, int above)
{
    // Negative (a missing part) or above high gives the caller's substitute, and below low gives
    // low: for a day, -1 and 45 both give 28 and 0 gives 1.
    if (value < 0 || value > high) {
        return above;
    }
    return value < low ? low : value;
}

QString number(double value, int decimals)
{
    // A default-constructed QLocale follows the default locale, so the decimal separator matches
    // it.
    return QLocale().toString(value, 'f', decimals);
}

TDateTime dateOf(int year, int month, int day)
{
    const QDate date(year, month, day);
    // An impossible date such as February 30 gives 0 instead of a shifted day.
    return date.isValid() ? TexDateTimePicker::Join(date, QTime(0, 0)) : 0;
}

// Three decimal parts at the start of a text, the first `firstWidth` digits long and the others two.
std::optional<std::array<int, 3>> threeParts(const QString &text, int firstWidth)
{
    // The text needs the first part plus two two-digit parts, e.g. "20240115" with width 4 gives
    // 2024, 1, 15; anything after them, such as an IPTC zone suffix, is not read.
    if (text.size() < firstWidth + 4) {
        return std::nullopt;
    }
    const auto first = decimal(QStringView(text).mid(0, firstWidth));
    const auto second = decimal(QStringView(text).mid(firstWidth, 2));
    const auto third = decimal(QStringView(text).mid(firstWidth + 2, 2));
    if (!first || !second || !third) {
        return std::nullopt;
    }
    return std::array<int, 3> { *first, *second, *third };
}

} // namespace

std::optional<TDateTime> ParseExifDateTime(const QString &text)
{
    // A text shorter than the 19 characters of the full form gives the zero day count rather than
    // no value.
    if (text.size() < 19) {
        return TDateTime(0);
    }
    // The separators in order follow the year, month, day, hour and minute; the seconds come after
    // the last one.
    static constexpr std::array<char16_t, 5> separators { u':', u':', u' ', u':', u':' };
    std::array<int, 6> parts {};
    qsizetype pos = 0;
    for (std::size_t i = 0; i < separators.size(); ++i) {
        const qsizetype end = text.indexOf(QChar(separators[i]), pos);
        // A missing separator marks its part -1, and the next search starts again at the text's
        // beginning.
        if (end < 0) {
            parts[i] = -1;
            pos = 0;
            continue;
        }
        // The part is everything between the previous separator and this one, so a one-digit month
        // such as "1" is read too.
        const std::optional<int> part = decimal(QStringView(text).mid(pos, end - pos));
        if (!part) {
            return std::nullopt;
        }
        parts[i] = *part;
        pos = end + 1;
    }
    // Only the two characters after the last separator are read as seconds; anything after them is
    // ignored.
    const std::optional<int> seconds = decimal(QStringView(text).mid(pos, 2));
    if (!seconds) {
        return std::nullopt;
    }
    parts[5] = *seconds;

    // The substitutes are each field's highest value, except the day, which falls back to 28 so
    // that the date exists in every month.
    const int year = limited(parts[0], 1, 9999, 9999);
    const int month = limited(parts[1], 1, 12, 12);
    const int day = limited(parts[2], 1, 31, 28);
    const int hour = limited(parts[3], 0, 23, 23);
    const int minute = limited(parts[4], 0, 59, 59);
    const int second = limited(parts[5], 0, 59, 59);
    // Clamping keeps each field in range but not the combination: "2023:02:30" passes as day 30
    // and fails here.
    const QDate date(year, month, day);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return TexDateTimePicker::Join(date, QTime(hour, minute, second));
}

QByteArray FormatExifDateTime(TDateTime value)
{
    const QDate date = TexDateTimePicker::DatePart(value);
    const QTime time = TexDateTimePicker::TimePart(value);
    // Each field is padded with zeros to its width, e.g. "2024:01:05 09:03:00"; only digits,
    // colons and a space occur, so toLatin1 loses nothing.
    return QStringLiteral("%1:%2:%3 %4:%5:%6")
        .arg(date.year(), 4, 10, QChar(u'0'))
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(time.hour(), 2, 10, QChar(u'0'))
        .arg(time.minute(), 2, 10, QChar(u'0'))
        .arg(time.second(), 2, 10, QChar(u'0'))
        .toLatin1();
}

TDateTime ParseIptcDate(const QString &text)
{
    const auto parts = threeParts(text, 4);
    // E.g. "20240115" gives January 15 at midnight; a non-digit part or an impossible date gives
    // 0.
    return parts ? dateOf((*parts)[0], (*parts)[1], (*parts)[2]) : 0;
}

TDateTime ParseIptcTime(const QString &text)
{
    const auto parts = threeParts(text, 2);
    // QTime::isValid refuses hours over 23 and minutes or seconds over 59, so "250000" gives 0.
    if (!parts || !QTime::isValid((*parts)[0], (*parts)[1], (*parts)[2], 0)) {
        return 0;
    }
    // 1899-12-30 is the origin of the day count, so the result carries only the time of day.
    return TexDateTimePicker::Join(QDate(1899, 12, 30), QTime((*parts)[0], (*parts)[1], (*parts)[2]));
}

QByteArray FormatIptcDate(TDateTime value)
{
    return TexDateTimePicker::DatePart(value).toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

QByteArray FormatIptcTime(TDateTime value, int utcOffsetSeconds)
{
    // The offset is taken in whole minutes with the sign apart: -19800 seconds gives 330 minutes
    // and so "-0530"; leftover seconds are dropped.
    const int minutes = std::abs(utcOffsetSeconds) / 60;
    return (TexDateTimePicker::TimePart(value).toString(QStringLiteral("HHmmss"))
        + (utcOffsetSeconds >= 0 ? u'+' : u'-')
        + QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0')))
        .toLatin1();
}

int StandardUtcOffsetSeconds()
{
    return QTimeZone::systemTimeZone().standardTimeOffset(QDateTime::currentDateTime());
}

QString VersionText(const QByteArray &stored, bool flashPix)
{
    QByteArray digits = stored;
    // Undefined-typed fields come as their bytes in decimal.
    if (stored.contains(' ')) {
        digits.clear();
        for (const QByteArray &byte : stored.split(' ')) {
            bool ok = false;
            const int code = byte.toInt(&ok);
            // Each space-separated piece is one character code; a piece that is not a number from
            // 1 to 127, including the empty piece of a doubled space, returns the stored text
            // unchanged.
            if (!ok || code <= 0 || code > 127) {
                return QString::fromLatin1(stored);
            }
            digits.append(char(code));
        }
    }
    QString text = QString::fromLatin1(digits);
    // A single character has no second place to put the dot after, so it is returned as stored.
    if (text.size() < 2) {
        return text;
    }
    // "0220" becomes "02.20"; the zero removed next sits at index 4 for EXIF (giving "02.2") or at
    // index 3 for FlashPix, where "0100" gives "01.0".
    text.insert(2, u'.');
    const qsizetype zeroAt = flashPix ? 3 : 4;
    if (text.size() > zeroAt && text.at(zeroAt) == u'0') {
        text.remove(zeroAt, 1);
    }
    // A leading zero of the major number goes last: "02.2" ends as "2.2" and "01.0" as "1.0".
    if (text.startsWith(u'0')) {
        text.remove(0, 1);
    }
    return text;
}

QStringList SplitIptcList(const QString &text)
{
    // "a; b;" gives "a" and "b", and "a;;b" keeps its empty middle piece; an empty text gives an
    // empty list, since its one piece is an empty last piece.
    QStringList pieces = text.split(u';');
    if (!pieces.isEmpty() && pieces.last().trimmed().isEmpty()) {
        pieces.removeLast();
    }
    for (QString &piece : pieces) {
        piece = piece.trimmed();
    }
    return pieces;
}

QString TextOfBytes(const QByteArray &bytes)
{
    // Stateless decoding makes hasError report any invalid sequence in the whole buffer. The text
    // then falls back to Latin-1, which maps every byte to one character.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QString ExposureTimeText(double value)
{
    // The negated test also turns NaN into an empty text.
    if (!(value > 0)) {
        return {};
    }
    // Long exposures would read "1/0 s" as a fraction.
    if (value >= 1) {
        return QLocale().toString(value, 'g', 3) + u' ' + ExifUnitTexts.Seconds;
    }
    // Below one second the reciprocal is rounded to a whole number: 0.004 gives 1/250 followed by
    // the seconds unit.
    return QStringLiteral("1/") + number(1 / value, 0) + u' ' + ExifUnitTexts.Seconds;
}

QString FNumberText(double value)
{
    return value > 0 ? ExifUnitTexts.FNumber + u'/' + number(value, 1) : QString();
}

QString ShutterSpeedText(double value)
{
    if (!(value > 0)) {
        return {};
    }
    // The value is read as an APEX time value, the exposure being 1/2^value seconds: 8 gives 8.00
    // EV with 1/256.0.
    return number(value, 2) + u' ' + ExifUnitTexts.ExposureValue + QStringLiteral(" (1/")
        + number(std::pow(2.0, value), 1) + u' ' + ExifUnitTexts.Seconds + u')';
}

QString ApertureText(double value)
{
    if (!(value > 0)) {
        return {};
    }
    // As an APEX aperture value, the f-number is √2 raised to the value: 4 gives f/4.0.
    return number(value, 2) + u' ' + ExifUnitTexts.ExposureValue + QStringLiteral(" (") + ExifUnitTexts.FNumber + u'/'
        + number(std::pow(std::sqrt(2.0), value), 1) + u')';
}

QString ExposureBiasText(double value)
{
    // Only a positive bias gives a text; zero and negative biases give an empty one.
    return value > 0 ? number(value, 2) + u' ' + ExifUnitTexts.ExposureValue : QString();
}

QString FocalLengthText(double value)
{
    return value > 0 ? number(value, 2) + u' ' + ExifUnitTexts.Millimeters : QString();
}

QString FocusDistanceText(double value)
{
    return value > 0 ? number(value, 2) + u' ' + ExifUnitTexts.Meters : QString();
}

QString IsoSpeedText(int value)
{
    return value >= 1 ? ExifUnitTexts.Iso + u' ' + QString::number(value) : QString();
}

QString FocalLength35Text(int value)
{
    return value >= 1 ? QString::number(value) + u' ' + ExifUnitTexts.Millimeters : QString();
}

} // namespace vimbrel::metadata
