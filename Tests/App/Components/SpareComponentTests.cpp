// The chat-family components that no screen shows yet: each is built, laid out and drawn as a
// person would see it.

#include "EventLoop.h"
#include "Screenshots.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/ChatLoadingView.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/MessageView.h"
#include "Views/Components/SendButton.h"
#include "Views/Popup/NewConversationPopup.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/ViewController.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// A 393-wide page in the screen background colour that each component is constrained against.
struct Page : ui::View {
    explicit Page(int height) {
        setBackgroundColor(AppColor::screenBackground);
        resize(393, height);
    }
};

// Shows the page, flushes posted events, lays out once and grabs at once, with no wait for
// animations. Components here are checked in their first laid-out state.
QImage shoot(QWidget* page, const QString& name) {
    page->show();
    QCoreApplication::sendPostedEvents();
    ui::layoutIfNeeded(page);
    const QImage image = page->grab().toImage();
    saveScreenshot(image, name);
    return image;
}

// Maps the widget's origin into page coordinates, so rectangles at any nesting depth compare
// directly and index the grabbed image.
QRect frameIn(QWidget* widget, QWidget* page) { return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size()); }

}  // namespace

TEST(SpareComponents, TheMessageBoxIsOneRoundedLineWithItsSendButtonOnTheRight) {
    Page page(100);
    auto* box = new MessageView(&page);
    ui::layout(box).horizontalEdges().equalTo(&page).inset(16);
    ui::layout(box).top().equalTo(&page).top().offset(20);
    const QImage image = shoot(&page, QStringLiteral("component-message-view"));
    // Sizes scale with designScale, so each expectation is a design size times s with 1 pixel
    // allowed for rounding.
    const double s = designScale();
    EXPECT_NEAR(box->height(), 60 * s, 1);
    const QRect send = frameIn(box->sendButton, &page);
    const QRect text = frameIn(box->messageTextView, &page);
    EXPECT_NEAR(send.width(), 40 * s, 1);
    EXPECT_NEAR(frameIn(box, &page).right() - send.right(), 15 * s, 1);
    // QRect::right() is left + width − 1, hence the extra − 1 when measuring the gap between the
    // text view and the send button.
    EXPECT_NEAR(send.left() - text.right() - 1, 10 * s, 1);
    EXPECT_EQ(box->messageTextView->placeholderText(), "Type a message...");
    // The box is filled in the cell colour inside its grey border.
    EXPECT_EQ(image.pixelColor(frameIn(box, &page).center().x() - 60, frameIn(box, &page).top() + 5).rgb(),
              AppColor::cellBackground.rgb());
}

TEST(SpareComponents, TheOldSendButtonIsADiscWithItsPulseBehindIt) {
    Page page(120);
    auto* button = new SendButton(&page);
    ui::layout(button).center().equalTo(&page);
    const QImage image = shoot(&page, QStringLiteral("component-send-button"));
    const double s = designScale();
    EXPECT_NEAR(button->width(), 40 * s, 1);
    ASSERT_TRUE(button->listeningView);
    EXPECT_EQ(button->listeningView->kind(), 16);
    EXPECT_NEAR(button->listeningView->width(), 70 * s, 1);
    // QRectF centres avoid QRect::center's integer rounding, so the pulse and the disc must share
    // an exact centre.
    EXPECT_EQ(QRectF(button->listeningView->geometry()).center(), QRectF(button->geometry()).center());
    EXPECT_TRUE(button->iconImageView->image().isNull());
    EXPECT_EQ(image.pixelColor(button->geometry().center()).rgb(), AppColor::separator.rgb());
}

TEST(SpareComponents, TheLoadingViewCentresItsDotsAndTitleOnThePopupBackground) {
    Page page(200);
    auto* loading = new ChatLoadingView(&page);
    ui::layout(loading).edges().equalTo(&page);
    loading->titleLabel->setText(QStringLiteral("Thinking"));
    loading->loadingView->setPhase(0.3);
    const QImage image = shoot(&page, QStringLiteral("component-chat-loading-view"));
    const double s = designScale();
    EXPECT_EQ(loading->loadingView->kind(), 17);
    EXPECT_FALSE(loading->loadingView->isAnimating());
    EXPECT_NEAR(loading->loadingView->width(), 50 * s, 1);
    const QRect centre = frameIn(loading->centerFrame, &page);
    // page.width() / 2 is integer division; the 1-pixel tolerance absorbs that and the centre's
    // own rounding.
    EXPECT_NEAR(centre.center().x(), page.width() / 2, 1);
    EXPECT_NEAR(centre.center().y(), page.height() / 2, 1);
    EXPECT_EQ(image.pixelColor(5, 5).rgb(), AppColor::popupBackground.rgb());
}

TEST(SpareComponents, TheNewConversationMenuIsOneRowThatClosesIt) {
    ui::ViewController host;
    host.resize(393, 300);
    host.show();
    auto* anchor = new ui::View(&host);
    anchor->setGeometry(300, 20, 30, 30);
    auto* menu = new NewConversationPopup;
    menu->modalPresentationStyle = ui::PresentationStyle::popover;
    menu->preferredContentSize = QSizeF(220, 50);
    menu->popover.sourceView = anchor;
    // The menu is presented without animation. Events are then processed and the menu laid out, so
    // its size can be read at once.
    host.present(menu, false);
    QCoreApplication::processEvents();
    ui::layoutIfNeeded(menu);
    EXPECT_EQ(menu->size(), QSize(220, 50));
    saveScreenshot(host.window()->grab().toImage(), QStringLiteral("component-new-conversation-popup"));
    EXPECT_EQ(menu->newButton->actionTitleLabel->text(), "New Conversation");
    EXPECT_EQ(menu->newButton->geometry(), menu->rect());
    // QPointer becomes null if the click deletes the menu, so the wait counts either deletion or
    // hiding as closed.
    QPointer<NewConversationPopup> alive(menu);
    QTest::mouseClick(menu->newButton, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !alive || alive->isHidden(); }, 2000));
}
