#pragma once

#include "SystemQuestion.h"

#include <functional>
#include <vector>

// The tracking-permission prompt: asked once, the answer remembered in the config folder.
// Later requests answer with the remembered status without asking again.
class TrackingPermission {
public:
    enum class Status { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };
    using Completion = std::function<void(Status)>;
    // Shows the question and calls back with the answer (authorized or denied).
    using Prompter = std::function<void(Completion)>;

    static TrackingPermission& shared();

    Status status() const;
    // Asks the first time (through the prompter), then answers from what was stored. The
    // completion runs on the main thread.
    void requestTrackingAuthorization(Completion completion);
    // The question asker: a one-time dialog by default; tests install their own.
    void setPrompter(Prompter prompter);
    // Asks through `presenter` (an app's own look); "dismissed" counts as a denial.
    void setQuestionPresenter(SystemQuestionPresenter presenter);
    static SystemQuestion question();
    int promptCount() const { return prompts; }

private:
    TrackingPermission();
    void store(Status status);

    Prompter prompter;
    bool asking = false;
    std::vector<Completion> waiting;
    int prompts = 0;
};
