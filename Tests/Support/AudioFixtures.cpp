/*
 * Builds speech fixtures by running tools: espeak-ng speaks a sentence into a WAV, sox converts it
 * to 16 kHz mono signed 16-bit and pads it with silence, and lame can encode that as MP3. Each
 * intermediate file gets its own fresh name under the test home. A missing tool, a failed or
 * overlong run or an unreadable output gives an empty optional instead of an error.
 * SoundServerLock makes tests on the same PulseAudio server take turns by holding an flock on a
 * temporary file, named from a hash of PULSE_SERVER, for the object's lifetime.
 */
#include "AudioFixtures.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <QCryptographicHash>
#include <QDir>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace audiofixtures {

namespace {
// Waits up to 60 seconds; a program that fails to start, times out, crashes or exits nonzero
// counts as a failure.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString freshPath(const QString& suffix) {
    // Benchmarks run outside the test environment: their OXU_HOME, or the temporary folder.
    const QString home = !TestEnvironment::home().isEmpty() ? TestEnvironment::home()
                         : qEnvironmentVariable("OXU_HOME", QDir::tempPath());
    // A new UUID for each file keeps tests that run side by side in one folder from overwriting
    // each other's audio.
    return home + QStringLiteral("/oxu-fixture-") + QUuid::createUuid().toString(QUuid::Id128) + suffix;
}

std::optional<QString> wav(const QString& sentence, double lead, double trail) {
    if (!haveTools()) return std::nullopt;
    const QString raw = freshPath(QStringLiteral("-espeak.wav"));
    const QString out = freshPath(QStringLiteral(".wav"));
    // Speaks at 140 words per minute into a first WAV at espeak-ng's own format, which sox then
    // converts.
    if (!run(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"),
                                           QStringLiteral("140"), QStringLiteral("-w"), raw, sentence}))
        return std::nullopt;
    // The sox pad effect adds `lead` seconds of silence before the speech and `trail` seconds
    // after it.
    if (!run(QStringLiteral("sox"), {raw, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                                     QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                                     QStringLiteral("-e"), QStringLiteral("signed-integer"), out,
                                     QStringLiteral("pad"), QString::number(lead), QString::number(trail)}))
        return std::nullopt;
    return out;
}
}  // namespace

bool haveTools() {
    for (const char* tool : {"espeak-ng", "sox", "lame"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
    return true;
}

std::optional<QString> speechWav(const QString& sentence, double trailSilence) {
    return wav(sentence, 0.3, trailSilence);
}

std::optional<std::vector<std::int16_t>> speech(const QString& sentence, double leadSilence, double trailSilence) {
    const auto path = wav(sentence, leadSilence, trailSilence);
    if (!path) return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // sox writes a plain 44-byte RIFF header for 16-bit PCM; find the data chunk to be sure.
    const qsizetype data = bytes.indexOf("data");
    // Samples start 8 bytes after the "data" tag, past the tag and its 4-byte size, so the chunk
    // must at least reach that far.
    if (data < 0 || data + 8 > bytes.size()) return std::nullopt;
    // Two bytes per sample; an odd trailing byte is dropped.
    std::vector<std::int16_t> samples(std::size_t(bytes.size() - data - 8) / 2);
    std::memcpy(samples.data(), bytes.constData() + data + 8, samples.size() * 2);
    return samples;
}

std::optional<QByteArray> speechMp3(const QString& sentence) {
    const auto path = wav(sentence, 0.1, 0.1);
    if (!path) return std::nullopt;
    const QString mp3 = freshPath(QStringLiteral(".mp3"));
    // Mono at 24 kbps, from a WAV padded with 0.1 s on each side.
    if (!run(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-m"), QStringLiteral("m"),
                                      QStringLiteral("-b"), QStringLiteral("24"), *path, mp3}))
        return std::nullopt;
    QFile file(mp3);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

SoundServerLock::SoundServerLock() {
    const QByteArray server = qgetenv("PULSE_SERVER");
    if (server.isEmpty()) return;
    // Hashing the server address gives each server its own lock file, so tests on different
    // servers never wait on each other; 12 hex digits keep the name short.
    const QString path = QDir::tempPath() + QStringLiteral("/oxu-sound-server-")
                         + QString::fromLatin1(QCryptographicHash::hash(server, QCryptographicHash::Sha1).toHex().left(12))
                         + QStringLiteral(".lock");
    fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // flock blocks until the process holding the lock closes its descriptor; if open fails, fd
    // stays -1 and no lock is taken.
    if (fd >= 0) ::flock(fd, LOCK_EX);
}

SoundServerLock::~SoundServerLock() {
    // Closing the descriptor releases the flock for the next waiting test.
    if (fd >= 0) ::close(fd);
}

// 16000 samples per second, truncated: 0.5 s gives 8000 zeros.
std::vector<std::int16_t> silence(double seconds) { return std::vector<std::int16_t>(std::size_t(seconds * 16000), 0); }

}  // namespace audiofixtures
