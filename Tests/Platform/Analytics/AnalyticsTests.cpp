/*
 * These tests check that Analytics writes each logged event as one JSON line in the file at
 * logPath and that readLog parses them back. Timestamps come from the installed virtual clock, and
 * a MemorySink sees the same events as the file.
 */
#include "Analytics/Analytics.h"
#include "VirtualTime.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(Analytics, EventsAreAppendedAsJsonLinesAndReadBack) {
    VirtualTime time;
    Analytics::MemorySink sink;
    Analytics::shared().logEvent("qv_first_open");
    time.clock->advance(2.5);
    // The newline and quotes in the description must be escaped in the file. If they were not, the
    // event would split across lines and the line count below would be wrong.
    Analytics::shared().logEvent("api_error", Json{{"value", "chat"}, {"description", "line\nbreak \"quoted\""}, {"type", 401}});

    const auto events = Analytics::readLog();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "qv_first_open");
    EXPECT_FALSE(events[0].params.has_value());
    EXPECT_EQ(events[1].name, "api_error");
    // The difference is exactly the 2.5 units the virtual clock was advanced between the two
    // events.
    EXPECT_DOUBLE_EQ(events[1].time - events[0].time, 2.5);
    EXPECT_EQ((*events[1].params)["type"], 401);
    EXPECT_EQ((*events[1].params)["description"], "line\nbreak \"quoted\"");

    // One event per line, whatever the text holds.
    QFile file(Analytics::logPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), 2);
    EXPECT_EQ(sink.events().size(), 2u);
}

TEST(Analytics, ABrokenLineDoesNotHideTheOthers) {
    Analytics::shared().logEvent("a");
    {
        QFile file(Analytics::logPath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        // Appends a truncated record ended by a newline. readLog must skip it and still return
        // both good events on either side.
        file.write("{\"time\": 1, \"na");
        file.write("\n");
    }
    Analytics::shared().logEvent("b");
    const auto events = Analytics::readLog();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "b");
}
