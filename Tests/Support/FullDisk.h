#pragma once

#include <csignal>

#include <sys/resource.h>

// A disk that fills up: while one lives, no file of this process can grow past `bytes`. A write
// that would go further is cut short or refused (EFBIG), as a full disk cuts it (ENOSPC), and
// nothing else tells the writer. Files already larger than that cannot grow either, so hold one
// only around the write under test.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        // The kernel signals a write past the limit (SIGXFSZ ends the process by default).
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit previous{};
    void (*previousHandler)(int) = SIG_DFL;
};
