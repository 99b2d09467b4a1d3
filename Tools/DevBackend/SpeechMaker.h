#pragma once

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
    static std::optional<std::string> run(const std::vector<std::string>& argv, const std::string& input);
};
