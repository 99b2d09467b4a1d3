/*
 * Drives navigation and presentation through real windows and the event loop: stack push, pop and
 * replace, shared-element transitions, modal, popover and sheet placement, focus hand-off when a
 * screen leaves, tab switching and dimming, the share sheet's copy and save paths, and the
 * collection view's layout, paging and selection. Animated steps are awaited with waitUntil, which
 * spins the event loop until a condition holds. Non-animated removals are followed by delivering
 * DeferredDelete events, so removed screens are gone and their QPointers read null. Screen records
 * appearance callbacks, and Tiles is a data source whose item count the tests change and which
 * logs selection callbacks.
 */
#include "EventLoop.h"
#include "FullDisk.h"
#include "KeyboardInput.h"
#include "Widgets/Button.h"
#include "Widgets/CollectionView.h"
#include "Widgets/Label.h"
#include "Widgets/NavigationController.h"
#include "Widgets/Screen.h"
#include "Widgets/ShareSheet.h"
#include "Widgets/TabBarController.h"

#include <QClipboard>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A test screen named through objectName, with a white background. It appends each appearance
// callback it receives to events, so tests can assert their order.
struct Screen : ui::ViewController {
    explicit Screen(QString name) { setObjectName(name); setBackgroundColor(Qt::white); }
    std::vector<QString> events;
    void viewWillAppear(bool) override { events.push_back(QStringLiteral("willAppear")); }
    void viewDidAppear(bool) override { events.push_back(QStringLiteral("didAppear")); }
    void viewDidDisappear(bool) override { events.push_back(QStringLiteral("didDisappear")); }
};

// A navigation controller is settled once no push or pop animation is running. This is the wait
// condition after animated transitions.
bool settled(ui::NavigationController& nav) { return !nav.isTransitioning(); }

}  // namespace

// Walks the stack. An animated push reports isTransitioning until it ends, and then the pushed
// screen fills the controller and the root is hidden. A pop deletes the popped screen, and
// setViewControllers replaces the whole stack and deletes the screens it drops.
TEST(NavigationController, PushPopAndReplaceTheStack) {
    ui::Window window;
    auto* root = new Screen(QStringLiteral("root"));
    auto* nav = new ui::NavigationController(root);
    window.setRootView(nav);
    window.show();
    QPointer<Screen> second = new Screen(QStringLiteral("second"));
    nav->pushViewController(second, true);
    EXPECT_TRUE(nav->isTransitioning());
    ASSERT_TRUE(waitUntil([&] { return settled(*nav); }));
    EXPECT_EQ(nav->topViewController(), second);
    // The pushed screen's geometry equals the controller's rect, so it covers the whole navigation
    // area.
    EXPECT_EQ(second->geometry(), nav->rect());
    EXPECT_TRUE(root->isHidden());
    EXPECT_EQ(second->events, (std::vector<QString>{QStringLiteral("willAppear"), QStringLiteral("didAppear")}));
    EXPECT_EQ(second->navigationController(), nav);

    nav->popViewController(true);
    ASSERT_TRUE(waitUntil([&] { return settled(*nav) && !second; }));  // popped screens are deleted
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(root->isHidden());
    EXPECT_EQ(nav->popViewController(false), nullptr);  // the root stays

    QPointer<Screen> a = new Screen(QStringLiteral("a"));
    nav->pushViewController(a, false);
    auto* tabs = new Screen(QStringLiteral("tabs"));
    nav->setViewControllers({tabs}, false);  // the onboarding's "go to main": a stack of one
    // The dropped screen's deletion is deferred, so posted deletes are delivered before checking
    // that a's QPointer is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->topViewController(), tabs);
    EXPECT_FALSE(a);
}

