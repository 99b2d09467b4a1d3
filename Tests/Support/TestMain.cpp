// The one test main: GoogleTest first, then the QApplication the widgets and sockets need.
// Every test starts from an empty OXU_HOME, the real clock and the real schedulers.
#include "TestEnvironment.h"

#include <QApplication>
#include <QFont>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#ifdef OXU_SANITIZED_BUILD
// The sanitizer build's options, read by the sanitizer runtimes at start-up: a test program run
// by hand checks as it does under ctest. LSAN_OPTIONS / UBSAN_OPTIONS given at run time still
// add to them.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_options() {
    return "suppressions=" OXU_LEAK_SUPPRESSIONS ":print_suppressions=0";
}
extern "C" __attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnvironment::prepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OXU"));
    // Tests read the app's printed lines: every line is on, as OXU_DEBUG=1 makes it.
    QLoggingCategory::setFilterRules(QStringLiteral("oxu.trace=true"));
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestEnvironment);
    const int result = RUN_ALL_TESTS();
    TestEnvironment::finishProcess();
#ifdef OXU_SANITIZED_BUILD
    // The sanitizer build leaves normally so that the leak check runs at exit.
    return result;
#else
    // Qt's PulseAudio backend can abort in its own clean-up at process exit (a main-loop
    // assertion), after every test has passed: leave without running exit-time destructors.
    std::fflush(nullptr);
    std::_Exit(result);
#endif
}
