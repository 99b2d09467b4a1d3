/*
 * Implements the access-token steps and request analytics that view models share. A token check
 * compares the given now with the stored createTime, and storing a token writes the new time and
 * token to the shared settings store. Both steps take a weak pointer and stop once the view model
 * is gone. The logging helpers send error and timing events to analytics.
 */
#include "BaseViewModel.h"

#include "Models/ErrorModel.h"
#include "Services/AnalyticService.h"
#include "Services/UserDefaultService.h"

#include "Dispatch/Clock.h"
#include "Foundation/Log.h"
#include "Foundation/Uuid.h"

#include <cstdio>

BaseViewModel::BaseViewModel() : userDefault(UserDefaultService::shared()) {}

std::int64_t BaseViewModel::tokenCheckNow() { return static_cast<std::int64_t>(Clock::shared()->now()); }

void BaseViewModel::checkAccessToken(std::int64_t now, std::weak_ptr<BaseViewModel> viewModel,
                                     std::function<void()> whenGone, bool force,
                                     std::function<void(std::int64_t)> onNeedNew, std::function<void()> onValid) {
    auto self = viewModel.lock();
    if (!self) {
        if (whenGone) whenGone();
        return;
    }
    AuthenConfigModel config = self->userDefault.authenConfig();
    // A missing client id is created once as a lowercase UUID and saved, so later checks reuse it.
    if (config.clientId.empty()) {
        config.clientId = uuid::lower();
        self->userDefault.setAuthenConfig(config);
    }
    oxulog::line("===========> current time " + std::to_string(now));
    oxulog::line("===========> create time " + std::to_string(config.createTime));
    oxulog::line("===========> time diff " + std::to_string(now - config.createTime));
    // Example: createTime 1000 and now 4500 give a difference of 3500, which is not above the
    // limit, so the token is still valid; now 4501 asks for a new one. force always asks.
    if (!force && now - config.createTime <= accessTokenMaxAge) {
        oxulog::line("=============> old token");
        if (onValid) onValid();
        return;
    }
    oxulog::line("=============> create new token");
    if (onNeedNew) onNeedNew(now);
}

void BaseViewModel::storeAccessToken(std::optional<std::string> token, std::optional<Error> error,
                                     std::weak_ptr<BaseViewModel> viewModel, std::function<void(bool)> next,
                                     std::int64_t now) {
    auto self = viewModel.lock();
    if (!self) return;
    if (!error && !token) error = self->defaultError;  // a reply that settles nothing still ends the attempt
    if (error) {
        // The error's code is stored as text next to its message.
        lastAPIError = ErrorModel{error->message, std::to_string(error->code)};
        logApiError(false, error->code, error->message);
        if (next) next(false);
        return;
    }
    AnalyticService::logEvent(Event::api_success, Json{{"value", "get_token"}});
    AuthenConfigModel config = self->userDefault.authenConfig();
    // The stored creation time is the now passed in, so a token's age counts from that moment.
    config.createTime = now;
    self->userDefault.setAuthenConfig(config);
    config.token = *token;
    self->userDefault.setAuthenConfig(config);
    oxulog::line("===========> authenConfig " + self->userDefault.authenConfig().debugDescription());
    if (next) next(true);
}

void BaseViewModel::logApiError(bool isChat, int code, const std::string& description) {
    AnalyticService::logEvent(Event::api_error,
                              Json{{"value", isChat ? "chat" : "get_token"}, {"description", description}, {"type", code}});
}

std::string BaseViewModel::apiTimeClass(double t) {
    if (t >= 0 && t <= 4) return "fast";
    if (t >= 5 && t <= 10) return "medium";
    return "slow";  // above 10 s, below 0 (a start in the future) and the gap between 4 and 5 s
}

void BaseViewModel::logApiTime(double start) {
    // start is a Clock time, so t is elapsed seconds, formatted with %g: 2.5 s prints as 2.5 and
    // is classed fast.
    const double t = Clock::shared()->now() - start;
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%g", t);
    oxulog::line(std::string("Thời gian xử lý: ") + seconds + " giây");
    AnalyticService::logEvent(Event::api_time, Json{{"value", apiTimeClass(t)}});
}
