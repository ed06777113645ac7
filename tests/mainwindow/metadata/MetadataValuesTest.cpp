/*
 * Checks the conversions behind the metadata editors: EXIF and IPTC date and time texts to and
 * from TDateTime, version and keyword texts, byte decoding, and the unit texts for exposure
 * values. Expected values come from at(), which joins a date and a time as the date picker does.
 */
#include "controls/exDateTimePicker.h"
#include "core/MetadataTables.h"
#include "mainwindow/metadata/MetadataValues.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace vimbrel::metadata;
using vimbrel::controls::TexDateTimePicker;

namespace {

// Joins a date and a time as the picker does; time fields default to midnight.
TDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return TexDateTimePicker::Join(QDate(year, month, day), QTime(hour, minute, second));
}

} // namespace

TEST(MetadataValues, ExifDateTimesAreReadWithTheirLimits)
{
    struct Case {
        const char *text;
        std::optional<TDateTime> expected;
    };
    // Out-of-range fields are clamped, not rejected: all zeros give 0001-01-01, and 13, 32, 24,
    // 60, 61 become month 12, day 28 and 23:59:59. Short text gives TDateTime(0); wrong
    // separators, bad digits or an impossible day give no value.
    const Case cases[] = {
        { "2008:05:17 14:30:05", at(2008, 5, 17, 14, 30, 5) },
        { "0000:00:00 00:00:00", at(1, 1, 1) },
        { "2008:13:32 24:60:61", at(2008, 12, 28, 23, 59, 59) },
        { "2008:05:17", TDateTime(0) }, // shorter than 19 characters
        // No blank after the day: the day is -1 (28) and the reading restarts at the first character.
        { "2008:05:17T14:30:05", at(2008, 5, 28, 23, 5, 17) },
        { "2008-05-17 14-30-05x", std::nullopt },
        { "2008:02:30 10:00:00", std::nullopt }, // no such day
        { "20x8:05:17 14:30:05", std::nullopt },
        { "2008:05:17 14:30:5x", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseExifDateTime(QString::fromLatin1(c.text)), c.expected);
    }
    // Every field is padded to two digits.
    EXPECT_EQ(FormatExifDateTime(at(2008, 5, 17, 4, 3, 2)), "2008:05:17 04:03:02");
}

TEST(MetadataValues, IptcDatesAndTimesWithTheZoneOffset)
{
    EXPECT_EQ(ParseIptcDate(QStringLiteral("20080517")), at(2008, 5, 17));
    // Short text and an impossible day give 0.
    EXPECT_EQ(ParseIptcDate(QStringLiteral("2008051")), 0);
    EXPECT_EQ(ParseIptcDate(QStringLiteral("20080230")), 0);
    // A time alone lands on 1899-12-30, and the zone offset is not applied.
    EXPECT_EQ(ParseIptcTime(QStringLiteral("143005+0100")), at(1899, 12, 30, 14, 30, 5));
    // 60 minutes gives 0, as does text one digit short.
    EXPECT_EQ(ParseIptcTime(QStringLiteral("146005")), 0);
    EXPECT_EQ(ParseIptcTime(QStringLiteral("14300")), 0);

    const TDateTime when = at(2008, 5, 17, 14, 30, 5);
    EXPECT_EQ(FormatIptcDate(when), "20080517");
    EXPECT_EQ(FormatIptcTime(when, 3600), "143005+0100");
    EXPECT_EQ(FormatIptcTime(when, 0), "143005+0000");
    // The offset is in seconds: -(5×3600 + 30×60) = -19800 gives "-0530".
    EXPECT_EQ(FormatIptcTime(when, -(5 * 3600 + 30 * 60)), "143005-0530");
}

TEST(MetadataValues, VersionsKeywordsAndStoredBytes)
{
    // The minor part drops a trailing zero, so "0220" becomes "2.2", but keeps at least one digit,
    // so "0100" becomes "1.0".
    EXPECT_EQ(VersionText("0220", false), "2.2");
    EXPECT_EQ(VersionText("0221", false), "2.21");
    EXPECT_EQ(VersionText("0100", false), "1.0");
    EXPECT_EQ(VersionText("48 50 51 48", false), "2.3"); // undefined-typed bytes
    EXPECT_EQ(VersionText("0100", true), "1.0");

    // Entries are trimmed and inner empty ones kept, a trailing separator adds nothing, and empty
    // text gives no entries.
    EXPECT_EQ(SplitIptcList(QStringLiteral("a; b ;;c")), QStringList({ "a", "b", "", "c" }));
    EXPECT_EQ(SplitIptcList(QStringLiteral("a;")), QStringList({ "a" }));
    EXPECT_EQ(SplitIptcList(QString()), QStringList());

    EXPECT_EQ(TextOfBytes("caf\xc3\xa9"), QStringLiteral("café"));
    // The lone 0xE9 byte, not valid UTF-8, still reads as é.
    EXPECT_EQ(TextOfBytes("caf\xe9"), QStringLiteral("café"));
}

TEST(MetadataValues, ValueTextsUseTheUnitTextsAndStayEmptyBelowOne)
{
    QLocale::setDefault(QLocale::c());
    LoadExifUnitTexts();
    EXPECT_EQ(ExposureTimeText(0.004), "1/250 s");
    EXPECT_EQ(ExposureTimeText(2), "2 s");
    EXPECT_EQ(FNumberText(2.8), "f/2.8");
    // 8 EV is 1/2^8 = 1/256 s, and 3 EV is f/(√2)^3 ≈ 2.8.
    EXPECT_EQ(ShutterSpeedText(8), "8.00 EV (1/256.0 s)");
    EXPECT_EQ(ApertureText(3), "3.00 EV (f/2.8)");
    EXPECT_EQ(ExposureBiasText(0.33), "0.33 EV");
    EXPECT_EQ(FocalLengthText(50), "50.00 mm");
    EXPECT_EQ(FocusDistanceText(1.5), "1.50 meters");
    EXPECT_EQ(IsoSpeedText(200), "ISO 200");
    EXPECT_EQ(FocalLength35Text(75), "75 mm");
    // Zero and negative values give empty text for these four formats.
    for (const auto &format : { ExposureTimeText, FNumberText, ExposureBiasText, ApertureText }) {
        EXPECT_EQ(format(0), QString());
        EXPECT_EQ(format(-0.33), QString());
    }
    EXPECT_EQ(IsoSpeedText(0), QString());

    // The decimal separator follows the default locale; C is restored so later tests keep "2.8".
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(FNumberText(2.8), "f/2,8");
    QLocale::setDefault(QLocale::c());
}
