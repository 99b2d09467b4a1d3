#pragma once

#include "RoadDriver.h"

#include "Widgets/Button.h"
#include "Widgets/Label.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

// Driving helpers of the settings steps (their own namespace, so other steps' helpers of the
// same name stay apart): the tab bar, and a question asked on the AI tab's bar.
namespace road::settings {

// Clicks the tab titled `title` and waits until it is the chosen one.
inline bool openTab(RoadDriver& road, const QString& title) {
    return road.click(title) && waitUntil([&] { return road.isTabOn(title); }, RoadDriver::patience);
}

// On the AI tab: opens the bar, types `question`, sends it and waits in the conversation that
// opens until the reply (which quotes the question) shows.
inline void askOnTheHomeBarAndWaitForTheReply(RoadDriver& road, const QString& question) {
    const QString placeholder = QStringLiteral("Ask Oxu anything...");
    QWidget* bar = road.find(placeholder);
    ASSERT_NE(bar, nullptr) << "the AI tab shows no bar to ask on";
    road.clickAt(bar);
    QPlainTextEdit* field = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QWidget* widget : road.visibleShowing(placeholder))
                if (auto* editor = qobject_cast<QPlainTextEdit*>(widget); editor && road.isReachable(editor)) field = editor;
            return field != nullptr;
        },
        RoadDriver::patience))
        << "clicking the bar opened no field";
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field, question);
    ASSERT_TRUE(road.click(QStringLiteral("Send")));
    ASSERT_NE(road.findContaining(QStringLiteral("You asked: \"%1\"").arg(question)), nullptr)
        << "no reply to \"" << question.toStdString() << "\"";
}

}  // namespace road::settings
