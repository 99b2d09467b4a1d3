#pragma once

#include "ConsentInformation.h"
#include "System/SystemQuestion.h"

class QWidget;

// The consent form: a dialog in the window asking the user to accept or decline ads. It is
// shown only when ConsentInformation says it is required; the answer is stored there.
class ConsentForm {
public:
    // Shows the form over the window of `from` when it is required (or answers it at once in
    // the test mode). The completion runs exactly once, on the main thread: with the form's
    // load error, or with none once the form is answered or was not needed.
    static void loadAndPresentIfRequired(QWidget* from, ConsentInformation::Completion completion);
    // Draws the form through `presenter` (an app's own look); null brings back the plain
    // dialog. "dismissed" leaves the question open for the next launch.
    static void setPresenter(SystemQuestionPresenter presenter);
    static SystemQuestion question();
};
