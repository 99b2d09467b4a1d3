#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Gives each test a fresh OXU_HOME and restores the shared clock and schedulers after it.
class TestEnvironment : public ::testing::EmptyTestEventListener {
public:
    // Process-wide: HOME-based caches (XDG_*) point into a temporary folder.
    static void prepareProcess();
    // Removes the process-wide temporary folder.
    static void finishProcess();
    // The current test's OXU_HOME.
    static QString home();

    void OnTestStart(const ::testing::TestInfo&) override;
    void OnTestEnd(const ::testing::TestInfo&) override;

private:
    std::unique_ptr<QTemporaryDir> dir;
};
