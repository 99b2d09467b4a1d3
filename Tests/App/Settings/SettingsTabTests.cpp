#include "SettingsFixture.h"
#include "KeyboardInput.h"
#include "StandInOpener.h"
#include "VirtualTime.h"

#include "Mail/MailComposer.h"
#include "Services/MailComposeDialog.h"
#include "Store/StoreCatalogue.h"
#include "Store/StoreProductViewController.h"
#include "Views/Components/AboutItemView.h"
#include "Views/Components/AppItemView.h"
#include "Views/Components/DesignScale.h"
#include "Views/Popup/OpenFailurePopup.h"
#include "Views/Popup/PopupVoices.h"
#include "Views/TabSetting/LogoViewController.h"
#include "Widgets/ShareSheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrlQuery>

namespace {

// Records the samples asked for instead of playing them; one counts as playing until stopped.
class RecordingAudioService : public AudioService {
public:
    // One "name.extension" entry per call, in call order, so a test can compare the whole sequence
    // at once.
    std::vector<std::string> requested;
    void playSound(const std::string& name, const std::string& extension) override {
        requested.push_back(name + "." + extension);
        // A player with empty data is enough, because the tests only check whether `audioPlayer()`
        // is set, not what it plays.
        setAudioPlayer(std::make_unique<AudioPlayer>(QByteArray()));
    }
};

// Maps the widget's origin into its top-level window's coordinates, so frames of widgets under
// different parents can be compared; the size is unchanged. `QRect::right()` is `left + width -
// 1`, which is why callers add 1 for the outer edge.
QRect frameInWindow(const QWidget* view) { return QRect(view->mapTo(view->window(), QPoint(0, 0)), view->size()); }

}  // namespace

class SettingsTab : public SettingsFixture {
protected:
    // Closes whatever the screen presents, at once.
    void closePresented(TabSettingViewController* screen) {
        // Dismisses without animation, so `settle` finds the presentation already gone and the
        // next case starts with nothing presented.
        if (screen->presentedViewController()) screen->dismiss(false);
        settle();
    }
};

