/*
 * Splits a text into parts the speech service accepts, requests the parts one at a time and joins
 * the returned audio clips into one answer. read builds a shared PartsRead state that each
 * response callback keeps alive. readNext requests the part whose index equals the number of clips
 * gathered so far, so parts go strictly in order and a failure ends the chain. done receives
 * either the first failing response unchanged or the last response with its body replaced by the
 * joined clips.
 */
#include "SpeechRequest.h"

#include "APIClient.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace {

// Byte offsets of the first `count` characters (code points) of UTF-8 text.
std::size_t bytesOfCharacters(std::string_view text, std::size_t count) {
    // Advances past one lead byte, then past UTF-8 continuation bytes (top bits 10). For "aé" with
    // count 2 this gives 3; a text with fewer than count characters gives its whole size.
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

// Length of an ID3v2 tag at the start of a clip: the 10 header bytes, plus the size stored in
// bytes 6 to 9 as four 7-bit groups, plus 10 more when flag 0x10 of byte 5 marks a footer. It is
// capped at the clip size and is 0 when there is no tag.
std::size_t id3Length(std::string_view clip) {
    if (clip.size() < 10 || clip.substr(0, 3) != "ID3") return 0;
    std::size_t size = 0;
    for (int i = 6; i < 10; ++i) size = (size << 7) | (static_cast<unsigned char>(clip[i]) & 0x7F);
    const bool footer = (static_cast<unsigned char>(clip[5]) & 0x10) != 0;
    return std::min(clip.size(), 10 + size + (footer ? 10 : 0));
}

// bound tells a null context, which was never bound, apart from a destroyed one; QPointer reads
// both as null.
struct PartsRead {
    std::vector<std::string> parts;
    std::vector<std::string> clips;
    QPointer<QObject> context;
    bool bound = false;
    std::function<void(const DataResponse&)> done;
};

void readNext(const std::shared_ptr<PartsRead>& state) {
    // Once the bound screen is gone, no further part is requested and done is never called.
    if (state->bound && !state->context) return;
    const std::size_t index = state->clips.size();
    APIClient::textToSpeech(state->parts[index], state->context.data(), [state](const DataResponse& response) {
        const bool audio = response.value.ok() && response.response && response.response->statusCode / 100 == 2 &&
                           SpeechRequest::isAudio(response.value.value());
        // A failed part or the last part ends the chain; with a single part, its response is
        // passed on as it came.
        if (!audio || state->clips.size() + 1 == state->parts.size()) {
            if (!audio || state->clips.empty()) {
                state->done(response);
                return;
            }
            state->clips.push_back(response.value.value());
            DataResponse joined = response;
            // The final response is copied, and its body and value are replaced by the joined
            // clips; the rest of that response is kept.
            joined.response->body = SpeechRequest::join(state->clips);
            joined.value = joined.response->body;
            state->done(joined);
            return;
        }
        state->clips.push_back(response.value.value());
        readNext(state);
    });
}

}  // namespace

// With limit 6, "Hi. Yo there" gives "Hi. " (the cut falls after the space that follows the
// period), then "Yo " (the last space in the window "Yo the"), then "there".
std::vector<std::string> SpeechRequest::split(const std::string& text, std::size_t limit) {
    std::vector<std::string> parts;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t fits = bytesOfCharacters(rest, limit);
        if (fits == rest.size()) {
            parts.emplace_back(rest);
            break;
        }
        const std::string_view window = rest.substr(0, fits);
        std::size_t cut = 0;
        for (std::size_t i = window.size(); i > 0; --i) {
            const char c = window[i - 1];
            // A mark on the window's last byte does not count, because the character after it lies
            // outside the window; the cut includes the space or newline that follows the mark.
            const bool sentenceEnd = (c == '.' || c == '!' || c == '?' || c == '\n') && i < window.size() &&
                                     (window[i] == ' ' || window[i] == '\n');
            if (sentenceEnd) {
                cut = i + 1;
                break;
            }
        }
        if (cut == 0) {
            const std::size_t space = window.find_last_of(" \n");
            // A window with no space, or whose only space is its first byte, is cut at the
            // character limit.
            cut = space == std::string_view::npos || space == 0 ? fits : space + 1;
        }
        parts.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(cut);
    }
    return parts;
}

bool SpeechRequest::isAudio(std::string_view bytes) {
    // Only the leading magic bytes are examined; fewer than 4 bytes is never audio.
    if (bytes.size() < 4) return false;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.substr(0, 3) == "ID3") return true;
    if (bytes.substr(0, 4) == "OggS" || bytes.substr(0, 4) == "fLaC") return true;
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE") return true;
    // An MPEG audio frame (MP3, or AAC in ADTS): 11 sync bits, then a valid version and layer.
    if (b(0) == 0xFF && (b(1) & 0xE0) == 0xE0) {
        const bool adts = (b(1) & 0xF6) == 0xF0;
        const bool mpeg = ((b(1) >> 3) & 0x3) != 0x1 && ((b(1) >> 1) & 0x3) != 0x0 && (b(2) >> 4) != 0xF;
        return adts || mpeg;
    }
    return false;
}

std::string SpeechRequest::join(const std::vector<std::string>& clips) {
    std::string out;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        std::string_view clip(clips[i]);
        // The first clip keeps its tag, and later clips lose theirs, so the joined stream has a
        // single tag at its start.
        if (i > 0) clip.remove_prefix(id3Length(clip));
        out.append(clip);
    }
    return out;
}

void SpeechRequest::read(const std::string& text, QObject* context, std::function<void(const DataResponse&)> done) {
    auto state = std::make_shared<PartsRead>();
    state->context = context;
    state->bound = context != nullptr;
    state->parts = split(text);
    state->done = std::move(done);
    // An empty text splits into no parts; the text itself then becomes the one request, so done is
    // still called.
    if (state->parts.empty()) state->parts.push_back(text);
    readNext(state);
}
