// Layers over the tab bar's screens keep the keys: arrows, Tab and Space never reach the tab bar
// under the dimming, and whatever closes a layer leaves a tab bar that takes clicks.

#include "ShellFixture.h"

#include "Ads/FullScreenAd.h"
#include "Bases/BaseViewController.h"
#include "Emoji/EmojiPickerViewController.h"
#include "KeyboardInput.h"
#include "System/URLOpener.h"
#include "Views/Components/InputChatView.h"
#include "Views/TabHome/TabHomeViewController.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "Widgets/Button.h"
#include "Widgets/LayerFocus.h"
#include "Widgets/ShareSheet.h"

#include <QApplication>
#include <QTest>

namespace {

// The tab bar as the window's root, with the home tab's own review prompt and ads off: their
// timers would bring layers of their own mid-test. Opened addresses are only recorded.
class LayerKeys : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        turnOffInterstitialAds();
        URLOpener::shared().setHandler([](const QUrl&) { return true; });
        ui::ShareSheet::setSaveLocationProvider([](const QString&) { return QString(); });
        tabbar = new TabbarViewController();
        ui::setRootViewController(window, tabbar);
        settle();
        QApplication::setActiveWindow(window);
        home = qobject_cast<TabHomeViewController*>(tabbar->homeTab());
        ASSERT_NE(home, nullptr);
    }
    void TearDown() override {
        URLOpener::shared().setHandler(nullptr);
        ui::ShareSheet::setSaveLocationProvider(nullptr);
        currentModelVersion.reset();
        pendingModelVersion.reset();
        ShellFixture::TearDown();
    }

    bool focusWithin(const QWidget* layer) const {
        const QWidget* focused = QApplication::focusWidget();
        return focused && (focused == layer || layer->isAncestorOf(focused));
    }

    // A click on a tab bar item where a person clicks: on whatever shows at its centre.
    void clickTab(int index) {
        ui::Button* item = tabbar->tabBar()->itemButton(index);
        const QPoint centre = item->mapTo(window, item->rect().center());
        QWidget* hit = window->childAt(centre);
        ASSERT_NE(hit, nullptr);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, centre));
        settle();
    }

    // After a layer has gone: no dimming, and the tab bar's items take clicks.
    void expectTheTabBarTakesClicks() {
        EXPECT_FALSE(tabbar->isDimmed());
        clickTab(1);
        EXPECT_EQ(tabbar->selectedIndex(), 1) << "the Chat tab takes a click";
        clickTab(0);
        EXPECT_EQ(tabbar->selectedIndex(), 0);
    }

    TabbarViewController* tabbar = nullptr;
    TabHomeViewController* home = nullptr;
};

QWidget* presentationLayer(QWidget* window) { return window->findChild<QWidget*>(QStringLiteral("ui.presentation")); }

}  // namespace

