#include "System/URLOpener.h"

#include <gtest/gtest.h>

#include <optional>

TEST(URLOpener, HandsOnOnlyTheAddressFormsItKnows) {
    struct Case {
        const char* address;
        const char* handedOn;  // nullptr: refused
    };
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
    URLOpener::shared().setHandler([&](const QUrl& url) {
        opened = url;
        return true;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        opened.reset();
        const VoidResult handed = URLOpener::shared().open(QUrl(QString::fromLatin1(c.address)));
        if (!c.handedOn) {
            ASSERT_FALSE(handed.ok());
            EXPECT_TRUE(URLOpener::isFailure(handed.error(), URLOpener::Failure::refused));
            EXPECT_FALSE(opened.has_value());
            continue;
        }
        ASSERT_TRUE(handed.ok());
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(opened->toString(QUrl::FullyEncoded).toStdString(), c.handedOn);
    }
    URLOpener::shared().setHandler(nullptr);
}

TEST(URLOpener, AnAddressNoProgramTookIsReportedAsNotOpened) {
    // As when the desktop has no browser or no mail program: its open call answers false.
    URLOpener::shared().setHandler([](const QUrl&) { return false; });
    for (const char* address : {"https://example.org/terms", "mailto:help@example.org?subject=Hi"}) {
        SCOPED_TRACE(address);
        const VoidResult result = URLOpener::shared().open(QUrl(QString::fromLatin1(address)));
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(URLOpener::isFailure(result.error(), URLOpener::Failure::notOpened));
        EXPECT_FALSE(result.error().message.empty());
    }
    URLOpener::shared().setHandler(nullptr);
}