TEST_F(SettingsTab, EachAboutPositionHasItsFixedAction) {
    auto* screen = showSettings();
    struct Case {
        int index;
        const char* opens;  // the address handed to the desktop; "" for none
        bool shares;
    };
    // Only row 0 presents a share sheet; rows 1 to 5 each hand one address to the opener; row 6
    // and the out-of-range -1 do nothing at all.
    const Case cases[] = {
        {0, "", true},
        {1, "https://oxu.app/terms", false},
        {2, "https://oxu.app/privacy", false},
        {3, "https://oxu.app/contact", false},
        {4, "mailto:support@oxu.app", false},
        {5, "https://oxu.app/contact", false},
        {6, "", false},
        {-1, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Cleared per case so the size check counts only this row's address.
        opened.clear();
        screen->handleAboutRow(c.index);
        settle();
        const auto* sheet = qobject_cast<ui::ShareSheet*>(screen->presentedViewController());
        EXPECT_EQ(sheet != nullptr, c.shares);
        if (std::string(c.opens).empty()) {
            EXPECT_TRUE(opened.empty());
        } else {
            ASSERT_EQ(opened.size(), 1u);
            // The query is stripped so the mail row's subject and body do not take part in the
            // comparison.
            EXPECT_EQ(opened[0].toString(QUrl::RemoveQuery), QString::fromLatin1(c.opens));
        }
        if (c.shares) screenshot(QStringLiteral("settings-share-sheet"));
        // Without closing, the next case would find this row's sheet still presented and misread
        // it.
        closePresented(screen);
    }
}

TEST_F(SettingsTab, SupportMailWithoutAMailProgramKeepsTheWholeMessageInTheAddress) {
    auto* screen = showSettings();
    // Run twice to show that a second tap builds the same address and the first leaves nothing
    // behind.
    for (int attempt = 0; attempt < 2; ++attempt) {
        opened.clear();
        screen->handleAboutRow(4);
        settle();
        // No composer is presented here, so the message can only travel inside the address given
        // to the opener.
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        ASSERT_EQ(opened.size(), 1u);
        const QUrl& url = opened[0];
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(url.path(), QStringLiteral("support@oxu.app"));
        const QUrlQuery query(url);
        // `FullyDecoded` compares the text a mail program would show, not its percent-encoded
        // form.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Request support on OXU"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                  QStringLiteral("\n---\nApp Name: OXU\nVersion: ") + QString::fromStdString(appVersion()));
        // Line breaks and spaces travel encoded.
        EXPECT_TRUE(url.toEncoded().contains("%0A---%0AApp%20Name"));
    }
}

TEST_F(SettingsTab, SupportMailWithAMailProgramShowsTheFilledComposerAndSendCloses) {
    // Reporting that mail can be sent makes the support row present the composer instead of
    // opening an address.
    MailComposer::setCanSendMailProvider([] { return true; });
    auto* screen = showSettings();
    AboutItemView* supportRow = qobject_cast<AboutItemView*>(screen->aboutStackView->arrangedSubviews().at(4));
    click(supportRow->button);
    settle();
    auto* composer = qobject_cast<MailComposeDialog*>(screen->presentedViewController());
    ASSERT_NE(composer, nullptr);
    // Nothing reaches the opener until Send is pressed.
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(composer->toRecipients(), QStringList{QStringLiteral("support@oxu.app")});
    EXPECT_EQ(composer->subject(), QStringLiteral("Request support on OXU"));
    EXPECT_TRUE(composer->messageBody().startsWith(QStringLiteral("\n---\nApp Name: OXU\nVersion: ")));
    screenshot(QStringLiteral("settings-mail-composer"));

    // The `QPointer` becomes null once the composer is deleted, which is how the wait below
    // detects that it closed.
    QPointer<MailComposeDialog> shown(composer);
    click(composer->sendButton);
    // Send hands its message to the opener synchronously, so the address is there right after the
    // click.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path(), QStringLiteral("support@oxu.app"));
    ASSERT_TRUE(waitUntil([&] { return !shown; }, 3000));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(SettingsTab, TheHapticSwitchShowsTheStoredValueAndOnlyUserTogglesWriteIt) {
    // Stored off first, so the switch's initial state must come from the store and not from a
    // default.
    UserDefaultService::shared().setIsOnHaptic(false);
    auto* screen = showSettings();
    ui::Switch* toggle = screen->appView->hapticToggle;
    EXPECT_FALSE(toggle->isOn());
    click(toggle);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(UserDefaultService::shared().isOnHaptic());
    click(toggle);
    EXPECT_FALSE(UserDefaultService::shared().isOnHaptic());
    // A programmatic `setOn` is not a user toggle, so the stored value must stay off.
    toggle->setOn(true);
    settle();
    EXPECT_FALSE(UserDefaultService::shared().isOnHaptic());
}

TEST_F(SettingsTab, TheVoicePillNamesTheStoredVoiceAndFollowsEveryChange) {
    struct Case {
        const char* voice;
        std::optional<QString> shown;
    };
    // Only the four known IDs map to a display name; any other ID, including the empty one, maps
    // to nothing.
    for (const Case c : {Case{"alloy", "Oxu 1"}, Case{"echo", "Oxu 2"}, Case{"nova", "Oxu 3"}, Case{"onyx", "Oxu 4"},
                         Case{"shimmer", std::nullopt}, Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.voice);
        EXPECT_EQ(AppView::voiceDisplayName(c.voice), c.shown);
    }

    auto& manager = ModelManagerImpl::shared();
    manager.setVoiceConfig(VoiceConfigModel{.voiceID = "nova", .isMute = false});
    auto* screen = showSettings();
    EXPECT_EQ(screen->appView->voiceNameLabel->text(), QStringLiteral("Oxu 3"));
    // Muting does not change the name shown, only the voice ID does.
    manager.setVoiceConfig(VoiceConfigModel{.voiceID = "onyx", .isMute = true});
    settle();
    EXPECT_EQ(screen->appView->voiceNameLabel->text(), QStringLiteral("Oxu 4"));
    // An unknown ID maps to no name, so the label keeps the last name it showed.
    manager.setVoiceConfig(VoiceConfigModel{.voiceID = "unknown", .isMute = true});
    settle();
    EXPECT_EQ(screen->appView->voiceNameLabel->text(), QStringLiteral("Oxu 4"));
}

TEST_F(SettingsTab, TheVoicesPopoverOpensUnderThePillAndItsSampleStopsWhenTheTabIsLeft) {
    auto* screen = showSettings();
    auto recorder = std::make_unique<RecordingAudioService>();
    RecordingAudioService* player = recorder.get();
    // Swapped in before the popover opens, so the sample played on selection reaches the recorder.
    screen->setAudioService(std::move(recorder));

    click(screen->appView->pickVoiceButton);
    settle();
    auto* popup = qobject_cast<PopupVoices*>(screen->presentedViewController());
    ASSERT_NE(popup, nullptr);
    screenshot(QStringLiteral("settings-voices-popover"));
    // The pill is deep inside the page: the popover sits just under it, not near the page's top.
    const QRect pill = frameInWindow(screen->appView->pickVoiceButton);
    const QRect card = frameInWindow(popup);
    // `pill.bottom() + 1` is the first row below the pill, and the card sits a further 4 below,
    // within 2 pixels; with the pill's bottom at 300 the card's top is about 305.
    EXPECT_NEAR(card.top(), pill.bottom() + 1 + 4, 2);
    // Together with the next check, the card's horizontal span must cover the pill's centre,
    // allowing one pixel.
    EXPECT_LE(card.left(), pill.center().x());
    EXPECT_GE(card.right(), pill.center().x() - 1);
    // 163 design units scaled by the current design scale, within one pixel.
    EXPECT_NEAR(card.height(), 163 * designScale(), 1);

    click(popup->voice4Button);
    settle();
    EXPECT_EQ(UserDefaultService::shared().voiceConfig().voiceID, "onyx");
    EXPECT_EQ(screen->appView->voiceNameLabel->text(), QStringLiteral("Oxu 4"));
    // Exactly one sample is asked for, named after the chosen voice's ID.
    EXPECT_EQ(player->requested, std::vector<std::string>{"onyx.mp3"});
    ASSERT_NE(player->audioPlayer(), nullptr);

    // Pushing another screen leaves the tab, and leaving must drop the playing sample.
    navigation->pushViewController(new LogoViewController(), false);
    settle();
    EXPECT_EQ(player->audioPlayer(), nullptr);
}

TEST_F(SettingsTab, AnAppRowShowsItsStoreSheetOnlyWhenItLoads) {
    std::vector<QString> asked;
    bool answer = true;
    // The scripted catalogue records every ID it is asked for and, while `answer` is false, fails
    // with an error instead of a product.
    StoreCatalogue::setScript([&](const QString& id) -> Result<StoreProduct> {
        asked.push_back(id);
        if (!answer) return Error{"Store", 2, "The item could not be found."};
        return StoreProduct{id, QStringLiteral("Lingo Cards"), QStringLiteral("OXU Labs"), QStringLiteral("Words."),
                            QStringLiteral("app_lingo_cards"), QUrl(QStringLiteral("https://store.oxu.app/app/id") + id)};
    });
    auto* screen = showSettings();
    struct Case {
        const char* id;
        bool loads;
        bool presented;
        bool asked;
    };
    // The numeric IDs reach the catalogue, and only the one that loads is presented; the
    // non-numeric, empty and path-like IDs are turned away before the catalogue is asked.
    for (const Case c : {Case{"6502001001", true, true, true}, Case{"6502001002", false, false, true},
                         Case{"12ab", true, false, false}, Case{"", true, false, false},
                         Case{"../../etc", true, false, false}}) {
        SCOPED_TRACE(c.id);
        asked.clear();
        answer = c.loads;
        screen->openAppStorePage(QString::fromLatin1(c.id));
        settle();
        auto* sheet = qobject_cast<StoreProductViewController*>(screen->presentedViewController());
        EXPECT_EQ(sheet != nullptr, c.presented);
        EXPECT_EQ(!asked.empty(), c.asked);
        // Nothing was presented, so there is no sheet to check or close.
        if (!sheet) continue;
        EXPECT_EQ(sheet->product()->identifier, QString::fromLatin1(c.id));
        QPointer<StoreProductViewController> shown(sheet);
        sheet->finish();  // "Done": the screen dismisses it
        ASSERT_TRUE(waitUntil([&] { return !shown; }, 3000));
    }
}

TEST_F(SettingsTab, TappingAnAppRowReplacesAnOpenPopoverWithTheBundledStoresSheet) {
    auto* screen = showSettings();
    click(screen->appView->pickVoiceButton);
    settle();
    ASSERT_NE(qobject_cast<PopupVoices*>(screen->presentedViewController()), nullptr);
    auto* firstApp = qobject_cast<AppItemView*>(screen->appStackView->arrangedSubviews().front());
    // Scrolls the row into view first, as a person would have to.
    screen->scrollView->ensureWidgetVisible(firstApp);
    settle();
    // The tap lands outside the popover first (closing it), so the row's action is called.
    firstApp->buttonAction();
    settle();
    auto* sheet = qobject_cast<StoreProductViewController*>(screen->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    // No script is installed here, so this is the product the catalogue bundles for the first app.
    EXPECT_EQ(sheet->product()->name, QStringLiteral("Lingo Cards: Daily Words"));
    screenshot(QStringLiteral("settings-store-sheet"));
    click(sheet->openButton);
    ASSERT_EQ(opened.size(), 1u);
    // The sheet's open button hands the product's store address to the opener.
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://store.oxu.app/app/id6502001001")));
}

TEST_F(SettingsTab, EscapeClosesTheStoreSheetTheShareSheetAndTheMailComposer) {
    MailComposer::setCanSendMailProvider([] { return true; });
    auto* screen = showSettings();
    // The window must be active for the Escape key to be delivered to it.
    QApplication::setActiveWindow(window);
    // Scrolls the chosen row into view before returning it, so the click lands on a visible
    // button.
    auto row = [&](ui::StackView* stack, int index) {
        auto* item = qobject_cast<SettingItemView*>(stack->arrangedSubviews().at(index));
        screen->scrollView->ensureWidgetVisible(item);
        settle();
        return item;
    };
    struct Case {
        const char* name;
        std::function<SettingItemView*()> row;
    };
    // The mail case presents a composer because the provider above reports that mail can be sent.
    const Case cases[] = {
        {"the store sheet of our first app", [&] { return row(screen->appStackView, 0); }},
        {"the share sheet", [&] { return row(screen->aboutStackView, 0); }},
        {"the mail composer", [&] { return row(screen->aboutStackView, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click(c.row()->button);
        settle();
        QPointer<ui::ViewController> sheet = screen->presentedViewController();
        ASSERT_NE(sheet, nullptr);
        processEventsFor(400);
        keyboard::press(window, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !sheet; }, 3000));
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        // Checking the top of the navigation stack shows that Escape did not also pop the settings
        // screen.
        EXPECT_EQ(navigation->topViewController(), screen) << "the Escape closed the sheet and nothing under it";
    }
}

TEST_F(SettingsTab, ChangeAppIconPushesTheChooserAndTheSwipeBackIsOffOnTheTab) {
    auto* screen = showSettings();
    // The swipe-back gesture is disabled while the settings tab is on top.
    EXPECT_FALSE(navigation->isInteractivePopGestureEnabled());
    click(screen->appView->logoButton);
    settle();
    EXPECT_NE(qobject_cast<LogoViewController*>(navigation->topViewController()), nullptr);
}

namespace {

// Returns the first visible failure popup under the window; a hidden popup still waiting for
// deletion does not count.
OpenFailurePopup* shownOpenFailure(QWidget* window) {
    for (OpenFailurePopup* popup : window->findChildren<OpenFailurePopup*>())
        if (popup->isVisible()) return popup;
    return nullptr;
}

}  // namespace

class SettingsWithoutDesktopPrograms : public SettingsTab {
protected:
    void SetUp() override {
        SettingsTab::SetUp();
        // No browser and no mail program: every address is tried and none is taken.
        URLOpener::shared().setHandler([this](const QUrl& url) {
            opened.push_back(url);
            // Returning false reports that nothing took the address, which is what makes the
            // failure popup appear.
            return false;
        });
    }
    void TearDown() override {
        // Restores the provider to "cannot send", so later tests do not inherit a composer from
        // these cases.
        MailComposer::setCanSendMailProvider([] { return false; });
        SettingsTab::TearDown();
    }
    AboutItemView* aboutRow(TabSettingViewController* screen, int index) {
        auto* row = qobject_cast<AboutItemView*>(screen->aboutStackView->arrangedSubviews().at(index));
        screen->scrollView->ensureWidgetVisible(row);
        settle();
        return row;
    }
    // Captures the phone size and a wide desktop size, then returns to the phone size so the test
    // continues in its usual layout.
    void shootAtBothSizes(const QString& name) {
        for (QSize size : {QSize(393, 852), QSize(1920, 1080)}) {
            window->resize(size);
            screenshot(QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
        window->resize(393, 852);
        settle();
    }
};

TEST_F(SettingsWithoutDesktopPrograms, EmailSupportShowsTheAddressAndSubjectWithCopy) {
    struct Case {
        const char* name;
        bool composer;  // the desktop names a mail program, so the composer shows first
    };
    // Either the mail goes straight to the opener, or the composer shows first and its Send is
    // refused.
    for (const Case& c : {Case{"no mail program named", false}, Case{"the composer's Send found none", true}}) {
        SCOPED_TRACE(c.name);
        // Captures `c` by reference, which holds because the screen and its provider are used only
        // within this iteration.
        MailComposer::setCanSendMailProvider([&] { return c.composer; });
        auto* screen = showSettings();
        opened.clear();
        click(aboutRow(screen, 4)->button);
        settle();
        if (c.composer) {
            auto* composer = qobject_cast<MailComposeDialog*>(screen->presentedViewController());
            ASSERT_NE(composer, nullptr);
            click(composer->sendButton);
        }
        OpenFailurePopup* popup = nullptr;
        // The popup is assigned inside the condition, so the found popup is available once the
        // wait succeeds.
        ASSERT_TRUE(waitUntil([&] { return (popup = shownOpenFailure(window)) != nullptr; }, 3000)) << "the failure is shown";
        ASSERT_EQ(opened.size(), 1u) << "the mail was tried first";
        EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(qobject_cast<MailComposeDialog*>(screen->presentedViewController()), nullptr) << "the composer closed";
        EXPECT_EQ(popup->content().kind, OpenFailurePopup::Kind::mail);
        EXPECT_EQ(popup->titleLabel->text(), QStringLiteral("No mail program"));
        EXPECT_EQ(popup->addressLabel->text(), QStringLiteral("support@oxu.app"));
        EXPECT_EQ(popup->subjectLabel->text(), QStringLiteral("Subject: Request support on OXU"));
        // The screenshot is taken only in the no-composer case, so the same picture is not shot
        // twice.
        if (!c.composer) shootAtBothSizes(QStringLiteral("settings-mail-not-opened"));

        // Cleared first, so the text checked below can only have come from Copy.
        QGuiApplication::clipboard()->clear();
        click(popup->copyButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("support@oxu.app"));
        QPointer<OpenFailurePopup> shown(popup);
        click(popup->okButton);
        // Closing may either delete the popup or only hide it, and both count.
        ASSERT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }, 3000));
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }
}

TEST_F(SettingsWithoutDesktopPrograms, ALinkOrTheStoresPageShowsItsLinkOverWhatIsOpenAndEscapeClosesOnlyThat) {
    auto* screen = showSettings();
    click(aboutRow(screen, 1)->button);  // Terms of Use
    OpenFailurePopup* popup = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (popup = shownOpenFailure(window)) != nullptr; }, 3000));
    EXPECT_EQ(popup->titleLabel->text(), QStringLiteral("No browser"));
    EXPECT_EQ(popup->addressLabel->text(), QStringLiteral("https://oxu.app/terms"));
    // A link has no subject, so the subject line is hidden.
    EXPECT_TRUE(popup->subjectLabel->isHidden());
    shootAtBothSizes(QStringLiteral("settings-link-not-opened"));
    QGuiApplication::clipboard()->clear();
    click(popup->copyButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://oxu.app/terms"));
    // Escape goes to the focused widget if there is one, otherwise to the window itself.
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.data(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return shownOpenFailure(window) == nullptr; }, 3000));

    // "Open in browser" on a store sheet: the popup comes over the sheet, which stays.
    auto* firstApp = qobject_cast<AppItemView*>(screen->appStackView->arrangedSubviews().front());
    screen->scrollView->ensureWidgetVisible(firstApp);
    settle();
    firstApp->buttonAction();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<StoreProductViewController*>(screen->presentedViewController()); }, 3000));
    auto* sheet = qobject_cast<StoreProductViewController*>(screen->presentedViewController());
    settle();
    click(sheet->openButton);
    ASSERT_TRUE(waitUntil([&] { return (popup = shownOpenFailure(window)) != nullptr; }, 3000));
    EXPECT_EQ(popup->addressLabel->text(), QStringLiteral("https://store.oxu.app/app/id6502001001"));
    // The popup is presented by the store sheet, not by the settings screen, so it stacks above
    // the sheet.
    EXPECT_EQ(sheet->presentedViewController(), popup);
    screenshot(QStringLiteral("settings-store-page-not-opened"));
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.data(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return shownOpenFailure(window) == nullptr; }, 3000));
    EXPECT_EQ(screen->presentedViewController(), sheet) << "Escape closed the popup only";
}

