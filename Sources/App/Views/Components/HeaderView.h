#pragma once

#include "HeaderType.h"
#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

// The screen header: one 50-point bar holding every control a screen may need, over a 1-point
// line. A screen picks its controls once with configure, sets the texts and observes the taps.
class HeaderView : public ui::View {
    Q_OBJECT
public:
    explicit HeaderView(QWidget* parent = nullptr);

    ui::Lazy<ui::View> headerFrame{this};
    ui::Lazy<ui::Button> pickModelButton{this};
    ui::Lazy<ui::ImageView> modelThumb{this};
    ui::Lazy<ui::Label> modelLabel{this};
    ui::Lazy<ui::ImageView> arrowIcon{this};
    ui::Lazy<ui::Label> centerLabel{this};
    ui::Lazy<ui::Label> leadingLabel{this};
    ui::Lazy<ui::Button> speakerButton{this};
    ui::Lazy<ui::Button> actionButton{this};
    ui::Lazy<ui::Button> backButton{this};
    ui::Lazy<ui::Button> plusButton{this};
    ui::Lazy<ui::Button> deleteButton{this};
    ui::Lazy<ui::View> bottomLine{this};

    virtual void setupViews();
    virtual void setupLayout();
    // Shows the controls of the kind; only tabChat and tabSetting hide anything (the action button).
    virtual void configure(HeaderType type);
    // Shows the picture at an address in modelThumb: the cached one, else downloaded. A text that
    // is not an address changes nothing.
    virtual void setModelAvatar(const QString& urlString);
    virtual void setSpeakerIcon(bool muted);

    QSize sizeHint() const override;
};
