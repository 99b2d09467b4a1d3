/*
 * Builds the sheet's views once in the constructor, fills them when StoreCatalogue answers a load,
 * and routes Done, Escape and Open to finish and openInBrowser. Asynchronous answers reach the
 * sheet through a QPointer, so none runs on a destroyed sheet, and openInBrowser later reads the
 * item that show kept in loadedProduct.
 */
#include "StoreProductViewController.h"

#include "StoreCatalogue.h"

#include "System/URLOpener.h"
#include "Widgets/EscapeKey.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Screen.h"

namespace {

// The sheet's fixed palette: actionBlue colours both the Done title and the Open button's fill.
const QColor sheetBackground(255, 255, 255);
const QColor mainText(17, 17, 17);
const QColor secondaryText(110, 110, 115);
const QColor actionBlue(0, 122, 255);
const QColor tileColor(229, 229, 234);

QFont fontOf(int pixels, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

}  // namespace

StoreProductViewController::StoreProductViewController(QWidget* parent) : ui::ViewController(parent) { setupViews(); }

// A delegate that is not also a QObject gets null from dynamic_cast, which leaves both fields
// null, so delegate() answers null. The QPointer tracks the object's life, while calls go through
// the interface pointer.
void StoreProductViewController::setDelegate(StoreProductViewControllerDelegate* delegate) {
    delegateObject = dynamic_cast<QObject*>(delegate);
    delegateInterface = delegateObject ? delegate : nullptr;
}

// Once the delegate's QObject is destroyed the QPointer reads null, so the stale interface pointer
// is never handed out.
StoreProductViewControllerDelegate* StoreProductViewController::delegate() const {
    return delegateObject ? delegateInterface : nullptr;
}

void StoreProductViewController::setupViews() {
    setBackgroundColor(sheetBackground);
    column = new ui::View(this);
    column->setAttribute(Qt::WA_TransparentForMouseEvents);
    doneButton = new ui::Button(this);
    doneButton->setTitle(QStringLiteral("Done"));
    doneButton->setTitleColor(actionBlue);
    doneButton->setTitleFont(fontOf(17, QFont::DemiBold));
    iconView = new ui::ImageView(this);
    iconView->setContentMode(ui::ContentMode::aspectFit);
    iconView->setCornerRadius(22);
    iconView->setClipsToBounds(true);
    iconView->setBackgroundColor(tileColor);
    nameLabel = new ui::Label(this);
    nameLabel->setFont(fontOf(22, QFont::Bold));
    nameLabel->setTextColor(mainText);
    nameLabel->setNumberOfLines(2);
    sellerLabel = new ui::Label(this);
    sellerLabel->setFont(fontOf(15, QFont::Normal));
    sellerLabel->setTextColor(secondaryText);
    summaryLabel = new ui::Label(this);
    summaryLabel->setFont(fontOf(15, QFont::Normal));
    summaryLabel->setTextColor(mainText);
    summaryLabel->setNumberOfLines(0);
    openButton = new ui::Button(this);
    openButton->setTitle(QStringLiteral("Open in browser"));
    openButton->setTitleColor(Qt::white);
    openButton->setTitleFont(fontOf(16, QFont::DemiBold));
    openButton->setBackgroundColor(actionBlue);
    openButton->setCornerRadius(12);

    using ui::layout;
    // Everything sits in the window's centred column (the whole sheet on a phone's width); the
    // edges give way, just below required, only to the column's width.
    layout(column).verticalEdges().equalTo(this);
    // For example, in a window wider than Screen::columnWidth the width cap beats these edges and
    // centerX leaves equal margins; in a narrower window the edges hold and the column fills it.
    layout(column).horizontalEdges().equalTo(this).priority(ui::LayoutPriority::required - 1);
    layout(column).width().lessThanOrEqualTo(ui::Screen::columnWidth);
    layout(column).centerX().equalTo(this);
    layout(doneButton).top().equalTo(column).offset(14);
    layout(doneButton).trailing().equalTo(column).offset(-18);
    layout(iconView).top().equalTo(doneButton).bottom().offset(20);
    layout(iconView).leading().equalTo(column).offset(20);
    // The labels start from the icon's trailing edge, so the name begins 20 + 100 + 16 = 136 from
    // the column's leading edge.
    layout(iconView).size().equalTo(QSizeF(100, 100));
    layout(nameLabel).top().equalTo(iconView).top().offset(8);
    layout(nameLabel).leading().equalTo(iconView).trailing().offset(16);
    layout(nameLabel).trailing().lessThanOrEqualTo(column).offset(-20);
    layout(sellerLabel).top().equalTo(nameLabel).bottom().offset(4);
    layout(sellerLabel).leading().equalTo(nameLabel);
    layout(sellerLabel).trailing().lessThanOrEqualTo(column).offset(-20);
    layout(openButton).top().equalTo(iconView).bottom().offset(20);
    layout(openButton).horizontalEdges().equalTo(column).inset(20);
    layout(openButton).height().equalTo(44);
    layout(summaryLabel).top().equalTo(openButton).bottom().offset(20);
    layout(summaryLabel).horizontalEdges().equalTo(column).inset(20);

    // The escape action is given no context object, so its check on self is what keeps it off a
    // destroyed sheet.
    QPointer<StoreProductViewController> self(this);
    connect(doneButton, &QAbstractButton::clicked, this, [self] {
        if (self) self->finish();
    });
    connect(openButton, &QAbstractButton::clicked, this, [self] {
        if (self) self->openInBrowser();
    });
    // Escape is "Done".
    ui::setEscapeAction(this, [self] {
        if (self) self->doneButton->click();
    });
}

// The completion is skipped when the sheet is gone before the answer. Otherwise it gets true with
// no error, or false with the catalogue's error, and a failed load leaves the sheet's earlier
// content.
void StoreProductViewController::loadProduct(const QString& identifier, LoadCompletion completion) {
    QPointer<StoreProductViewController> self(this);
    StoreCatalogue::load(identifier, this, [self, completion = std::move(completion)](const Result<StoreProduct>& answer) {
        if (!self) return;
        // Filled before the completion runs, so a presenter acting in the completion finds the
        // content in place.
        if (answer) self->show(answer.value());
        if (completion) completion(bool(answer), answer ? std::nullopt : std::optional<Error>(answer.error()));
    });
}

void StoreProductViewController::show(const StoreProduct& value) {
    loadedProduct = value;
    nameLabel->setText(value.name);
    sellerLabel->setText(value.seller);
    summaryLabel->setText(value.summary);
    // An empty image name leaves the icon as it was, the plain tile on a fresh sheet.
    if (!value.iconImage.isEmpty()) iconView->setImageNamed(value.iconImage);
    openButton->setVisible(value.pageUrl.isValid() && !value.pageUrl.isEmpty());
}

void StoreProductViewController::openInBrowser() {
    // The button shows only for an item with a page.
    if (!loadedProduct || loadedProduct->pageUrl.scheme() != QLatin1String("https")) return;
    const QUrl page = loadedProduct->pageUrl;
    QPointer<StoreProductViewController> self(this);
    URLOpener::shared().open(page, [self, page](const VoidResult& opened) {
        // Only a failure is reported. The delegate is looked up when the answer comes, so one
        // destroyed meanwhile hears nothing.
        if (!self || opened) return;
        if (auto* target = self->delegate()) target->productViewControllerDidFailToOpen(self, page, opened.error());
    });
}

void StoreProductViewController::finish() {
    // Closing is left to the delegate; with none set, Done and Escape do nothing.
    if (auto* target = delegate()) target->productViewControllerDidFinish(this);
}
