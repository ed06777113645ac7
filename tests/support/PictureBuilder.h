#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Real picture files for tests, written with the codec libraries and Qt directly (never through the imaging
// layer under test), so that readers are checked against independent encoders.
namespace vimbrel::test {

// A deterministic picture: red rises to the right, green downwards, blue in 16-pixel checks. Smooth enough
// that a lossy round trip stays close, varied enough that a wrong row order or channel swap shows.
QImage testPattern(int width, int height);

// A square whose quarters are red, green, blue and yellow (reading order), so every turn and mirror shows.
QImage quarters(int edge);

// EXIF fields written into a JPEG's APP1 segment; empty texts and orientation 0 are left out.
struct ExifSpec {
    int orientation = 0;
    QByteArray make;
    QByteArray model;
    QByteArray artist;
    QByteArray dateTime; // "YYYY:MM:DD HH:MM:SS"
    QByteArray dateTimeOriginal;
};

struct JpegSpec {
    int width = 64;
    int height = 48;
    int quality = 90;
    bool progressive = false;
    bool grey = false;
    std::optional<ExifSpec> exif; // no APP1 segment when absent
    QImage image; // these pixels instead of testPattern(width, height) when not null
};

// A spec of the given size; with an orientation above 0 it carries an EXIF block with that orientation.
// (Designated initialisers that leave fields out trip -Wmissing-field-initializers.)
JpegSpec jpegSpec(int width, int height, int orientation = 0);

// The "Exif\0\0" payload of an APP1 segment holding the fields of `spec` (little-endian TIFF structure).
QByteArray exifPayload(const ExifSpec &spec);

// A JPEG file's bytes, encoded with libjpeg.
QByteArray makeJpeg(const JpegSpec &spec = {});

// Writers; each returns false when the file cannot be written.
bool writeFile(const QString &path, const QByteArray &bytes);
bool writeJpeg(const QString &path, const JpegSpec &spec = {});
bool writePng(const QString &path, const QImage &image); // through Qt's PNG writer
bool writeBmp(const QString &path, const QImage &image); // through Qt's BMP writer, 24 bits
bool writeTiff(const QString &path, const QImage &image); // through libtiff, 8-bit RGB, LZW

// A fax page through libtiff's G3 encoder: writes the TIFF file and returns its bytes (empty on failure); `strip`
// gets its raw G3 data.
QByteArray writeFaxTiff(const QString &path, const QImage &page, QByteArray *strip);

// A minimal linear DNG (demosaiced 16-bit RGB): red rises to the right, green downwards.
bool writeLinearDng(const QString &path, int width, int height);

// A file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString &path);
// The bytes from a JPEG's first start-of-scan marker to its end: the entropy-coded picture.
QByteArray jpegScanData(const QByteArray &jpeg);

// Largest per-channel difference between two pictures of equal size; -1 when the sizes differ.
int maxChannelDifference(const QImage &a, const QImage &b);

// Mean absolute per-channel difference (red, green, blue); -1 when the sizes differ. For lossy round trips.
double meanChannelDifference(const QImage &a, const QImage &b);

} // namespace vimbrel::test
