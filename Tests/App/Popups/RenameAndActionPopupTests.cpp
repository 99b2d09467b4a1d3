/*
 * Tests the chat rename popup UpdateTitleChatPopup and the chat action menu ActionChatPopup over a
 * ModelManagerImpl whose chat list History seeds through writeChatStore. Rename stores the text
 * exactly as typed and calls dismissAction. It stays open on empty text or an empty chat id, and
 * it closes without any change for an unknown chat. Typing and pasting are held to the configured
 * limit, counted in characters as a person sees them; 0 means no limit, and a character is never
 * split. The action menu takes its title from the chat, dismisses itself and calls its delegate at
 * once for each row, is not throttled, and skips a deleted delegate.
 */
#include "PopupTestSupport.h"

#include "Services/ModelManagerImpl.h"
#include "Views/Popup/ActionChatPopup.h"
#include "Views/Popup/UpdateTitleChatPopup.h"
#include "Widgets/Graphemes.h"
#include "Widgets/ViewController.h"

#include "EventLoop.h"
#include "KeyboardInput.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace popuptest;

namespace {

// The data manager over this test's history, holding one chat "c1" titled "Old title".
struct History {
    ModelManagerImpl manager{UserDefaultService::shared()};
    History() {
        ChatListModel list(ModelManagerImpl::chatListId, {makeChat(ChatModel("c1", 1, 1, "Old title", "oxu-swift", "", std::nullopt, {}))});
        // Saving goes through a chat-store write whose result must be ok; title() reads back from
        // the manager's chat list publisher.
        EXPECT_TRUE(writeChatStore([&](auto& t) { return manager.saveChatList(t, makeChatList(list)); }).ok());
    }
    std::string title(const std::string& id) const {
        for (const auto& chat : manager.chatListPublisher.value()->chatList)
            if (chat->id == id) return chat->title;
        // Returned when no chat has the id, so a failed check prints something readable.
        return "<none>";
    }
};

class RenamePopupTest : public ::testing::Test {
protected:
    VirtualTime time;
    History history;
    Stage stage;
    int dismissed = 0;

    // The popup as the conversation screen hosts it: dismissing hides it and empties the text.
    UpdateTitleChatPopup* make(std::int64_t limit) {
        auto* popup = stage.host(new UpdateTitleChatPopup(history.manager, limit));
        popup->dismissAction = [this, popup] {
            ++dismissed;
            popup->hide();
            // Emptying the text matters: a throttled second Rename that runs later finds nothing
            // to store.
            popup->titleChatTextView->setText(QString());
        };
        return popup;
    }

    // A shown popup whose title reads start, with the keys and the cursor at its end.
    UpdateTitleChatPopup* titleReading(std::int64_t limit, const QString& start) {
        auto* popup = make(limit);
        popup->show();
        stage.settle();
        ui::TextView* text = popup->titleChatTextView;
        text->setText(start);
        // Focus and a cursor at the end send the following key presses and pastes to the end of
        // the title.
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        return popup;
    }
};

}  // namespace

