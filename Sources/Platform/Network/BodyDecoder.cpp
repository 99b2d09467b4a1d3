#include "BodyDecoder.h"

#include <zlib.h>

#include <utility>

namespace {

// The rule Qt's own unpacking follows: past 10 MiB, a body that unpacks to more than 40 times its
// packed size is taken for a decompression bomb, whatever the caller's limit.
constexpr std::size_t bombCheckAfter = 10 * 1024 * 1024;
constexpr std::size_t bombRatio = 40;

// Window bits: a gzip member or a zlib stream told apart by its header (15 + 32), or deflate
// without any wrapper (-15).
constexpr int wrappedWindow = 15 + 32;
constexpr int rawWindow = -15;

bool isGzipMagic(const QByteArray& start) {
    return start.size() >= 2 && uchar(start[0]) == 0x1f && uchar(start[1]) == 0x8b;
}

// A zlib header: deflate with a window of at most 32 KiB, and a check that makes the two bytes
// a multiple of 31.
bool isZlibHeader(const QByteArray& start) {
    if (start.size() < 2) return false;
    const unsigned cmf = uchar(start[0]);
    const unsigned flg = uchar(start[1]);
    return (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
}

}  // namespace

struct BodyDecoder::Inflater {
    z_stream stream{};
    bool open = false;
    ~Inflater() {
        if (open) inflateEnd(&stream);
    }
};

BodyDecoder::BodyDecoder(const QByteArray& contentEncoding) {
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity") {
        packing = Packing::none;
    } else if (encoding == "gzip" || encoding == "x-gzip") {
        packing = Packing::gzip;
    } else if (encoding == "deflate") {
        packing = Packing::deflate;
    } else {
        packing = Packing::unknown;
    }
}

BodyDecoder::~BodyDecoder() = default;

bool BodyDecoder::append(const QByteArray& packed, QByteArray& out, std::size_t limit) {
    if (packed.isEmpty()) return true;
    received = true;
    switch (packing) {
    case Packing::none:
        out += packed;
        return true;
    case Packing::unknown:
        return false;
    case Packing::gzip:
    case Packing::deflate:
        break;
    }
    if (!inflater) {
        // The form is told by the first two bytes, which may come in separate pieces.
        start += packed;
        if (start.size() < 2) return true;
        inflater = std::make_unique<Inflater>();
        // "deflate" is meant to be a zlib stream, but many servers send the bare deflate data;
        // both are taken, as Qt takes them.
        const bool wrapped = packing == Packing::gzip || isGzipMagic(start) || isZlibHeader(start);
        gzipMembers = isGzipMagic(start);
        inflater->open = inflateInit2(&inflater->stream, wrapped ? wrappedWindow : rawWindow) == Z_OK;
        const QByteArray first = std::exchange(start, QByteArray());
        return inflate(first, out, limit);
    }
    return inflate(packed, out, limit);
}

bool BodyDecoder::inflate(const QByteArray& packed, QByteArray& out, std::size_t limit) {
    if (!inflater->open) return false;
    z_stream& stream = inflater->stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    constexpr qsizetype chunk = 64 * 1024;
    while (limit == 0 || std::size_t(out.size()) <= limit) {
        if (ended) {
            // A gzip body may hold several members, one after another: the body is all of them.
            // After a zlib or bare deflate stream, the bytes are not part of the body.
            if (!gzipMembers || stream.avail_in == 0) break;
            if (inflateReset(&stream) != Z_OK) return false;
            ended = false;
        }
        const qsizetype before = out.size();
        const uInt inBefore = stream.avail_in;
        out.resize(before + chunk);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = uInt(chunk);
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = chunk - qsizetype(stream.avail_out);
        out.resize(before + produced);
        packedTotal += inBefore - stream.avail_in;
        unpackedTotal += std::size_t(produced);
        if (status == Z_STREAM_END) {
            ended = true;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            return false;
        }
        if (unpackedTotal > bombCheckAfter && unpackedTotal > packedTotal * bombRatio) return false;
        // A full output chunk may leave more unpacked bytes waiting inside zlib, input or not.
        if (!ended && stream.avail_in == 0 && stream.avail_out != 0) break;
        if (!ended && produced == 0 && stream.avail_in == inBefore) break;  // no way on without more bytes
    }
    return true;
}

bool BodyDecoder::complete() const { return packing == Packing::none || !received || ended; }
