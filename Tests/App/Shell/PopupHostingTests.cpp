#include "ShellFixture.h"

#include "Bases/BaseViewController.h"
#include "Views/Components/AppColor.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "Widgets/ShareSheet.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {
ModelVersionModel version(const std::string& id) {
    ModelVersionModel v;
    v.id = id;
    v.avatar = std::string("https://example.org/").append(id).append(".png");
    return v;
}

void flush() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The tab bar as the window's root; its home tab hosts the popups under test.
struct Host {
    TabbarViewController* tabbar = new TabbarViewController();
    explicit Host(ui::Window* window) { ui::setRootViewController(window, tabbar); }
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
        ui::addSubview(screen, screen->baseHeader);
        screen->setupNotificationPopup({}, {});  // the tab has set its chooser up itself
        EXPECT_TRUE(screen->pickModelPopup->isHidden());
        currentModelVersion = version("a");
        pendingModelVersion.reset();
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
        ModelManagerImpl::shared().showTabbarPopupPublisher.accept(false);
        ui::setRootViewController(window, new ui::ViewController());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PopupHosting, TheChooserClosesOnItsBackgroundAndAScreenThatNeverOpenedItHasNothingToClose) {
    {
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
    EXPECT_GE(shown.top(), 330);
    EXPECT_LE(shown.top(), 340);
    auto* layer = window->findChild<QWidget*>(QStringLiteral("ui.presentation"));
    ASSERT_NE(layer, nullptr);
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(waitUntil([&] { return !menu; }, 2000));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(PopupHosting, SharingOpensTheShareSheetOverTheScreenAndAMissingPictureOpensNothing) {
    Host h(window);
    settle();
    BaseViewController* screen = h.screen();
    screen->shareImage(std::nullopt);
    screen->shareImage(QImage());
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    screen->shareText(QStringLiteral("a reply worth keeping"));
    auto* sheet = qobject_cast<ui::ShareSheet*>(screen->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    screenshot(QStringLiteral("share-text"));
    sheet->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a reply worth keeping"));
    screen->dismiss(false);
}

TEST_F(PopupHosting, EscapeClosesWhatIsOnTopFirst) {
    Host h(window);
    settle();
    BaseViewController* screen = h.screen();
    auto escape = [&] {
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
    EXPECT_TRUE(waitUntil([&] { return !menu; }, 2000));
    EXPECT_FALSE(screen->updateTitleChatPopup->isHidden());
    escape();
    EXPECT_TRUE(waitUntil([&] { return screen->updateTitleChatPopup->isHidden(); }, 2000));
    EXPECT_FALSE(h.tabbar->isDimmed());
}
