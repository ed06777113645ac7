// JPEG 2000 (JP2 boxes and bare J2K codestreams) on OpenJPEG, from and to memory.
#include "platform/imaging/Codecs.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace vimbrel::imaging::detail {

namespace {

// A stream over a read-only view or a growing byte array.
struct Memory {
    // The read-only view the decoder reads from; it is left empty when encoding.
    Bytes in;
    // When set, the stream writes here, and readStream refuses to read.
    QByteArray *out = nullptr;
    // The one cursor that the read, write, skip and seek callbacks all move.
    std::uint64_t position = 0;

    std::uint64_t size() const { return out ? std::uint64_t(out->size()) : in.size; }
};

// Copies up to `length` bytes from the view and advances the cursor. For example, with 1000 bytes
// and the cursor at 900, a request for 4096 gives 100. Past the end, or on an output stream, it
// returns OpenJPEG's end-of-stream value, (OPJ_SIZE_T)-1.
OPJ_SIZE_T readStream(void *buffer, OPJ_SIZE_T length, void *user)
{
    auto *m = static_cast<Memory *>(user);
    if (m->out || m->position >= m->in.size) {
        return OPJ_SIZE_T(-1);
    }
    const OPJ_SIZE_T n = std::min<OPJ_SIZE_T>(length, OPJ_SIZE_T(m->in.size - m->position));
    std::memcpy(buffer, m->in.data + m->position, n);
    m->position += n;
    return n;
}

// Writes at the cursor, growing the array with zero bytes when the write ends past it. This lets
// OpenJPEG seek back and overwrite bytes it has already written.
OPJ_SIZE_T writeStream(void *buffer, OPJ_SIZE_T length, void *user)
{
    auto *m = static_cast<Memory *>(user);
    const std::uint64_t end = m->position + length;
    if (end > std::uint64_t(m->out->size())) {
        m->out->resize(qsizetype(end), '\0');
    }
    std::memcpy(m->out->data() + m->position, buffer, length);
    m->position = end;
    return length;
}

// Moves the cursor relative to where it is. On input it may not leave the view. On output it may
// go past the end, and the gap is zero-filled by the next write.
OPJ_OFF_T skipStream(OPJ_OFF_T count, void *user)
{
    auto *m = static_cast<Memory *>(user);
    const std::int64_t target = std::int64_t(m->position) + count;
    if (target < 0 || (!m->out && std::uint64_t(target) > m->in.size)) {
        return -1;
    }
    m->position = std::uint64_t(target);
    return count;
}

// Sets an absolute position, with the same bounds as skipStream.
OPJ_BOOL seekStream(OPJ_OFF_T offset, void *user)
{
    auto *m = static_cast<Memory *>(user);
    if (offset < 0 || (!m->out && std::uint64_t(offset) > m->in.size)) {
        return OPJ_FALSE;
    }
    m->position = std::uint64_t(offset);
    return OPJ_TRUE;
}

// Keeps only the first error OpenJPEG reports, because later ones tend to be consequences of it.
// The user pointer must be a QString.
void onError(const char *text, void *user)
{
    auto *message = static_cast<QString *>(user);
    if (message->isEmpty()) {
        *message = QStringLiteral("JPEG 2000: %1").arg(QString::fromLatin1(text).trimmed());
    }
}

// Drops warnings and info output.
void onQuiet(const char *, void *)
{
}

// Builds an OpenJPEG stream over `memory`. The stream keeps only its address, so `memory` must
// outlive the stream and must not move while the stream is used.
opj_stream_t *makeStream(Memory &memory, bool input)
{
    // The data is already in memory: a buffer of the input's size (at most the usual megabyte) spares a fresh
    // megabyte for every small picture, which costs more than the decoding itself.
    const OPJ_SIZE_T chunk = input ? std::clamp<OPJ_SIZE_T>(OPJ_SIZE_T(memory.in.size), 4096, OPJ_J2K_STREAM_CHUNK_SIZE)
                                   : OPJ_J2K_STREAM_CHUNK_SIZE;
    // Example chunk sizes: a 2 KB input gets a 4096-byte buffer, a 300 KB input gets 300 KB, and
    // anything above the library's chunk size gets that size.
    opj_stream_t *stream = opj_stream_create(chunk, input ? OPJ_TRUE : OPJ_FALSE);
    if (!stream) {
        return nullptr;
    }
    // No free function is given, because the caller owns `memory`.
    opj_stream_set_user_data(stream, &memory, nullptr);
    if (input) {
        // The known length lets OpenJPEG see where the data ends.
        opj_stream_set_user_data_length(stream, memory.in.size);
        opj_stream_set_read_function(stream, readStream);
    } else {
        opj_stream_set_write_function(stream, writeStream);
    }
    opj_stream_set_skip_function(stream, skipStream);
    opj_stream_set_seek_function(stream, seekStream);
    return stream;
}

// Deleters let unique_ptr hold OpenJPEG objects, so every early return frees them.
struct StreamDeleter {
    void operator()(opj_stream_t *s) const { opj_stream_destroy(s); }
};
struct CodecDeleter {
    void operator()(opj_codec_t *c) const { opj_destroy_codec(c); }
};
struct ImageDeleter {
    void operator()(opj_image_t *i) const { opj_image_destroy(i); }
};

// OpenJPEG builds per-tile structures while it reads the header, which takes seconds for tens of thousands of
// tiles; real files have far fewer (the whole picture, or tiles of 256 pixels and up).
constexpr std::uint64_t kMaxTiles = 4096;

// Reads a big-endian 32-bit value, the byte order of the codestream.
std::uint32_t be32(const std::uint8_t *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Checks the image and tile size (SIZ) segment before OpenJPEG sees the stream.
bool checkSizeSegment(Bytes in, QString *error)
{
    // The start-of-codestream marker followed by the SIZ marker. The search finds it in a bare
    // codestream and also inside a JP2 file.
    static const std::uint8_t marker[4] = { 0xff, 0x4f, 0xff, 0x51 };
    const std::uint8_t *end = in.data + in.size;
    const std::uint8_t *siz = std::search(in.data, end, marker, marker + 4);
    // 42 bytes cover the markers, Lsiz, Rsiz and the eight 32-bit fields read below.
    if (siz == end || end - siz < 4 + 38) {
        return true; // no codestream header in view: OpenJPEG reports what is missing
    }
    const std::uint8_t *p = siz + 4 + 4; // past the markers, Lsiz and Rsiz
    // Picture extent and origin. The picture is xsiz − xo by ysiz − yo.
    const std::uint64_t xsiz = be32(p), ysiz = be32(p + 4), xo = be32(p + 8), yo = be32(p + 12);
    // Tile size and tile-grid origin.
    const std::uint64_t xt = be32(p + 16), yt = be32(p + 20), xto = be32(p + 24), yto = be32(p + 28);
    // Rejects an empty picture and zero-sized tiles. It also rejects a tile grid that starts past
    // the picture origin, which keeps the tile count below from underflowing.
    if (xsiz <= xo || ysiz <= yo || xt == 0 || yt == 0 || xto > xo || yto > yo) {
        return fail(error, QStringLiteral("JPEG 2000: damaged image and tile size"));
    }
    if (!checkSize(std::int64_t(xsiz - xo), std::int64_t(ysiz - yo), error)) {
        return false;
    }
    // Ceiling divisions give the number of tile columns and rows. For example, 1000×600 with
    // 256-pixel tiles from origin 0 gives 4 × 3 = 12 tiles. Each factor fits in 32 bits, so the
    // 64-bit product cannot overflow.
    const std::uint64_t tiles = ((xsiz - xto + xt - 1) / xt) * ((ysiz - yto + yt - 1) / yt);
    if (tiles > kMaxTiles) {
        return fail(error, QStringLiteral("JPEG 2000: too many tiles (%1)").arg(tiles));
    }
    return true;
}

// A decoder with its header read.
struct Decoder {
    Memory memory;
    QString message;
    std::unique_ptr<opj_stream_t, StreamDeleter> stream;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec;
    std::unique_ptr<opj_image_t, ImageDeleter> image;

    // Runs the cheap SIZ check first, then creates the codec and stream and reads the header, so
    // the whole image is never allocated. On failure `error` is set, and the members may be partly
    // filled; they are freed with the Decoder.
    bool open(Bytes in, QString *error)
    {
        memory.in = in;
        if (!checkSizeSegment(in, error)) {
            return false;
        }
        // The 12-byte JP2 signature box selects the JP2 decoder. Anything else is treated as a
        // bare J2K codestream.
        const bool jp2 = in.size >= 12 && std::memcmp(in.data, "\0\0\0\x0cjP  \r\n\x87\n", 12) == 0;
        codec.reset(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
        stream.reset(makeStream(memory, true));
        if (!codec || !stream) {
            return fail(error, QStringLiteral("JPEG 2000: out of memory"));
        }
        // Errors land in `message`, which lives as long as the codec.
        opj_set_error_handler(codec.get(), onError, &message);
        opj_set_warning_handler(codec.get(), onQuiet, nullptr);
        opj_set_info_handler(codec.get(), onQuiet, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        opj_image_t *header = nullptr;
        if (!opj_setup_decoder(codec.get(), &parameters) || !opj_read_header(stream.get(), codec.get(), &header)) {
            // OpenJPEG may hand back a partial header even on failure, so it is still taken over
            // for freeing.
            image.reset(header);
            return fail(error, message.isEmpty() ? QStringLiteral("JPEG 2000: cannot read the header") : message);
        }
        image.reset(header);
        if (image->numcomps < 1 || image->x1 <= image->x0 || image->y1 <= image->y0) {
            return fail(error, QStringLiteral("JPEG 2000: the picture has no pixels"));
        }
        const std::int64_t width = std::int64_t(image->x1) - image->x0;
        const std::int64_t height = std::int64_t(image->y1) - image->y0;
        // The decoder keeps one 32-bit plane per component.
        if (image->numcomps > 4 && !checkSize(width * image->numcomps / 4 + 1, height, error)) {
            return false;
        }
        return checkSize(width, height, error);
    }
};

// Maps one sample of any precision to 0..255. Signed samples are first shifted by 2^(prec−1). A
// 12-bit 4095 becomes 255, and a 1-bit 1 becomes 128. The caller guarantees that prec is 1..31.
int to8(OPJ_INT32 v, const opj_image_comp_t &comp)
{
    if (comp.sgnd) {
        v += 1 << (comp.prec - 1);
    }
    if (comp.prec > 8) {
        v >>= comp.prec - 8;
    } else if (comp.prec < 8) {
        v <<= 8 - comp.prec;
    }
    return std::clamp(v, 0, 255);
}

} // namespace

// Fills only size, component count and precision, taken from the header. The precision comes from
// the first component. DPI, EXIF and orientation are left as the caller set them.
bool jp2Params(Bytes in, ImageParams &params, QString *error)
{
    Decoder d;
    if (!d.open(in, error)) {
        return false;
    }
    params.width = int(d.image->x1 - d.image->x0);
    params.height = int(d.image->y1 - d.image->y0);
    params.samplesPerPixel = int(d.image->numcomps);
    params.bitsPerSample = int(d.image->comps[0].prec);
    return true;
}

QImage jp2Decode(Bytes in, int minEdge, QString *error)
{
    Decoder d;
    if (!d.open(in, error)) {
        return {};
    }
    // For thumbnails, picks the largest resolution reduction that still leaves the long edge at
    // least minEdge.
    if (minEdge > 0) {
        const std::int64_t longEdge = std::max(d.image->x1 - d.image->x0, d.image->y1 - d.image->y0);
        // One level, meaning no reduction, when the codestream info cannot be read.
        int levels = 1;
        if (opj_codestream_info_v2_t *info = opj_get_cstr_info(d.codec.get())) {
            if (info->m_default_tile_info.tccp_info) {
                levels = int(info->m_default_tile_info.tccp_info[0].numresolutions);
            }
            opj_destroy_cstr_info(&info);
        }
        int reduce = 0;
        // Each step halves the long edge, rounding up, and never reaches the number of resolution
        // levels. For example, 4000 with minEdge 256 stops at reduce 3, giving 500, because a
        // fourth halving would give 250.
        while (reduce + 1 < levels && ((longEdge + (std::int64_t(1) << (reduce + 1)) - 1) >> (reduce + 1)) >= minEdge) {
            ++reduce;
        }
        if (reduce > 0) {
            opj_set_decoded_resolution_factor(d.codec.get(), OPJ_UINT32(reduce));
        }
    }
    opj_image_t *raw = d.image.get();
    // Both calls must succeed. end_decompress finishes reading the codestream after the pixels.
    if (!opj_decode(d.codec.get(), d.stream.get(), raw) || !opj_end_decompress(d.codec.get(), d.stream.get())) {
        fail(error, d.message.isEmpty() ? QStringLiteral("JPEG 2000: cannot decode the picture") : d.message);
        return {};
    }
    for (OPJ_UINT32 c = 0; c < raw->numcomps; ++c) {
        const opj_image_comp_t &comp = raw->comps[c];
        // Every component is checked, because any of them may be sampled below. The precision
        // bound keeps to8's shifts defined.
        if (!comp.data || comp.w == 0 || comp.h == 0 || comp.prec < 1 || comp.prec > 31) {
            fail(error, QStringLiteral("JPEG 2000: damaged component %1").arg(c));
            return {};
        }
    }
    const opj_image_comp_t &first = raw->comps[0];
    // The first component gives the output size, which after a reduction is already the reduced
    // size.
    const int width = int(first.w);
    const int height = int(first.h);
    const int comps = int(raw->numcomps);
    // One component is grey, two are grey and alpha, three are RGB, and four or more are RGBA.
    // Components past the fourth are ignored.
    const bool colour = comps >= 3;
    const bool alpha = comps == 2 || comps >= 4;
    QImage image = allocate(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, error);
    if (image.isNull()) {
        return {};
    }
    // Components may be subsampled: each is read at its own scale.
    auto sample = [&](int c, int x, int y) {
        const opj_image_comp_t &comp = raw->comps[c];
        // Scales the output coordinate to the component's size. For example, a component half as
        // wide, read at x = 101, gives 50. The min keeps rounding inside the plane.
        const size_t cx = std::min<size_t>(size_t(x) * comp.w / size_t(width), comp.w - 1);
        const size_t cy = std::min<size_t>(size_t(y) * comp.h / size_t(height), comp.h - 1);
        return to8(comp.data[cy * comp.w + cx], comp);
    };
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int r = sample(0, x, y);
            const int g = colour ? sample(1, x, y) : r;
            const int b = colour ? sample(2, x, y) : r;
            const int a = alpha ? sample(colour ? 3 : 1, x, y) : 255;
            line[x] = qRgba(r, g, b, a);
        }
    }
    return image;
}

// Writes a bare J2K codestream when `codestream` is true, otherwise a JP2 file. `rate` is the
// compression ratio, and 0 means lossless. On failure `out` is left empty.
bool jp2Encode(const QImage &source, bool codestream, int rate, QByteArray &out, QString *error)
{
    const bool alpha = source.hasAlphaChannel();
    // Fixed 8-bit channels make the per-pixel copy below independent of the source's format.
    const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int comps = alpha ? 4 : 3;
    // Four entries cover the alpha case, and only the first `comps` are used.
    opj_image_cmptparm_t parts[4];
    std::memset(parts, 0, sizeof parts);
    for (int c = 0; c < comps; ++c) {
        parts[c].dx = 1;
        parts[c].dy = 1;
        parts[c].w = OPJ_UINT32(image.width());
        parts[c].h = OPJ_UINT32(image.height());
        parts[c].prec = 8;
        parts[c].sgnd = 0;
    }
    std::unique_ptr<opj_image_t, ImageDeleter> raw(opj_image_create(OPJ_UINT32(comps), parts, OPJ_CLRSPC_SRGB));
    if (!raw) {
        return fail(error, QStringLiteral("JPEG 2000: out of memory"));
    }
    // The image area is the full picture, with no subsampling.
    raw->x1 = OPJ_UINT32(image.width());
    raw->y1 = OPJ_UINT32(image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Every component plane has the picture's size, so they all share one row-major index.
            const size_t i = size_t(y) * size_t(image.width()) + size_t(x);
            raw->comps[0].data[i] = qRed(line[x]);
            raw->comps[1].data[i] = qGreen(line[x]);
            raw->comps[2].data[i] = qBlue(line[x]);
            if (alpha) {
                raw->comps[3].data[i] = qAlpha(line[x]);
            }
        }
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    int resolutions = 1;
    // Adds resolution levels, up to 6, while the shorter side halved that many times stays
    // nonzero. For 40×30 this gives 5 levels, and for 1×1 it gives 1.
    while (resolutions < 6 && (std::min(image.width(), image.height()) >> resolutions) > 0) {
        ++resolutions;
    }
    parameters.numresolution = resolutions;
    parameters.tcp_numlayers = 1;
    // A rate of 0 tells OpenJPEG to encode losslessly.
    parameters.tcp_rates[0] = rate > 0 ? float(rate) : 0;
    parameters.cp_disto_alloc = 1;
    // The irreversible wavelet is used only when lossy. Lossless output needs the reversible one.
    parameters.irreversible = rate > 0 ? 1 : 0;
    // Applies the colour transform to the first three components, which are RGB.
    parameters.tcp_mct = 1;
    QString message;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    // The output starts empty, so writes begin at position 0 of `out`.
    out.clear();
    Memory memory { {}, &out };
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(makeStream(memory, false));
    if (!codec || !stream) {
        return fail(error, QStringLiteral("JPEG 2000: out of memory"));
    }
    opj_set_error_handler(codec.get(), onError, &message);
    opj_set_warning_handler(codec.get(), onQuiet, nullptr);
    opj_set_info_handler(codec.get(), onQuiet, nullptr);
    // Setup, start, encode and end must run in this order. The && stops at the first failure.
    const bool ok = opj_setup_encoder(codec.get(), &parameters, raw.get())
        && opj_start_compress(codec.get(), raw.get(), stream.get()) && opj_encode(codec.get(), stream.get())
        && opj_end_compress(codec.get(), stream.get());
    if (!ok) {
        // Discards a partial file, so callers never see half an encoding.
        out.clear();
        return fail(error, message.isEmpty() ? QStringLiteral("JPEG 2000: cannot encode the picture") : message);
    }
    return true;
}

} // namespace vimbrel::imaging::detail