// Two views carry the same hero id, one on each screen, with hero mode on. The push then fades the
// new screen in place instead of sliding it, while an overlay draws the morph and the target view
// waits at alpha 0.
TEST(NavigationController, SharedElementMorphsTaggedViews) {
    ui::Window window;
    auto* root = new Screen(QStringLiteral("root"));
    auto* letter = new ui::Label(root);
    letter->setText(QStringLiteral("O"));
    letter->setGeometry(180, 400, 40, 50);
    ui::setHeroId(letter, QStringLiteral("ironMan"));
    auto* nav = new ui::NavigationController(root);
    nav->setHeroEnabled(true);
    window.setRootView(nav);
    window.show();
    auto* next = new Screen(QStringLiteral("next"));
    auto* bar = new ui::View(next);
    bar->setGeometry(10, 700, 370, 60);
    ui::setHeroId(bar, QStringLiteral("ironMan"));
    nav->pushViewController(next, true);
    // The morph is drawn by an overlay while the real target waits invisible.
    EXPECT_EQ(bar->alpha(), 0.0);
    EXPECT_EQ(next->pos(), QPoint(0, 0));  // no slide: the screen fades in
    ASSERT_TRUE(waitUntil([&] { return settled(*nav); }));
    // The target's alpha is waited for on its own, since it need not be back at 1 at the moment
    // the controller reports settled.
    ASSERT_TRUE(waitUntil([&] { return bar->alpha() == 1.0; }));
}

