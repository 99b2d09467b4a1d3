/*
 * Builds header, button, field, loader, list and icon components on phone-width pages, grabs each
 * page as an image and checks a few pixel colours in it. shoot is the only path to every picture
 * here. It flushes posted events, lays the widget out, waits for animations to stop, lays out
 * again, then hands the image to saveScreenshot. Page gives each test a 393-wide surface in the
 * screen background colour. Children are placed either by explicit geometry or through ui::layout
 * constraints. The screen test uses one window for three pictures in turn: a tabbed list, a
 * popover with a toast, then a share sheet.
 */
#include "EventLoop.h"
#include "Screenshots.h"
#include "Views/Components/AnimButton.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/CreateButton.h"
#include "Views/Components/DefaultTextFieldView.h"
#include "Views/Components/HeaderView.h"
#include "Views/Components/IconTitleButton.h"
#include "Views/Components/InputTextFieldView.h"
#include "Views/Components/KTLoadingLabel.h"
#include "Views/Components/MainHeader.h"
#include "Views/Components/PopupButton.h"
#include "Views/Components/TitleRequiredView.h"
#include "Widgets/ActivityIndicator.h"
#include "Widgets/IconRegistry.h"
#include "Widgets/ImageView.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Screen.h"
#include "Widgets/ShareSheet.h"
#include "Widgets/TabBarController.h"
#include "Widgets/TableView.h"
#include "Widgets/Toast.h"
#include "Widgets/PageControl.h"
#include "Widgets/TextView.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Renders a widget on the screen background; with OXU_SCREENSHOTS=<dir> also writes a PNG.
QImage shoot(QWidget* widget, const QString& name) {
    // Delivers events posted while the widgets were built, so the first layout pass sees their
    // effects.
    QCoreApplication::sendPostedEvents();
    // The first layout gives every child its geometry, so the animation wait below sees the
    // animations that layout starts.
    ui::layoutIfNeeded(widget);
    // State changes animate into place: take the picture once they are there.
    EXPECT_TRUE(waitUntil([&] { return !animationsRunning(widget); }, 60000)) << name.toStdString();
    // A second pass picks up any layout that was invalidated while the animations ran.
    ui::layoutIfNeeded(widget);
    // grab renders the widget and its children into a pixmap, which is converted to a QImage so
    // single pixels can be read by colour.
    const QImage image = widget->grab().toImage();
    saveScreenshot(image, name);
    return image;
}

// A phone-width page on the screen background.
struct Page : ui::View {
    // Only the size and background are set here; each test adds children, shows the page and
    // passes it to shoot.
    explicit Page(int height) {
        setBackgroundColor(AppColor::screenBackground);
        resize(393, height);
    }
};

}  // namespace

