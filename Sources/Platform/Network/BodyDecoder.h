#pragma once

#include <QByteArray>

#include <cstddef>
#include <memory>

// Unpacks a response body by its Content-Encoding (gzip, deflate or none) as its bytes arrive.
// A gzip body may be several members one after another, and "deflate" may come with or without
// its zlib wrapper.
// It unpacks no further than the caller's limit, so an answer that unpacks to far more than it
// weighs is stopped there, and it knows whether the packed stream ended, so a body cut short is
// told apart from a whole one.
class BodyDecoder {
public:
    explicit BodyDecoder(const QByteArray& contentEncoding);
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    // Appends what the packed bytes unpack to, stopping once out holds more than limit bytes
    // (0: no limit). false: the bytes cannot be unpacked (broken, or an encoding not known here).
    [[nodiscard]] bool append(const QByteArray& packed, QByteArray& out, std::size_t limit);
    // Whether everything received so far makes a whole body (an empty one included).
    [[nodiscard]] bool complete() const;

private:
    struct Inflater;
    enum class Packing { none, gzip, deflate, unknown };
    bool inflate(const QByteArray& packed, QByteArray& out, std::size_t limit);

    Packing packing;
    std::unique_ptr<Inflater> inflater;  // made once the first two bytes tell the stream's form
    QByteArray start;                    // the first byte, while the second has not come
    bool gzipMembers = false;
    bool received = false;
    bool ended = false;  // the last stream or member ended
    std::size_t packedTotal = 0;
    std::size_t unpackedTotal = 0;
};