TEST_F(LayerKeys, ArrowsTabAndSpaceFromEveryPopupAndSheetStayInItAndTheTabBarTakesClicksOnceItCloses) {
    struct Case {
        const char* name;
        std::function<QWidget*(BaseViewController*)> show;  // shows the layer, returns it
    };
    const Case cases[] = {
        {"model chooser", [](BaseViewController* s) { s->showModelPopup(); return static_cast<QWidget*>(s->pickModelPopup.get()); }},
        {"confirmation",
         [](BaseViewController* s) {
             s->setupNotificationPopup({}, {});
             s->showNotificationPopup(NotificationPopupType::delete_);
             return static_cast<QWidget*>(s->notificationPopup.get());
         }},
        {"error",
         [](BaseViewController* s) {
             s->setupErrorPopup();
             s->showErrorPopup();
             return static_cast<QWidget*>(s->errorPopup.get());
         }},
        {"review request", [](BaseViewController* s) { s->showReviewRequestPopup(); return static_cast<QWidget*>(s->reviewRequestPopup.get()); }},
        {"tutor creation",
         [](BaseViewController* s) {
             s->setupTutorCreatePopup({});
             s->showTutorCreatePopup();
             return static_cast<QWidget*>(s->tutorCreatePopup.get());
         }},
        {"rename",
         [](BaseViewController* s) {
             s->setupUpdateTitleChatPopup();
             s->showUpdateTitleChatPopup("c1", "Trip");
             return static_cast<QWidget*>(s->updateTitleChatPopup.get());
         }},
        {"could not open",
         [](BaseViewController* s) {
             return static_cast<QWidget*>(OpenFailurePopup::present(s, OpenFailurePopup::link(QUrl(QStringLiteral("https://example.org/")))));
         }},
        {"share sheet",
         [](BaseViewController* s) {
             s->shareText(QStringLiteral("worth keeping"));
             return presentationLayer(s->window());
         }},
        {"emoji picker",
         [](BaseViewController* s) {
             s->present(new EmojiPickerViewController(), false);
             return presentationLayer(s->window());
         }},
        {"menu popover",
         [](BaseViewController* s) {
             auto* menu = new ui::ViewController();
             menu->modalPresentationStyle = ui::PresentationStyle::popover;
             menu->preferredContentSize = QSizeF(200, 100);
             auto* row = new ui::Button(menu);
             row->setTitle(QStringLiteral("Rename"));
             row->setGeometry(0, 0, 200, 50);
             auto* other = new ui::Button(menu);
             other->setTitle(QStringLiteral("Delete"));
             other->setGeometry(0, 50, 200, 50);
             s->setupPopoverFromRect(menu, QRectF(40, 300, 80, 30));
             s->present(menu, false);
             return presentationLayer(s->window());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(tabbar->selectedIndex(), 0);
        auto* bar = home->inputChatView->inputTextView.get();
        bar->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitUntil([&] { return bar->hasFocus(); }, 2000));

        QPointer<QWidget> layer = c.show(home);
        settle();
        ASSERT_TRUE(layer && layer->isVisible());
        ASSERT_TRUE(focusWithin(layer)) << "the layer holds the keys";
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab,
                            Qt::Key_Backtab, Qt::Key_Space, Qt::Key_Return}) {
            // Space or Return may have used one of its buttons and closed it.
            if (!layer || !layer->isVisible() || !ui::isLayerShown(window)) break;
            keyboard::press(window, key);
            settle();
            EXPECT_EQ(tabbar->selectedIndex(), 0) << "after key " << key;
            // While it holds the keys the focus is in it, or nowhere while it works (a tutor being made).
            if (layer && layer->isVisible() && ui::isLayerShown(window))
                EXPECT_TRUE(!QApplication::focusWidget() || focusWithin(layer)) << "after key " << key;
        }
        EXPECT_TRUE(bar->text().trimmed().isEmpty()) << "nothing reached the bar under the layer";
        if (layer && layer->isVisible()) keyboard::press(window, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !layer || !layer->isVisible(); }, 2000));
        // A layer it opened in turn (a mail or link that went nowhere) goes the same way.
        for (int i = 0; i < 3 && ui::isLayerShown(window); ++i) {
            keyboard::press(window, Qt::Key_Escape);
            settle();
        }
        ASSERT_TRUE(waitUntil([&] { return !presentationLayer(window); }, 2000));
        expectTheTabBarTakesClicks();
        bar->setText(QString());
    }
}

// An ad over the model chooser holds the keys; closing it gives them back to the chooser, the
// chooser's own close clears the dimming, and the tab bar takes clicks again.
TEST_F(LayerKeys, AnAdOverThePopupGivesTheKeysBackToItAndLeavesNoDimmingOnceBothClose) {
    home->showModelPopup();
    settle();
    QPointer<ModelPopup> chooser = home->pickModelPopup.get();
    ASSERT_TRUE(chooser->isVisible());
    ASSERT_TRUE(chooser->selectButton->hasFocus());
    ASSERT_TRUE(tabbar->isDimmed());

    auto ad = std::make_shared<FullScreenAd>(AdFormat::interstitial, "unit", AdCreative::all().front(),
                                             AdOutcome::Presentation::shows, Error{});
    ad->present(home);
    settle();
    QPointer<AdOverlayView> overlay = ad->overlay();
    ASSERT_TRUE(overlay && overlay->isVisible());
    EXPECT_TRUE(focusWithin(overlay));
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space}) {
        keyboard::press(window, key);
        settle();
        EXPECT_TRUE(focusWithin(overlay)) << "after key " << key;
    }
    EXPECT_TRUE(ad->isPresenting());
    EXPECT_EQ(tabbar->selectedIndex(), 0);
    tabbar->tabBar()->itemButton(1)->click();  // pressed as assistive tools press a button
    EXPECT_EQ(tabbar->selectedIndex(), 0) << "no tab changes under the layers";

    keyboard::press(window, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(ad->isPresenting()) << "Escape closes the ad first";
    ASSERT_TRUE(chooser->isVisible()) << "the chooser under it stays";
    EXPECT_TRUE(chooser->selectButton->hasFocus()) << "the chooser has the keys again";
    EXPECT_TRUE(tabbar->isDimmed());
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
        keyboard::press(window, key);
        EXPECT_TRUE(focusWithin(chooser)) << "after key " << key;
    }
    EXPECT_EQ(tabbar->selectedIndex(), 0);

    keyboard::press(window, Qt::Key_Escape);
    settle();
    ASSERT_TRUE(waitUntil([&] { return chooser->isHidden(); }, 2000));
    expectTheTabBarTakesClicks();
}
