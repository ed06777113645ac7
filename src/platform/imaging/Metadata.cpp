// The EXIF/IPTC adapter over exiv2 0.27; nothing of exiv2 leaks through the header.
#include "platform/imaging/Metadata.h"

#include "platform/imaging/Imaging.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

// exiv2 0.27 hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace vimbrel::imaging {

namespace {

// exiv2's log is muted and its XMP parser set up once per process, whichever thread builds the
// first Metadata.
void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

// Stores the message only when the caller passed somewhere to put it. It always returns false, so
// callers can return its result directly.
bool fail(QString *error, const QString &message)
{
    if (error) {
        *error = message;
    }
    return false;
}

// Copies a value's bytes as exiv2 holds them, with numbers in big-endian order. An empty value
// gives an empty array without calling copy.
QByteArray rawBytes(const Exiv2::Value &value)
{
    QByteArray bytes(qsizetype(value.size()), '\0');
    if (!bytes.isEmpty()) {
        value.copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), Exiv2::bigEndian);
    }
    return bytes;
}

// ASCII fields are cut at their first NUL, so Canon followed by two NULs reads as Canon; a field
// without a NUL keeps every byte. Other types come back as exiv2's text.
QByteArray textOf(const Exiv2::Exifdatum &datum)
{
    if (datum.typeId() == Exiv2::asciiString) {
        QByteArray text = rawBytes(datum.value());
        const qsizetype nul = text.indexOf('\0');
        return nul >= 0 ? text.left(nul) : text;
    }
    return QByteArray::fromStdString(datum.value().toString());
}

// A fraction close to `value` that fits 32-bit terms: 1/n for short exposures, else a scaled decimal.
std::pair<qint64, qint64> fractionOf(double value)
{
    // For exposure times: 0.004 inverts to exactly 250 and becomes 1/250, while 0.3 inverts to
    // 3.33 and falls through to the decimal form.
    if (value > 0 && value < 1) {
        const double inverse = 1 / value;
        if (std::fabs(inverse - std::round(inverse)) < 1e-6 * inverse) {
            return { 1, qint64(std::round(inverse)) };
        }
    }
    // Starts with four decimals and drops one while the scaled value would exceed 2e9: 300000 ×
    // 10000 is 3e9, so 1000 is used. Trailing zeros are then cancelled, so 2.5 goes from
    // 25000/10000 to 25/10 and 300000 ends as 300000/1.
    qint64 denominator = 10000;
    while (denominator > 1 && std::fabs(value * denominator) > 2e9) {
        denominator /= 10;
    }
    qint64 numerator = qint64(std::llround(value * double(denominator)));
    while (denominator > 1 && numerator % 10 == 0) {
        numerator /= 10;
        denominator /= 10;
    }
    return { numerator, denominator };
}

