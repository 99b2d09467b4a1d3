#pragma once

#include "Network/HttpResponse.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QObject;

// Reads a text aloud through the speech service. The service takes at most 4,096 characters:
// a longer text goes in parts, split between sentences or words and requested one after the
// other; their clips are joined in order into one. The answer is a data response like
// APIClient::textToSpeech's: the joined audio, or the first part that failed.
class SpeechRequest {
public:
    static constexpr std::size_t maxInputCharacters = 4096;

    // done is dropped once context (the asking screen; null: none) is destroyed, and no further
    // part is requested for it.
    static void read(const std::string& text, QObject* context, std::function<void(const DataResponse&)> done);

    // The text in parts of at most `limit` characters (not bytes), cut after the last sentence
    // end, else the last space, that fits; a run without either is cut at the limit. Joined,
    // the parts give the text back.
    static std::vector<std::string> split(const std::string& text, std::size_t limit = maxInputCharacters);
    // Whether the bytes are an audio clip (MP3, WAV, Ogg, FLAC or AAC) rather than, say, a JSON,
    // HTML or text answer that came with a 200.
    static bool isAudio(std::string_view bytes);
    // MP3 clips as one stream: the ID3 tag that opens each later clip is left out.
    static std::string join(const std::vector<std::string>& clips);
};
