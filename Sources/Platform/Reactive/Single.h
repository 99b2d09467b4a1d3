/*
 * A lazily run request with exactly one outcome: a value or an error. Each Single keeps its
 * producer behind a shared pointer, so copies share it, and every subscribe runs the producer
 * again. Operators such as map, flatMap, delay and catchError return a new Single whose producer
 * subscribes to the source and forwards or transforms the Result. Disposal flows inward: each
 * operator's handle disposes the source subscription and any inner subscription it started.
 */
#pragma once

#include "Disposable.h"
#include "Dispatch/Scheduler.h"
#include "Foundation/Result.h"

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>

namespace rx {

// Declared ahead so asObservable can name the type; its body is defined after Observable.h is
// included at the bottom.
template <class T>
class Observable;

// Exactly one outcome: a value or an error. The producer's callback may be called many times
// by mistake; only the first call counts.
template <class T>
class Single {
public:
    using Element = T;
    using Callback = std::function<void(Result<T>)>;
    using SubscribeFn = std::function<Disposable(Callback)>;

    explicit Single(SubscribeFn fn) : subscribeFn(std::make_shared<SubscribeFn>(std::move(fn))) {}

    static Single create(SubscribeFn fn) { return Single(std::move(fn)); }
    // The producer calls back before returning, so the outcome arrives during subscribe and the
    // returned handle has nothing to cancel.
    static Single just(T value) {
        return Single([value](Callback done) {
            done(Result<T>(value));
            return Disposable::empty();
        });
    }
    static Single error(Error e) {
        return Single([e](Callback done) {
            done(Result<T>(e));
            return Disposable::empty();
        });
    }

    // Wraps the callback in two per-subscription guards: `fired` lets only the first Result
    // through, and `alive` drops any Result arriving after the returned handle is disposed.
    Disposable subscribe(Callback done) const {
        auto fired = std::make_shared<std::atomic<bool>>(false);
        auto alive = std::make_shared<std::atomic<bool>>(true);
        auto inner = (*subscribeFn)([done = std::move(done), fired, alive](Result<T> r) {
            if (!*alive || fired->exchange(true)) return;
            done(std::move(r));
        });
        // Clearing alive before disposing the producer's handle means an outcome that races with
        // disposal is dropped, not delivered.
        return Disposable::create([alive, inner] {
            *alive = false;
            inner.dispose();
        });
    }

    // Either callback may be empty, in which case that outcome is ignored.
    Disposable subscribe(std::function<void(const T&)> onSuccess, std::function<void(const Error&)> onError) const {
        return subscribe([onSuccess, onError](Result<T> r) {
            if (r.ok()) {
                if (onSuccess) onSuccess(r.value());
            } else if (onError) {
                onError(r.error());
            }
        });
    }

    template <class F>
    auto map(F f) const -> Single<std::decay_t<std::invoke_result_t<F, const T&>>> {
        using U = std::decay_t<std::invoke_result_t<F, const T&>>;
        auto source = *this;
        return Single<U>([source, f](std::function<void(Result<U>)> done) {
            return source.subscribe([done, f](Result<T> r) {
                // f runs only on success; an error is passed on unchanged as Result<U>.
                if (r.ok()) done(Result<U>(f(r.value())));
                else done(Result<U>(r.error()));
            });
        });
    }

    // Chains a second request on the value of the first.
    template <class F>
    auto flatMap(F f) const -> Single<typename std::invoke_result_t<F, const T&>::Element> {
        using U = typename std::invoke_result_t<F, const T&>::Element;
        auto source = *this;
        return Single<U>([source, f](std::function<void(Result<U>)> done) {
            // The second request's subscription exists only once the first succeeds; the disposer
            // below tears down both, so disposal during either stage cancels whichever request is
            // running.
            auto inner = std::make_shared<SerialDisposable>();
            auto outer = source.subscribe([done, f, inner](Result<T> r) {
                if (!r.ok()) {
                    done(Result<U>(r.error()));
                    return;
                }
                inner->set(f(r.value()).subscribe(done));
            });
            return Disposable::create([outer, inner] {
                outer.dispose();
                inner->asDisposable().dispose();
            });
        });
    }

    Single observeOn(SchedulerPtr scheduler) const {
        auto source = *this;
        return Single([source, scheduler](Callback done) {
            // Both success and error hop to the scheduler; a hop that lands after disposal is
            // still dropped by the alive guard in subscribe.
            return source.subscribe([done, scheduler](Result<T> r) { scheduler->schedule([done, r] { done(r); }); });
        });
    }

    Single subscribeOn(SchedulerPtr scheduler) const {
        auto source = *this;
        return Single([source, scheduler](Callback done) {
            auto slot = std::make_shared<SerialDisposable>();
            auto alive = std::make_shared<std::atomic<bool>>(true);
            // If the handle is disposed before this job runs, alive is false and the source is
            // never subscribed.
            scheduler->schedule([source, done, slot, alive] {
                if (*alive) slot->set(source.subscribe(done));
            });
            return Disposable::create([slot, alive] {
                *alive = false;
                slot->asDisposable().dispose();
            });
        });
    }

    Single delay(double seconds, SchedulerPtr scheduler) const {
        auto source = *this;
        return Single([source, seconds, scheduler](Callback done) {
            auto timer = std::make_shared<SerialDisposable>();
            // Errors are delayed as well as values; the timer is kept so disposal cancels a
            // pending delivery.
            auto sub = source.subscribe([done, seconds, scheduler, timer](Result<T> r) {
                timer->set(scheduler->scheduleAfter(seconds, [done, r] { done(r); }));
            });
            return Disposable::create([sub, timer] {
                sub.dispose();
                timer->asDisposable().dispose();
            });
        });
    }

    // Fails with `timeoutError` when no outcome arrives within `seconds`.
    Single timeout(double seconds, SchedulerPtr scheduler, Error timeoutError) const {
        auto source = *this;
        return Single([source, seconds, scheduler, timeoutError](Callback done) {
            // The timer starts before the source is subscribed. If it fires first, a later source
            // Result is discarded by the single-outcome guard of the outer subscribe.
            auto timer = scheduler->scheduleAfter(seconds, [done, timeoutError] { done(Result<T>(timeoutError)); });
            auto sub = source.subscribe([done, timer](Result<T> r) {
                timer.dispose();
                done(std::move(r));
            });
            return Disposable::create([sub, timer] {
                sub.dispose();
                timer.dispose();
            });
        });
    }

    Single catchError(std::function<Single(const Error&)> handler) const {
        auto source = *this;
        return Single([source, handler](Callback done) {
            auto inner = std::make_shared<SerialDisposable>();
            // Only errors reach the handler; the recovery Single it returns supplies the final
            // outcome.
            auto outer = source.subscribe([done, handler, inner](Result<T> r) {
                if (r.ok()) done(std::move(r));
                else inner->set(handler(r.error()).subscribe(done));
            });
            return Disposable::create([outer, inner] {
                outer.dispose();
                inner->asDisposable().dispose();
            });
        });
    }

    Observable<T> asObservable() const;

private:
    std::shared_ptr<SubscribeFn> subscribeFn;
};

}  // namespace rx

#include "Observable.h"

namespace rx {
template <class T>
Observable<T> Single<T>::asObservable() const {
    auto source = *this;
    return Observable<T>([source](const Observer<T>& o) {
        // Success becomes one onNext followed by onCompleted; an error becomes onError with no
        // value.
        return source.subscribe([o](Result<T> r) {
            if (r.ok()) {
                o.onNext(r.value());
                o.onCompleted();
            } else {
                o.onError(r.error());
            }
        });
    });
}
}  // namespace rx
