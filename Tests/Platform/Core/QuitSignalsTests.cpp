#include "System/QuitSignals.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace {
std::sig_atomic_t volatile earlierHandlerRan = 0;
void earlierHandler(int) { earlierHandlerRan = 1; }

// Puts a signal's disposition back as it was when the test began.
class KeptDisposition {
public:
    explicit KeptDisposition(int number) : number(number) { ::sigaction(number, nullptr, &kept); }
    ~KeptDisposition() { ::sigaction(number, &kept, nullptr); }

private:
    int number;
    struct sigaction kept {};
};

void setHandler(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
}
}  // namespace

TEST(QuitSignals, EachSignalThatAsksToEndArrivesOnTheEventLoopInOrder) {
    KeptDisposition term(SIGTERM), interrupt(SIGINT), hangUp(SIGHUP);
    QuitSignals quitSignals;
    QSignalSpy requested(&quitSignals, &QuitSignals::quitRequested);
    // Each is handled before raise returns, so they reach the pipe in this order; the last one
    // is taken by another thread, as any thread of the process may take a signal sent to it.
    for (int number : {SIGHUP, SIGTERM, SIGINT, SIGTERM}) ::raise(number);
    std::thread([] { ::raise(SIGINT); }).join();
    while (requested.count() < 5 && requested.wait(20000)) {}
    QList<int> numbers;
    for (const QList<QVariant>& arguments : requested) numbers.append(arguments.at(0).toInt());
    EXPECT_EQ(numbers, (QList<int>{SIGHUP, SIGTERM, SIGINT, SIGTERM, SIGINT}));
}

TEST(QuitSignals, ASignalIgnoredFromTheStartStaysIgnoredAndEarlierHandlersComeBack) {
    KeptDisposition term(SIGTERM), hangUp(SIGHUP);
    // As `nohup` starts a program.
    setHandler(SIGHUP, SIG_IGN);
    setHandler(SIGTERM, earlierHandler);
    {
        QuitSignals quitSignals;
        QSignalSpy requested(&quitSignals, &QuitSignals::quitRequested);
        // Handled in this thread before raise returns: the pipe holds them in this order.
        ::raise(SIGHUP);
        ::raise(SIGTERM);
        ASSERT_TRUE(requested.wait(20000) || requested.count() > 0);
        ASSERT_EQ(requested.count(), 1);
        EXPECT_EQ(requested.at(0).at(0).toInt(), SIGTERM);
        EXPECT_EQ(earlierHandlerRan, 0);
    }
    ::raise(SIGTERM);
    EXPECT_EQ(earlierHandlerRan, 1);
    struct sigaction hangUpNow {};
    ::sigaction(SIGHUP, nullptr, &hangUpNow);
    EXPECT_EQ(hangUpNow.sa_handler, SIG_IGN);
}
