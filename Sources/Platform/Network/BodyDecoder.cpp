#include "BodyDecoder.h"

#include <zlib.h>

namespace {

// The rule Qt's own unpacking follows: past 10 MiB, a body that unpacks to more than 40 times its
// packed size is taken for a decompression bomb, whatever the caller's limit.
constexpr uLong bombCheckAfter = 10 * 1024 * 1024;
constexpr uLong bombRatio = 40;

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
    } else if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate") {
        packing = Packing::zlib;
        inflater = std::make_unique<Inflater>();
        // 15 + 32: a gzip or a zlib stream, told apart by its header.
        inflater->open = inflateInit2(&inflater->stream, 15 + 32) == Z_OK;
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
    case Packing::zlib:
        break;
    }
    if (!inflater->open) return false;
    // Bytes after the end of the stream are not part of the body.
    if (ended) return true;
    z_stream& stream = inflater->stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    constexpr qsizetype chunk = 64 * 1024;
    // A full output chunk may leave more unpacked bytes waiting inside zlib, input or not.
    bool more = true;
    while (more && !ended && (limit == 0 || std::size_t(out.size()) <= limit)) {
        const qsizetype before = out.size();
        out.resize(before + chunk);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = uInt(chunk);
        const int status = inflate(&stream, Z_NO_FLUSH);
        out.resize(before + chunk - qsizetype(stream.avail_out));
        if (status == Z_STREAM_END) {
            ended = true;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            return false;
        }
        if (stream.total_out > bombCheckAfter && stream.total_out > stream.total_in * bombRatio) return false;
        more = stream.avail_in > 0 || stream.avail_out == 0;
    }
    return true;
}

bool BodyDecoder::complete() const { return packing == Packing::none || !received || ended; }
