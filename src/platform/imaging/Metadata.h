#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace vimbrel::imaging {

// One EXIF field as read from a file.
struct ExifField {
    QString key; // "Exif.Photo.ExposureTime"
    quint16 tag = 0;
    QString type; // "Ascii", "Short", "Rational"...
    int count = 0;
    QByteArray text; // the stored value as text: ASCII as stored, numbers in decimal, rationals as "n/d"
};

// One IPTC dataset occurrence: record (2 for the application record), dataset number and the value's bytes.
struct IptcEntry {
    int record = 2;
    int dataset = 0;
    QByteArray value;

    friend bool operator==(const IptcEntry &, const IptcEntry &) = default;
};

// The EXIF and IPTC blocks of one picture file, read without decoding the picture and written back into
// JPEG and TIFF files without re-encoding it. An object belongs to one thread at a time; any number of
// objects may be used on different threads at once.
class Metadata {
public:
    Metadata();
    ~Metadata();
    Metadata(Metadata &&) noexcept;
    Metadata &operator=(Metadata &&) noexcept;

    // Reads the blocks of a file (any format the metadata library knows; PNG and others give what they hold).
    bool read(const QString &path, QString *error = nullptr);
    bool readFromData(const QByteArray &data, QString *error = nullptr);

    // True when the file holds EXIF data (or fields were set since).
    bool hasExif() const;
    QList<ExifField> exifFields() const;
    bool hasExifField(const QString &key) const;
    // The value as text (see ExifField::text); empty when absent.
    QByteArray exifText(const QString &key) const;
    // Component `index` of a numeric field; nothing when absent or not numeric.
    std::optional<double> exifReal(const QString &key, int index = 0) const;
    std::optional<qint64> exifInteger(const QString &key, int index = 0) const;

    // Setters store the value in the field's standard type; false with a message for an unknown key or a
    // text that does not fit the type. Text for rationals is "n/d" or a decimal number.
    bool setExifText(const QString &key, const QByteArray &text, QString *error = nullptr);
    bool setExifReal(const QString &key, double value, QString *error = nullptr);
    bool setExifInteger(const QString &key, qint64 value, QString *error = nullptr);
    void removeExif(const QString &key);

    // The EXIF orientation 1..8; 0 when absent or out of range.
    int orientation() const;

    // The IPTC datasets in file order. setIptc replaces them all; values are stored as the bytes given,
    // dates and times included.
    QList<IptcEntry> iptc() const;
    bool setIptc(const QList<IptcEntry> &entries, QString *error = nullptr);

    // The JPEG thumbnail inside the EXIF block (null when there is none).
    QImage exifThumbnail() const;
    QByteArray exifThumbnailData() const;
    // Replaces the EXIF thumbnail with `thumbnail` encoded as JPEG. Refused for TIFF files, where it would add
    // a second directory that readers take for a page.
    bool setExifThumbnail(const QImage &thumbnail, int quality = 90, QString *error = nullptr);

    // Writes the EXIF and IPTC blocks into a JPEG file, or into the first page of a TIFF file, keeping the
    // picture data as it is. The file is written as a copy in its folder which then replaces it, so a failure
    // leaves the original untouched.
    bool write(const QString &path, QString *error = nullptr) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace vimbrel::imaging
