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
#include "Widgets/PageControl.h"
#include "Widgets/TextView.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Renders a widget on the screen background; with OXU_SCREENSHOTS=<dir> also writes a PNG.
QImage shoot(QWidget* widget, const QString& name) {
    QCoreApplication::sendPostedEvents();
    QTest::qWait(350);  // let state animations settle
    const QImage image = widget->grab().toImage();
    const QString dir = qEnvironmentVariable("OXU_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    return image;
}

// A phone-width page on the screen background.
struct Page : ui::View {
    explicit Page(int height) {
        setBackgroundColor(AppColor::screenBackground);
        resize(393, height);
    }
};

}  // namespace

TEST(Screenshots, EveryHeaderKind) {
    const std::pair<HeaderType, const char*> kinds[] = {
        {HeaderType::tabHome, "tabHome"},       {HeaderType::tabChat, "tabChat"},
        {HeaderType::tabSetting, "tabSetting"}, {HeaderType::titleWithSpeaker, "titleWithSpeaker"},
        {HeaderType::centeredTitle, "centeredTitle"}, {HeaderType::tutorDrag, "tutorDrag"},
        {HeaderType::tutorEdit, "tutorEdit"},   {HeaderType::taskDrag, "taskDrag"},
        {HeaderType::taskEdit, "taskEdit"},     {HeaderType::taskCreate, "taskCreate"},
    };
    Page page(60 * 11);
    QImage avatar(60, 60, QImage::Format_ARGB32);
    avatar.fill(AppColor::accent);
    int y = 4;
    for (auto [type, name] : kinds) {
        auto* header = new HeaderView(&page);
        header->setGeometry(0, y, 393, 51);
        header->configure(type);
        header->leadingLabel->setText(QString::fromLatin1(name));
        header->centerLabel->setText(QStringLiteral("Title"));
        header->modelThumb->setImage(avatar);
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
    const QPoint pill = first->pickModelButton->mapTo(&page, QPoint(first->pickModelButton->width() - 6, 20));
    EXPECT_EQ(shot.pixelColor(pill), AppColor::surface);
}

TEST(Screenshots, ButtonsFieldsAndLoaders) {
    Page page(760);
    auto place = [&](QWidget* w, int x, int y, int width, int height) { w->setGeometry(x, y, width, height); };

    auto* popupCard = new ui::View(&page);
    popupCard->setBackgroundColor(AppColor::surface);
    popupCard->setCornerRadius(14);
    popupCard->setShadow(QColor(0, 0, 0, 40), 10, QPointF(0, 4));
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
    text->setSelectedState(true);
    text->move(20, 140);
    auto* image = new AnimButton(&page);
    image->configure(QStringLiteral("photo.on.rectangle.angled"), 22, QStringLiteral("Image"));
    image->setSelectedState(false);
    image->move(110, 140);

    auto* share = new IconTitleButton(&page);
    share->configure(QStringLiteral("square.and.arrow.up.fill"), QStringLiteral("Share"));
    place(share, 20, 190, 170, 50);
    auto* save = new IconTitleButton(&page);
    save->configure(QStringLiteral("photo.badge.arrow.down.fill"), QStringLiteral("Save"));
    place(save, 203, 190, 170, 50);

    auto* create = new CreateButton(&page);
    create->setBackgroundColor(AppColor::popupBackground);
    create->setBorder(1, AppColor::separator);
    create->setCornerRadius(16);
    place(create, 20, 256, 353, create->sizeHint().height());

    const int fieldsTop = 256 + create->sizeHint().height() + 16;
    auto* title = new TitleRequiredView(&page);
    title->titleLabel->setText(QStringLiteral("Name"));
    place(title, 20, fieldsTop, 200, 22);
    auto* name = new InputTextFieldView(&page);
    name->configure(QStringLiteral("Tutor name"), 10);
    place(name, 20, fieldsTop + 30, 353, 44);
    auto* filled = new InputTextFieldView(&page);
    filled->configure(QStringLiteral("Task description"), 10);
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

    const int loadersTop = fieldsTop + 250;
    auto* loading = new KTLoadingLabel(QStringLiteral("Loading"), QStringLiteral("..."));
    loading->setParent(&page);
    loading->setTextColor(AppColor::secondaryText);
    place(loading, 20, loadersTop, 120, 30);
    int x = 150;
    for (int kind : {4, 16, 17, 25, 33}) {
        auto* indicator = new ui::ActivityIndicator(kind, &page);
        indicator->setColor(kind == 16 ? AppColor::accent : AppColor::secondaryText);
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
    place(dots, (393 - (18 * 4 + 6)) / 2, loadersTop + 50, 18 * 4 + 6, 24);

    page.show();
    const QImage shot = shoot(&page, QStringLiteral("components"));
    EXPECT_EQ(shot.pixelColor(text->geometry().center() + QPoint(text->width() / 2 - 3, 0)), AppColor::accent);
    EXPECT_EQ(shot.pixelColor(share->geometry().center() + QPoint(share->width() / 2 - 20, 0)), AppColor::surface);
}
