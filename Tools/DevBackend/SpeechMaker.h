#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// MP3 bytes for a text: espeak-ng speech encoded by lame when both are installed, else a short
// tone encoded by lame, else a few silent MP3 frames made here. The tools run from an argument
// vector (never a shell) and get the text on stdin.
class SpeechMaker {
public:
    static std::string mp3ForText(const std::string& text, const std::string& voice);
    static std::string silentFrames(int frames = 20);
    // Runs argv[0] (looked up in PATH) with input on stdin; the stdout bytes, or none on failure.
    // A tool still running after timeLimit, or writing more than maxOutputBytes, is killed.
    static std::optional<std::string> run(const std::vector<std::string>& argv, const std::string& input,
                                          std::chrono::milliseconds timeLimit = std::chrono::seconds(30));
    static constexpr std::size_t maxOutputBytes = 64 * 1024 * 1024;
};
