/*
 * Tests the shell's popups: the confirmation popup's text and buttons for each kind, the name,
 * version and screen-height fallbacks, the error popup's tappable details link, its growth and its
 * mail hand-off, the tab bar dimming that follows each popup's visibility, and the rule that
 * decides how choosing a model is confirmed. Most tests put a TabbarViewController at the window's
 * root through TabbarHarness and drive its home tab, which hosts the popups. What a show or tap
 * starts is posted work, so each one is followed by flush or settle before anything is checked.
 * Globals such as lastAPIError, currentModelVersion and pendingModelVersion are set before the
 * calls that read them.
 */
#include "ShellFixture.h"

#include "EventLoop.h"

#include "Bases/BaseViewController.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "System/URLOpener.h"
#include "Views/Components/DesignScale.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "VirtualTime.h"

#include <QTest>
#include <QUrlQuery>

namespace {
// The tab bar as the window's root, its home tab hosting the popups.
struct TabbarHarness {
    // Built by the member initialiser before the constructor body hands it to the window as root;
    // the harness itself never deletes it.
    TabbarViewController* tabbar = new TabbarViewController();
    explicit TabbarHarness(ui::Window* window) { ui::setRootViewController(window, tabbar); }
    // Casts the home tab to BaseViewController, the type whose popup set-up, show and hide calls
    // the tests use; the cast gives nullptr for any other type.
    BaseViewController* host() const { return qobject_cast<BaseViewController*>(tabbar->homeTab()); }
    bool dimmed() const { return tabbar->isDimmed(); }
};

// Builds a version whose avatar is derived from the id, so two calls with the same id give equal
// versions, while different ids differ in both id and avatar.
ModelVersionModel version(const std::string& id) {
    ModelVersionModel v;
    v.id = id;
    v.avatar = std::string("https://example.org/").append(id).append(".png");
    return v;
}

// The position of the centre of a character of a label, found by probing the label.
std::optional<QPoint> pointOfCharacter(ui::Label* label, int wanted) {
    // Samples the label on a 2-pixel grid, rows top to bottom, and returns the first sample that
    // falls on the wanted character; nullopt when no sample lands on it.
    for (int y = 0; y < label->height(); y += 2)
        for (int x = 0; x < label->width(); x += 2)
            if (label->characterIndexAt(QPointF(x, y)) == wanted) return QPoint(x, y);
    return std::nullopt;
}

// Taps and lets the main queue deliver what the tap and the relays started.
void tap(QWidget* widget, QPoint at) {
    // One event pass delivers what the click posted directly; work posted by those handlers may
    // still be waiting.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}
// Three passes, so that work posted by the handlers of one pass is also delivered by the next.
void flush() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}
}  // namespace

// Adds nothing to ShellFixture; it only gives these tests their own suite name.
class Popups : public ShellFixture {};

TEST_F(Popups, EachConfirmationKindShowsItsMessageAndButtons) {
    struct Case {
        NotificationPopupType type;
        const char* raw;
        const char* message;
        bool single;
    };
    // Each case pairs a kind with its raw string, its subtitle and whether it shows the single
    // centre button instead of cancel and accept; only apiError is single.
    const Case cases[] = {
        {NotificationPopupType::back, "back", "Do you want to exit without saving?", false},
        {NotificationPopupType::delete_, "delete", "Do you really want to delete this?", false},
        {NotificationPopupType::discard, "discard", "This action can't be undone. Do you want to discard all changes?", false},
        {NotificationPopupType::validate, "validate", "Please fill all required information.", false},
        {NotificationPopupType::apiError, "apiError", "Something went wrong.\nPlease try again!", true},
        {NotificationPopupType::changeModel, "changeModel",
         "Changing the model will open a new conversation. You can find this conversation later in the Chat tab.\n"
         "Do you want to change the model?",
         false},
    };
    // One popup is reused for every case, so each configure must also undo the button visibility
    // left by the previous kind, e.g. the centre button shown for apiError must hide again for
    // changeModel.
    NotificationPopup popup;
    popup.resize(393, 852);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(rawValue(c.type), c.raw);
        EXPECT_EQ(notificationPopupTypeFromRawValue(c.raw), c.type);
        popup.configure(c.type);
        EXPECT_EQ(NotificationPopup::lastType, c.type);
        EXPECT_EQ(popup.titleLabel->text(), QStringLiteral("Notification"));
        EXPECT_EQ(popup.subtitleLabel->text(), QString::fromUtf8(c.message));
        // isVisibleTo is checked relative to the popup, so the popup itself never needs to be
        // shown.
        EXPECT_EQ(popup.centerButton->isVisibleTo(&popup), c.single);
        EXPECT_EQ(popup.cancelButton->isVisibleTo(&popup), !c.single);
        EXPECT_EQ(popup.acceptButton->isVisibleTo(&popup), !c.single);
    }
    // Raw values match case-sensitively: "Delete" maps to nothing, although "delete" does.
    EXPECT_EQ(notificationPopupTypeFromRawValue("Delete"), std::nullopt);
    // Checked once, after the loop: the two-button titles are the same whichever kind was
    // configured last.
    EXPECT_EQ(popup.cancelButton->title(), QStringLiteral("Cancel"));
    EXPECT_EQ(popup.acceptButton->title(), QStringLiteral("OK"));
}