// Stacks one HeaderView per HeaderType at a 60-pixel pitch, starting 4 down, with a MainHeader
// beneath them. It then probes one pixel of the first header's model pill.
TEST(Screenshots, EveryHeaderKind) {
    const std::pair<HeaderType, const char*> kinds[] = {
        {HeaderType::tabHome, "tabHome"},       {HeaderType::tabChat, "tabChat"},
        {HeaderType::tabSetting, "tabSetting"}, {HeaderType::titleWithSpeaker, "titleWithSpeaker"},
        {HeaderType::centeredTitle, "centeredTitle"}, {HeaderType::tutorDrag, "tutorDrag"},
        {HeaderType::tutorEdit, "tutorEdit"},   {HeaderType::taskDrag, "taskDrag"},
        {HeaderType::taskEdit, "taskEdit"},     {HeaderType::taskCreate, "taskCreate"},
    };
    // The page has eleven 60-pixel slots: ten header kinds plus the MainHeader. The last starts at
    // y = 4 + 10 × 60 = 604 and ends at 655, inside the 660-pixel page.
    Page page(60 * 11);
    // A solid 60×60 accent-coloured image gives every model thumbnail the same plain content.
    QImage avatar(60, 60, QImage::Format_ARGB32);
    avatar.fill(AppColor::accent);
    int y = 4;
    for (auto [type, name] : kinds) {
        auto* header = new HeaderView(&page);
        header->setGeometry(0, y, 393, 51);
        header->configure(type);
        // Each leading label carries its kind's name, so every row in the picture identifies its
        // HeaderType.
        header->leadingLabel->setText(QString::fromLatin1(name));
        header->centerLabel->setText(QStringLiteral("Title"));
        header->modelThumb->setImage(avatar);
        // Headers are 51 tall and placed 60 apart, which leaves 9 pixels of background between
        // rows.
        y += 60;
    }
    auto* main = new MainHeader(&page);
    main->titleLabel->setText(QStringLiteral("App Icon"));
    main->actionButton->hide();
    main->setGeometry(0, y, 393, 51);
    page.show();
    const QImage shot = shoot(&page, QStringLiteral("headers"));
    // The model pill of the first header is drawn in the surface colour.
    auto* first = page.findChild<HeaderView*>();
    // findChild returns the first HeaderView child, which is the tabHome header created first. The
    // probe sits 6 in from the right edge of its model button and 20 down, mapped into page
    // coordinates so it indexes the grabbed image.
    const QPoint pill = first->pickModelButton->mapTo(&page, QPoint(first->pickModelButton->width() - 6, 20));
    // The comparison is exact, so the probe must land inside the flat fill and not on an
    // anti-aliased edge.
    EXPECT_EQ(shot.pixelColor(pill), AppColor::surface);
}

