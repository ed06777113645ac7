/*
 * Keeps the unit texts used when EXIF values are written out in the interface language, and holds
 * the table of IPTC fields the editor offers. A static table records the English defaults of the
 * six unit texts at start-up; LoadExifUnitTexts then fills the shared ExifUnitTexts from the
 * loaded language file, and ClearExifUnitTexts empties it.
 */
#include "core/MetadataTables.h"

#include "core/Language.h"

TExifUnitTexts ExifUnitTexts;

namespace {

// Recorded when the program starts, so the English language file lists these texts even before any
// lookup runs; the ids and texts must match those in LoadExifUnitTexts, since the first default
// recorded for an id stays.
const LangTextTable kTexts { { kLangStrings, 43, QStringLiteral("s") }, { kLangStrings, 44, QStringLiteral("f") },
    { kLangStrings, 45, QStringLiteral("EV") }, { kLangStrings, 46, QStringLiteral("mm") },
    { kLangStrings, 47, QStringLiteral("meters") }, { kLangStrings, 85, QStringLiteral("ISO") } };

} // namespace

void LoadExifUnitTexts()
{
    // Each text is looked up anew, so calling this after a language is loaded makes the units
    // follow it; an id the file lacks gives the English default.
    ExifUnitTexts.Seconds = GetLangText(kLangStrings, 43, QStringLiteral("s"));
    ExifUnitTexts.FNumber = GetLangText(kLangStrings, 44, QStringLiteral("f"));
    ExifUnitTexts.ExposureValue = GetLangText(kLangStrings, 45, QStringLiteral("EV"));
    ExifUnitTexts.Millimeters = GetLangText(kLangStrings, 46, QStringLiteral("mm"));
    ExifUnitTexts.Meters = GetLangText(kLangStrings, 47, QStringLiteral("meters"));
    ExifUnitTexts.Iso = GetLangText(kLangStrings, 85, QStringLiteral("ISO"));
}

void ClearExifUnitTexts()
{
    ExifUnitTexts = {};
}

// Every entry lies in IIM record 2, the application record.
const std::array<TIPTCItem, kIPTCFieldCount> IPTCFieldTable { {
    { 2, 120, u"Caption" },
    { 2, 122, u"Writer" },
    { 2, 40, u"Special instructions" },
    { 2, 25, u"Keywords" },
    { 2, 10, u"Urgency" },
    { 2, 15, u"Category" },
    { 2, 20, u"Supplemental categories" },
    { 2, 116, u"Copyright notice" },
    { 2, 80, u"By-line" },
    { 2, 85, u"By-line title" },
    { 2, 110, u"Credit" },
    { 2, 115, u"Source" },
    { 2, 5, u"Object name" },
    { 2, 55, u"Date created (CCYYMMDD)" },
    { 2, 60, u"Time created (HHMMSS\u00B1HHMM)" },
    { 2, 30, u"Release date (CCYYMMDD)" },
    { 2, 35, u"Release time (HHMMSS\u00B1HHMM)" },
    { 2, 90, u"City" },
    { 2, 95, u"Province/state" },
    { 2, 100, u"Country code" },
    { 2, 101, u"Country name" },
    { 2, 103, u"Original transmission reference" },
    { 2, 7, u"Edit status" },
    { 2, 75, u"Object cycle (a=morning, b=evening, c=both)" },
    { 2, 22, u"Fixture identifier" },
    { 2, 65, u"Originating program" },
    { 2, 45, u"Reference Service" },
    { 2, 47, u"Reference Date (CCYYMMDD)" },
    { 2, 50, u"Reference Number" },
    { 2, 70, u"Program Version" },
    { 2, 130, u"Image Type" },
} };