// The desktop's own opener runs: a stand-in xdg-open answers with its exit status, or there is
// none. Virtual time, so the opener's grace never runs out while a busy machine starts it.
class SettingsWithTheDesktopsOpener : public SettingsWithoutDesktopPrograms {
protected:
    void SetUp() override {
        SettingsWithoutDesktopPrograms::SetUp();
        // A null handler lets the real opener run instead of the one the base fixture installed.
        URLOpener::shared().setHandler(nullptr);
        time = std::make_unique<VirtualTime>();
        messages().clear();
        // The message list is cleared before capture starts; the earlier handler is kept so that
        // it can be restored and still be called.
        previousMessages() = qInstallMessageHandler(&SettingsWithTheDesktopsOpener::keepMessage);
    }
    void TearDown() override {
        // The earlier handler is restored before the base teardown, so later output is not
        // captured into this list.
        qInstallMessageHandler(previousMessages());
        SettingsWithoutDesktopPrograms::TearDown();
        time.reset();
    }
    // A click as a person makes it, and the main queue's work it starts.
    void tap(QWidget* widget) {
        click(widget);
        // Runs work scheduled for the current virtual moment, which a real click alone would not
        // reach.
        time->runUntilIdle();
        settle();
    }
    OpenFailurePopup* waitForOpenFailure() {
        OpenFailurePopup* popup = nullptr;
        // Each poll drains the virtual queue before looking, for up to 30 seconds of real time; on
        // timeout it returns null and the caller asserts.
        waitUntil(
            [&] {
                time->runUntilIdle();
                return (popup = shownOpenFailure(window)) != nullptr;
            },
            30000);
        return popup;
    }
    // What the app printed meanwhile (still printed as usual).
    static QStringList& messages() {
        // A function-local static, because `keepMessage` must be a plain function with no `this`
        // to reach a member through.
        static QStringList kept;
        return kept;
    }
    static QtMessageHandler& previousMessages() {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
    static void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        messages() << message;
        // Forwards each message, so output is still printed as usual.
        if (previousMessages()) previousMessages()(type, context, message);
    }

