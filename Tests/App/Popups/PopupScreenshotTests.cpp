/*
 * Renders each popup on a phone-sized Stage, saves a screenshot through shoot, and checks a few
 * pixels and sizes in it. PictureLoader answers every ImageView request at once with a drawn
 * picture, so no network is used. Full-screen popups are hidden, then shown with their card
 * springing in, while the action menu and the voices list are presented as popovers anchored to a
 * button on a plain view controller. Virtual time delivers scheduled work such as the model
 * catalogue, while shoot waits real milliseconds so animations finish before the grab.
 */
#include "PopupTestSupport.h"

#include "Services/ModelManagerImpl.h"
#include "Views/Components/AppFont.h"
#include "Views/Popup/ActionChatPopup.h"
#include "Views/Popup/ModelPopup.h"
#include "Views/Popup/PopupVoices.h"
#include "Views/Popup/RatingPopup.h"
#include "Views/Popup/UpdateTitleChatPopup.h"
#include "Widgets/Label.h"
#include "Widgets/Spring.h"
#include "Widgets/ViewController.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace popuptest;

namespace {

// Pictures for the test addresses: a coloured disc with the name's first letter.
QImage avatarPicture(const QUrl& url) {
    // Keeps the file name up to its first dot, so avatar-s.png gives avatar-s, whose last letter S
    // is drawn; names starting with thumb get dark grey, all others the lighter colour.
    const QString name = url.fileName().section(QLatin1Char('.'), 0, 0);
    const QColor colour = name.startsWith(QLatin1String("thumb")) ? QColor(60, 60, 60) : QColor(218, 119, 87);
    QImage image(240, 240, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A white glow that fades to clear over a 220-pixel radius, centred near the top left, gives
    // the picture a highlight.
    QRadialGradient glow(QPointF(80, 70), 220);
    glow.setColorAt(0, QColor(255, 255, 255, 120));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);
    p.setPen(Qt::white);
    QFont font = appFont(20, FontWeight::bold);
    // The size is set in pixels, overriding the point size given to appFont, so the letter suits
    // the 240-pixel picture.
    font.setPixelSize(110);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, name.right(1).toUpper());
    return image;
}

// Installs the loader while this object lives and removes it in the destructor, so it must outlive
// the popups that load pictures; completion runs before the loader returns, so images are set at
// once and the empty disposable has nothing to cancel.
struct PictureLoader {
    PictureLoader() {
        ui::ImageView::setImageLoader([](const QUrl& url, ui::ImageLoadCompletion done) {
            done(avatarPicture(url));
            return rx::Disposable::empty();
        });
    }
    ~PictureLoader() { ui::ImageView::setImageLoader({}); }
};

// The avatar and thumb addresses share the letter, so both pictures show it, the avatar in the
// lighter colour and the thumb in dark grey.
ModelVersionModel version(const char* id, const char* type, const char* icon, const char* bio, const char* letter) {
    ModelVersionModel v;
    v.id = id;
    v.type = type;
    v.icon = icon;
    v.bio = bio;
    v.avatar = std::string("https://pictures.test/avatar-") + letter + ".png";
    v.model = ModelInforModel{.id = "m", .thumb = std::string("https://pictures.test/thumb-") + letter + ".png", .name = "Oxu engine 4"};
    return v;
}

// Shows a hosted popup as the base screen does: unhidden, its card springing in.
void present(QWidget* popup, QWidget* card) {
    // As on the base screen, the popup is made visible first, then its card starts the spring
    // animation.
    popup->show();
    ui::springIn(card);
}

}  // namespace

TEST(PopupScreenshots, ModelChooser) {
    VirtualTime time;
    PictureLoader pictures;
    rx::BehaviorRelay<ModelConfigModel> relay{ModelConfigModel{
        "oxu",
        {version("oxu-swift", "Oxu Swift", "hare", "Quick answers for everyday questions, short and to the point.", "s"),
         version("oxu-deep", "Oxu Deep", "brain", "Careful, step-by-step reasoning for harder problems.", "d"),
         version("oxu-wise", "Oxu Wise", "text.bubble", "A patient tutor.", "w")}}};
    Stage stage;
    auto* popup = stage.host(new ModelPopup(relay, std::make_unique<RecordingAudioService>()));
    // Kept hidden while advance(0) delivers the catalogue, so the pages are filled before present
    // shows the card.
    popup->hide();
    time.advance(0);
    present(popup, popup->frameView);
    stage.settle();
    const QImage shot = shoot(stage.window.get(), QStringLiteral("model_popup"));
    // The Select button is drawn in the accent colour; the backdrop is dimmed.
    const QPoint select = popup->selectButton->mapTo(stage.window.get(), QPoint(10, 25));
    EXPECT_EQ(shot.pixelColor(select), AppColor::accent);
    // (5, 5) lies on the backdrop outside the card, so it must be dark.
    EXPECT_LT(shot.pixelColor(5, 5).lightness(), 60);
}

