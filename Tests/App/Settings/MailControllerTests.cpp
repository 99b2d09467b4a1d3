/*
 * Tests MailController, which hands out a composer of the requested type when that type can send
 * mail. Otherwise it opens a mailto address through URLOpener, which the fixture records in
 * `opened`. The controller makes itself the composer's delegate and holds it until a finish
 * arrives. A finish goes to the completion if one was given, or else the controller dismisses the
 * composer animated; either way the controller forgets it. A new request dismisses and detaches
 * the held composer. Later tests check mailto encoding and the desktop MailComposer.
 */
#include "SettingsFixture.h"

#include "Dispatch/Schedulers.h"
#include "Mail/MailComposer.h"
#include "Services/MailController.h"

#include <QUrlQuery>

namespace {

// A composer kind whose "can send" answer the test sets; it counts how it was closed.
class FakeComposer : public QObject, public MailComposeViewController {
public:
    // Static, because the controller asks the type before any composer exists. It outlives each
    // test, so tests that change it set it back to true.
    static inline bool canSend = true;
    static bool canSendMail() { return canSend; }

    MailComposeViewControllerDelegate* mailComposeDelegate() const override { return delegate; }
    void setMailComposeDelegate(MailComposeViewControllerDelegate* value) override { delegate = value; }
    void dismissComposer(bool animated, std::function<void()> completion) override {
        // An animated close adds 1 and an immediate one adds 100, so one count shows how many
        // closes and of which kind: 1 is one animated close.
        dismissed += animated ? 1 : 100;
        if (completion) completion();
    }
    // What the composer's own delegate hears when the user ends the mail.
    void finish(MailController& controller, MailComposeResult result) { controller.mailComposeController(this, result, std::nullopt); }

    MailComposeViewControllerDelegate* delegate = nullptr;
    int dismissed = 0;
};

struct Finished {
    MailComposeViewController* composer;
    MailComposeResult result;
};

}  // namespace

class MailControllerTest : public SettingsFixture {};

