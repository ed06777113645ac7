#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Days since 1899-12-30 in local wall time; the fraction is the time of day.
using TDateTime = double;

namespace vimbrel::metadata {

// "yyyy:mm:dd hh:nn:ss" as EXIF stores it. Shorter than 19 characters gives 0; a missing separator gives the
// part -1, which the limits turn into its highest value. Nothing when a part is not a decimal number or the day
// does not exist in its month.
std::optional<TDateTime> ParseExifDateTime(const QString &text);
// The EXIF form of a date-time, with colons whatever the locale.
QByteArray FormatExifDateTime(TDateTime value);

// "CCYYMMDD" and "HHMMSS[+-HHMM]" (the zone is ignored); 0 when short or invalid.
TDateTime ParseIptcDate(const QString &text);
TDateTime ParseIptcTime(const QString &text);
// "yyyymmdd", and "hhnnss" with the zone offset "+HHMM" / "-HHMM" (zero counts as "+").
QByteArray FormatIptcDate(TDateTime value);
QByteArray FormatIptcTime(TDateTime value, int utcOffsetSeconds);
// The system zone's offset from UTC in standard time (daylight saving not applied).
int StandardUtcOffsetSeconds();

// An EXIF version field ("0220", or its bytes as decimal numbers "48 50 50 48") as a version number: "2.2".
// flashPix drops the zero of FlashPix's fourth place instead of EXIF's fifth.
QString VersionText(const QByteArray &stored, bool flashPix);

// The text of a multi-valued IPTC row split into the datasets to write: pieces at ";" trimmed of blanks, an empty
// piece between two ";" kept, an empty last piece dropped.
QStringList SplitIptcList(const QString &text);

// Stored bytes as text: UTF-8 when they are valid UTF-8, else Latin-1.
QString TextOfBytes(const QByteArray &bytes);

// The texts of EXIF values, with the locale's decimal separator and the language's unit texts; empty for a real
// of 0 or less or an integer below 1.
QString ExposureTimeText(double value);
QString FNumberText(double value);
QString ShutterSpeedText(double value);
QString ApertureText(double value);
QString ExposureBiasText(double value);
QString FocalLengthText(double value);
QString FocusDistanceText(double value);
QString IsoSpeedText(int value);
QString FocalLength35Text(int value);

} // namespace vimbrel::metadata
