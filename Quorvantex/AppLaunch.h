#pragma once

class AppDelegate;

// What main does around the launch sequence, shared with the tests that run the whole app.
namespace AppLaunch {

// The application's names, fonts, picture loading and the look of the platform's questions and
// focus rings; before any window is made.
void prepareApplication();

// Once the launch has finished: the tracking question, then consent and the ad network, then the
// application state followed and the first activation.
void startAfterLaunch(AppDelegate& delegate);

}  // namespace AppLaunch
