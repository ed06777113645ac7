// GIF on giflib: the first frame drawn on the logical screen; writing quantises to 256 colours.
#include "platform/imaging/Codecs.h"

#include <gif_lib.h>

#include <QHash>

#include <cstring>
#include <vector>

namespace vimbrel::imaging::detail {

namespace {

// The read position over the input that giflib's read callback advances.
struct Source {
    Bytes in;
    size_t offset = 0;
};

// Copies at most what is left after the offset, so near the end it returns fewer bytes than asked;
// a negative length copies none.
int readData(GifFileType *gif, GifByteType *out, int length)
{
    auto *source = static_cast<Source *>(gif->UserData);
    const size_t n = std::min(size_t(std::max(length, 0)), source->in.size - source->offset);
    std::memcpy(out, source->in.data + source->offset, n);
    source->offset += n;
    return int(n);
}

// Uses giflib's text for the code, or the bare number when giflib has none.
QString gifMessage(int code)
{
    const char *text = GifErrorString(code);
    return QStringLiteral("GIF: %1").arg(text ? QString::fromLatin1(text) : QStringLiteral("error %1").arg(code));
}

// Opens the decoder when built and closes it when destroyed, so every return path frees giflib's
// state; a null gif means the open failed and code holds the reason.
struct Decoder {
    Source source;
    GifFileType *gif = nullptr;
    int code = 0;
    explicit Decoder(Bytes in)
        : source { in }
    {
        // DGifOpen keeps the address of this object's source as UserData, so a Decoder must stay
        // where it was built.
        gif = DGifOpen(&source, readData, &code);
    }
    ~Decoder()
    {
        if (gif) {
            int ignored = 0;
            DGifCloseFile(gif, &ignored);
        }
    }
};

} // namespace

bool gifParams(Bytes in, ImageParams &params, QString *error)
{
    Decoder d(in);
    if (!d.gif) {
        return fail(error, gifMessage(d.code));
    }
    // The logical screen's size, not the first frame's; the depth comes from the global colour map
    // and is 8 when there is none.
    params.width = d.gif->SWidth;
    params.height = d.gif->SHeight;
    params.bitsPerSample = d.gif->SColorMap ? d.gif->SColorMap->BitsPerPixel : 8;
    params.samplesPerPixel = 1;
    return checkSize(params.width, params.height, error);
}

QImage gifDecode(Bytes in, QString *error)
{
    Decoder d(in);
    if (!d.gif) {
        fail(error, gifMessage(d.code));
        return {};
    }
    GifFileType *gif = d.gif;
    // Set by a graphics control extension ahead of the frame; -1 means no transparent index.
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            fail(error, gifMessage(gif->Error));
            return {};
        }
        if (type == TERMINATE_RECORD_TYPE) {
            fail(error, QStringLiteral("GIF: the file holds no picture"));
            return {};
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                fail(error, gifMessage(gif->Error));
                return {};
            }
            // block[0] is the block's length; bit 0 of the packed byte block[1] flags transparency
            // and block[4] is the index. A later extension replaces an earlier one.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                transparent = (block[1] & 1) ? block[4] : -1;
            }
            // The rest of the extension's sub-blocks must be read before the next record can be.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    fail(error, gifMessage(gif->Error));
                    return {};
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) {
            continue;
        }
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            fail(error, gifMessage(gif->Error));
            return {};
        }
        const GifImageDesc &frame = gif->Image;
        // A frame's own colour map takes the place of the global one.
        const ColorMapObject *map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!map || !map->Colors) {
            fail(error, QStringLiteral("GIF: the picture has no colour map"));
            return {};
        }
        // The frame is checked on its own here; allocate checks the possibly larger screen size
        // again.
        if (!checkSize(frame.Width, frame.Height, error)) {
            return {};
        }
        // The logical screen, grown to hold the frame when a writer left it too small.
        const int width = std::max(gif->SWidth, frame.Left + frame.Width);
        const int height = std::max(gif->SHeight, frame.Top + frame.Height);
        const bool alpha = transparent >= 0;
        QImage image = allocate(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, error);
        if (image.isNull()) {
            return {};
        }
        QRgb background = qRgb(0, 0, 0);
        if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
            const GifColorType &c = gif->SColorMap->Colors[gif->SBackGroundColor];
            background = qRgb(c.Red, c.Green, c.Blue);
        }
        // With a transparent index the canvas starts fully transparent; otherwise it takes the
        // global background colour, or black when that index lies outside the global map.
        image.fill(alpha ? qRgba(0, 0, 0, 0) : background);
        std::vector<GifPixelType> line(size_t(frame.Width));
        std::vector<int> rows;
        // Interlaced rows arrive in four passes: for a 10-row frame the order is 0, 8, 4, 2, 6, 1,
        // 3, 5, 7, 9.
        if (frame.Interlace) {
            for (const auto &[start, step] : { std::pair { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } }) {
                for (int y = start; y < frame.Height; y += step) {
                    rows.push_back(y);
                }
            }
        } else {
            for (int y = 0; y < frame.Height; ++y) {
                rows.push_back(y);
            }
        }
        for (int y : rows) {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) {
                fail(error, gifMessage(gif->Error));
                return {};
            }
            // Each row lands at the frame's offset inside the screen, which was grown above so
            // that it fits.
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(frame.Top + y)) + frame.Left;
            for (int x = 0; x < frame.Width; ++x) {
                const int index = line[size_t(x)];
                // Transparent pixels and indexes past the map's colour count leave the canvas's
                // fill showing.
                if (index == transparent) {
                    continue;
                }
                if (index < map->ColorCount) {
                    const GifColorType &c = map->Colors[index];
                    out[x] = qRgb(c.Red, c.Green, c.Blue);
                }
            }
        }
        // Only the first frame is decoded; the records after it are never read.
        return image;
    }
}