// Stacks a popup menu card, two AnimButtons, icon-title buttons, a create button, text fields, a
// text view, loaders and a page control down one page. It then checks the colour near the edges of
// two buttons.
TEST(Screenshots, ButtonsFieldsAndLoaders) {
    Page page(760);
    // place sets absolute geometry; the AnimButtons below use constraints instead, so both
    // placement styles are drawn on one page.
    auto place = [&](QWidget* w, int x, int y, int width, int height) { w->setGeometry(x, y, width, height); };

    auto* popupCard = new ui::View(&page);
    popupCard->setBackgroundColor(AppColor::surface);
    popupCard->setCornerRadius(14);
    popupCard->setShadow(QColor(0, 0, 0, 40), 10, QPointF(0, 4));
    // The card is 101 tall: two 50-tall rows with a 1-pixel separator at y = 50 between them.
    place(popupCard, 20, 16, 270, 101);
    auto* camera = new PopupButton(popupCard);
    camera->configure(QStringLiteral("Camera"), QStringLiteral("camera"));
    place(camera, 0, 0, 270, 50);
    auto* separator = new ui::View(popupCard);
    separator->setBackgroundColor(AppColor::separator);
    place(separator, 0, 50, 270, 1);
    auto* library = new PopupButton(popupCard);
    library->configure(QStringLiteral("Photo Library"), QStringLiteral("photo"));
    place(library, 0, 51, 270, 50);

    auto* text = new AnimButton(&page);
    text->configure(QStringLiteral("text.quote"), 18, QStringLiteral("Text"));
    // One selected and one unselected AnimButton capture both states; the first pixel check reads
    // the selected one.
    text->setSelectedState(true);
    ui::layout(text).leading().equalTo(&page).offset(20);
    ui::layout(text).top().equalTo(&page).offset(140);
    auto* image = new AnimButton(&page);
    image->configure(QStringLiteral("photo.on.rectangle.angled"), 22, QStringLiteral("Image"));
    image->setSelectedState(false);
    // The image button's leading edge is tied to the text button's trailing edge plus 12, so its x
    // follows the text button's own width.
    ui::layout(image).leading().equalTo(text).trailing().offset(12);
    ui::layout(image).top().equalTo(&page).offset(140);

    auto* share = new IconTitleButton(&page);
    share->configure(QStringLiteral("square.and.arrow.up.fill"), QStringLiteral("Share"));
    place(share, 20, 190, 170, 50);
    auto* save = new IconTitleButton(&page);
    save->configure(QStringLiteral("photo.badge.arrow.down.fill"), QStringLiteral("Save"));
    // Two 170-wide buttons with a 13-pixel gap span x = 20 to 373, keeping 20-pixel margins on the
    // 393-wide page.
    place(save, 203, 190, 170, 50);

    auto* create = new CreateButton(&page);
    create->setBackgroundColor(AppColor::popupBackground);
    create->setBorder(1, AppColor::separator);
    create->setCornerRadius(16);
    // The create button's height is asked of layout for a 353-wide frame (393 less two 20-pixel
    // margins). Everything below is offset from that height, so rows cannot overlap whatever size
    // it reports.
    const int createHeight = ui::layoutFittingSize(create, 353).height();
    place(create, 20, 256, 353, createHeight);

    // Fields start 16 below the create button, and each later row is an offset from fieldsTop.
    const int fieldsTop = 256 + createHeight + 16;
    auto* title = new TitleRequiredView(&page);
    title->titleLabel->setText(QStringLiteral("Name"));
    place(title, 20, fieldsTop, 200, 22);
    auto* name = new InputTextFieldView(&page);
    name->configure(QStringLiteral("Tutor name"), 10);
    place(name, 20, fieldsTop + 30, 353, 44);
    auto* filled = new InputTextFieldView(&page);
    filled->configure(QStringLiteral("Task description"), 10);
    // The text mixes an emoji carrying a skin-tone modifier with tag-like markup, so the
    // screenshot shows how both are drawn in the field.
    filled->textField->setText(QString::fromUtf8("Checks grammar 👍🏽 and <b>tags</b> stay text"));
    place(filled, 20, fieldsTop + 84, 353, 44);
    auto* plain = new DefaultTextFieldView(&page);
    plain->textField->setPlaceholder(QStringLiteral("Default field"), AppColor::placeholder);
    place(plain, 20, fieldsTop + 138, 353, 41);

    auto* growing = new ui::TextView(&page);
    growing->setPlaceholder(QStringLiteral("Ask Oxu anything..."), AppColor::placeholder);
    growing->setBackgroundColor(AppColor::surface);
    growing->setFont(appFont(15, FontWeight::regular));
    place(growing, 20, fieldsTop + 194, 353, 40);

    // The text view ends at fieldsTop + 234, so loaders starting at + 250 leave a 16-pixel gap.
    const int loadersTop = fieldsTop + 250;
    // This constructor takes no parent, so the label is attached to the page separately to be laid
    // out and drawn with it.
    auto* loading = new KTLoadingLabel(QStringLiteral("Loading"), QStringLiteral("..."));
    loading->setParent(&page);
    loading->setTextColor(AppColor::secondaryText);
    place(loading, 20, loadersTop, 120, 30);
    int x = 150;
    using Kind = ui::ActivityIndicatorType;
    // Five indicators run from x = 150 at a 44-pixel step (36 wide plus an 8 gap), so the last
    // spans 326 to 362.
    for (Kind kind : {Kind::pulsingDots, Kind::spreadingRings, Kind::risingDots, Kind::levelBars, Kind::spinningArc}) {
        auto* indicator = new ui::ActivityIndicator(kind, &page);
        indicator->setColor(kind == Kind::spreadingRings ? AppColor::accent : AppColor::secondaryText);
        // Each indicator is drawn at phase 0.3, so all five show one fixed moment in the picture.
        indicator->setPhase(0.3);
        indicator->show();
        place(indicator, x, loadersTop, 36, 36);
        x += 44;
    }
    auto* dots = new ui::PageControl(&page);
    dots->setBackgroundColor(AppColor::surface);
    dots->setCornerRadius(12);
    dots->setPageIndicatorColor(AppColor::separator);
    dots->setCurrentPageIndicatorColor(AppColor::accent);
    dots->setNumberOfPages(4);
    dots->setCurrentPage(1);
    // Four dots make the control 18 × 4 + 6 = 78 wide. It is centred at x = (393 − 78) / 2 = 157
    // by integer division.
    place(dots, (393 - (18 * 4 + 6)) / 2, loadersTop + 50, 18 * 4 + 6, 24);

    page.show();
    const QImage shot = shoot(&page, QStringLiteral("components"));
    // Probes 3 pixels in from the selected Text button's right edge at mid-height. Geometry is
    // already in page coordinates because the button is a direct child of the page.
    EXPECT_EQ(shot.pixelColor(text->geometry().center() + QPoint(text->width() / 2 - 3, 0)), AppColor::accent);
    // Probes 20 pixels in from the Share button's right edge, where the surface fill and not the
    // icon or title is expected.
    EXPECT_EQ(shot.pixelColor(share->geometry().center() + QPoint(share->width() / 2 - 20, 0)), AppColor::surface);
}

