#pragma once

#include "Reactive/Rx.h"
#include "Widgets/ActivityIndicator.h"
#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/TextField.h"
#include "Widgets/View.h"

#include <functional>
#include <memory>

class TabHomeViewModel;

// "What kind of tutor would you like to create?": the model's avatar, the question, one line
// for the tutor's description, "Cancel" and "Create". It only looks and reports: the host adds
// it, shows and hides it, reads and empties inputTextField, and runs the creation on
// createAction. While a request runs a spinner takes the place of the "Create" title; nothing is
// disabled meanwhile. Return in the field is Create, Escape is Cancel.
class TutorCreatePopup : public ui::View {
    Q_OBJECT
public:
    explicit TutorCreatePopup(QWidget* parent = nullptr);

    ui::Lazy<ui::Button> opacityButton{this};
    ui::Lazy<ui::View> frameView{this};
    ui::Lazy<ui::ImageView> modelThumb{frameView.get()};
    ui::Lazy<ui::Label> modelInforLabel{frameView.get()};
    ui::Lazy<ui::View> inputFrameView{frameView.get()};
    ui::Lazy<ui::TextField> inputTextField{inputFrameView.get()};
    ui::Lazy<ui::Button> cancelButton{frameView.get()};
    ui::Lazy<ui::Button> createButton{frameView.get()};
    ui::ActivityIndicator* loadingView = new ui::ActivityIndicator(ui::ActivityIndicatorType::spinningArc, createButton.get());
    std::shared_ptr<TabHomeViewModel> viewModel;
    rx::DisposeBag disposeBag;
    std::function<void()> dismissAction;  // a background or "Cancel" tap
    std::function<void()> createAction;   // a "Create" tap

    virtual void setupViews();
    virtual void setupLayout();
    virtual void setupRx();
    virtual void setLoading(bool isLoading);

private:
    void showModelAvatar();
};