namespace {

// Appends to the QByteArray given as UserData and reports every byte as written.
int writeData(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

} // namespace

bool gifEncode(const QImage &source, QByteArray &out, QString *error)
{
    // GIF stores each edge in 16 bits.
    if (source.width() > 0xffff || source.height() > 0xffff) {
        return fail(error, QStringLiteral("GIF: the picture is larger than 65535 pixels"));
    }
    // Pictures of up to 256 colours keep them exactly; others go through Qt's palette conversion.
    // Pixels under half opacity become the transparent index.
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> exact;
    bool hasTransparent = false;
    // Scanning stops once 257 distinct opaque colours are seen, which is already too many to keep
    // exactly.
    for (int y = 0; y < argb.height() && exact.size() <= 256; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width() && exact.size() <= 256; ++x) {
            if (qAlpha(line[x]) < 128) {
                hasTransparent = true;
            } else {
                // Opaque colours are keyed with alpha forced to 255, so pixels differing only in
                // alpha from 128 to 254 share one entry.
                exact.insert(line[x] | 0xff000000u, 0);
            }
        }
    }
    // A transparent index takes one of the 256 slots.
    const int room = hasTransparent ? 255 : 256;
    QImage indexed;
    QList<QRgb> table;
    if (exact.size() <= room) {
        indexed = QImage(argb.size(), QImage::Format_Indexed8);
        // Indexes follow the hash's iteration order, and the table is built in that same order, so
        // each index names its own colour.
        for (auto it = exact.begin(); it != exact.end(); ++it) {
            it.value() = int(table.size());
            table << it.key();
        }
    } else {
        // With too many colours the alpha is dropped and Qt dithers to a palette, which is then
        // cut to the room left.
        indexed
            = source.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
        table = indexed.colorTable();
        table.resize(std::min<qsizetype>(table.size(), room));
    }
    int transparent = -1;
    if (hasTransparent) {
        // The transparent entry comes right after the colours.
        transparent = int(table.size());
        table << qRgba(0, 0, 0, 0);
    }
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *pixels = indexed.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 128) {
                pixels[x] = uchar(transparent);
            } else if (exact.size() <= room) {
                pixels[x] = uchar(exact.value(line[x] | 0xff000000u));
            } else if (pixels[x] >= room) {
                pixels[x] = uchar(room - 1);
            }
        }
    }
    // The smallest depth of at least 1 whose table holds every entry: 3 entries give 2 bits, 256
    // give 8.
    int bits = 1;
    while ((1 << bits) < table.size()) {
        ++bits;
    }
    // The colour map is padded with black to a power of two, the only sizes GIF stores.
    std::vector<GifColorType> colors(size_t(1) << bits, GifColorType { 0, 0, 0 });
    for (int i = 0; i < table.size(); ++i) {
        colors[size_t(i)]
            = { GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i])) };
    }
    int code = 0;
    out.clear();
    GifFileType *gif = EGifOpen(&out, writeData, &code);
    if (!gif) {
        return fail(error, gifMessage(code));
    }
    ColorMapObject *map = GifMakeMapObject(1 << bits, colors.data());
    bool ok = map != nullptr;
    // True asks for GIF89, which a transparency extension needs.
    EGifSetGifVersion(gif, transparent >= 0);
    ok = ok && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), bits, 0, map) != GIF_ERROR;
    if (ok && transparent >= 0) {
        // Packed byte 1 sets the transparency flag, the delay is zero and the last byte is the
        // transparent index.
        const GifByteType control[4] = { 1, 0, 0, GifByteType(transparent) };
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR;
    }
    // One frame covering the whole screen, not interlaced, with no local colour map.
    ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < indexed.height(); ++y) {
        ok = EGifPutLine(gif, const_cast<GifPixelType *>(indexed.constScanLine(y)), indexed.width()) != GIF_ERROR;
    }
    // Taken before the close, which frees the giflib state.
    const int lastError = gif->Error;
    // The close comes first in the expression so it runs even after a failed write, freeing the
    // encoder whatever happened.
    ok = EGifCloseFile(gif, &code) != GIF_ERROR && ok;
    GifFreeMapObject(map);
    // An error from writing is reported before one from closing.
    return ok ? true : fail(error, gifMessage(lastError ? lastError : code));
}

} // namespace vimbrel::imaging::detail
