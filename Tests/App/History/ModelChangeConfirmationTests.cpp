/*
 * Checks the confirmation shown on each of the three tabs when a model version is chosen while a
 * home conversation exists (hasChatHome true). OK must make the new version current, clear the
 * flag and show its avatar; Cancel must keep both. ColouredAvatars answers every cache lookup with
 * a coloured image for the test's lifetime, so the header thumbnail's top-left pixel tells which
 * version it shows.
 */
#include "HistoryFixture.h"

#include "Views/Components/ViewHelpers.h"
#include "Views/Tabbar/TabbarViewController.h"

#include <QTest>

namespace {

// The avatar path ends in "/" + id + ".png", so "a" ends in "/a.png", which ColouredAvatars
// colours red.
ModelVersionModel versionWithAvatar(const std::string& id) {
    ModelVersionModel v;
    v.id = id;
    v.avatar = "https://example.org/" + id + ".png";
    return v;
}

// Every avatar is in the cache: red for "a", blue for any other version.
struct ColouredAvatars {
    // Installed in the constructor and removed in the destructor, so every exit from the test,
    // including a fatal ASSERT, removes the query.
    ColouredAvatars() {
        installImageCacheQuery([](const QString& key, std::function<void(const ImageCacheLookup&)> done) {
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(key.endsWith(QStringLiteral("/a.png")) ? Qt::red : Qt::blue);
            done(ImageCacheLookup{image, std::nullopt});
        });
    }
    ~ColouredAvatars() { installImageCacheQuery({}); }
};

// Samples the top-left pixel. A null image gives an invalid QColor, which never equals red or
// blue.
QColor shownAvatar(BaseViewController* screen) {
    const QImage image = screen->baseHeader->modelThumb->image();
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

}  // namespace

using ModelChangeConfirmation = HistoryFixture;

// Choosing another model while a conversation is open on the home tab asks first; on every tab
// OK makes the choice current and ends that state, Cancel changes nothing.
TEST_F(ModelChangeConfirmation, EachTabAcceptsOrCancelsTheWaitingChoice) {
    struct Tab {
        const char* name;
        int index;
        // Pointer to the TabbarViewController accessor that returns this tab's screen.
        ui::ViewController* (TabbarViewController::*screen)();
    };
    ColouredAvatars avatars;
    const Tab tabs[] = {{"home", 0, &TabbarViewController::homeTab}, {"history", 1, &TabbarViewController::chatTab},
                        {"settings", 2, &TabbarViewController::settingTab}};
    for (const Tab& tab : tabs) {
        for (bool accept : {true, false}) {
            SCOPED_TRACE(std::string(tab.name) + (accept ? ": OK" : ": Cancel"));
            // A new tab bar for each pass; the end of the pass swaps it out of the root.
            auto* tabbar = new TabbarViewController();
            window->show();
            ui::setRootViewController(window, tabbar);
            tabbar->setSelectedIndex(tab.index);
            settle();
            auto* screen = qobject_cast<BaseViewController*>((tabbar->*tab.screen)());
            ASSERT_NE(screen, nullptr);
            // Version "a" and the home flag are set after the tab has settled, so the choice of
            // "b" meets both.
            currentModelVersion = versionWithAvatar("a");
            ModelManagerImpl::shared().hasChatHomePublisher.accept(true);

            screen->selectModel(versionWithAvatar("b"));
            settle();
            ASSERT_FALSE(screen->notificationPopup->isHidden());
            QTest::mouseClick(accept ? screen->notificationPopup->acceptButton : screen->notificationPopup->cancelButton,
                              Qt::LeftButton);
            // Half a virtual second passes before checking that the popup is hidden and the tab
            // bar is no longer dimmed.
            time.advance(0.5);
            settle();

            EXPECT_TRUE(screen->notificationPopup->isHidden());
            EXPECT_FALSE(tabbar->isDimmed());
            ASSERT_TRUE(currentModelVersion.has_value());
            EXPECT_EQ(currentModelVersion->id, accept ? "b" : "a");
            EXPECT_EQ(ModelManagerImpl::shared().hasChatHomePublisher.value(), !accept);
            // The header shows the version now in use.
            EXPECT_EQ(shownAvatar(screen), accept ? QColor(Qt::blue) : QColor(Qt::red));
            // Puts a bare controller at the root and flushes deferred deletions before the next
            // pass builds its own tab bar.
            ui::setRootViewController(window, new ui::ViewController());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
