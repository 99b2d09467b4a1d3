/*
 * Tests how a BaseViewController hosted in a TabbarViewController shows and closes its popups.
 * Covered are the model chooser and its choice rule, the rename popup, anchored popovers, the
 * share sheet, the order in which Escape closes layers, focus moving into a popup and back, and
 * the tab bar's dimming. Host puts a fresh tab bar at the window's root and exposes its home tab.
 * Tests show a popup, flush events, then check visibility, isDimmed, ModelManagerImpl's publishers
 * and the global currentModelVersion and pendingModelVersion, which TearDown resets so no choice
 * carries into the next test.
 */
#include "ShellFixture.h"

#include "Bases/BaseViewController.h"
#include "KeyboardInput.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/InputChatView.h"
#include "Views/TabHome/TabHomeViewController.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "Widgets/ShareSheet.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {
// The avatar is the id plus ".png" under a fixed prefix, so "b" gives an avatar ending in b.png;
// only the id matters to the choice rule.
ModelVersionModel version(const std::string& id) {
    ModelVersionModel v;
    v.id = id;
    v.avatar = std::string("https://example.org/").append(id).append(".png");
    return v;
}

// Three passes let events posted while handling earlier events run too, without waiting on timers.
void flush() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The tab bar as the window's root; its home tab hosts the popups under test.
struct Host {
    TabbarViewController* tabbar = new TabbarViewController();
    explicit Host(ui::Window* window) { ui::setRootViewController(window, tabbar); }
    // Yields null if the home tab is not a BaseViewController.
    BaseViewController* screen() const { return qobject_cast<BaseViewController*>(tabbar->homeTab()); }
};
}  // namespace

class PopupHosting : public ShellFixture {
protected:
    void TearDown() override {
        currentModelVersion.reset();
        pendingModelVersion.reset();
        ShellFixture::TearDown();
    }
};