namespace {

// A table cell drawn as a rounded card with a bold title, a two-line subtitle and a right-hand
// chevron. heightForWidth and layoutSubviews use the same margins, so the row height always fits
// the placed children.
class CardCell : public ui::TableViewCell {
public:
    // card must stay declared before title, subtitle and chevron, because they are created with
    // card as their parent in this list.
    explicit CardCell(QWidget* parent = nullptr) : ui::TableViewCell(parent), card(new ui::View(this)), title(new ui::Label(card)),
                                                   subtitle(new ui::Label(card)), chevron(new ui::ImageView(card)) {
        card->setBackgroundColor(AppColor::cellBackground);
        card->setCornerRadius(16);
        title->setFont(appFont(16, FontWeight::bold));
        title->setTextColor(AppColor::titleText);
        subtitle->setFont(appFont(14, FontWeight::regular));
        subtitle->setTextColor(AppColor::subtitleText);
        subtitle->setNumberOfLines(2);
        chevron->setSymbol(QStringLiteral("chevron.right"), 14);
        chevron->setTintColor(AppColor::secondaryText);
    }
    // Reports that this cell's height depends on its width, so heightForWidth is the size to use.
    bool hasHeightForWidth() const override { return true; }
    // The sum is 12 for the card's 6-pixel inset above and below, 14 top padding, the title
    // height, a 4 gap, the subtitle height and 14 bottom padding. The subtitle width w − 90
    // removes the card insets, inner padding and a 30-pixel chevron column; at w = 393 that is
    // 303.
    int heightForWidth(int w) const override { return 12 + 14 + title->sizeHint().height() + 4 + subtitle->heightForWidth(w - 32 - 28 - 30) + 14; }
    // Public so the data source can fill the labels directly.
    ui::View* card;
    ui::Label* title;
    ui::Label* subtitle;
    ui::ImageView* chevron;

protected:
    void layoutSubviews() override {
        // Insets of 16 at each side and 6 above and below match the 32 and 12 subtracted in
        // heightForWidth.
        card->setGeometry(16, 6, width() - 32, height() - 12);
        const int th = title->sizeHint().height();
        title->setGeometry(14, 14, card->width() - 28 - 30, th);
        // The subtitle gets what is left of the card below the title. When the row was sized by
        // heightForWidth, that is exactly the subtitle's own height.
        subtitle->setGeometry(14, 14 + th + 4, card->width() - 28 - 30, card->height() - 14 - th - 4 - 14);
        // The 14-pixel chevron ends 14 from the card's right edge and is centred vertically.
        chevron->setGeometry(card->width() - 14 - 14, (card->height() - 14) / 2, 14, 14);
    }
};

// Serves two sections, two rows under TODAY and six under THIS WEEK, each headed by a 36-tall
// label. Cells come from the CardCell identifier that the test registers.
struct Conversations : ui::TableViewDataSource {
    int numberOfSections(ui::TableView&) override { return 2; }
    int numberOfRows(ui::TableView&, int section) override { return section == 0 ? 2 : 6; }
    double heightForHeader(ui::TableView&, int) override { return 36; }
    QWidget* viewForHeader(ui::TableView&, int section) override {
        auto* label = new ui::Label;
        // The three leading spaces push the header text in from the left, since the label is given
        // no margin.
        label->setText(section == 0 ? QStringLiteral("   TODAY") : QStringLiteral("   THIS WEEK"));
        label->setFont(appFont(13, FontWeight::bold));
        label->setTextColor(AppColor::secondaryText);
        return label;
    }
    ui::TableViewCell* cellForRow(ui::TableView& table, const ui::IndexPath& path) override {
        // The static_cast holds only because CardCell is the factory registered for this
        // identifier.
        auto* cell = static_cast<CardCell*>(table.dequeueReusableCell(QStringLiteral("CardCell")));
        const QString titles[] = {QStringLiteral("Grammar check"), QStringLiteral("Trip to Lisbon 🇵🇹"), QStringLiteral("New Conversation")};
        // (row + section) % 3 picks the title; for section 1, row 2 this gives 3 % 3 = 0, "Grammar
        // check".
        cell->title->setText(titles[(path.row + path.section) % 3]);
        // Odd rows get the trip subtitle, even rows the grammar one.
        cell->subtitle->setText(path.row % 2 ? QStringLiteral("Sure! Here is a short plan for three days in the old town.")
                                             : QStringLiteral("Your sentence is correct; only the comma after \"however\" is missing."));
        return cell;
    }
};

}  // namespace