TEST(PopupScreenshots, RenameConversation) {
    VirtualTime time;
    ModelManagerImpl manager(UserDefaultService::shared());
    Stage stage;
    auto* popup = stage.host(new UpdateTitleChatPopup(manager, 60));
    popup->hide();
    popup->chatId = "c1";
    popup->titleChatTextView->setText(QStringLiteral("Weekend trip to the mountains"));
    present(popup, popup->frameView);
    stage.settle();
    const QImage shot = shoot(stage.window.get(), QStringLiteral("rename_popup"));
    // 331 is the card height the rename layout must produce.
    EXPECT_EQ(popup->frameView->height(), 331);
    EXPECT_EQ(shot.pixelColor(popup->renameButton->mapTo(stage.window.get(), QPoint(12, 25))), AppColor::accent);
}

TEST(PopupScreenshots, ActionMenuAndVoices) {
    VirtualTime time;
    ModelManagerImpl manager(UserDefaultService::shared());
    // The chat is saved to the store before the menu is built; the menu's title must then read
    // this chat's title.
    ChatListModel list("1", {makeChat(ChatModel("c1", 1, 1, "Weekend trip to the mountains", "m", "", std::nullopt, {}))});
    ASSERT_TRUE(writeChatStore([&](auto& t) { return manager.saveChatList(t, makeChatList(list)); }).ok());
    Stage stage;
    auto* screen = stage.host(new ui::ViewController);
    screen->setBackgroundColor(AppColor::screenBackground);
    auto* menuButton = new ui::Button(screen);
    menuButton->setSymbol(QStringLiteral("ellipsis"), 20);
    // 52 points in from the right of the 393-wide design screen, so x is 341; this button anchors
    // the menu popover.
    menuButton->setGeometry(393 - 52, 8, 40, 40);
    menuButton->show();

    auto* menu = new ActionChatPopup("c1", manager);
    menu->modalPresentationStyle = ui::PresentationStyle::popover;
    // The menu must fill exactly these 187 points: the check below puts the delete button's bottom
    // edge at that height.
    menu->preferredContentSize = QSizeF(270, 187);
    menu->popover.sourceView = menuButton;
    menu->popover.showsArrow = false;
    menu->popover.backgroundColor = AppColor::surface;
    screen->present(menu, false);
    ui::layoutIfNeeded(menu);
    // Only 200 ms of settling, as the menu was presented with animation turned off.
    shoot(stage.window.get(), QStringLiteral("action_menu"), 200);
    EXPECT_EQ(menu->titleLabel->text(), QStringLiteral("Weekend trip to the mountains"));
    EXPECT_EQ(menu->deleteButton->geometry().bottom() + 1, 187);
    // Dismissed without animation before the second screen is hosted on the same stage.
    menu->dismiss(false);

    // The voices popover takes a PopupVoiceDelegate that supplies an AudioService; this screen
    // plays that role and hands back a recorder, so no sample is heard.
    struct Settings : ui::ViewController, PopupVoiceDelegate {
        RecordingAudioService player;
        AudioService& audioService() override { return player; }
    };
    auto* settings = new Settings;
    stage.host(settings);
    settings->setBackgroundColor(AppColor::screenBackground);
    auto* pick = new ui::Button(settings);
    pick->setTitle(QStringLiteral("Oxu 1"));
    pick->setGeometry(393 - 100, 200, 80, 40);
    pick->show();
    auto* voices = new PopupVoices(manager);
    voices->modalPresentationStyle = ui::PresentationStyle::popover;
    voices->preferredContentSize = QSizeF(75, 163);
    voices->popover.sourceView = pick;
    voices->popover.backgroundColor = AppColor::cellBackground;
    voices->setDelegate(settings);
    settings->present(voices, false);
    ui::layoutIfNeeded(voices);
    shoot(stage.window.get(), QStringLiteral("voices_popover"), 200);
    // The fourth voice button must end exactly at the 163-point content height.
    EXPECT_EQ(voices->voice4Button->geometry().bottom() + 1, 163);
}

TEST(PopupScreenshots, RatingPrompt) {
    Stage stage;
    auto* popup = stage.host(new RatingPopup);
    popup->hide();
    present(popup, popup->frameView);
    stage.settle();
    const QImage shot = shoot(stage.window.get(), QStringLiteral("rating_popup"));
    // Like Select and Rename, the confirm button must show the accent colour at the sampled point.
    EXPECT_EQ(shot.pixelColor(popup->confirmButton->mapTo(stage.window.get(), QPoint(12, 25))), AppColor::accent);
}