TEST_F(MailControllerTest, WithoutAMailProgramNothingIsHandedOutAndTheDraftGoesOutAsAnAddress) {
    MailController controller;
    FakeComposer::canSend = false;
    int calls = 0;
    // Subject and body hold &, + and a newline, which the decoded query below must give back
    // unchanged.
    const MailDraft draft{{QStringLiteral("support@oxu.app")}, QStringLiteral("Hi & bye"), QStringLiteral("a+b\nc")};
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Both attempts return no composer and hold none; each one opens the address again, which
        // makes two entries in `opened`, and the completion is never called.
        EXPECT_EQ(controller.makeMailComposerOfType<FakeComposer>([&](auto*, auto, const auto&) { ++calls; }, draft), nullptr);
        EXPECT_EQ(controller.heldComposer(), nullptr);
    }
    ASSERT_EQ(opened.size(), 2u);
    const QUrlQuery query(opened[1]);
    EXPECT_EQ(opened[1].path(), QStringLiteral("support@oxu.app"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Hi & bye"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("a+b\nc"));
    EXPECT_EQ(calls, 0);
    // With no draft at all the address is the bare scheme.
    EXPECT_EQ(controller.makeMailComposerOfType<FakeComposer>(), nullptr);
    EXPECT_EQ(opened.back().toString(), QStringLiteral("mailto:"));
    // Restores the shared static for later tests.
    FakeComposer::canSend = true;
}

TEST_F(MailControllerTest, AFinishGoesToTheCompletionOrClosesTheComposerAndIsForgotten) {
    MailController controller;
    FakeComposer::canSend = true;
    for (const bool withCompletion : {true, false}) {
        SCOPED_TRACE(withCompletion);
        std::vector<Finished> finished;
        // An empty std::function counts as no completion, which selects the dismissing path.
        MailController::CompletionHandler completion;
        if (withCompletion)
            completion = [&](MailComposeViewController* composer, MailComposeResult result, const std::optional<Error>&) {
                finished.push_back({composer, result});
            };
        // The test owns the returned composer; the controller keeps only a reference, which it
        // drops on finish.
        std::unique_ptr<FakeComposer> composer(controller.makeMailComposerOfType<FakeComposer>(completion));
        ASSERT_NE(composer, nullptr);
        EXPECT_EQ(composer->delegate, &controller);
        EXPECT_EQ(controller.heldComposer(), composer.get());
        composer->finish(controller, MailComposeResult::sent);
        EXPECT_EQ(controller.heldComposer(), nullptr);
        if (withCompletion) {
            ASSERT_EQ(finished.size(), 1u);
            EXPECT_EQ(finished[0].composer, composer.get());
            EXPECT_EQ(finished[0].result, MailComposeResult::sent);
            // With a completion the controller leaves closing to that completion and never
            // dismisses the composer itself.
            EXPECT_EQ(composer->dismissed, 0);  // the completion closes it
        } else {
            EXPECT_EQ(composer->dismissed, 1);  // closed, animated
        }
        // A second finish of the same composer changes nothing.
        composer->finish(controller, MailComposeResult::cancelled);
        EXPECT_EQ(finished.size(), withCompletion ? 1u : 0u);
        EXPECT_EQ(composer->dismissed, withCompletion ? 0 : 1);
    }
}

TEST_F(MailControllerTest, ASecondRequestClosesTheFirstComposerAndItsLateFinishTouchesNothing) {
    MailController controller;
    FakeComposer::canSend = true;
    int firstCalls = 0;
    int secondCalls = 0;
    std::unique_ptr<FakeComposer> first(
        controller.makeMailComposerOfType<FakeComposer>([&](auto*, auto, const auto&) { ++firstCalls; }));
    std::unique_ptr<FakeComposer> second(
        controller.makeMailComposerOfType<FakeComposer>([&](auto*, auto, const auto&) { ++secondCalls; }));
    // The second request dismissed the first composer once, animated, and cleared it as delegate.
    EXPECT_EQ(first->dismissed, 1);
    EXPECT_EQ(first->delegate, nullptr);
    EXPECT_EQ(controller.heldComposer(), second.get());

    // A late finish from the first composer runs neither completion and leaves the second composer
    // held and open.
    first->finish(controller, MailComposeResult::cancelled);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(second->dismissed, 0);
    EXPECT_EQ(controller.heldComposer(), second.get());

    second->finish(controller, MailComposeResult::sent);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(controller.heldComposer(), nullptr);
}

TEST_F(MailControllerTest, AComposerThatIsGoneIsNoLongerHeld) {
    MailController controller;
    FakeComposer::canSend = true;
    auto* composer = controller.makeMailComposerOfType<FakeComposer>();
    // The controller notices the deletion and reports no composer, rather than returning a
    // dangling pointer.
    delete composer;
    EXPECT_EQ(controller.heldComposer(), nullptr);
    std::unique_ptr<FakeComposer> next(controller.makeMailComposerOfType<FakeComposer>());
    EXPECT_EQ(controller.heldComposer(), next.get());
}

TEST(MailComposerAddress, EveryValueIsPercentEncoded) {
    struct Case {
        QStringList to;
        const char* subject;
        const char* body;
        const char* encoded;
    };
    // Reserved characters are encoded, so "x&body=evil" stays a single subject value. Empty
    // subject and body leave out their keys, and several recipients are joined with a comma.
    // Space, '?' and '=' inside a recipient are encoded too, and é becomes its UTF-8 bytes %C3%A9.
    const Case cases[] = {
        {{"support@oxu.app"}, "Request support on OXU", "\n---\nv 1",
         "mailto:support@oxu.app?subject=Request%20support%20on%20OXU&body=%0A---%0Av%201"},
        {{"a@b.c"}, "x&body=evil", "1+1=2 #?", "mailto:a@b.c?subject=x%26body%3Devil&body=1%2B1%3D2%20%23%3F"},
        {{"a@b.c", "d@e.f"}, "", "", "mailto:a@b.c,d@e.f"},
        {{"a b@c.d?cc=x"}, "", "é", "mailto:a%20b@c.d%3Fcc%3Dx?body=%C3%A9"},
        {{}, "", "", "mailto:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoded);
        const QUrl url = MailComposer::mailtoUrl(c.to, QString::fromUtf8(c.subject), QString::fromUtf8(c.body));
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.toEncoded(), QByteArray(c.encoded));
    }
}

TEST_F(MailControllerTest, TheDesktopComposerFinishesAsSentOnlyWhenTheDesktopTookTheMail) {
    struct Case {
        const char* name;
        bool taken;
        bool cancelWhileWaiting;
        std::vector<MailComposeResult> results;
    };
    // Sent only when the opener returns true, failed with an error when it returns false. A cancel
    // that comes before the answer is the only finish, and the answer is dropped.
    const Case cases[] = {
        {"taken", true, false, {MailComposeResult::sent}},
        {"not taken", false, false, {MailComposeResult::failed}},
        // Cancel before the desktop answered: that is the finish, and the late answer is dropped.
        {"cancelled while the desktop answers", false, true, {MailComposeResult::cancelled}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        // The opener records the address and answers with the case's `taken`.
        URLOpener::shared().setHandler([&](const QUrl& url) {
            opened.push_back(url);
            return c.taken;
        });
        MailComposer composer;
        std::vector<MailComposeResult> results;
        std::vector<bool> errors;
        composer.didFinish = [&](MailComposeResult result, const std::optional<Error>& error) {
            results.push_back(result);
            errors.push_back(error.has_value());
        };
        composer.setToRecipients({QStringLiteral("support@oxu.app")});
        composer.setSubject(QStringLiteral("Hello"));
        composer.setMessageBody(QStringLiteral("Line 1\nLine 2"));
        composer.send();
        EXPECT_TRUE(results.empty()) << "the composer waits for the desktop's answer";
        EXPECT_FALSE(composer.sendButton->isEnabled()) << "Send shows that it waits";
        // The second Send while waiting must not open a second address; the check that `opened`
        // holds one entry confirms this.
        composer.send();  // a second Send meanwhile hands nothing on
        if (c.cancelWhileWaiting) composer.cancel();
        // The main queue runs in order: once this has run, the desktop's answer has too.
        bool answered = false;
        // Tasks on the main queue run in order, so once this flag is set the desktop's answer has
        // already been handled.
        dispatchMain([&] { answered = true; });
        ASSERT_TRUE(waitUntil([&] { return answered; }, 30000));
        EXPECT_EQ(results, c.results);
        // An error comes with the finish only when the result is failed.
        EXPECT_EQ(errors, std::vector<bool>{c.results[0] == MailComposeResult::failed});
        EXPECT_TRUE(composer.sendButton->isEnabled());
        // Each finish is heard once: a Cancel afterwards is one more.
        composer.cancel();
        EXPECT_EQ(results.size(), c.results.size() + 1);
        EXPECT_EQ(results.back(), MailComposeResult::cancelled);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened.back().toEncoded(), QByteArray("mailto:support@oxu.app?subject=Hello&body=Line%201%0ALine%202"));
    }
}
