/*
 * Defines the GIF, TIFF, fax, TGA, PCX, PNM, JPEG 2000 and RAW entry points so that each one only
 * reports "<format>: not available yet" through fail. The functions returning bool give back
 * fail's result, and the decoders return a null QImage. Every argument other than error is
 * ignored.
 */
#include "platform/imaging/Codecs.h"

namespace vimbrel::imaging::detail {
// The message is built by string-literal concatenation, so name must be a literal. The macro
// evaluates to fail's return value and uses the error parameter of whichever function it appears
// in.
#define PENDING(name) fail(error, QStringLiteral(name ": not available yet"))
bool gifParams(Bytes, ImageParams &, QString *error) { return PENDING("GIF"); }
QImage gifDecode(Bytes, QString *error) { PENDING("GIF"); return {}; }
bool gifEncode(const QImage &, QByteArray &, QString *error) { return PENDING("GIF"); }
bool tiffParams(Bytes, ImageParams &, QString *error) { return PENDING("TIFF"); }
QImage tiffDecode(Bytes, QString *error) { PENDING("TIFF"); return {}; }
bool tiffEncode(const QImage &, QByteArray &, QString *error) { return PENDING("TIFF"); }
bool faxParams(Bytes, bool, ImageParams &, QString *error) { return PENDING("FAX"); }
QImage faxDecode(Bytes, bool, QString *error) { PENDING("FAX"); return {}; }
bool tgaParams(Bytes, ImageParams &, QString *error) { return PENDING("TGA"); }
QImage tgaDecode(Bytes, QString *error) { PENDING("TGA"); return {}; }
bool tgaEncode(const QImage &, QByteArray &, QString *error) { return PENDING("TGA"); }
bool pcxParams(Bytes, ImageParams &, QString *error) { return PENDING("PCX"); }
QImage pcxDecode(Bytes, QString *error) { PENDING("PCX"); return {}; }
bool pcxEncode(const QImage &, QByteArray &, QString *error) { return PENDING("PCX"); }
bool pnmParams(Bytes, ImageParams &, QString *error) { return PENDING("PNM"); }
QImage pnmDecode(Bytes, QString *error) { PENDING("PNM"); return {}; }
bool pnmEncode(const QImage &, int, QByteArray &, QString *error) { return PENDING("PNM"); }
bool jp2Params(Bytes, ImageParams &, QString *error) { return PENDING("JPEG2000"); }
QImage jp2Decode(Bytes, int, QString *error) { PENDING("JPEG2000"); return {}; }
bool jp2Encode(const QImage &, bool, int, QByteArray &, QString *error) { return PENDING("JPEG2000"); }
bool rawParams(Bytes, ImageParams &, QString *error) { return PENDING("RAW"); }
QImage rawDecode(Bytes, int, QString *error) { PENDING("RAW"); return {}; }
} // namespace vimbrel::imaging::detail
