#pragma once

#include <QString>

#include <functional>

class QWidget;

// A question the platform asks on the app's behalf (tracking, ad consent) with two answers. The
// platform words it; an app that wants it drawn in its own look installs a presenter, otherwise
// a plain dialog asks.
struct SystemQuestion {
    QString title;
    QString message;
    QString declineTitle;
    QString acceptTitle;
};

enum class SystemQuestionAnswer { dismissed, declined, accepted };

// Shows `question` over the window of `over` (or the app's main window when null) and calls
// `answered` exactly once.
using SystemQuestionPresenter =
    std::function<void(QWidget* over, const SystemQuestion& question, std::function<void(SystemQuestionAnswer)> answered)>;