// Builds a three-tab window with the chat tab selected and shoots its conversation list. It then
// shoots a popover menu plus a toast over the dimmed tab bar, and finally a share sheet.
TEST(Screenshots, APhoneScreenWithTabsListPopoverShareAndToast) {
    ui::Window window;
    auto* tabs = new ui::TabBarController;
    auto* home = new ui::ViewController;
    home->tabBarItem = {QStringLiteral("AI"), QStringLiteral("tabbar_home"), QStringLiteral("tabbar_home"), false};
    home->setBackgroundColor(AppColor::screenBackground);
    auto* chat = new ui::ViewController;
    chat->tabBarItem = {QStringLiteral("Chat"), QStringLiteral("text.bubble"), QStringLiteral("text.bubble.fill"), true};
    chat->setBackgroundColor(AppColor::screenBackground);
    auto* settings = new ui::ViewController;
    settings->tabBarItem = {QStringLiteral("Settings"), QStringLiteral("gearshape"), QStringLiteral("gearshape.fill"), true};
    tabs->setViewControllers({home, chat, settings});
    tabs->tabBar()->setBackgroundColor(AppColor::screenBackground);
    tabs->tabBar()->setTintColor(AppColor::primaryText);
    tabs->tabBar()->setUnselectedItemTintColor(AppColor::placeholder);
    tabs->tabBar()->setTitleFont(appFont(10, FontWeight::bold));
    window.setRootView(tabs);
    // Index 1 is the chat controller, which the header, list, popover and share sheet below are
    // all added to.
    tabs->setSelectedIndex(1);

    auto* header = new HeaderView(chat);
    header->configure(HeaderType::tabChat);
    QImage avatar(60, 60, QImage::Format_ARGB32);
    avatar.fill(AppColor::accent);
    header->modelThumb->setImage(avatar);
    header->setGeometry(0, 0, 393, 51);
    Conversations source;
    auto* table = new ui::TableView(chat);
    // Registered before setDataSource, so cellForRow's identifier is known when rows are first
    // requested.
    table->registerCell(QStringLiteral("CardCell"), [](QWidget* p) { return new CardCell(p); });
    table->setShowsVerticalScrollIndicator(false);
    table->setDataSource(&source);
    // The table fills the 852-tall screen between the 51-tall header and the tab bar: height 852 −
    // 51 − barHeight.
    table->setGeometry(0, 51, 393, 852 - 51 - ui::TabBar::barHeight);
    window.show();
    // A short real wait lets the newly shown window handle its first events before shoot settles
    // it.
    QTest::qWait(50);
    shoot(&window, QStringLiteral("screen-list"));

    // The image-source menu as a popover over the list, and a toast.
    auto* menu = new ui::ViewController;
    menu->setBackgroundColor(AppColor::surface);
    auto* camera = new PopupButton(menu);
    camera->configure(QStringLiteral("Camera"), QStringLiteral("camera"));
    camera->setGeometry(0, 0, 270, 50);
    auto* line = new ui::View(menu);
    line->setBackgroundColor(AppColor::separator);
    line->setGeometry(0, 50, 270, 1);
    auto* library = new PopupButton(menu);
    library->configure(QStringLiteral("Photo Library"), QStringLiteral("photo"));
    library->setGeometry(0, 51, 270, 50);
    menu->modalPresentationStyle = ui::PresentationStyle::popover;
    menu->preferredContentSize = QSizeF(270, 101);
    menu->popover.sourceView = header->actionButton;
    menu->popover.sourceRect = QRectF(0, 0, 1, 1);
    menu->popover.sourceView = tabs->tabBar()->itemButton(1);
    // With only a downward arrow allowed, the popover is placed above its source.
    menu->popover.permittedArrowDirections = int(ui::ArrowDirection::down);
    menu->popover.backgroundColor = AppColor::surface;
    chat->present(menu, false);
    // The toast is shown on the chat controller, so it lands in the same grab as the popover.
    ui::Toast::show(chat, QStringLiteral("Copied"), 5);
    // The tab bar is dimmed only while the popover is up, so the share picture starts from the
    // normal state.
    tabs->setDimmed(true);
    shoot(&window, QStringLiteral("screen-popover"));
    menu->dismiss(false);
    tabs->setDimmed(false);

    ui::ShareSheet::share(chat, ui::ShareItem{QStringLiteral("Here is a short plan for three days in the old town of Lisbon."), {}});
    // 400 ms of real time lets the share sheet appear before shoot waits for its animations.
    QTest::qWait(400);
    shoot(&window, QStringLiteral("screen-share"));
}

