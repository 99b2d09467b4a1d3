/*
 * Checks URLOpener: which address forms it passes on and how it rewrites them, and how it reports
 * the outcome. The outcome is reported once and always after open returns. An address goes either
 * to a handler set with setHandler or, when that handler is null, to the desktop's xdg-open, stood
 * in for by a script; the script's exit status decides the outcome. Mail addresses also need a
 * registered mail program. An opener still running when its grace period ends counts as opened,
 * and ReviewRequester goes through the same path.
 */
#include "System/URLOpener.h"

#include "EventLoop.h"
#include "StandInOpener.h"
#include "System/ReviewRequester.h"
#include "VirtualTime.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Opens the address and waits for its outcome, which never comes within the call itself.
std::optional<VoidResult> outcomeOf(const QString& address, VirtualTime* time = nullptr) {
    // Held in shared pointers the callback copies, so a late answer still has somewhere to write.
    auto outcome = std::make_shared<std::optional<VoidResult>>();
    auto calls = std::make_shared<int>(0);
    URLOpener::shared().open(QUrl(address), [outcome, calls](const VoidResult& result) {
        ++*calls;
        *outcome = result;
    });
    // Open must only schedule the answer, never give it during the call itself.
    EXPECT_FALSE(outcome->has_value()) << "answered within the call";
    EXPECT_TRUE(waitUntil(
        [&] {
            // Work queued on the virtual scheduler runs only when driven, so it is run on each
            // poll.
            if (time) time->runUntilIdle();
            return outcome->has_value();
        },
        30000));
    // An answer that came must have come exactly once.
    EXPECT_EQ(*calls, outcome->has_value() ? 1 : 0);
    return *outcome;
}

}  // namespace

