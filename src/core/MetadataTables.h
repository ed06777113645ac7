#pragma once

#include <QString>
#include <QStringView>

#include <array>

// The unit texts with which EXIF values are written out; they follow the interface language. Main thread.
struct TExifUnitTexts {
    QString Seconds; // exposure time
    QString FNumber; // aperture prefix
    QString ExposureValue;
    QString Millimeters; // focal lengths
    QString Meters; // GPS altitude
    QString Iso; // ISO speed
};
extern TExifUnitTexts ExifUnitTexts;

// Reads the six texts from the current language (Strings 43 to 47 and 85).
void LoadExifUnitTexts();
// Clears the texts (shut-down).
void ClearExifUnitTexts();

// One IPTC field that the IPTC editor shows and writes: IIM record, dataset and English field name.
struct TIPTCItem {
    int RecordNumber;
    int DataSetNumber;
    QStringView Name;
};

inline constexpr int kIPTCFieldCount = 31;
// The fields in editor order; every value is handled as text.
extern const std::array<TIPTCItem, kIPTCFieldCount> IPTCFieldTable;
