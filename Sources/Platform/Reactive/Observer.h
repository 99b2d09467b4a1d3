#pragma once

#include "Foundation/Error.h"

#include <atomic>
#include <functional>
#include <memory>

namespace rx {

// The receiving end of a stream. Copies share state: after an error or completion, no further
// event is delivered to any copy.
template <class T>
class Observer {
public:
    using Next = std::function<void(const T&)>;
    using Fail = std::function<void(const Error&)>;
    using Done = std::function<void()>;

    Observer() : state(std::make_shared<State>()) {}
    Observer(Next next, Fail fail = {}, Done done = {}) : state(std::make_shared<State>()) {
        state->next = std::move(next);
        state->fail = std::move(fail);
        state->done = std::move(done);
    }

    void onNext(const T& value) const {
        if (!state->stopped && state->next) state->next(value);
    }
    void onError(const Error& error) const {
        if (state->stopped.exchange(true)) return;
        if (state->fail) state->fail(error);
    }
    void onCompleted() const {
        if (state->stopped.exchange(true)) return;
        if (state->done) state->done();
    }
    bool isStopped() const { return state->stopped; }

private:
    struct State {
        Next next;
        Fail fail;
        Done done;
        std::atomic<bool> stopped{false};
    };
    std::shared_ptr<State> state;
};

}  // namespace rx
