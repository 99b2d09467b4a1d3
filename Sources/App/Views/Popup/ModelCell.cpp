/*
 * Lays out one chooser page from top to bottom: avatar, name, icon and description, with a
 * content-sized line for the service model pinned to the bottom. Sizes follow designScale, except
 * the line's 12-pixel system font. configure fills the texts and hands each picture to
 * showPicture, which clears the view, records the wanted address in avatarAddress or thumbAddress,
 * and asks the image cache. A cache answer is drawn only if that member still holds the same
 * address, so a reused cell ignores answers for a version it no longer shows.
 */
#include "ModelCell.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/ViewHelpers.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QApplication>

ModelCell::ModelCell(QWidget* parent) : BaseCollectionViewCell(parent) {
    setupViews();
    setupLayout();
}

void ModelCell::setupViews() {
    // The radius is half of the 120 × scale side set in setupLayout, which makes the avatar a
    // circle; changing either size means changing both.
    modelAvatar->setCornerRadius(60 * designScale());
    modelAvatar->setClipsToBounds(true);
    modelAvatar->setContentMode(ui::ContentMode::aspectFill);
    modelAvatar->setPlaceholderImageNamed(QStringLiteral("placeholder_model"));
    modelNameLabel->setTextColor(AppColor::primaryText);
    modelNameLabel->setFont(appFont(20, FontWeight::bold));
    modelIcon->setTintColor(AppColor::primaryText);
    modelIcon->setContentMode(ui::ContentMode::aspectFit);
    bioLabel->setTextColor(AppColor::primaryText);
    bioLabel->setFont(appFont(14, FontWeight::regular));
    bioLabel->setNumberOfLines(0);
    bioLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    inforIcon->setContentMode(ui::ContentMode::aspectFill);
    inforIcon->setPlaceholderImageNamed(QStringLiteral("placeholder_model"));
    QFont system = QApplication::font();
    system.setPixelSize(12);  // the system font at 12 fixed points
    inforLabel->setTextColor(AppColor::primaryText);
    inforLabel->setFont(system);

    ui::addSubview(this, modelAvatar);
    ui::addSubview(this, modelNameLabel);
    ui::addSubview(this, modelIcon);
    ui::addSubview(this, bioLabel);
    ui::addSubview(this, inforView);
    ui::addSubview(inforView, inforIcon);
    ui::addSubview(inforView, inforLabel);
}

void ModelCell::setupLayout() {
    const double s = designScale();
    // avatar: centred, on the top, 120 × 120
    ui::layout(modelAvatar).centerX().equalTo(this);
    ui::layout(modelAvatar).top().equalTo(this);
    ui::layout(modelAvatar).size().equalTo(QSizeF(120 * s, 120 * s));
    // name: centred, 10 below the avatar
    ui::layout(modelNameLabel).centerX().equalTo(this);
    ui::layout(modelNameLabel).top().equalTo(modelAvatar).bottom().offset(10 * s);
    // icon: centred, 10 below the name, 21 × 24
    ui::layout(modelIcon).centerX().equalTo(this);
    ui::layout(modelIcon).top().equalTo(modelNameLabel).bottom().offset(10 * s);
    ui::layout(modelIcon).size().equalTo(QSizeF(21 * s, 24 * s));
    // description: the cell's width, 20 below the icon
    ui::layout(bioLabel).horizontalEdges().equalTo(this);
    ui::layout(bioLabel).top().equalTo(modelIcon).bottom().offset(20 * s);
    // model line: centred on the bottom, sized by its content
    ui::layout(inforView).centerX().equalTo(this);
    ui::layout(inforView).bottom().equalTo(this);
    ui::layout(inforIcon).leading().equalTo(inforView);
    ui::layout(inforIcon).verticalEdges().equalTo(inforView);
    ui::layout(inforIcon).size().equalTo(QSizeF(28 * s, 28 * s));
    ui::layout(inforLabel).leading().equalTo(inforIcon).trailing().offset(2 * s);
    ui::layout(inforLabel).centerY().equalTo(inforView);
    ui::layout(inforLabel).trailing().equalTo(inforView);
}

void ModelCell::configure(const ModelVersionModel& version) {
    showPicture(modelAvatar, &ModelCell::avatarAddress, version.avatar);
    const QString icon = QString::fromStdString(version.icon);
    // Names the icon registry does not know clear the icon, so a reused page never keeps the
    // previous version's symbol.
    if (ui::IconRegistry::shared().hasSymbol(icon)) modelIcon->setSymbol(icon, 20, ui::SymbolWeight::bold);
    else modelIcon->clear();
    modelNameLabel->setText(QString::fromStdString(version.type));
    bioLabel->setText(QString::fromStdString(version.bio));
    inforLabel->setText(QString::fromStdString(version.model.name));
    showPicture(inforIcon, &ModelCell::thumbAddress, version.model.thumb);
}

void ModelCell::showPicture(ui::ImageView* imageView, QString ModelCell::*wanted, const std::string& address) {
    imageView->clear();
    const QString key = QString::fromStdString(address);
    // An address that cannot be opened is stored as empty. No lookup is made, and any answer still
    // pending for this view is dropped, because its key no longer matches.
    this->*wanted = canOpenURLString(key) ? key : QString();
    if ((this->*wanted).isEmpty()) return;
    // The cache answers later; by then the page may show another version.
    // The image view is this cell's own: while it lives, so does the cell.
    lookUpCachedImage(key, imageView, [this, imageView, wanted, key](const ImageCacheLookup& lookup) {
        // Example: a page configured for version A is reused for B before A's avatar arrives;
        // avatarAddress now holds B's address, so A's answer returns here without drawing.
        if (this->*wanted != key) return;
        showCachedOrDownloadedImage(lookup, imageView, key, QUrl(key));
    });
}