// Draws every registered symbol and named image as a labelled tile in a four-column grid. It
// checks only that a picture was produced.
TEST(Screenshots, EverySymbolAndImage) {
    auto& icons = ui::IconRegistry::shared();
    QStringList symbols = icons.symbolNames();
    symbols.sort();
    QStringList images = icons.imageNames();
    images.sort();
    images.removeAll(QStringLiteral("LaunchImage"));
    const int columns = 4;
    // This is a ceiling division: 10 names in 4 columns give (10 + 3) / 4 = 3 rows.
    const int rows = int((symbols.size() + images.size() + columns - 1) / columns);
    // Each row is 78 tall, plus 10 of padding above and below the grid.
    Page page(rows * 78 + 20);
    int i = 0;
    // Symbols come first and both lists are sorted, so tile positions depend only on the names in
    // the registry.
    for (const QString& name : symbols + images) {
        auto* tile = new ui::View(&page);
        tile->setBackgroundColor(AppColor::surface);
        tile->setCornerRadius(12);
        // Tile i goes to column i % 4 and row i / 4, spaced 95 across and 78 down; tile 5 lands at
        // (105, 88).
        tile->setGeometry(10 + (i % columns) * 95, 10 + (i / columns) * 78, 88, 70);
        auto* icon = new ui::ImageView(tile);
        // hasSymbol decides, so a name present in both lists is drawn as a symbol both times it
        // appears.
        if (icons.hasSymbol(name)) {
            icon->setSymbol(name, 26);
            icon->setTintColor(AppColor::primaryText);
        } else {
            icon->setImageNamed(name);
            icon->setContentMode(ui::ContentMode::aspectFit);
        }
        // The 30-pixel icon is centred in the 88-wide tile: (88 − 30) / 2 = 29.
        icon->setGeometry(29, 8, 30, 30);
        auto* label = new ui::Label(tile);
        label->setText(name);
        QFont font = appFont(9, FontWeight::regular);
        label->setFont(font);
        label->setTextColor(AppColor::secondaryText);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(2, 44, 84, 20);
        ++i;
    }
    page.show();
    const QImage shot = shoot(&page, QStringLiteral("icons"));
    EXPECT_FALSE(shot.isNull());
}