    std::unique_ptr<VirtualTime> time;
};

TEST_F(SettingsWithTheDesktopsOpener, ALinkOrMailNothingOpensShowsThePopupAndCopySaysItCopied) {
    struct Case {
        const char* name;
        std::optional<QString> opener;  // the stand-in's body; none: no xdg-open on PATH
        int row;                        // 1: Terms of Use, 4: Email support
        bool mailProgram;               // the desktop names one: the composer shows, then Send
        bool openerRuns;
        const char* address;
    };
    // The opener runs only in the first and last cases: with no `xdg-open` nothing is started, and
    // with no mail program named the mail is never handed to the opener.
    const Case cases[] = {
        {"a link nothing handles (xdg-open exits 3)", QStringLiteral("exit 3"), 1, false, true, "https://oxu.app/terms"},
        {"a link with no xdg-open at all", std::nullopt, 1, false, false, "https://oxu.app/terms"},
        {"support mail with no mail program named", QStringLiteral("exit 0"), 4, false, false, "support@oxu.app"},
        {"support mail whose Send xdg-open could not hand on", QStringLiteral("exit 3"), 4, true, true, "support@oxu.app"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInOpener opener(c.opener);
        MailComposer::setCanSendMailProvider([&] { return c.mailProgram; });
        auto* screen = showSettings();
        tap(aboutRow(screen, c.row)->button);
        if (c.mailProgram) {
            auto* composer = qobject_cast<MailComposeDialog*>(screen->presentedViewController());
            ASSERT_NE(composer, nullptr);
            tap(composer->sendButton);
        }
        OpenFailurePopup* popup = waitForOpenFailure();
        ASSERT_NE(popup, nullptr) << "what did not open is said";
        EXPECT_EQ(opener.ran(), c.openerRuns);
        EXPECT_EQ(popup->titleLabel->text(), c.row == 4 ? QStringLiteral("No mail program") : QStringLiteral("No browser"));
        EXPECT_EQ(popup->addressLabel->text(), QString::fromLatin1(c.address));
        EXPECT_EQ(qobject_cast<MailComposeDialog*>(screen->presentedViewController()), nullptr) << "the composer closed";

        QGuiApplication::clipboard()->clear();
        EXPECT_EQ(popup->copyButton->title(), QStringLiteral("Copy"));
        tap(popup->copyButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(c.address));
        EXPECT_EQ(popup->copyButton->title(), QStringLiteral("Copied"));
        EXPECT_TRUE(popup->isVisible()) << "Copy leaves the popup open";
        if (c.row == 4 && !c.mailProgram) screenshot(QStringLiteral("settings-mail-not-opened-copied"));
        // Advancing by exactly `copiedSeconds` must switch the title back from "Copied" to "Copy".
        time->advance(OpenFailurePopup::copiedSeconds);
        EXPECT_EQ(popup->copyButton->title(), QStringLiteral("Copy"));
        // No log line may contain "not permitted" while the opener ran.
        for (const QString& message : messages()) EXPECT_FALSE(message.contains(QStringLiteral("not permitted"))) << message.toStdString();

        QPointer<OpenFailurePopup> shown(popup);
        tap(popup->okButton);
        // Closed from virtual time, outside any event loop: its deferred deletion is run here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!shown || !shown->isVisible());
    }
}

// In a window much wider than a phone the sections, the store's sheet and the share sheet keep to
// the one centred column the other screens use (600 wide), whether the tab was built in that
// window or at the phone's width and then widened; at the phone's width nothing moves.
TEST_F(SettingsTab, AWideWindowKeepsTheSectionsAndTheSheetsInTheColumn) {
    struct Case { QSize size; bool resized; };
    for (const Case c : {Case{{393, 852}, false}, Case{{1920, 1080}, false}, Case{{1920, 1080}, true}}) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << (c.resized ? " resized" : " made"));
        window->resize(c.resized ? QSize(393, 852) : c.size);
        settle();
        auto* screen = showSettings();
        // Read before the window is widened, so the insets below use the scale the tab was built
        // with.
        const double s = designScale();  // the scale the tab was built at
        window->resize(c.size);
        settle();
        const int width = c.size.width();
        // The column is at most 600 wide and centred: at 1920 it is 600 wide and starts at (1920 -
        // 600) / 2 = 660; at 393 it fills the width and starts at 0.
        const int column = std::min(width, 600);
        const int columnLeft = (width - column) / 2;

        for (QWidget* section : {static_cast<QWidget*>(screen->appView.get()), static_cast<QWidget*>(screen->appStackView.get()),
                                 static_cast<QWidget*>(screen->aboutStackView.get())}) {
            const QRect place = frameInWindow(section);
            // Each section sits 16 scaled units inside the column on both sides, within one pixel.
            EXPECT_NEAR(place.left(), columnLeft + 16 * s, 1.0) << "16 inside the column";
            EXPECT_NEAR(place.right() + 1, columnLeft + column - 16 * s, 1.0);
        }
        for (auto [title, section] : {std::pair<QWidget*, QWidget*>{screen->appLabel, screen->appView},
                                      std::pair<QWidget*, QWidget*>{screen->ourAppLabel, screen->appStackView},
                                      std::pair<QWidget*, QWidget*>{screen->aboutLabel, screen->aboutStackView}})
            EXPECT_EQ(frameInWindow(title).left(), frameInWindow(section).left()) << "each title starts where its section does";
        const QRect pill = frameInWindow(screen->appView->pickVoiceButton);
        const QRect voice = frameInWindow(screen->appView->voiceLabel);
        EXPECT_LT(pill.right() - voice.left(), column) << "the voice chooser stands by its label";
        if (width == 393) {
            // At phone width the section is 16 in and 393 - 2 * 16 = 361 wide.
            EXPECT_EQ(frameInWindow(screen->appView).left(), 16);
            EXPECT_EQ(frameInWindow(screen->appView).width(), 361);
        }
        screenshot(QStringLiteral("settings-column-%1x%2%3").arg(width).arg(c.size.height()).arg(c.resized ? "-resized" : ""));

        // The first app's row opens the store's sheet; its content keeps to the column.
        auto* appRow = qobject_cast<SettingItemView*>(screen->appStackView->arrangedSubviews().front());
        screen->scrollView->ensureWidgetVisible(appRow);
        settle();
        click(appRow->button);
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<StoreProductViewController*>(screen->presentedViewController()); }, 5000));
        settle();
        auto* store = qobject_cast<StoreProductViewController*>(screen->presentedViewController());
        const QRect open = frameInWindow(store->openButton);
        // The open button is 20 in from each side of the column: at 1920 it starts at 680 and is
        // 560 wide.
        EXPECT_EQ(open.left(), columnLeft + 20);
        EXPECT_EQ(open.width(), column - 40);
        // The done button's outer edge stops 18 short of the column's right side.
        EXPECT_EQ(frameInWindow(store->doneButton).right() + 1, columnLeft + column - 18);
        screenshot(QStringLiteral("settings-store-column-%1x%2%3").arg(width).arg(c.size.height()).arg(c.resized ? "-resized" : ""));
        QPointer<StoreProductViewController> storeShown(store);
        click(store->doneButton);
        ASSERT_TRUE(waitUntil([&] { return !storeShown; }, 3000));

        // "Share app" opens the share sheet; its card keeps to the column, 10 in from its sides.
        auto* shareRow = qobject_cast<SettingItemView*>(screen->aboutStackView->arrangedSubviews().front());
        screen->scrollView->ensureWidgetVisible(shareRow);
        settle();
        click(shareRow->button);
        settle();
        auto* share = qobject_cast<ui::ShareSheet*>(screen->presentedViewController());
        ASSERT_NE(share, nullptr);
        auto* copy = share->findChild<ui::Button*>(QStringLiteral("copy"));
        ASSERT_NE(copy, nullptr);
        const QRect card = frameInWindow(copy->parentWidget());
        // The share card is 10 in from each side of the column: at 1920 it starts at 670 and is
        // 580 wide.
        EXPECT_EQ(card.left(), columnLeft + 10);
        EXPECT_EQ(card.width(), column - 20);
        screenshot(QStringLiteral("settings-share-column-%1x%2%3").arg(width).arg(c.size.height()).arg(c.resized ? "-resized" : ""));
        closePresented(screen);
    }
}

// The haptic switch is drawn at 90 % while the window is taller than 375:667 and at 80 % when it
// is not, following every resize that changes that, whichever shape the tab was built at.
TEST_F(SettingsTab, TheHapticSwitchsSizeFollowsTheWindowsShape) {
    for (QSize built : {QSize(393, 852), QSize(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << "built at " << built.width() << "x" << built.height());
        window->resize(built);
        settle();
        auto* screen = showSettings();
        struct Case { QSize size; double scale; };
        for (const Case& c : {Case{{393, 852}, 0.9}, Case{{393, 600}, 0.8}, Case{{1920, 1080}, 0.8}, Case{{320, 480}, 0.8},
                              Case{{393, 852}, 0.9}}) {
            SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
            window->resize(c.size);
            settle();
            EXPECT_DOUBLE_EQ(screen->appView->hapticToggle->scale(), c.scale);
        }
    }
}
