#pragma once

#include "RxObject.h"

#include "Foundation/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class UserDefaultService;

// The base of every view model: the shared settings store, the default error, and the
// access-token and request-analytics steps every screen that sends requests shares.
class BaseViewModel : public RxObject, public std::enable_shared_from_this<BaseViewModel> {
public:
    static constexpr std::int64_t accessTokenMaxAge = 3500;

    BaseViewModel();

    const Error defaultError{"", -1, "Something went wrong. Please try again!"};
    UserDefaultService& userDefault;

    // Gives the device its client id when it has none, then runs exactly one continuation:
    // whenGone when the view model is gone, onValid while the stored token is at most 3500 s old
    // and not forced, else onNeedNew with now.
    // "Now" for the token check: the current time in whole seconds since 1970, truncated. Every
    // screen that checks the token takes it from here.
    static std::int64_t tokenCheckNow();
    static void checkAccessToken(std::int64_t now, std::weak_ptr<BaseViewModel> viewModel, std::function<void()> whenGone,
                                 bool force, std::function<void(std::int64_t)> onNeedNew, std::function<void()> onValid);
    // Records the outcome of a token request and tells next whether a token is stored. A reply
    // with neither token nor error counts as a failure with the default error.
    static void storeAccessToken(std::optional<std::string> token, std::optional<Error> error,
                                 std::weak_ptr<BaseViewModel> viewModel, std::function<void(bool)> next, std::int64_t now);
    static void logApiError(bool isChat, int code, const std::string& description);
    static void logApiTime(double start);
    // The time class of a request that took `seconds`.
    static std::string apiTimeClass(double seconds);
};
