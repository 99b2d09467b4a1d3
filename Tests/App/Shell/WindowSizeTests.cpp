#include "ShellFixture.h"

#include "Bases/BaseViewController.h"
#include "System/TrackingPermission.h"
#include "Views/Onboarding/Ver1/OnboardingV1ViewController.h"
#include "Views/Popup/SystemQuestionPopup.h"
#include "Views/Root/RootViewController.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "Widgets/Button.h"
#include "Widgets/Label.h"

#include <functional>

namespace {
// What looks unintended at a window size: a corner the screen does not paint, text touching
// the window's side, or a filled button or card stretched across a wide window.
std::vector<std::string> flaws(QWidget* window) {
    std::vector<std::string> found;
    const QImage picture = window->grab().toImage();
    const QColor bare = window->palette().color(QPalette::Window);
    for (QPoint corner : {QPoint(1, 1), QPoint(picture.width() - 2, 1), QPoint(1, picture.height() - 2),
                          QPoint(picture.width() - 2, picture.height() - 2)}) {
        if (picture.pixelColor(corner) == bare) found.push_back("unpainted corner");
    }
    const QRect inside = window->rect();
    for (ui::Label* label : window->findChildren<ui::Label*>()) {
        if (!label->isVisible() || label->text().trimmed().isEmpty()) continue;
        const QRect shown = QRect(label->mapTo(window, QPoint(0, 0)), label->size()).intersected(inside);
        if (shown.isEmpty()) continue;  // a page of a carousel that is off screen
        // Only text a person sees: covered text (a screen under a popup card) cannot touch anything.
        QWidget* top = window->childAt(shown.center());
        if (!top || !(top == label || top->isAncestorOf(label) || label->isAncestorOf(top))) continue;
        if (shown.left() < 4 || shown.right() > inside.right() - 4)
            found.push_back("text at the edge: " + label->text().left(30).toStdString());
    }
    for (ui::Button* button : window->findChildren<ui::Button*>()) {
        if (!button->isVisible() || button->title().isEmpty()) continue;
        if (button->width() > 600) found.push_back("stretched button: " + button->title().toStdString());
    }
    return found;
}
}  // namespace

class WindowSizes : public ShellFixture {
protected:
    // Shows a screen at every window size from the smallest to a large desktop one: made at
    // that size, and made at the phone size and then resized to it.
    void checkEverySize(const QString& name, const std::function<void()>& show) {
        struct Size { int width, height; };
        for (auto size : {Size{320, 480}, Size{393, 852}, Size{1280, 800}, Size{1920, 1080}}) {
            for (bool resized : {false, true}) {
                SCOPED_TRACE(name.toStdString() + (resized ? " resized to " : " made at ") + std::to_string(size.width) + "x" +
                             std::to_string(size.height));
                window->resize(resized ? QSize(393, 852) : QSize(size.width, size.height));
                settle();
                show();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the screen shown before
                settle();
                if (resized) window->resize(size.width, size.height);
                settle();
                processEventsFor(600);
                settle();
                EXPECT_EQ(flaws(window), std::vector<std::string>{});
                screenshot(QStringLiteral("size-%1-%2x%3%4").arg(name).arg(size.width).arg(size.height).arg(resized ? "-resized" : ""));
            }
        }
    }
};

TEST_F(WindowSizes, TheLaunchLookAndOnboardingFillAnyWindow) {
    checkEverySize(QStringLiteral("launch"), [&] {
        ui::setRootViewController(window, new ui::NavigationController(new RootViewController()));
    });
    checkEverySize(QStringLiteral("onboarding"), [&] {
        auto* navigation = new ui::NavigationController(new ui::ViewController());
        ui::setRootViewController(window, navigation);
        navigation->pushViewController(new OnboardingV1ViewController(), false);
    });
}

TEST_F(WindowSizes, TheTabsAndThePopupsOverThemKeepTheirShapeAtAnySize) {
    auto tabs = [&] {
        auto* tabbar = new TabbarViewController();
        ui::setRootViewController(window, tabbar);
        settle();
        return qobject_cast<BaseViewController*>(tabbar->homeTab());
    };
    checkEverySize(QStringLiteral("tabs"), [&] { tabs(); });
    checkEverySize(QStringLiteral("model-chooser"), [&] { tabs()->showModelPopup(); });
    checkEverySize(QStringLiteral("notification"), [&] {
        BaseViewController* screen = tabs();
        screen->setupNotificationPopup({}, {});
        screen->showNotificationPopup(NotificationPopupType::discard);
    });
    checkEverySize(QStringLiteral("tracking-question"), [&] {
        tabs();
        qDeleteAll(window->findChildren<SystemQuestionPopup*>());
        SystemQuestionPopup::present(nullptr, TrackingPermission::question(), [](SystemQuestionAnswer) {});
    });
    qDeleteAll(window->findChildren<SystemQuestionPopup*>());
    checkEverySize(QStringLiteral("error"), [&] {
        BaseViewController* screen = tabs();
        screen->setupErrorPopup();
        screen->showErrorPopup();
    });
}