// The cases fix the rule: with no conversation the choice becomes current at once. In a
// conversation the same version only closes the chooser. Another version is held as pending behind
// a confirmation that keeps the bar dimmed, while "a" stays current.
TEST_F(PopupHosting, TheHeaderButtonOpensTheChooserAndAChoiceClosesItByTheRule) {
    struct Case {
        const char* name;
        bool hasChatHome;
        std::string chosen;
        std::string currentAfter;
        bool confirmationShown;
    };
    const Case cases[] = {
        {"no conversation: the choice becomes current", false, "b", "b", false},
        {"in a conversation, the same version: only closes", true, "a", "a", false},
        {"in a conversation, another version: waits for confirmation", true, "b", "a", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host h(window);
        settle();
        BaseViewController* screen = h.screen();
        // The header is added so its pick-model button is on screen and takes the click below.
        ui::addSubview(screen, screen->baseHeader);
        screen->setupNotificationPopup({}, {});  // the tab has set its chooser up itself
        EXPECT_TRUE(screen->pickModelPopup->isHidden());
        currentModelVersion = version("a");
        pendingModelVersion.reset();
        // The hasChatHome value is what selects between the rule's branches.
        ModelManagerImpl::shared().hasChatHomePublisher.accept(c.hasChatHome);

        QTest::mouseClick(screen->baseHeader->pickModelButton, Qt::LeftButton);
        flush();
        EXPECT_FALSE(screen->pickModelPopup->isHidden());
        EXPECT_TRUE(h.tabbar->isDimmed());

        screen->pickModelPopup->selectModelAction(version(c.chosen));
        flush();
        EXPECT_TRUE(screen->pickModelPopup->isHidden());
        ASSERT_TRUE(currentModelVersion.has_value());
        EXPECT_EQ(currentModelVersion->id, c.currentAfter);
        EXPECT_EQ(!screen->notificationPopup->isHidden(), c.confirmationShown);
        EXPECT_EQ(pendingModelVersion.has_value(), c.confirmationShown);
        // The confirmation keeps the bar dimmed; a plain close ends the dimming.
        EXPECT_EQ(h.tabbar->isDimmed(), c.confirmationShown);
        // Clears the dimming and replaces the root, then runs deferred deletes so the next case's
        // Host starts from a fresh tab bar.
        ModelManagerImpl::shared().showTabbarPopupPublisher.accept(false);
        ui::setRootViewController(window, new ui::ViewController());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PopupHosting, TheChooserClosesOnItsBackgroundAndAScreenThatNeverOpenedItHasNothingToClose) {
    {
        // A screen that never set its chooser up: closing it must not build one, so isBuilt stays
        // false.
        BaseViewController plain;
        plain.hideModelPopup();
        EXPECT_FALSE(plain.pickModelPopup.isBuilt());
    }
    Host h(window);
    settle();
    BaseViewController* screen = h.screen();  // the home tab sets its chooser up itself
    screen->showModelPopup();
    flush();
    EXPECT_TRUE(h.tabbar->isDimmed());
    screen->pickModelPopup->dismissAction();
    flush();
    EXPECT_TRUE(screen->pickModelPopup->isHidden());
    EXPECT_FALSE(h.tabbar->isDimmed());
    // Set up twice, the chooser is still one hidden overlay over the screen.
    screen->setupModelPopup();
    EXPECT_EQ(screen->findChildren<ModelPopup*>(Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(screen->pickModelPopup->geometry(), screen->rect());
}

TEST_F(PopupHosting, TheRenamePopupShowsTheTitleAndEmptiesItWhenClosed) {
    Host h(window);
    settle();
    BaseViewController* screen = h.screen();
    screen->setupUpdateTitleChatPopup();
    EXPECT_TRUE(screen->updateTitleChatPopup->isHidden());
    screen->showUpdateTitleChatPopup("chat-7", "Trip plans");
    flush();
    EXPECT_FALSE(screen->updateTitleChatPopup->isHidden());
    EXPECT_EQ(screen->updateTitleChatPopup->chatId, "chat-7");
    EXPECT_EQ(screen->updateTitleChatPopup->titleChatTextView->toPlainText(), QStringLiteral("Trip plans"));
    EXPECT_TRUE(h.tabbar->isDimmed());
    screenshot(QStringLiteral("popup-rename"));
    screen->updateTitleChatPopup->dismissAction();
    flush();
    EXPECT_TRUE(screen->updateTitleChatPopup->isHidden());
    EXPECT_TRUE(screen->updateTitleChatPopup->titleChatTextView->toPlainText().isEmpty());
    EXPECT_FALSE(h.tabbar->isDimmed());
}

TEST_F(PopupHosting, APopoverIsAnchoredOnTheScreenWithoutArrowAndClosesOnAnOutsideTap) {
    Host h(window);
    window->resize(390, 844);
    settle();
    BaseViewController* screen = h.screen();
    auto* anchor = new ui::View(screen);
    anchor->setGeometry(40, 300, 80, 30);
    anchor->show();

    QPointer<ui::ViewController> menu = new ui::ViewController();
    menu->modalPresentationStyle = ui::PresentationStyle::popover;
    menu->preferredContentSize = QSizeF(200, 120);
    // Anchoring from a view is stored as a rectangle on the screen: the anchor's geometry relative
    // to the screen, with no arrow and the surface colour.
    screen->setupPopoverFromView(menu, anchor);
    EXPECT_EQ(menu->popover.sourceView, screen);
    EXPECT_EQ(menu->popover.sourceRect, QRectF(40, 300, 80, 30));
    EXPECT_EQ(menu->popover.permittedArrowDirections, int(ui::ArrowDirection::none));
    EXPECT_FALSE(menu->popover.showsArrow);
    EXPECT_EQ(menu->popover.backgroundColor, AppColor::surface);

    screen->present(menu, false);
    settle();
    ASSERT_EQ(screen->presentedViewController(), menu.data());
    // The bubble sits just below the anchor.
    const QRect shown(menu->mapTo(window, QPoint(0, 0)), menu->size());
    // The anchor ends at 300 + 30 = 330, so the bubble's top must lie between 330 and 340.
    EXPECT_GE(shown.top(), 330);
    EXPECT_LE(shown.top(), 340);
    auto* layer = window->findChild<QWidget*>(QStringLiteral("ui.presentation"));
    ASSERT_NE(layer, nullptr);
    // The point (10, 10) is far from the bubble near y 330, so it counts as a tap outside; the
    // menu is then deleted, which empties the QPointer.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(waitUntil([&] { return !menu; }, 2000));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(PopupHosting, SharingOpensTheShareSheetOverTheScreenAndAMissingPictureOpensNothing) {
    Host h(window);
    settle();
    BaseViewController* screen = h.screen();
    // Neither an absent picture nor a null QImage presents anything.
    screen->shareImage(std::nullopt);
    screen->shareImage(QImage());
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    screen->shareText(QStringLiteral("a reply worth keeping"));
    auto* sheet = qobject_cast<ui::ShareSheet*>(screen->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    screenshot(QStringLiteral("share-text"));
    // Copy must put the shared text on the system clipboard.
    sheet->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a reply worth keeping"));
    screen->dismiss(false);
}

TEST_F(PopupHosting, EscapeClosesWhatIsOnTopFirst) {
    Host h(window);
    settle();
    BaseViewController* screen = h.screen();
    auto escape = [&] {
        // Keys go to the focused widget, or to the window when nothing holds focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        QTest::keyClick(target, Qt::Key_Escape);
        flush();
    };

    // The chooser alone.
    screen->showModelPopup();
    flush();
    escape();
    EXPECT_TRUE(waitUntil([&] { return screen->pickModelPopup->isHidden(); }, 2000));
    EXPECT_FALSE(h.tabbar->isDimmed());

    // A popover over the rename popup: the popover goes first, then the popup.
    screen->setupUpdateTitleChatPopup();
    screen->showUpdateTitleChatPopup("chat-7", "Trip plans");
    flush();
    QPointer<ui::ViewController> menu = new ui::ViewController();
    menu->modalPresentationStyle = ui::PresentationStyle::popover;
    menu->preferredContentSize = QSizeF(200, 120);
    screen->setupPopoverFromRect(menu, QRectF(40, 300, 80, 30));
    screen->present(menu, false);
    settle();
    escape();
    // Dismissed at once, Escape and the keys back with the popup under it; the popover only
    // fades out after that, on real time.
    EXPECT_EQ(screen->presentedViewController(), nullptr) << "Escape closed the popover";
    EXPECT_FALSE(screen->updateTitleChatPopup->isHidden());
    escape();
    EXPECT_TRUE(waitUntil([&] { return screen->updateTitleChatPopup->isHidden(); }, 2000));
    EXPECT_FALSE(h.tabbar->isDimmed());
}

// Each shared popup takes the keys from the tab's input bar while it covers it: what is typed
// does not land in the bar, the popup's own key closes it, and the bar has the focus again.
TEST_F(PopupHosting, APopupTakesTheKeysFromTheBarAndGivesThemBackWhenItCloses) {
    struct Case {
        const char* name;
        std::function<QWidget*(BaseViewController*)> show;  // shows the popup, returns it
        // focusInside returns the widget that must hold focus once the popup shows; closingKey is
        // the key that must close it.
        std::function<QWidget*(BaseViewController*)> focusInside;
        Qt::Key closingKey;
    };
    const Case cases[] = {
        {"error: Return is OK",
         [](BaseViewController* s) { s->setupErrorPopup(); s->showErrorPopup(); return static_cast<QWidget*>(s->errorPopup.get()); },
         [](BaseViewController* s) { return static_cast<QWidget*>(s->errorPopup->okButton.get()); }, Qt::Key_Return},
        {"confirmation: Return is OK",
         [](BaseViewController* s) { s->setupNotificationPopup({}, {}); s->showNotificationPopup(NotificationPopupType::delete_);
                                     return static_cast<QWidget*>(s->notificationPopup.get()); },
         [](BaseViewController* s) { return static_cast<QWidget*>(s->notificationPopup->acceptButton.get()); }, Qt::Key_Return},
        {"review request: Return is Not now",
         [](BaseViewController* s) { s->showReviewRequestPopup(); return static_cast<QWidget*>(s->reviewRequestPopup.get()); },
         [](BaseViewController* s) { return static_cast<QWidget*>(s->reviewRequestPopup->notNowButton.get()); }, Qt::Key_Return},
        {"model chooser: Escape closes",
         [](BaseViewController* s) { s->showModelPopup(); return static_cast<QWidget*>(s->pickModelPopup.get()); },
         [](BaseViewController* s) { return static_cast<QWidget*>(s->pickModelPopup->selectButton.get()); }, Qt::Key_Escape},
        {"tutor creation: Escape cancels",
         [](BaseViewController* s) { s->setupTutorCreatePopup({}); s->showTutorCreatePopup(); return static_cast<QWidget*>(s->tutorCreatePopup.get()); },
         [](BaseViewController* s) { return static_cast<QWidget*>(s->tutorCreatePopup->inputTextField.get()); }, Qt::Key_Escape},
        {"rename: Escape cancels",
         [](BaseViewController* s) { s->setupUpdateTitleChatPopup(); s->showUpdateTitleChatPopup("c1", "Trip");
                                     return static_cast<QWidget*>(s->updateTitleChatPopup.get()); },
         [](BaseViewController* s) { return static_cast<QWidget*>(s->updateTitleChatPopup->titleChatTextView.get()); }, Qt::Key_Escape},
        {"no mail program: Return is OK",
         [](BaseViewController* s) {
             // This popup is not a screen member, so present returns it, and focusInside below
             // finds it among the window's children instead.
             return static_cast<QWidget*>(OpenFailurePopup::present(s, OpenFailurePopup::mail(BaseViewController::supportAddress, "Hi")));
         },
         [](BaseViewController* s) {
             auto* shown = s->window()->findChild<OpenFailurePopup*>();
             return shown ? static_cast<QWidget*>(shown->okButton.get()) : nullptr;
         }, Qt::Key_Return},
    };
    // Only what the test looks at: ads stay away (the fixture keeps the home tab's review prompt away).
    turnOffInterstitialAds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host h(window);
        settle();
        QApplication::setActiveWindow(window);
        auto* home = qobject_cast<TabHomeViewController*>(h.tabbar->homeTab());
        ASSERT_NE(home, nullptr);
        auto* bar = home->inputChatView->inputTextView.get();
        bar->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitUntil([&] { return bar->hasFocus(); }, 2000));

        QPointer<QWidget> popup = c.show(home);
        settle();
        ASSERT_TRUE(popup && popup->isVisible());
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(popup->isAncestorOf(focused)) << "the popup holds the keys";
        EXPECT_EQ(focused, c.focusInside(home));
        // Only popups closed by Return are typed into here; "zz" must land nowhere in the bar.
        if (c.closingKey == Qt::Key_Return) {
            keyboard::type(window, QStringLiteral("zz"));
            EXPECT_TRUE(bar->text().isEmpty()) << "nothing typed reaches the bar under the popup";
        }
        keyboard::press(window, c.closingKey);
        settle();
        EXPECT_TRUE(waitUntil([&] { return !popup || !popup->isVisible(); }, 2000));
        // After the popup closes, the bar must get focus back and receive "ok" as typed.
        EXPECT_TRUE(waitUntil([&] { return bar->hasFocus(); }, 2000)) << "the bar has the keys again";
        keyboard::type(window, QStringLiteral("ok"));
        EXPECT_EQ(bar->text(), QStringLiteral("ok"));
        bar->setText(QString());
    }
}

// The tab bar's dimming belongs to the popup that asked for it: whichever road takes the popup
// away takes its dimming too, and a popup that closes leaves another's dimming in place.
TEST_F(PopupHosting, TheDimmingGoesWithThePopupThatAskedForItByAnyRoad) {
    struct Case {
        const char* name;
        // onPushedScreen puts the popup on a screen pushed over the tab bar; chooserUnder opens
        // the model chooser first, so two dimming requests overlap.
        bool onPushedScreen;  // else on the home tab
        bool chooserUnder;    // the error popup comes over the open model chooser
        std::function<void(BaseViewController* screen, ui::NavigationController* navigation)> takeAway;
    };
    // Closes the error popup through the action its OK button runs.
    auto closeByOK = [](BaseViewController* screen, ui::NavigationController*) { screen->errorPopup->hidePopupAction(); };
    const Case cases[] = {
        {"closed by its OK", false, false, closeByOK},
        {"closed while the chooser under it still shows", false, true, closeByOK},
        {"its screen popped and deleted", true, false,
         [](BaseViewController*, ui::NavigationController* navigation) {
             navigation->popViewController(false);
             // Running deferred deletes destroys the popped screen now, so the dimming must end
             // with the screen's destruction and not with a close.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }},
    };
    auto& dimmed = ModelManagerImpl::shared().showTabbarPopupPublisher;
    turnOffInterstitialAds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tabbar = new TabbarViewController();
        auto* navigation = new ui::NavigationController(tabbar);
        ui::setRootViewController(window, navigation);
        settle();
        auto* home = qobject_cast<BaseViewController*>(tabbar->homeTab());
        BaseViewController* screen = home;
        if (c.onPushedScreen) {
            screen = new BaseViewController();
            navigation->pushViewController(screen, false);
            settle();
        }
        if (c.chooserUnder) screen->showModelPopup();
        screen->setupErrorPopup();
        screen->showErrorPopup();
        flush();
        // The error popup must have turned the dimming on before it is taken away.
        ASSERT_TRUE(dimmed.value());

        c.takeAway(screen, navigation);
        flush();
        // The dimming survives only when the chooser still asks for it; closing the chooser then
        // ends it.
        EXPECT_EQ(dimmed.value(), c.chooserUnder);
        EXPECT_EQ(tabbar->isDimmed(), c.chooserUnder);
        if (c.chooserUnder) {
            screen->pickModelPopup->dismissAction();
            flush();
            EXPECT_FALSE(dimmed.value());
            EXPECT_FALSE(tabbar->isDimmed());
        }
        // A plain root plus deferred deletes clears the tab bar and screens before the next case.
        ui::setRootViewController(window, new ui::ViewController());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window deleted with a popup open.
    Host h(window);
    settle();
    h.screen()->setupErrorPopup();
    h.screen()->showErrorPopup();
    flush();
    ASSERT_TRUE(dimmed.value());
    // Deleting the whole window with the popup still open must also turn the dimming off.
    delete window.data();
    EXPECT_FALSE(dimmed.value());
}