TEST_F(RenamePopupTest, RenameStoresTheTextAsTypedOrDoesNothing) {
    struct Case {
        const char* name;
        std::string chatId;
        QString text;
        std::string storedTitle;
        bool closes;
    };
    const Case cases[] = {
        {"a new title", "c1", QStringLiteral("Trip plans"), "Trip plans", true},
        {"spaces only are kept", "c1", QStringLiteral("   "), "   ", true},
        {"empty text stays open", "c1", QString(), "Old title", false},
        {"no chat id stays open", "", QStringLiteral("Trip plans"), "Old title", false},
        {"an unknown chat changes nothing but closes", "zz", QStringLiteral("Trip plans"), "Old title", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes the chat list afresh, so an earlier rename does not carry over.
        ASSERT_TRUE(writeChatStore([&](auto& t) {
                        return history.manager.saveChatList(
                            t, makeChatList(ChatListModel("1", {makeChat(ChatModel("c1", 1, 1, "Old title", "m", "", std::nullopt, {}))})));
                    }).ok());
        dismissed = 0;
        // Limit 0, so the length of the text plays no part here.
        auto* popup = make(0);
        popup->chatId = c.chatId;
        popup->titleChatTextView->setText(c.text);
        tap(popup->renameButton);
        time.advance(0);
        EXPECT_EQ(history.title("c1"), c.storedTitle);
        EXPECT_EQ(dismissed, c.closes ? 1 : 0);
        EXPECT_EQ(popup->isVisible(), !c.closes);
        delete popup;
    }
}

TEST_F(RenamePopupTest, TypingStopsAtTheConfiguredLengthAndAPasteIsCut) {
    struct Case {
        const char* name;
        std::int64_t limit;
        QString start;
        QString typed;
        QString pasted;
        QString result;
    };
    const QString forty(40, QLatin1Char('x'));
    QString longText;
    while (longText.size() < 16000) longText += QStringLiteral("%1 ").arg(longText.size());
    // Traces: at limit 5, typing "abcdefgh" stops at "abcde", and "ab" plus a pasted "cdefgh"
    // keeps only "cde"; setText shows a stored title longer than the limit uncut.
    const Case cases[] = {
        {"typing stops at the limit", 5, QString(), QStringLiteral("abcdefgh"), QString(), QStringLiteral("abcde")},
        {"0 means no limit", 0, QString(), forty, QString(), forty},
        {"a paste is cut to what fits", 5, QStringLiteral("ab"), QString(), QStringLiteral("cdefgh"), QStringLiteral("abcde")},
        {"a shown title is not cut", 5, QStringLiteral("A long stored title"), QString(), QString(), QStringLiteral("A long stored title")},
        {"a long paste is cut to what fits", 60, QStringLiteral("ab"), QString(), longText, QStringLiteral("ab") + longText.left(58)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* popup = make(c.limit);
        ui::TextView* text = popup->titleChatTextView;
        text->setText(c.start);
        text->moveCursor(QTextCursor::End);
        if (!c.typed.isEmpty()) QTest::keyClicks(text, c.typed);
        if (!c.pasted.isEmpty()) {
            text->insertPlainText(c.pasted);
            // Lets any queued adjustment of the pasted text run before the text is read.
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(text->text(), c.result);
        delete popup;
    }
}

// A character typed one code point at a time, as an input method may send an emoji, goes in
// whole or not at all: at the limit none of its parts is glued onto the last letter. A letter
// with marks without end is no title either.
TEST_F(RenamePopupTest, AtTheLimitACharacterTypedInPartsIsRefusedWhole) {
    const QString sixty(60, QLatin1Char('a'));
    const QString mark = QString::fromUtf8("\u0301");
    struct Case {
        const char* name;
        QString start;
        QString typed;  // one code point per key press
        QString result;
    };
    // At 60 characters, every multi-code-point character is refused whole; with 59 already there,
    // the whole keycap or family goes in as the 60th. The combining marks typed after "b" stop
    // once the character holds maxCodePointsPerCharacter code points.
    const Case cases[] = {
        {"a keycap", sixty, QString::fromUtf8("#️⃣"), sixty},
        {"a letter and its accent", sixty, QString::fromUtf8("e\u0301"), sixty},
        {"a family", sixty, QString::fromUtf8("👨‍👩‍👧‍👦"), sixty},
        {"a keycap with room for it", sixty.left(59), QString::fromUtf8("#️⃣"), sixty.left(59) + QString::fromUtf8("#️⃣")},
        {"a family with room for it", sixty.left(59), QString::fromUtf8("👨‍👩‍👧‍👦"), sixty.left(59) + QString::fromUtf8("👨‍👩‍👧‍👦")},
        {"a letter with marks without end", QString(), QStringLiteral("b") + mark.repeated(3000),
         QStringLiteral("b") + mark.repeated(ui::graphemes::maxCodePointsPerCharacter - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* popup = titleReading(60, c.start);
        ui::TextView* text = popup->titleChatTextView;
        // One key press per code point, so the popup sees each part of a character arrive on its
        // own.
        keyboard::typeCodePoints(text, c.typed);
        QCoreApplication::processEvents();
        EXPECT_EQ(text->text(), c.result) << text->text().toStdString();
        delete popup;
    }
    // Pasted, the letter with its marks is refused whole.
    auto* popup = make(60);
    popup->show();
    stage.settle();
    QGuiApplication::clipboard()->setText(QStringLiteral("b") + mark.repeated(3000));
    popup->titleChatTextView->setFocus();
    QTest::keyClick(popup->titleChatTextView, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // When pasted, the overlong character leaves the title empty, whereas typing kept it up to the
    // cap.
    EXPECT_EQ(popup->titleChatTextView->text(), QString());
    delete popup;
}

// Regional indicators pair up into flags across the join: the limit is checked on the title the
// change leaves, as a person counts it, whether the flag is typed or pasted.
TEST_F(RenamePopupTest, FlagsThatPairAcrossTheJoinCountAsTheWholeTitleShowsThem) {
    // Regional indicator symbols: two in a row show as one flag, and a lone one counts as a
    // character of its own.
    const QString f = QString::fromUtf8("\U0001F1EB"), r = QString::fromUtf8("\U0001F1F7");
    const QString d = QString::fromUtf8("\U0001F1E9"), e = QString::fromUtf8("\U0001F1EA");
    const QString i = QString::fromUtf8("\U0001F1EE"), t = QString::fromUtf8("\U0001F1F9");
    struct Case {
        const char* name;
        std::int64_t limit;
        QString start;
        QString typed;   // one key press
        QString pasted;  // Ctrl+V
        QString result;
    };
    // Traces: "a" plus a lone half is 2 characters at limit 2, and typing the other half makes "a"
    // and a flag, still 2. A flag, a lone half, then a paste whose first half completes that flag
    // and adds one more pair make three flags at limit 3.
    const Case cases[] = {
        {"typing the second half of a flag at the limit", 2, QStringLiteral("a") + f, r, QString(), QStringLiteral("a") + f + r},
        {"a paste whose first half completes a flag fits whole", 3, f + r + f, QString(), r + d + e, f + r + f + r + d + e},
        {"a flag past the limit is refused", 2, QStringLiteral("ab"), f + r, QString(), QStringLiteral("ab")},
        {"a paste of flags is cut at a whole flag", 3, QStringLiteral("a"), QString(), f + r + d + e + i + t, QStringLiteral("a") + f + r + d + e},
        {"a lone half pasted at the limit is refused", 2, QStringLiteral("a") + f + r, QString(), d, QStringLiteral("a") + f + r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* popup = titleReading(c.limit, c.start);
        ui::TextView* text = popup->titleChatTextView;
        // Both code units of the indicator go in a single key event with no key code.
        if (!c.typed.isEmpty()) QTest::sendKeyEvent(QTest::Click, text, Qt::Key_unknown, c.typed, Qt::NoModifier);
        if (!c.pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(c.pasted);
            QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(text->text(), c.result) << text->text().toStdString();
        delete popup;
    }
}

TEST_F(RenamePopupTest, BackdropAndCancelOnlyCloseAndASecondQuickRenameFindsNothing) {
    auto* popup = make(0);
    popup->chatId = "c1";
    popup->titleChatTextView->setText(QStringLiteral("Edited"));
    // A click near the backdrop's corner dismisses like Cancel, storing nothing.
    QTest::mouseClick(popup->opacityButton, Qt::LeftButton, {}, QPoint(5, 5));
    time.advance(0);
    EXPECT_EQ(dismissed, 1);
    popup->show();
    popup->titleChatTextView->setText(QStringLiteral("Edited"));
    tap(popup->cancelButton);
    time.advance(0);
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(history.title("c1"), "Old title");
    EXPECT_TRUE(popup->titleChatTextView->text().isEmpty());  // the next show starts from the stored title

    // Two Rename taps in one throttle window: the first renames and closes; the second arrives
    // at the window's end, finds the text emptied and does nothing.
    popup->show();
    popup->titleChatTextView->setText(QStringLiteral("First"));
    tap(popup->renameButton);
    tap(popup->renameButton);
    time.advance(0);
    EXPECT_EQ(history.title("c1"), "First");
    // The second tap's run comes at the end of the window; the count staying at 3 shows it did not
    // dismiss again.
    time.advance(0.3);
    EXPECT_EQ(dismissed, 3);
    EXPECT_EQ(history.title("c1"), "First");
}

namespace {

// A QObject, so the menu can notice when it is deleted; the last test sees delegate() turn null.
struct RecordingDelegate : QObject, ActionChatPopupDelegate {
    std::vector<std::string> calls;
    void didTapRename() override { calls.push_back("rename"); }
    void didTapDelete() override { calls.push_back("delete"); }
};

}  // namespace

TEST(ActionChatPopup, TitleIsTheChatsOwnOrEmpty) {
    History history;
    EXPECT_EQ(ActionChatPopup("c1", history.manager).titleLabel->text(), QStringLiteral("Old title"));
    // An id with no chat gives an empty title.
    EXPECT_EQ(ActionChatPopup("nope", history.manager).titleLabel->text(), QString());
}

TEST(ActionChatPopup, EachRowClosesTheMenuAndTellsTheDelegateAtOnce) {
    VirtualTime time;
    History history;
    Stage stage;
    auto* screen = new ui::ViewController;
    stage.host(screen);
    const std::string rows[] = {"rename", "delete"};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(rows[row]);
        RecordingDelegate delegate;
        auto* menu = new ActionChatPopup("c1", history.manager);
        menu->modalPresentationStyle = ui::PresentationStyle::popover;
        menu->preferredContentSize = QSizeF(270, 187);
        menu->popover.sourceView = screen;
        menu->popover.showsArrow = false;
        menu->popover.backgroundColor = AppColor::surface;
        menu->setDelegate(&delegate);
        screen->present(menu, false);
        ASSERT_EQ(screen->presentedViewController(), menu);
        ui::layoutIfNeeded(menu);

        tap(row == 0 ? static_cast<ui::Button*>(menu->renameButton) : static_cast<ui::Button*>(menu->deleteButton));
        time.advance(0);
        EXPECT_EQ(delegate.calls, std::vector<std::string>{rows[row]});  // before the fade has ended
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        // After the fade, the menu is gone from the window as well.
        EXPECT_TRUE(waitUntil([&] { return !stage.window->findChild<ActionChatPopup*>(); }));
    }
}

TEST(ActionChatPopup, RowsAreNotThrottledAndAGoneDelegateIsSkipped) {
    VirtualTime time;
    History history;
    ActionChatPopup menu("c1", history.manager);
    menu.resize(270, 187);
    menu.show();
    RecordingDelegate delegate;
    menu.setDelegate(&delegate);
    tap(menu.deleteButton);
    tap(menu.deleteButton);
    tap(menu.renameButton);
    time.advance(0);
    // Every tap reaches the delegate in order, repeats included.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"delete", "delete", "rename"}));

    auto* gone = new RecordingDelegate;
    menu.setDelegate(gone);
    delete gone;
    // Deleting the delegate clears the menu's reference, and a later tap has no one to call.
    EXPECT_EQ(menu.delegate(), nullptr);
    tap(menu.renameButton);
    time.advance(0);  // nothing to tell, nothing fails
}