TEST(URLOpener, HandsOnOnlyTheAddressFormsItKnows) {
    struct Case {
        const char* address;
        const char* handedOn;  // nullptr: refused
    };
    // Examples: bcc and attach headers are dropped but to, cc, subject and body stay. Store pages
    // are refused for any other query, user info, an empty host, a path that climbs out, or a
    // misspelled scheme.
    const Case cases[] = {
        {"https://example.org/terms", "https://example.org/terms"},
        {"http://", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        // A mail address keeps its to, cc, subject and body; any other header is dropped.
        {"mailto:", "mailto:"},
        {"mailto:help@example.org?subject=Hi%20there&body=Line%0A2", "mailto:help@example.org?subject=Hi%20there&body=Line%0A2"},
        {"mailto:help@example.org?attach=/etc/passwd", "mailto:help@example.org"},
        {"mailto:a@example.org?subject=S&Attach=%2Fetc%2Fshadow&cc=b@example.org&bcc=spy@example.org&body=B",
         "mailto:a@example.org?subject=S&cc=b@example.org&body=B"},
        {"mailto:a@example.org?to=c@example.org&attachment=~/.ssh/id_rsa", "mailto:a@example.org?to=c@example.org"},
        // Store pages: the product page and its write-review page only.
        {"itms-apps://apps.example.com/app/id1234567890?action=write-review",
         "itms-apps://apps.example.com/app/id1234567890?action=write-review"},
        {"itms-apps://apps.example.com/us/app/oxu-chat/id42", "itms-apps://apps.example.com/us/app/oxu-chat/id42"},
        {"itms-apps://apps.example.com/app/id42?action=install&url=http://evil", nullptr},
        {"itms-apps://apps.example.com/../../etc/passwd", nullptr},
        {"itms-apps://user@apps.example.com/app/id42", nullptr},
        {"itms-apps:///app/id42", nullptr},
        {"itms-appss://apps.example.com/app/id42#frag", nullptr},
    };
    std::optional<QUrl> opened;
    // This handler takes the place of the desktop opener: it records what it got and reports it as
    // opened.
    URLOpener::shared().setHandler([&](const QUrl& url) {
        opened = url;
        return true;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        opened.reset();
        const std::optional<VoidResult> handed = outcomeOf(QString::fromLatin1(c.address));
        ASSERT_TRUE(handed.has_value());
        if (!c.handedOn) {
            ASSERT_FALSE(handed->ok());
            // A refused address must never reach the handler.
            EXPECT_TRUE(URLOpener::isFailure(handed->error(), URLOpener::Failure::refused));
            EXPECT_FALSE(opened.has_value());
            continue;
        }
        ASSERT_TRUE(handed->ok());
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(opened->toString(QUrl::FullyEncoded).toStdString(), c.handedOn);
    }
}

TEST(URLOpener, AnAddressNoProgramTookIsReportedAsNotOpened) {
    // As when the desktop has no browser or no mail program.
    URLOpener::shared().setHandler([](const QUrl&) { return false; });
    for (const char* address : {"https://example.org/terms", "mailto:help@example.org?subject=Hi"}) {
        SCOPED_TRACE(address);
        const std::optional<VoidResult> result = outcomeOf(QString::fromLatin1(address));
        ASSERT_TRUE(result.has_value());
        ASSERT_FALSE(result->ok());
        EXPECT_TRUE(URLOpener::isFailure(result->error(), URLOpener::Failure::notOpened));
        EXPECT_FALSE(result->error().message.empty());
    }
}

TEST(URLOpener, TheDesktopOpenersExitStatusAndTheRegisteredMailProgramDecide) {
    // Characters a shell would act on travel as they are, in one argument.
    const QString link = QStringLiteral("https://example.org/a?q=$(touch%20x);b&c='d'|e");
    const QString mail = QStringLiteral("mailto:help@example.org?subject=Hi%20there&bcc=spy@example.org");
    struct Case {
        const char* name;
        std::optional<QString> opener;  // the stand-in xdg-open's body; none: no xdg-open on PATH
        QString address;
        bool mailProgram;  // the desktop names a mail program
        bool opened;
        bool ran;
    };
    // Exit 3, exit 4 and being killed all count as not opened. With no xdg-open, or mail with no
    // mail program named, the opener is never run.
    const Case cases[] = {
        {"a link xdg-open opened", QStringLiteral("exit 0"), link, false, true, true},
        {"a link nothing handles (exit 3)", QStringLiteral("exit 3"), link, false, false, true},
        {"a link whose opener failed (exit 4)", QStringLiteral("exit 4"), link, false, false, true},
        {"a link whose opener was killed", QStringLiteral("kill -9 $$"), link, false, false, true},
        {"no xdg-open on PATH", std::nullopt, link, false, false, false},
        {"mail with a mail program", QStringLiteral("exit 0"), mail, true, true, true},
        {"mail whose mail program was not found (exit 3)", QStringLiteral("exit 3"), mail, true, false, true},
        {"mail with no mail program named", QStringLiteral("exit 0"), mail, false, false, false},
    };
    // A null handler sends addresses to the desktop opener.
    URLOpener::shared().setHandler(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTime time;  // the opener's grace never runs out here
        StandInOpener opener(c.opener);
        // The check refers to this iteration's case, and it is reset after the loop.
        URLOpener::setMailHandlerCheck([&] { return c.mailProgram; });
        const std::optional<VoidResult> result = outcomeOf(c.address, &time);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->ok(), c.opened);
        if (!result->ok()) {
            EXPECT_TRUE(URLOpener::isFailure(result->error(), URLOpener::Failure::notOpened));
        }
        EXPECT_EQ(opener.ran(), c.ran);
        if (c.ran) {
            const QString handedOn = URLOpener::handedOn(QUrl(c.address)).toString(QUrl::FullyEncoded);
            EXPECT_EQ(opener.arguments(), (QStringList{QStringLiteral("1"), handedOn}));
        }
    }
    URLOpener::setMailHandlerCheck(nullptr);
}

TEST(URLOpener, AnOpenerStillRunningAfterItsGraceHasStartedAProgramAndIsLeftToRun) {
    URLOpener::shared().setHandler(nullptr);
    VirtualTime time;
    // As xdg-open does when it runs a browser in the foreground: it ends only when the browser does.
    StandInOpener opener{QString()};
    const QString release = opener.filePath(QStringLiteral("release"));
    const QString ended = opener.filePath(QStringLiteral("ended"));
    QFile script(opener.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::Append));
    script.write(QStringLiteral("while [ ! -e '%1' ]; do /bin/sleep 0.05; done\n: > '%2'\nexit 3\n").arg(release, ended).toLocal8Bit());
    script.close();

    std::vector<VoidResult> outcomes;
    URLOpener::shared().open(QUrl(QStringLiteral("https://example.org/")), [&](const VoidResult& r) { outcomes.push_back(r); });
    ASSERT_TRUE(waitUntil([&] { return opener.ran(); }, 30000));
    // Half a second short of the grace period, no answer may be given yet.
    time.advance(URLOpener::openerGraceSeconds - 0.5);
    processEventsFor(50);
    EXPECT_TRUE(outcomes.empty()) << "the opener is still deciding";
    // Reaching the grace period while the opener still runs gives success.
    time.advance(0.5);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].ok());

    // Its later end, here with a failure, changes nothing: the answer was given once.
    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(ended); }, 30000));
    processEventsFor(100);
    time.runUntilIdle();
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST(URLOpener, TheReviewPageGoesThroughTheDesktopsOpenerAndItsAnswer) {
    URLOpener::shared().setHandler(nullptr);
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken);
        VirtualTime time;
        // Exit 0 makes the review page count as opened; exit 3 makes it count as not opened.
        StandInOpener opener(taken ? QStringLiteral("exit 0") : QStringLiteral("exit 3"));
        ReviewRequester requester;
        std::optional<bool> opened;
        requester.requestReview([&](bool answer) { opened = answer; });
        ASSERT_TRUE(waitUntil(
            [&] {
                time.runUntilIdle();
                return opened.has_value();
            },
            30000));
        EXPECT_EQ(*opened, taken);
        EXPECT_EQ(opener.arguments(), (QStringList{QStringLiteral("1"), requester.reviewURL().toString(QUrl::FullyEncoded)}));
    }
}