// The IPTC datasets of a JPEG as stored, straight from its Photoshop APP13 segments. exiv2 parses dates and
// times into typed values whose text differs from what was typed ("143005" comes back as "143005+0000").
QList<IptcEntry> rawJpegIptc(const QByteArray &file)
{
    const auto *data = reinterpret_cast<const Exiv2::byte *>(file.constData());
    const qsizetype size = file.size();
    static const char signature[] = "Photoshop 3.0";
    QByteArray resources;
    // Segments are walked from offset 2, just past the start-of-image marker, up to the first
    // start-of-scan or end-of-image marker, where the header segments end.
    qsizetype at = 2;
    while (at + 4 <= size && data[at] == 0xff) {
        const Exiv2::byte marker = data[at + 1];
        if (marker == 0xff) {
            ++at; // fill byte
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) {
            break;
        }
        // These markers stand alone, with no length field.
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2;
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker. A segment that runs
        // past the file ends the walk.
        const qsizetype length = (data[at + 2] << 8) | data[at + 3];
        if (length < 2 || at + 2 + length > size) {
            break;
        }
        // Photoshop's resource blocks follow the signature, whose NUL terminator sizeof also
        // counts. Blocks from several APP13 segments are joined in file order.
        if (marker == 0xed && length >= 16 && std::memcmp(data + at + 4, signature, sizeof signature) == 0) {
            resources.append(file.mid(at + 4 + qsizetype(sizeof signature), length - 2 - qsizetype(sizeof signature)));
        }
        at += 2 + length;
    }
    QList<IptcEntry> entries;
    const Exiv2::byte *record = nullptr;
    uint32_t header = 0, length = 0;
    // locateIptcIrb returns 0 when it finds the IPTC resource, giving its start, the size of its
    // resource header and the length of its data.
    if (resources.isEmpty()
        || Exiv2::Photoshop::locateIptcIrb(reinterpret_cast<const Exiv2::byte *>(resources.constData()),
               long(resources.size()), &record, &header, &length)
            != 0) {
        return entries;
    }
    const Exiv2::byte *p = record + header;
    const Exiv2::byte *end = p + length;
    const auto *limit = reinterpret_cast<const Exiv2::byte *>(resources.constData()) + resources.size();
    // A stated length that runs past the joined resources gives no entries at all.
    if (end > limit) {
        return {};
    }
    // Each dataset is 0x1C, the record, the dataset and a big-endian two-byte length. Parsing
    // stops at the first byte that is not 0x1C.
    while (end - p >= 5 && p[0] == 0x1c) {
        const int recordNumber = p[1];
        const int dataset = p[2];
        std::uint64_t valueLength = (p[3] << 8) | p[4];
        p += 5;
        // With the high bit set, the low bits count the bytes of an extended length that follow,
        // at most 4. For example, 0x80 0x02 followed by 0x01 0x00 gives 256.
        if (valueLength & 0x8000) {
            const unsigned bytes = valueLength & 0x7fff;
            if (bytes > 4 || std::uint64_t(end - p) < bytes) {
                return {};
            }
            valueLength = 0;
            for (unsigned i = 0; i < bytes; ++i) {
                valueLength = (valueLength << 8) | *p++;
            }
        }
        // A value that runs past the block discards every entry found so far, not just the last
        // one.
        if (std::uint64_t(end - p) < valueLength) {
            return {};
        }
        entries.append(
            { recordNumber, dataset, QByteArray(reinterpret_cast<const char *>(p), qsizetype(valueLength)) });
        p += valueLength;
    }
    return entries;
}

} // namespace

// Holds everything one read produced. read, readFromData and the catch path reset it whole with
// Data {}, so nothing survives from an earlier file.
struct Metadata::Data {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    QList<IptcEntry> iptcEntries; // what iptc holds, with the values' bytes as stored
    int type = Exiv2::ImageType::none;
    bool hadThumbnailDirectory = false;

    // readMetadata must run first; the copies are then independent of image. The IPTC entries keep
    // exiv2's order, which readFromData compares with the raw datasets.
    void take(Exiv2::Image &image)
    {
        image.readMetadata();
        exif = image.exifData();
        iptc = image.iptcData();
        type = image.imageType();
        iptcEntries.clear();
        for (const auto &datum : iptc) {
            iptcEntries.append({ int(datum.record()), int(datum.tag()), rawBytes(datum.value()) });
        }
        hadThumbnailDirectory = false;
        // Notes whether the file had IFD1 fields, which write consults before keeping thumbnail
        // fields in a TIFF.
        for (const auto &datum : exif) {
            if (datum.groupName() == "Thumbnail") {
                hadThumbnailDirectory = true;
                break;
            }
        }
    }

    // ExifKey throws for a key exiv2 does not know. That counts as absent, like a known key the
    // block lacks.
    const Exiv2::Exifdatum *find(const QString &key) const
    {
        try {
            const auto it = exif.findKey(Exiv2::ExifKey(key.toStdString()));
            return it == exif.end() ? nullptr : &*it;
        } catch (const std::exception &) {
            return nullptr;
        }
    }
};

Metadata::Metadata()
    : d(std::make_unique<Data>())
{
    initialiseOnce();
}

Metadata::~Metadata() = default;
Metadata::Metadata(Metadata &&) noexcept = default;
Metadata &Metadata::operator=(Metadata &&) noexcept = default;

