#pragma once

#include "Bases/ShellSeams.h"
#include "Reactive/Rx.h"
#include "Widgets/Button.h"
#include "Widgets/Label.h"
#include "Widgets/Layout/LayoutConstraint.h"
#include "Widgets/View.h"

#include <functional>
#include <optional>

// The one error popup: "Error", a message ending in a tappable "See Details" that expands the
// failed request's code and message, then "Send Email" and "OK". The host hides it in its
// actions; the popup forgets the error (its own copy and the app-wide last one) on every close.
class ErrorPopup : public ui::View {
    Q_OBJECT
public:
    struct TextRange {
        int location = 0;
        int length = 0;
        bool contains(int index) const { return index >= location && index < location + length; }
    };

    explicit ErrorPopup(QWidget* parent = nullptr);

    ui::Lazy<ui::View> frameView{this};
    ui::Lazy<ui::Button> opacityButton{this};
    ui::Lazy<ui::Label> titleLabel{this};
    ui::Lazy<ui::Label> subtitleLabel{this};
    ui::Lazy<ui::View> errorFrame{this};
    ui::Lazy<ui::Label> errorCodeLabel{this};
    ui::Lazy<ui::Label> errorDetailLabel{this};
    ui::Lazy<ui::Button> contactUsButton{this};
    ui::Lazy<ui::Button> okButton{this};

    rx::DisposeBag disposeBag;
    std::optional<TextRange> tappableRange;
    std::optional<seam::ErrorModel> errorModel;
    std::function<void()> hidePopupAction;
    std::function<void()> contactUsAction;

    static constexpr double expandedMaxHeight = 350;

    virtual void setupViews();
    virtual void setupLayout();
    virtual void setupRx();
    virtual void showDetails();
    // A tap on the subtitle at a point in its coordinates: details when it hits "See Details".
    void didTapLabel(QPointF location);
    bool isExpanded() const { return expanded; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setExpanded(bool value);

    ui::LayoutConstraint errorFrameTop;
    ui::LayoutConstraint errorFrameHeight;
    bool expanded = false;
};
