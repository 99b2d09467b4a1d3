#pragma once

#include <QObject>
#include <QPointer>

#include <type_traits>
#include <utility>

// A completion bound to the object that asked for it: once that object is destroyed the
// completion does nothing (one that answers gives a value-initialised answer), so an
// asynchronous call guards its caller in one place instead of at every call site. A null
// context binds to nothing and the completion always runs.
template <class Completion>
auto whileAlive(QObject* context, Completion completion) {
    const bool bound = context != nullptr;
    return [guard = QPointer<QObject>(context), bound, completion = std::move(completion)](auto&&... args) {
        using Answer = std::invoke_result_t<const Completion&, decltype(args)...>;
        if (bound && !guard) return Answer();
        return completion(std::forward<decltype(args)>(args)...);
    };
}