// A full-screen modal sits at the window origin at the window's size, and dismiss(false) deletes
// it once posted deletes run. The popover takes its preferred 270x101 size and lies wholly above
// the anchor at y 780, because only the down arrow is permitted. It also stays within the window's
// width.
TEST(Presentation, ModalCoversTheWindowAndPopoverPointsAtItsAnchor) {
    ui::Window window;
    auto* root = new Screen(QStringLiteral("root"));
    window.setRootView(root);
    window.show();
    auto* anchor = new ui::View(root);
    anchor->setGeometry(300, 780, 30, 30);

    QPointer<Screen> modal = new Screen(QStringLiteral("modal"));
    root->present(modal, false);
    EXPECT_EQ(modal->mapTo(&window, QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(modal->size(), window.size());
    EXPECT_EQ(root->presentedViewController(), modal);
    root->dismiss(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(modal);

    QPointer<Screen> menu = new Screen(QStringLiteral("menu"));
    menu->modalPresentationStyle = ui::PresentationStyle::popover;
    menu->preferredContentSize = QSizeF(270, 101);
    menu->popover.sourceView = anchor;
    menu->popover.permittedArrowDirections = int(ui::ArrowDirection::down);
    bool dismissed = false;
    menu->popoverDidDismiss = [&] { dismissed = true; };
    root->present(menu, false);
    const QRect shown(menu->mapTo(&window, QPoint(0, 0)), menu->size());
    EXPECT_EQ(shown.size(), QSize(270, 101));
    EXPECT_LT(shown.bottom(), anchor->mapTo(&window, QPoint(0, 0)).y());  // above the anchor, arrow down
    EXPECT_GE(shown.left(), 0);
    EXPECT_LE(shown.right(), window.width());
    // A tap outside the bubble dismisses it.
    QWidget* layer = window.findChild<QWidget*>(QStringLiteral("ui.presentation"));
    ASSERT_NE(layer, nullptr);
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(waitUntil([&] { return dismissed && !menu; }));
}

TEST(NavigationController, AScreenThatLeavesWithTheFocusHandsNoneOnAsATabPressWould) {
    // Each way a screen holding the focus leaves: the screen that shows next gets no focus, so
    // its first button draws no keyboard focus ring.
    enum class Leave { push, pop, dismiss };
    // Three variants: push (root leaves), pop and dismiss (other leaves). In each, a line edit on
    // the leaving screen holds the focus. After the animated leave, neither screen's button may
    // have the focus, which would mean the focus was passed on as a Tab press passes it.
    for (Leave leave : {Leave::push, Leave::pop, Leave::dismiss}) {
        SCOPED_TRACE(int(leave));
        ui::Window window;
        auto* root = new Screen(QStringLiteral("root"));
        auto* rootButton = new ui::Button(root);
        rootButton->setGeometry(10, 10, 40, 40);
        auto* nav = new ui::NavigationController(root);
        window.setRootView(nav);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
        QPointer<Screen> other = new Screen(QStringLiteral("other"));
        auto* otherButton = new ui::Button(other);
        otherButton->setGeometry(10, 10, 40, 40);
        // The field is placed on the screen that will leave: root for a push, other for a pop or a
        // dismiss.
        auto* field = new QLineEdit(leave == Leave::push ? static_cast<QWidget*>(root) : other.data());
        field->setGeometry(10, 60, 200, 30);
        for (QWidget* child : std::initializer_list<QWidget*>{rootButton, otherButton, field}) child->show();

        // For pop and dismiss, other is first shown without animation, so that it is the screen
        // that later leaves.
        if (leave == Leave::dismiss) root->present(other, false);
        else if (leave == Leave::pop) nav->pushViewController(other, false);
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
        if (leave == Leave::push) nav->pushViewController(other, true);
        else if (leave == Leave::pop) nav->popViewController(true);
        else root->dismiss(true);
        // A push is over once root is hidden. A pop or a dismiss deletes other, so its QPointer
        // going null marks the end.
        ASSERT_TRUE(waitUntil([&] { return settled(*nav) && (leave == Leave::push ? root->isHidden() : !other); }));
        EXPECT_FALSE(rootButton->hasFocus());
        // other only survives the push variant, so its button is checked only then.
        if (other) EXPECT_FALSE(otherButton->hasFocus());
    }
}

// The window's new size moves the anchor (as its layout would); the bubble goes with it, at
// every size the window takes, and stays inside the window.
TEST(Presentation, APopoverStaysByItsAnchorWhenTheWindowChangesSize) {
    ui::Window window;
    auto* root = new Screen(QStringLiteral("root"));
    window.setRootView(root);
    window.show();
    auto* anchor = new ui::View(root);
    anchor->setGeometry(300, 120, 70, 40);
    QPointer<Screen> menu = new Screen(QStringLiteral("menu"));
    menu->modalPresentationStyle = ui::PresentationStyle::popover;
    menu->preferredContentSize = QSizeF(75, 163);
    menu->popover.sourceView = anchor;
    root->present(menu, false);
    // Holds when the bubble's centre is within 1 px of the anchor's horizontally, its top is below
    // the anchor's bottom, and it lies wholly inside the window. The first anchor spans x 300 to
    // 369, so its QRect centre is 334.
    auto byTheAnchor = [&] {
        const QRect shown(menu->mapTo(&window, QPoint(0, 0)), menu->size());
        const QRect at(anchor->mapTo(&window, QPoint(0, 0)), anchor->size());
        return std::abs(shown.center().x() - at.center().x()) <= 1 && shown.top() > at.bottom() &&
               QRect(QPoint(0, 0), window.size()).contains(shown);
    };
    EXPECT_TRUE(byTheAnchor());
    struct Size { QSize window; QPoint anchor; };
    // Each window size moves the anchor near the right edge, as a layout would. In the 320-wide
    // case the anchor centres at 264, and the 75-wide bubble must still fit inside the window.
    // waitUntil gives the repositioning time to follow the resize.
    for (const Size& each : {Size{{1280, 800}, {1190, 120}}, Size{{320, 480}, {230, 120}}, Size{{393, 852}, {300, 120}}}) {
        SCOPED_TRACE(each.window.width());
        window.resize(each.window);
        anchor->move(each.anchor);
        EXPECT_TRUE(waitUntil(byTheAnchor));
    }
}

// Back while the push still slides: the first screen ends shown, the pushed one goes.
TEST(NavigationController, APopDuringThePushLeavesTheFirstScreenShown) {
    ui::Window window;
    auto* root = new Screen(QStringLiteral("root"));
    auto* navigation = new ui::NavigationController(root);
    window.setRootView(navigation);
    window.show();
    QPointer<Screen> pushed = new Screen(QStringLiteral("pushed"));
    navigation->pushViewController(pushed, true);
    ASSERT_TRUE(navigation->isTransitioning());
    // The pop is requested while the push animation is still running.
    navigation->popViewController(true);
    ASSERT_TRUE(waitUntil([&] { return !pushed && !navigation->isTransitioning(); }));
    // Runs the loop 50 ms longer, so any leftover animation step that could still move or hide
    // root runs before the checks.
    processEventsFor(50);
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_TRUE(root->isVisible());
    // root must be back at the origin, not left at a partial slide offset.
    EXPECT_EQ(root->pos(), QPoint(0, 0));
}

TEST(TabBarController, SwitchesTabsAndDimsTheBar) {
    ui::Window window;
    auto* tabs = new ui::TabBarController;
    auto* home = new Screen(QStringLiteral("home"));
    home->tabBarItem = {QStringLiteral("AI"), QStringLiteral("tabbar_home"), QStringLiteral("tabbar_home"), false};
    auto* chat = new Screen(QStringLiteral("chat"));
    chat->tabBarItem = {QStringLiteral("Chat"), QStringLiteral("text.bubble"), QStringLiteral("text.bubble.fill"), true};
    tabs->setViewControllers({home, chat});
    window.setRootView(tabs);
    window.show();
    EXPECT_EQ(tabs->selectedViewController(), home);
    // Clicking item 1 selects chat, hides home, and swaps item 1's image to its selected-state
    // name.
    QTest::mouseClick(tabs->tabBar()->itemButton(1), Qt::LeftButton);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_TRUE(home->isHidden());
    EXPECT_EQ(tabs->tabBar()->itemButton(1)->imageName(), QStringLiteral("text.bubble.fill"));

    EXPECT_FALSE(tabs->isDimmed());
    tabs->setDimmed(true);
    // The dimming view covers the tab bar exactly, in black at alpha 204 of 255, which is 80 %
    // opacity.
    EXPECT_EQ(tabs->dimmingView()->geometry(), tabs->tabBar()->geometry());
    EXPECT_EQ(tabs->dimmingView()->backgroundColor(), QColor(0, 0, 0, 204));
    EXPECT_TRUE(tabs->isDimmed());
    tabs->setDimmed(false);
    EXPECT_FALSE(tabs->isDimmed());

    // A tab left while a field in it holds the focus hands none on: no tab button gets it as
    // from a Tab press.
    window.activateWindow();
    // The focus checks need an active window, so activation is requested and then awaited.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    auto* field = new QLineEdit(chat);
    field->setGeometry(10, 60, 200, 30);
    field->show();
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    // Leaving chat while its field holds the focus must not move the focus to either tab button.
    QTest::mouseClick(tabs->tabBar()->itemButton(0), Qt::LeftButton);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    for (int item : {0, 1}) EXPECT_FALSE(tabs->tabBar()->itemButton(item)->hasFocus()) << item;

    // Chosen again, the tab gives the field its keys back: what is typed then is not lost.
    QTest::mouseClick(tabs->tabBar()->itemButton(1), Qt::LeftButton);
    // Choosing chat again gives the focus back to the field.
    EXPECT_TRUE(field->hasFocus());
    // Keys are sent to the window's QWindow, so they go wherever the focus is. The field gets them
    // only because it has the focus back.
    for (const char key : {'h', 'i'}) QTest::keyClick(window.windowHandle(), key);
    EXPECT_EQ(field->text(), QStringLiteral("hi"));
}

// Copying puts the text on the clipboard unchanged, markup included. Saving goes through an
// injected location provider, which records the suggested name and maps it into a per-process temp
// directory. An image saves as a file that loads back at 4x4. A provider that returns an empty
// path means the user cancelled.
TEST(ShareSheet, CopiesAndSavesTextAndPictures) {
    ui::ShareSheet text(ui::ShareItem{QStringLiteral("Hello <b>there</b>"), {}});
    text.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Hello <b>there</b>"));
    // The directory name carries the process id, so concurrent test runs do not share it.
    const QString dir = QDir::temp().filePath(QStringLiteral("oxu-share-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(dir);
    QString suggested;
    ui::ShareSheet::setSaveLocationProvider([&](const QString& name) {
        suggested = name;
        return QDir(dir).filePath(name);
    });
    const QString saved = text.save().valueOr(QString());
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(suggested.endsWith(QStringLiteral(".txt")));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Hello <b>there</b>"));

    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ui::ShareSheet picture(ui::ShareItem{QString(), img});
    // The picture save still uses the first provider, which is only replaced afterwards.
    const QString png = picture.save().valueOr(QString());
    EXPECT_EQ(QImage(png).size(), QSize(4, 4));
    ui::ShareSheet::setSaveLocationProvider([](const QString&) { return QString(); });  // the user cancels
    const auto cancelled = picture.save();
    // Cancelling is not an error: the result is ok and holds an empty path.
    ASSERT_TRUE(cancelled.ok());
    EXPECT_TRUE(cancelled.value().isEmpty());
    ui::ShareSheet::setSaveLocationProvider({});
    QDir(dir).removeRecursively();
}

// "Save" on a disk that fills: the sheet stays open and says so, nothing is left at the chosen
// path, and a second try with room saves the whole file.
TEST(ShareSheet, ASaveThatFailsIsToldAndLeavesNoFile) {
    ui::Window window;
    window.resize(393, 852);
    auto* root = new Screen(QStringLiteral("root"));
    window.setRootView(root);
    window.show();
    const QString dir =
        QDir::temp().filePath(QStringLiteral("oxu-share-full-%1").arg(QCoreApplication::applicationPid()));
    // Leftovers from an earlier run are removed, so the emptiness check below starts from an empty
    // directory.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("shared.txt"));
    ui::ShareSheet::setSaveLocationProvider([&](const QString&) { return path; });

    const QString text = QString(400, QLatin1Char('x'));
    QPointer<ui::ShareSheet> sheet = ui::ShareSheet::share(root, ui::ShareItem{text, {}});
    std::vector<QString> finished;
    QObject::connect(sheet, &ui::ShareSheet::finished, [&](const QString& action) { finished.push_back(action); });
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    auto* save = sheet->findChild<ui::Button*>(QStringLiteral("save"));
    ASSERT_NE(save, nullptr);
    // Collects the text of every label in the sheet's toasts. The check below joins them with '|',
    // so exactly one toast with the failure message is expected.
    auto toastText = [&] {
        QStringList texts;
        for (auto* toast : sheet->findChildren<QWidget*>(QStringLiteral("ui.toast")))
            for (auto* label : toast->findChildren<ui::Label*>()) texts << label->text();
        return texts;
    };
    {
        // FullDisk is in scope only for the first click. The first save fails, and the second
        // click, after the block, runs without it.
        FullDisk disk(100);
        QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    }
    EXPECT_EQ(toastText().join(u'|').toStdString(), "The file could not be saved.");
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(root->presentedViewController(), sheet.data()) << "the sheet stays for another try";
    // Hidden files are listed too, so a partial or temporary file left by the failed save would be
    // caught.
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());

    QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    // The successful save reports its action once through finished. The sheet then closes itself,
    // which the wait below observes.
    EXPECT_EQ(finished, std::vector<QString>{QStringLiteral("save")});
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), text.toUtf8());
    ASSERT_TRUE(waitUntil([&] { return !sheet; }));
    ui::ShareSheet::setSaveLocationProvider({});
    QDir(dir).removeRecursively();
}

// A sheet rising from the bottom and the share sheet's card keep to the centred column in a wide
// window, also when the window widens under them; at a phone's width they fill it as before.
TEST(Presentation, SheetsKeepToTheColumnInAWideWindow) {
    ui::Window window;
    auto* root = new Screen(QStringLiteral("root"));
    window.setRootView(root);
    window.show();
    // Each case opens at one window size and then resizes to another, so the placement must follow
    // the window after the presentation.
    struct Case { QSize opened, shown; };
    for (const Case c : {Case{{393, 852}, {393, 852}}, Case{{1920, 1080}, {1920, 1080}}, Case{{393, 852}, {1920, 1080}},
                         Case{{1920, 1080}, {320, 480}}}) {
        SCOPED_TRACE(testing::Message() << c.opened.width() << " wide, then " << c.shown.width());
        window.resize(c.opened);
        QCoreApplication::processEvents();
        // Expected column: the window width capped at Screen::columnWidth and centred. At 393 wide
        // the column takes the full width from left 0; at 1920 it is columnWidth wide, starting at
        // (1920 - columnWidth) / 2.
        const int column = std::min(c.shown.width(), int(ui::Screen::columnWidth));
        const int columnLeft = (c.shown.width() - column) / 2;
        auto place = [&](QWidget* view) { return QRect(view->mapTo(&window, QPoint(0, 0)), view->size()); };

        QPointer<Screen> sheet = new Screen(QStringLiteral("sheet"));
        sheet->modalPresentationStyle = ui::PresentationStyle::pageSheet;
        // The preferred width is 0, yet the sheet must still come out exactly column-wide.
        sheet->preferredContentSize = QSizeF(0, 300);
        root->present(sheet, false);
        window.resize(c.shown);
        QCoreApplication::processEvents();
        EXPECT_EQ(place(sheet).left(), columnLeft);
        EXPECT_EQ(place(sheet).width(), column);
        // The sheet's bottom row is the window's last row, so it rises from the bottom edge.
        EXPECT_EQ(place(sheet).bottom(), window.height() - 1);
        root->dismiss(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        window.resize(c.opened);
        QCoreApplication::processEvents();
        QPointer<ui::ShareSheet> share = ui::ShareSheet::share(root, ui::ShareItem{QStringLiteral("Hello"), {}});
        window.resize(c.shown);
        // The share sheet comes in animated, so the test waits up to 10 s for it to reach its
        // resting position at the origin.
        ASSERT_TRUE(waitUntil([&] { return share && share->pos() == QPoint(0, 0); }, 10000));
        auto* copy = share->findChild<ui::Button*>(QStringLiteral("copy"));
        ASSERT_NE(copy, nullptr);
        // The copy button's parent is the card. It is inset 10 px on each side within the column
        // and 10 px above the bottom, so its bottom is height - 1 - 10.
        const QRect card = place(copy->parentWidget());
        EXPECT_EQ(card.left(), columnLeft + 10);
        EXPECT_EQ(card.width(), column - 20);
        EXPECT_EQ(card.bottom(), window.height() - 11);
        root->dismiss(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(Presentation, EachEscapeClosesOneLayerEvenWhileTheOneAboveIsStillLeaving) {
    ui::Window window;
    window.resize(393, 852);
    auto* root = new Screen(QStringLiteral("root"));
    window.setRootView(root);
    window.show();
    QApplication::setActiveWindow(&window);
    auto* anchor = new ui::View(root);
    anchor->setGeometry(40, 400, 30, 30);

    // The share sheet, and over it a popover; both come in animated, as the app shows them.
    QPointer<ui::ShareSheet> sheet = ui::ShareSheet::share(root, ui::ShareItem{QStringLiteral("Hello"), {}});
    std::vector<QString> sheetFinished;
    QObject::connect(sheet, &ui::ShareSheet::finished, [&](const QString& action) { sheetFinished.push_back(action); });
    QPointer<Screen> menu = new Screen(QStringLiteral("menu"));
    menu->modalPresentationStyle = ui::PresentationStyle::popover;
    menu->preferredContentSize = QSizeF(200, 100);
    menu->popover.sourceView = anchor;
    // The popover is presented from root, but it lands on top of the share sheet that is already
    // presented, as the next check confirms.
    root->present(menu, true);
    ASSERT_EQ(sheet->presentedViewController(), menu.data());
    // Lets both entrance animations finish before the first Escape.
    processEventsFor(400);

    keyboard::press(&window, Qt::Key_Escape);
    EXPECT_TRUE(sheetFinished.empty()) << "the first Escape is the popover's";
    ASSERT_TRUE(menu) << "the popover fades out";
    // Pressed again at once: the popover on its way out is no longer a layer to close.
    keyboard::press(&window, Qt::Key_Escape);
    // The second Escape, pressed while the popover still fades, goes past it and cancels the share
    // sheet, which reports cancel once.
    EXPECT_EQ(sheetFinished, std::vector<QString>{QStringLiteral("cancel")});
    ASSERT_TRUE(waitUntil([&] { return !menu && !sheet; }));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

namespace {
// Data source for the collection view tests. count sets the number of items, each cell is a
// dequeued plain cell, and selection callbacks are logged as 's' or 'd' with the row.
struct Tiles : ui::CollectionViewDataSource {
    int count = 0;
    std::vector<std::pair<char, int>> events;  // 's'elect / 'd'eselect, item
    void didSelectItem(ui::CollectionView&, const ui::IndexPath& p) override { events.push_back({'s', p.row}); }
    void didDeselectItem(ui::CollectionView&, const ui::IndexPath& p) override { events.push_back({'d', p.row}); }
    int numberOfItems(ui::CollectionView&, int) override { return count; }
    ui::CollectionViewCell* cellForItem(ui::CollectionView& view, const ui::IndexPath&) override {
        return view.dequeueCell<ui::CollectionViewCell>();
    }
};
}  // namespace

// With 50x50 items, spacing 10 and margins 10 in a 250x250 view, item 1 starts at 10 + 50 + 10 =
// 70. Four items end at 10 + 200 + 30 = 240, which is the 250 width less its right margin, so item
// 4 starts the second line at 70 on the other axis. Horizontal scrolling swaps the axes.
TEST(CollectionView, FlowsItemsIntoLinesAndBuildsOnlyVisibleOnes) {
    struct Case {
        ui::ScrollDirection direction;
        QPointF secondItem;  // where item 1 lands
        QPointF lineStart;   // where the item that starts the second line lands
        int perLine;
    };
    for (const Case& c : {Case{ui::ScrollDirection::vertical, {70, 10}, {10, 70}, 4},
                          Case{ui::ScrollDirection::horizontal, {10, 70}, {70, 10}, 4}}) {
        SCOPED_TRACE(int(c.direction));
        Tiles tiles;
        tiles.count = 400;
        ui::CollectionView view;
        view.resize(250, 250);
        view.registerCell<ui::CollectionViewCell>();
        view.setFlowLayout({c.direction, QSizeF(50, 50), 10, 10, QMarginsF(10, 10, 10, 10)});
        view.setDataSource(&tiles);
        view.show();
        EXPECT_EQ(view.frameForItem({0, 1}).topLeft(), c.secondItem);
        EXPECT_EQ(view.frameForItem({0, c.perLine}).topLeft(), c.lineStart);
        // Of the 400 items, at most 25 cells may be built for the viewport. Scrolling to the last
        // item may add at most 10 more, so cells are reused rather than built for every item.
        const int built = view.builtCellCount();
        EXPECT_LE(built, 25);
        view.scrollToItem({0, 399}, true, false);
        EXPECT_EQ(view.indexPathsForVisibleItems().back().row, 399);
        EXPECT_LE(view.builtCellCount(), built + 10);
    }
}

// Pages are 300x200 items in a 300-wide view with paging on. The drag from x 250 to x 70 moves 180
// px, which is 60 % of a page, and it must settle on page 1 at content offset 300.
TEST(CollectionView, PagingSnapsToWholePages) {
    Tiles tiles;
    tiles.count = 5;
    ui::CollectionView view;
    view.resize(300, 200);
    view.registerCell<ui::CollectionViewCell>();
    view.setFlowLayout({ui::ScrollDirection::horizontal, QSizeF(300, 200), 0, 0, {}});
    view.setPagingEnabled(true);
    view.setDataSource(&tiles);
    view.show();
    int endedOn = -1;
    QObject::connect(&view, &ui::CollectionView::didEndScrolling, [&](int page) { endedOn = page; });
    // A drag of 60 % of a page settles on the next page.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(250, 100));
    // The move is sent as a raw QMouseEvent with the left button held, so the viewport sees a drag
    // between the press and the release.
    QMouseEvent move(QEvent::MouseMove, QPointF(70, 100), view.viewport()->mapToGlobal(QPointF(70, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(70, 100));
    ASSERT_TRUE(waitUntil([&] { return endedOn >= 0; }));
    EXPECT_EQ(endedOn, 1);
    EXPECT_EQ(view.contentOffset().x(), 300);
}

TEST(CollectionView, OneItemIsSelectedAtATime) {
    Tiles tiles;
    tiles.count = 6;
    ui::CollectionView view;
    view.resize(250, 250);
    view.registerCell<ui::CollectionViewCell>();
    view.setFlowLayout({ui::ScrollDirection::vertical, QSizeF(50, 50), 10, 10, QMarginsF(10, 10, 10, 10)});
    view.setDataSource(&tiles);
    view.show();
    view.selectItem({0, 0});  // by the owner: no callback
    EXPECT_TRUE(view.cellForItem({0, 0})->isSelected());
    const QPoint second = view.frameForItem({0, 2}).center().toPoint();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second);
    // Tapping item 2 first deselects item 0 and then selects 2, with both callbacks in that order,
    // even though 0 was selected by code.
    EXPECT_EQ(tiles.events, (std::vector<std::pair<char, int>>{{'d', 0}, {'s', 2}}));
    EXPECT_FALSE(view.cellForItem({0, 0})->isSelected());
    EXPECT_TRUE(view.cellForItem({0, 2})->isSelected());
    tiles.count = 1;  // the selected item goes away
    view.reloadData();
    // With one item left, row 2 no longer exists, so the reload clears the selection to the {-1,
    // -1} value.
    EXPECT_EQ(view.selectedItem(), (ui::IndexPath{-1, -1}));
}