// Empty strings count as missing: the display name wins, then the bundle name, then a fixed app
// name, and an empty version becomes a fixed text. At width 375 a height of 667 is not tall while
// 812 is, and a zero height never is.
TEST_F(Popups, AppNameVersionAndTallScreenFollowTheirFallbacks) {
    EXPECT_EQ(resolveAppName("Display", "Bundle"), "Display");
    EXPECT_EQ(resolveAppName("", "Bundle"), "Bundle");
    EXPECT_EQ(resolveAppName("", ""), "OXU");
    EXPECT_EQ(resolveAppVersion("1.2"), "1.2");
    EXPECT_EQ(resolveAppVersion(""), "Unknown Version");
    EXPECT_FALSE(isTallScreenSize(375, 667));
    EXPECT_TRUE(isTallScreenSize(375, 812));
    EXPECT_FALSE(isTallScreenSize(393, 0));
}

TEST_F(Popups, SeeDetailsExpandsOnlyOnItsOwnWordsAndOnlyWithAnError) {
    TabbarHarness h(window);
    settle();
    BaseViewController* host = h.host();
    // The popup is added and set up before it is shown, and lastAPIError is set before
    // showErrorPopup so that the show has an error to offer details for.
    host->addErrorPopup();
    host->setupErrorPopup();
    lastAPIError = ErrorModel{"Token expired for this device", "401"};
    host->showErrorPopup();
    flush();
    settle();
    ErrorPopup* popup = host->errorPopup;
    ui::Label* subtitle = popup->subtitleLabel;
    // The tappable range is a location and length into the subtitle text; it must exist and cover
    // exactly the link's words.
    ASSERT_TRUE(popup->tappableRange.has_value());
    EXPECT_EQ(subtitle->text().mid(popup->tappableRange->location, popup->tappableRange->length), QStringLiteral("See Details"));

    // Character 3 lies in the message before the link. All three points are found before any tap,
    // so later taps use positions from the same layout.
    const auto onMessage = pointOfCharacter(subtitle, 3);
    const auto onFirst = pointOfCharacter(subtitle, popup->tappableRange->location);
    const auto onLast = pointOfCharacter(subtitle, popup->tappableRange->location + popup->tappableRange->length - 1);
    ASSERT_TRUE(onMessage && onFirst && onLast);
    // A tap on the message text leaves the popup collapsed, with the details frame at height 0.
    tap(subtitle, *onMessage);
    EXPECT_FALSE(popup->isExpanded());
    const int collapsedHeight = popup->errorFrame->height();
    EXPECT_EQ(collapsedHeight, 0);
    // A tap on the link's last character expands the popup and fills the code and message from the
    // error set above.
    tap(subtitle, *onLast);
    EXPECT_TRUE(popup->isExpanded());
    EXPECT_EQ(popup->errorCodeLabel->text(), QStringLiteral("Error code: 401"));
    EXPECT_EQ(popup->errorDetailLabel->text(), QStringLiteral("Token expired for this device"));
    // The details open over 0.3 s.
    EXPECT_TRUE(waitUntil([&] { return popup->errorFrame->height() > 20; }, 2000));
    screenshot(QStringLiteral("popup-error-details"));

    // OK closes it and forgets the error: the next show without a new failure has no details.
    tap(popup->okButton, popup->okButton->rect().center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(popup->isHidden());
    EXPECT_FALSE(popup->isExpanded());
    EXPECT_FALSE(lastAPIError.has_value());
    EXPECT_FALSE(popup->errorModel.has_value());
    // Shown again with lastAPIError cleared, a tap at the point found earlier on the link's first
    // character no longer expands anything.
    host->showErrorPopup();
    flush();
    settle();
    tap(subtitle, *onFirst);
    EXPECT_FALSE(popup->isExpanded());
    screenshot(QStringLiteral("popup-error"));
}

// A 4004-character message (4000 x's and " end") is longer than the details can show. The frame
// must grow past 300 scaled points but stay within expandedMaxHeight times designScale, rounded up
// because the height is a whole number of pixels.
TEST_F(Popups, ALongErrorMessageGrowsTheDetailsUpTo350DesignPoints) {
    TabbarHarness h(window);
    settle();
    BaseViewController* host = h.host();
    host->addErrorPopup();
    host->setupErrorPopup();
    std::string message(4000, 'x');
    message += " end";
    lastAPIError = ErrorModel{message, "500"};
    host->showErrorPopup();
    flush();
    // showDetails expands directly, without a tap on the link.
    host->errorPopup->showDetails();
    // The wait's result is not asserted; a frame that never grew shows up in the EXPECT_GT below.
    waitUntil([&] { return host->errorPopup->errorFrame->height() > 300 * designScale(); }, 2000);
    settle();
    EXPECT_LE(host->errorPopup->errorFrame->height(), int(std::ceil(ErrorPopup::expandedMaxHeight * designScale())));
    EXPECT_GT(host->errorPopup->errorFrame->height(), 300 * designScale());
}

TEST_F(Popups, SendEmailHandsTheSupportMailOnAndCloses) {
    VirtualTime time;
    std::vector<QUrl> opened;
    // The handler records each URL instead of opening it and reports success. It is cleared with
    // nullptr at the end so it does not reach later tests.
    URLOpener::shared().setHandler([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    TabbarHarness h(window);
    settle();
    BaseViewController* host = h.host();
    host->addErrorPopup();
    host->setupErrorPopup();
    lastAPIError = ErrorModel{"boom", "500"};
    host->showErrorPopup();
    time.advance(0);
    flush();
    EXPECT_TRUE(h.dimmed());
    // contactUsAction hides the popup, which undims the tab bar, and passes exactly one mailto URL
    // to the opener.
    host->errorPopup->contactUsAction();
    time.advance(0);
    flush();
    EXPECT_FALSE(h.dimmed());
    EXPECT_TRUE(host->errorPopup->isHidden());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened[0].path(), BaseViewController::supportAddress);
    // Subject and body are read fully decoded, so the body's escaped newlines compare as real line
    // breaks; only the body's beginning is checked.
    const QUrlQuery query(opened[0]);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Request support on OXU"));
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).startsWith(QStringLiteral("\n---\nApp Name: OXU\nVersion: ")));
    URLOpener::shared().setHandler(nullptr);
}

