// The one test main: GoogleTest first, then the QApplication the widgets and sockets need.
// Every test starts from an empty OXU_HOME, the real clock and the real schedulers.
#include "TestEnvironment.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnvironment::prepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OXU"));
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestEnvironment);
    return RUN_ALL_TESTS();
}
