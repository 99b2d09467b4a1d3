#pragma once

#include "Reactive/Rx.h"
#include "System/SystemQuestion.h"
#include "Widgets/Button.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

#include <functional>

// The questions the platform asks for the app (tracking, ad consent), and the app's own question
// before its window closes over unsaved chats (QuitGuard), in the app's own popup look:
// a dimmed backdrop over the whole window that keeps clicks off what is behind, and a card with
// the title, the message and two stacked pill buttons, the accepting one first. Escape answers
// "dismissed".
class SystemQuestionPopup : public ui::View {
    Q_OBJECT
public:
    explicit SystemQuestionPopup(QWidget* window);

    ui::Lazy<ui::Button> opacityButton{this};
    ui::Lazy<ui::View> frameView{this};
    ui::Lazy<ui::Label> titleLabel{this};
    ui::Lazy<ui::Label> subtitleLabel{this};
    ui::Lazy<ui::Button> acceptButton{this};
    ui::Lazy<ui::Button> declineButton{this};

    rx::DisposeBag disposeBag;

    // Shows `question` over the window and answers once, closing itself.
    void ask(const SystemQuestion& question, std::function<void(SystemQuestionAnswer)> answered);

    // Makes this popup the presenter of the tracking question and the consent form.
    static void installAsPresenter();
    // The presenter itself: over the window of `over`, or the main window when null.
    static void present(QWidget* over, const SystemQuestion& question, std::function<void(SystemQuestionAnswer)> answered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupViews();
    void setupLayout();
    void setupRx();
    void answer(SystemQuestionAnswer value);

    std::function<void(SystemQuestionAnswer)> answered;
};
