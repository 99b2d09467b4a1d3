/*
 * Produces MP3 bytes for text by running espeak-ng to speak it as WAV and piping that through
 * lame, each through run, which feeds a child process its input and collects its output under a
 * time limit and an output cap. When speech fails a generated tone is encoded instead, and when
 * lame fails too, fixed silent MP3 frames are returned, so mp3ForText always yields some audio.
 */
#include "SpeechMaker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

// Handed to posix_spawnp so each tool inherits this process's environment.
extern char** environ;

namespace {

// A 440 Hz sine as 16-bit mono PCM WAV: 0.6 s at 16000 Hz is 9600 samples, 19200 data bytes and a
// RIFF size of 36 + 19200.
std::string toneWav(double seconds = 0.6, int rate = 16000) {
    const int samples = static_cast<int>(seconds * rate);
    std::string data;
    for (int i = 0; i < samples; ++i) {
        const auto v = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        data.push_back(static_cast<char>(v & 0xff));
        data.push_back(static_cast<char>((v >> 8) & 0xff));
    }
    auto le32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    return "RIFF" + le32(36 + static_cast<std::uint32_t>(data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
           le32(rate) + le32(rate * 2) + le16(2) + le16(16) + "data" + le32(static_cast<std::uint32_t>(data.size())) + data;
}

void ignoreBrokenPipes() {
    // A function-local static, so SIGPIPE is set to ignored once per process however many threads
    // call this; a write to a tool that has quit then fails with EPIPE instead of ending the
    // backend.
    static const bool ignored = [] {
        signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)ignored;
}

std::string espeakVoice(const std::string& voice) {
    if (voice == "echo") return "en-us+m3";
    if (voice == "nova") return "en-us+f3";
    if (voice == "onyx") return "en-us+m7";
    // Any other voice name gets the plain en-us voice.
    return "en-us";
}

}  // namespace

std::optional<std::string> SpeechMaker::run(const std::vector<std::string>& argv, const std::string& input,
                                            std::chrono::milliseconds timeLimit) {
    int in[2], out[2];
    // Close-on-exec keeps the parent's pipe ends out of the child; the dup2 onto descriptors 0 and
    // 1 makes copies without that flag.
    if (pipe2(in, O_CLOEXEC) != 0) return std::nullopt;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The backend blocks its ending signals in every thread and ignores SIGPIPE; a tool started
    // with either would outlive a plain kill or never notice a closed pipe.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, reset;
    sigemptyset(&none);
    sigemptyset(&reset);
    for (int number : {SIGPIPE, SIGTERM, SIGINT, SIGHUP}) sigaddset(&reset, number);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &reset);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // Closing the child's ends here means the tool's exit closes the last writer of the output
    // pipe, so reads then see end of file.
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        return std::nullopt;
    }
    // Our end of both pipes never blocks: the tool reads its input only as fast as its output is
    // taken, so a write that waited for all of the input to go in would wait forever.
    ignoreBrokenPipes();
    fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
    fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);
    int inFd = in[1];
    // With nothing to send, closing now lets the tool see end of input at once.
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    std::string result;
    std::size_t written = 0;
    bool finished = false;
    char buffer[65536];
    while (!finished) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fds[2] = {{out[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
        // Waits at most a second at a time so the deadline is rechecked; once input is done only
        // the output pipe is watched.
        const int ready = poll(fds, inFd >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        if (inFd >= 0 && fds[1].revents != 0) {
            const ssize_t n = write(inFd, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // A partial write just advances written; the pipe end closes once all input is in or
            // on a real error such as EPIPE, and the tool sees that as end of input.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
        if (fds[0].revents != 0) {
            // Drains everything available: a zero-byte read is end of output and ends the loop,
            // while EAGAIN means wait for the next poll.
            for (;;) {
                const ssize_t n = read(out[0], buffer, sizeof buffer);
                if (n > 0) {
                    result.append(buffer, static_cast<std::size_t>(n));
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
                finished = true;  // end of output, or an error reading it
                break;
            }
            // Going past maxOutputBytes leaves finished false, so the tool is killed below.
            if (result.size() > maxOutputBytes) break;
        }
    }
    if (inFd >= 0) close(inFd);
    close(out[0]);
    // A tool that overran its time or its output is ended; one that closed its output is waited for.
    if (!finished) kill(pid, SIGKILL);
    int status = 0;
    // The child is reaped in every case, retrying on EINTR, so no zombie is left.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A timeout, an overflow, death by a signal, a nonzero exit or empty output all count as
    // failure.
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || result.empty()) return std::nullopt;
    return result;
}

std::string SpeechMaker::silentFrames(int frames) {
    // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, mono, no padding: 417-byte frames of silence.
    std::string frame(417, '\0');
    frame[0] = '\xff';
    frame[1] = '\xfb';
    frame[2] = '\x90';
    frame[3] = '\xc0';
    std::string out;
    for (int i = 0; i < frames; ++i) out += frame;
    return out;
}

std::string SpeechMaker::mp3ForText(const std::string& text, const std::string& voice) {
    // At most the first 2000 bytes of the text are spoken.
    const std::string spoken = text.substr(0, 2000);
    const std::vector<std::string> lame = {"lame", "--quiet", "-b", "48", "-", "-"};
    if (auto wav = run({"espeak-ng", "-v", espeakVoice(voice), "--stdout", "--stdin"}, spoken)) {
        if (auto mp3 = run(lame, *wav)) return *mp3;
    }
    if (auto mp3 = run(lame, toneWav())) return *mp3;
    return silentFrames();
}