TEST_F(Popups, ShowingAndHidingAnyPopupDrivesTheTabBarDimming) {
    TabbarHarness h(window);
    settle();
    BaseViewController* host = h.host();
    int cancelled = 0, accepted = 0;
    // The callbacks count calls, so the test can tell whether accept or cancel was reached.
    host->setupNotificationPopup([&] { ++cancelled; }, [&] { ++accepted; });
    host->addErrorPopup();
    host->setupErrorPopup();
    EXPECT_FALSE(h.dimmed());

    host->showNotificationPopup(NotificationPopupType::delete_);
    flush();
    EXPECT_TRUE(h.dimmed());
    settle();
    // Once laid out, the dimming view covers exactly the tab bar's geometry.
    EXPECT_EQ(h.tabbar->dimmingView()->geometry(), h.tabbar->tabBar()->geometry());
    screenshot(QStringLiteral("popup-confirmation"));
    tap(host->notificationPopup->acceptButton, host->notificationPopup->acceptButton->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(host->notificationPopup->isHidden());
    EXPECT_FALSE(h.dimmed());

    // Two popups open, one hidden: the other still holds the dimming until it hides too.
    host->showNotificationPopup(NotificationPopupType::apiError);
    flush();
    host->showErrorPopup();
    flush();
    host->hideNotificationPopup();
    flush();
    EXPECT_TRUE(h.dimmed());
    EXPECT_FALSE(host->errorPopup->isHidden());
    host->hideErrorPopup();
    flush();
    EXPECT_FALSE(h.dimmed());

    host->showNotificationPopup(NotificationPopupType::back);
    flush();
    // A tap near the corner of the backdrop (opacityButton) hides the popup and undims the tab bar
    // without calling the cancel callback.
    tap(host->notificationPopup->opacityButton, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_FALSE(h.dimmed());
    EXPECT_EQ(cancelled, 0);
}

TEST_F(Popups, ModelChoiceRule) {
    struct Case {
        bool hasChatHome;
        std::optional<std::string> current;
        std::string chosen;
        ModelChoice expected;
    };
    // Without a chat home every choice becomes current at once. With one, choosing the version
    // already current only closes, and a different or missing current version asks for
    // confirmation.
    const Case cases[] = {
        {false, "a", "a", ModelChoice::makeCurrent},
        {false, "a", "b", ModelChoice::makeCurrent},
        {false, std::nullopt, "a", ModelChoice::makeCurrent},
        {true, "a", "a", ModelChoice::closeOnly},
        {true, "a", "b", ModelChoice::confirmChange},
        {true, std::nullopt, "a", ModelChoice::confirmChange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hasChatHome << " " << c.current.value_or("none") << " -> " << c.chosen);
        // A case's current id is turned into a full version through version(), so equal ids also
        // mean equal avatars.
        std::optional<ModelVersionModel> current;
        if (c.current) current = version(*c.current);
        EXPECT_EQ(modelChoice(c.hasChatHome, current, version(c.chosen)), c.expected);
    }
    // Field by field: the same id with another avatar is another version.
    ModelVersionModel other = version("a");
    // Only bio differs from version("a"), and that alone makes the choice count as a change.
    other.bio = "another bio";
    EXPECT_EQ(modelChoice(true, version("a"), other), ModelChoice::confirmChange);
}

TEST_F(Popups, AChoiceWaitingForConfirmationLeavesTheCurrentModel) {
    TabbarHarness h(window);
    settle();
    BaseViewController* host = h.host();
    // Empty callbacks: the confirmation here is only shown and hidden, never answered.
    host->setupNotificationPopup({}, {});
    auto& manager = ModelManagerImpl::shared();
    currentModelVersion = version("a");
    pendingModelVersion.reset();

    manager.hasChatHomePublisher.accept(true);
    // With a chat home, choosing b only records it as pending and shows the changeModel
    // confirmation; the current version stays a.
    host->selectModel(version("b"));
    flush();
    EXPECT_EQ(currentModelVersion->id, "a");
    EXPECT_EQ(pendingModelVersion->id, "b");
    EXPECT_FALSE(host->notificationPopup->isHidden());
    EXPECT_EQ(NotificationPopup::lastType, NotificationPopupType::changeModel);
    EXPECT_TRUE(h.dimmed());
    EXPECT_TRUE(logged("===> check point 10: true"));
    // Hidden directly, so that the second selection starts with no popup open and the tab bar
    // undimmed.
    host->hideNotificationPopup();
    flush();

    manager.hasChatHomePublisher.accept(false);
    // Without a chat home the same choice becomes current at once, and no popup dims the tab bar.
    host->selectModel(version("b"));
    flush();
    EXPECT_EQ(currentModelVersion->id, "b");
    EXPECT_FALSE(h.dimmed());
    // The fixture's SetUp resets lastAPIError but not these two globals, so the test clears them
    // itself.
    currentModelVersion.reset();
    pendingModelVersion.reset();
}