// Because the reset comes first, any failure leaves the object empty. The error text is prefixed
// with the path.
bool Metadata::read(const QString &path, QString *error)
{
    // Read into memory rather than letting exiv2 map the file: a file cut short by another program while
    // mapped would end the process.
    *d = Data {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(error, QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    }
    const QByteArray data = file.readAll();
    QString message;
    if (!readFromData(data, &message)) {
        return fail(error, QStringLiteral("%1: %2").arg(path, message));
    }
    return true;
}

bool Metadata::readFromData(const QByteArray &data, QString *error)
{
    *d = Data {};
    try {
        auto image
            = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(data.constData()), long(data.size()));
        if (!image.get()) {
            return fail(error, QStringLiteral("Unknown file format"));
        }
        d->take(*image);
        // exiv2's IPTC values are replaced only when the raw walk found the same record and
        // dataset pairs in the same order; otherwise exiv2's values stay.
        if (d->type == Exiv2::ImageType::jpeg && !d->iptcEntries.isEmpty()) {
            // Take the stored bytes where the datasets are the ones exiv2 found, in the same order.
            const QList<IptcEntry> raw = rawJpegIptc(data);
            bool same = raw.size() == d->iptcEntries.size();
            for (qsizetype i = 0; same && i < raw.size(); ++i) {
                same = raw[i].record == d->iptcEntries[i].record && raw[i].dataset == d->iptcEntries[i].dataset;
            }
            if (same) {
                d->iptcEntries = raw;
            }
        }
        return true;
    } catch (const std::exception &e) {
        *d = Data {};
        return fail(error, QStringLiteral("Cannot read the metadata: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

bool Metadata::hasExif() const
{
    return !d->exif.empty();
}

// A null typeName becomes an empty string.
QList<ExifField> Metadata::exifFields() const
{
    QList<ExifField> fields;
    for (const auto &datum : d->exif) {
        try {
            fields.append({ QString::fromStdString(datum.key()), datum.tag(),
                QString::fromLatin1(datum.typeName() ? datum.typeName() : ""), int(datum.count()), textOf(datum) });
        } catch (const std::exception &) {
            // A field exiv2 cannot render is left out rather than failing the whole list.
        }
    }
    return fields;
}

bool Metadata::hasExifField(const QString &key) const
{
    return d->find(key) != nullptr;
}

QByteArray Metadata::exifText(const QString &key) const
{
    const Exiv2::Exifdatum *datum = d->find(key);
    return datum ? textOf(*datum) : QByteArray();
}

// Rationals are divided here, and one with a zero denominator has no value. ASCII fields and
// indexes outside the count also give nullopt. Other types go through exiv2's toFloat.
std::optional<double> Metadata::exifReal(const QString &key, int index) const
{
    const Exiv2::Exifdatum *datum = d->find(key);
    if (!datum || index < 0 || index >= long(datum->count()) || datum->typeId() == Exiv2::asciiString) {
        return std::nullopt;
    }
    const Exiv2::TypeId type = datum->typeId();
    if (type == Exiv2::unsignedRational || type == Exiv2::signedRational) {
        const Exiv2::Rational r = datum->toRational(index);
        if (r.second == 0) {
            return std::nullopt;
        }
        return double(r.first) / double(r.second);
    }
    return double(datum->toFloat(index));
}

// The same checks as exifReal apply; every accepted type goes through exiv2's toLong.
std::optional<qint64> Metadata::exifInteger(const QString &key, int index) const
{
    const Exiv2::Exifdatum *datum = d->find(key);
    if (!datum || index < 0 || index >= long(datum->count()) || datum->typeId() == Exiv2::asciiString) {
        return std::nullopt;
    }
    return qint64(datum->toLong(index));
}

// The value's type is the key's default, or ASCII when exiv2 has none. For a rational, text that
// parsed, has no slash and reads as a number, such as 2.8, goes to setExifReal, which stores
// 28/10.
bool Metadata::setExifText(const QString &key, const QByteArray &text, QString *error)
{
    try {
        const Exiv2::ExifKey exifKey(key.toStdString());
        Exiv2::TypeId type = exifKey.defaultTypeId();
        if (type == Exiv2::invalidTypeId) {
            type = Exiv2::asciiString;
        }
        Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
        bool ok = value->read(text.toStdString()) == 0;
        if (ok && (type == Exiv2::unsignedRational || type == Exiv2::signedRational) && !text.contains('/')) {
            bool isNumber = false;
            const double number = text.trimmed().toDouble(&isNumber);
            if (isNumber) {
                return setExifReal(key, number, error);
            }
        }
        // A numeric field that parsed to no values is refused; strings and undefined bytes may be
        // empty.
        if (!ok || (type != Exiv2::asciiString && type != Exiv2::undefined && value->count() == 0)) {
            return fail(
                error, QStringLiteral("\"%1\" does not fit the EXIF field %2").arg(QString::fromLatin1(text), key));
        }
        // operator[] adds the field when the block lacks it and otherwise replaces its value.
        d->exif[exifKey.key()].setValue(value.get());
        return true;
    } catch (const std::exception &e) {
        return fail(error, QStringLiteral("EXIF field %1: %2").arg(key, QString::fromLocal8Bit(e.what())));
    }
}

// Rationals are stored through fractionOf and strings as the number's text. Every other type gets
// the rounded integer, so 2.6 becomes 3 in a short field.
bool Metadata::setExifReal(const QString &key, double value, QString *error)
{
    if (!std::isfinite(value)) {
        return fail(error, QStringLiteral("EXIF field %1: not a number").arg(key));
    }
    try {
        const Exiv2::ExifKey exifKey(key.toStdString());
        const Exiv2::TypeId type = exifKey.defaultTypeId();
        if (type == Exiv2::unsignedRational || type == Exiv2::signedRational) {
            auto [numerator, denominator] = fractionOf(value);
            if (type == Exiv2::unsignedRational && numerator < 0) {
                return fail(error, QStringLiteral("EXIF field %1 cannot hold a negative value").arg(key));
            }
            // The fraction goes in as text such as 1/250, which exiv2 reads into the rational
            // value.
            const QByteArray text = QByteArray::number(numerator) + '/' + QByteArray::number(denominator);
            Exiv2::Value::AutoPtr stored = Exiv2::Value::create(type);
            stored->read(text.toStdString());
            d->exif[exifKey.key()].setValue(stored.get());
            return true;
        }
        if (type == Exiv2::asciiString) {
            return setExifText(key, QByteArray::number(value), error);
        }
        return setExifInteger(key, qint64(std::llround(value)), error);
    } catch (const std::exception &e) {
        return fail(error, QStringLiteral("EXIF field %1: %2").arg(key, QString::fromLocal8Bit(e.what())));
    }
}

// Rationals are handed to setExifReal, which never sends them back here, so the two cannot loop.
// Other types are bounded by width: signed short -32768 to 32767, unsigned long 0 to 4294967295,
// and any type not listed -2147483648 to 2147483647. The text then goes through setExifText.
bool Metadata::setExifInteger(const QString &key, qint64 value, QString *error)
{
    try {
        const Exiv2::ExifKey exifKey(key.toStdString());
        const Exiv2::TypeId type = exifKey.defaultTypeId();
        if (type == Exiv2::unsignedRational || type == Exiv2::signedRational) {
            return setExifReal(key, double(value), error);
        }
        const bool isUnsigned
            = type == Exiv2::unsignedShort || type == Exiv2::unsignedLong || type == Exiv2::unsignedByte;
        const qint64 high = type == Exiv2::unsignedShort ? 65535
            : type == Exiv2::signedShort                 ? 32767
            : type == Exiv2::unsignedByte                ? 255
            : type == Exiv2::unsignedLong                ? 0xffffffffLL
                                                         : 0x7fffffffLL;
        if ((isUnsigned && value < 0) || value > high || value < -high - 1) {
            return fail(error, QStringLiteral("EXIF field %1 cannot hold %2").arg(key).arg(value));
        }
        return setExifText(key, QByteArray::number(value), error);
    } catch (const std::exception &e) {
        return fail(error, QStringLiteral("EXIF field %1: %2").arg(key, QString::fromLocal8Bit(e.what())));
    }
}

// A key can occur more than once. Each erase is followed by a fresh search instead of reusing the
// erased iterator.
void Metadata::removeExif(const QString &key)
{
    try {
        auto it = d->exif.findKey(Exiv2::ExifKey(key.toStdString()));
        while (it != d->exif.end()) {
            d->exif.erase(it);
            it = d->exif.findKey(Exiv2::ExifKey(key.toStdString()));
        }
    } catch (const std::exception &) {
        // An unknown key is not in the block.
    }
}

// Values outside 1 to 8, or no value, give 0.
int Metadata::orientation() const
{
    const std::optional<qint64> value = exifInteger(QStringLiteral("Exif.Image.Orientation"));
    return value && *value >= 1 && *value <= 8 ? int(*value) : 0;
}

QList<IptcEntry> Metadata::iptc() const
{
    return d->iptcEntries;
}

// The datasets are built in a local block and take effect only when all are accepted, so a failure
// leaves the held IPTC untouched.
bool Metadata::setIptc(const QList<IptcEntry> &entries, QString *error)
{
    Exiv2::IptcData data;
    try {
        for (const IptcEntry &entry : entries) {
            // Record 0 and numbers beyond a byte are refused before exiv2 sees them.
            if (entry.record < 1 || entry.record > 255 || entry.dataset < 0 || entry.dataset > 255) {
                return fail(error, QStringLiteral("IPTC %1:%2 is not a dataset").arg(entry.record).arg(entry.dataset));
            }
            Exiv2::Iptcdatum datum(Exiv2::IptcKey(quint16(entry.dataset), quint16(entry.record)));
            // A string value keeps the bytes as given; the typed date and time values would reformat them.
            const Exiv2::StringValue value(entry.value.toStdString());
            datum.setValue(&value);
            // A nonzero result from add is reported as a dataset that cannot be repeated.
            if (data.add(datum) != 0) {
                return fail(
                    error, QStringLiteral("IPTC %1:%2 cannot be repeated").arg(entry.record).arg(entry.dataset));
            }
        }
    } catch (const std::exception &e) {
        return fail(error, QStringLiteral("IPTC: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    d->iptc = data;
    // The entries are kept as given, so iptc() returns the same bytes without another read.
    d->iptcEntries = entries;
    return true;
}

// Only a JPEG thumbnail is returned; any other type, an empty copy or an exiv2 error gives an
// empty array.
QByteArray Metadata::exifThumbnailData() const
{
    try {
        const Exiv2::ExifThumbC thumb(d->exif);
        const Exiv2::DataBuf buffer = thumb.copy();
        if (buffer.size_ <= 0 || std::string(thumb.mimeType()) != "image/jpeg") {
            return {};
        }
        return QByteArray(reinterpret_cast<const char *>(buffer.pData_), qsizetype(buffer.size_));
    } catch (const std::exception &) {
        return {};
    }
}

QImage Metadata::exifThumbnail() const
{
    const QByteArray data = exifThumbnailData();
    // With no thumbnail data, a null image is returned without calling load.
    return data.isEmpty() ? QImage() : load(data, QStringLiteral("thumbnail.jpg"));
}

// The thumbnail is encoded as JPEG at the given quality and stored in the thumbnail directory. A
// TIFF is refused, just as write drops thumbnail fields that a TIFF did not have when read.
bool Metadata::setExifThumbnail(const QImage &thumbnail, int quality, QString *error)
{
    if (d->type == Exiv2::ImageType::tiff) {
        return fail(error, QStringLiteral("A TIFF file gets no EXIF thumbnail"));
    }
    QByteArray jpeg;
    SaveOptions options;
    options.jpegQuality = quality;
    if (!encode(thumbnail, Format::Jpeg, jpeg, options, error)) {
        return false;
    }
    try {
        Exiv2::ExifThumb thumb(d->exif);
        thumb.setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(jpeg.constData()), long(jpeg.size()));
        return true;
    } catch (const std::exception &e) {
        return fail(error, QStringLiteral("EXIF thumbnail: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Writes `bytes` as the whole content of an open file and makes sure they reached the disk and read back the same.
// Written through the descriptor, so that a short write is retried and the system's reason (a full disk, a size
// limit) is the one reported.
bool writeChecked(QFile &file, const QByteArray &bytes, QString *reason)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked; the loop continues from where it stopped, and a
        // call interrupted by a signal is retried.
        const ssize_t n = ::write(file.handle(), at, size_t(left));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 would otherwise loop forever, so it is reported as a failure.
        if (n <= 0) {
            *reason = n < 0 ? systemError() : QStringLiteral("nothing could be written");
            return false;
        }
        at += n;
        left -= n;
    }
    // fsync comes before the read-back, so the comparison sees the file after the flush.
    if (::fsync(file.handle()) != 0) {
        *reason = systemError();
        return false;
    }
    // The file is opened again by name and compared byte for byte, with the size checked first.
    QFile check(file.fileName());
    if (!check.open(QIODevice::ReadOnly)) {
        *reason = check.errorString();
        return false;
    }
    if (check.size() != bytes.size() || check.readAll() != bytes) {
        *reason = QStringLiteral("the written copy does not read back whole");
        return false;
    }
    return true;
}

} // namespace

bool Metadata::write(const QString &path, QString *error) const
{
    // A link stays a link: the picture it leads to is the file written.
    const QFileInfo given(path);
    // canonicalFilePath is empty for a link whose end does not exist, and that case is refused
    // below.
    const QString target = given.isSymLink() ? given.canonicalFilePath() : given.absoluteFilePath();
    if (target.isEmpty()) {
        return fail(error, QStringLiteral("Cannot open %1: the link leads to no file").arg(path));
    }
    QFile original(target);
    if (!original.open(QIODevice::ReadOnly)) {
        return fail(error, QStringLiteral("Cannot open %1: %2").arg(path, original.errorString()));
    }
    const QByteArray bytes = original.readAll();
    // readAll alone cannot tell a failed read from a short file; the device error can.
    if (original.error() != QFileDevice::NoError) {
        return fail(error, QStringLiteral("Cannot read %1: %2").arg(path, original.errorString()));
    }
    struct stat status {};
    // Owner, group and mode are taken from the descriptor of the file just read, to be given to
    // the replacement.
    if (::fstat(original.handle(), &status) != 0) {
        return fail(error, QStringLiteral("Cannot read %1: %2").arg(path, systemError()));
    }
    original.close();

    // exiv2 writes into a copy in memory; every byte that reaches the disk goes through the checked write below.
    QByteArray written;
    try {
        // The metadata is set on exiv2's copy of the bytes in memory; the file on disk stays
        // untouched until the rename.
        auto image
            = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()));
        if (!image.get()) {
            return fail(error, QStringLiteral("Cannot write the metadata of %1").arg(path));
        }
        const int type = image->imageType();
        if (type != Exiv2::ImageType::jpeg && type != Exiv2::ImageType::tiff) {
            return fail(error, QStringLiteral("Metadata is written into JPEG and TIFF files only"));
        }
        image->readMetadata();
        Exiv2::ExifData exif = d->exif;
        if (type == Exiv2::ImageType::tiff) {
            // The picture's own structure stays the file's; a thumbnail directory is never added.
            for (auto it = exif.begin(); it != exif.end();) {
                // Thumbnail fields are dropped from a TIFF unless its last read found some.
                // Together with setExifThumbnail's refusal, this keeps a TIFF from gaining a
                // thumbnail directory.
                it = it->groupName() == "Thumbnail" && !d->hadThumbnailDirectory ? exif.erase(it) : std::next(it);
            }
        }
        image->setExifData(exif);
        image->setIptcData(d->iptc);
        image->writeMetadata();
        Exiv2::BasicIo &io = image->io();
        if (io.open() != 0) {
            return fail(error, QStringLiteral("Cannot write the metadata of %1").arg(path));
        }
        // After writeMetadata the in-memory IO holds the whole new file. It is read back in full,
        // and a short or empty read fails.
        const Exiv2::DataBuf data = io.read(long(io.size()));
        io.close();
        if (data.size_ != long(io.size()) || data.size_ <= 0) {
            return fail(error, QStringLiteral("Cannot write the metadata of %1").arg(path));
        }
        written = QByteArray(reinterpret_cast<const char *>(data.pData_), data.size_);
    } catch (const std::exception &e) {
        return fail(
            error, QStringLiteral("Cannot write the metadata of %1: %2").arg(path, QString::fromLocal8Bit(e.what())));
    }

    const QFileInfo info(target);
    // The copy is made next to the target with a leading dot, so the rename stays within one file
    // system. QTemporaryFile removes the copy on every early return.
    QTemporaryFile copy(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!copy.open()) {
        return fail(error, QStringLiteral("Cannot write in %1: %2").arg(info.absolutePath(), copy.errorString()));
    }
    QString reason;
    if (!writeChecked(copy, written, &reason)) {
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(path, reason));
    }
    // The picture keeps its group (and its owner, where the user may give it) and then its mode, which a change of
    // owner may have cleared bits of. A group the user cannot give would leave the group's members out: refused.
    if (::fchown(copy.handle(), ::geteuid() == 0 ? status.st_uid : uid_t(-1), status.st_gid) != 0
        || ::fchmod(copy.handle(), status.st_mode & 07777) != 0) {
        return fail(error, QStringLiteral("Cannot keep the owner and mode of %1: %2").arg(path, systemError()));
    }
    copy.close();
    // rename replaces the target in one step, so readers see either the old file or the new one.
    if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        return fail(error, QStringLiteral("Cannot replace %1: %2").arg(path, systemError()));
    }
    // Auto-removal is turned off only after the rename has succeeded.
    copy.setAutoRemove(false);
    return true;
}

} // namespace vimbrel::imaging

#pragma GCC diagnostic pop
