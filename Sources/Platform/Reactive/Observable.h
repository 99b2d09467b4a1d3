/*
 * Cold push streams built from a shared subscribe function: subscribing runs that function with an
 * Observer and returns the Disposable that ends the subscription. Each operator wraps its source
 * in a new Observable whose function subscribes upstream and forwards events. A chain therefore
 * subscribes from the last operator back to the first. Time-based operators give work to a
 * Scheduler and keep the pending work in a SerialDisposable or CompositeDisposable, so disposing
 * the returned handle cancels both the upstream subscription and anything scheduled. asSingle,
 * defined after Single.h is included, reduces the stream to one Result.
 */
#pragma once

#include "Disposable.h"
#include "Dispatch/Scheduler.h"
#include "Foundation/Result.h"
#include "Observer.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace rx {

// Declared ahead so asSingle can name it here; the definition comes from Single.h, which is
// included after this class.
template <class T>
class Single;

// A stream of values of T, possibly ending with an error or completion. Cold unless made from a
// relay: the subscribe function runs once per subscriber.
template <class T>
class Observable {
public:
    using Element = T;
    using SubscribeFn = std::function<Disposable(const Observer<T>&)>;

    // The function sits behind a shared_ptr, so the copies of an Observable that operators capture
    // all share one function.
    explicit Observable(SubscribeFn fn) : subscribeFn(std::make_shared<SubscribeFn>(std::move(fn))) {}

    static Observable create(SubscribeFn fn) { return Observable(std::move(fn)); }
    // Emits synchronously inside subscribe and returns an empty handle, so disposing it has
    // nothing to stop.
    static Observable just(T value) {
        return Observable([value](const Observer<T>& o) {
            o.onNext(value);
            o.onCompleted();
            return Disposable::empty();
        });
    }
    static Observable empty() {
        return Observable([](const Observer<T>& o) {
            o.onCompleted();
            return Disposable::empty();
        });
    }
    // Never calls the observer at all.
    static Observable never() {
        return Observable([](const Observer<T>&) { return Disposable::empty(); });
    }
    static Observable error(Error e) {
        return Observable([e](const Observer<T>& o) {
            o.onError(e);
            return Disposable::empty();
        });
    }

    // Runs the subscribe function on the calling thread, once per call, which is what makes
    // streams cold.
    Disposable subscribe(const Observer<T>& observer) const { return (*subscribeFn)(observer); }
    Disposable subscribe(typename Observer<T>::Next next, typename Observer<T>::Fail fail = {},
                         typename Observer<T>::Done done = {}) const {
        return subscribe(Observer<T>(std::move(next), std::move(fail), std::move(done)));
    }

    // The result type is the decayed return type of f. f runs on whatever thread the source emits
    // on.
    template <class F>
    auto map(F f) const -> Observable<std::decay_t<std::invoke_result_t<F, const T&>>> {
        using U = std::decay_t<std::invoke_result_t<F, const T&>>;
        auto source = *this;
        return Observable<U>([source, f](const Observer<U>& o) {
            return source.subscribe([o, f](const T& v) { o.onNext(f(v)); }, [o](const Error& e) { o.onError(e); },
                                    [o] { o.onCompleted(); });
        });
    }

    Observable filter(std::function<bool(const T&)> predicate) const {
        auto source = *this;
        return Observable([source, predicate](const Observer<T>& o) {
            return source.subscribe(
                [o, predicate](const T& v) {
                    if (predicate(v)) o.onNext(v);
                },
                [o](const Error& e) { o.onError(e); }, [o] { o.onCompleted(); });
        });
    }

    // Delivers every event through the scheduler, in order.
    Observable observeOn(SchedulerPtr scheduler) const {
        auto source = *this;
        return Observable([source, scheduler](const Observer<T>& o) {
            // The flag is checked when the scheduled work runs, so events already queued at
            // disposal time are dropped.
            auto alive = std::make_shared<std::atomic<bool>>(true);
            auto sub = source.subscribe(
                [o, scheduler, alive](const T& v) {
                    scheduler->schedule([o, v, alive] {
                        if (*alive) o.onNext(v);
                    });
                },
                [o, scheduler, alive](const Error& e) {
                    scheduler->schedule([o, e, alive] {
                        if (*alive) o.onError(e);
                    });
                },
                [o, scheduler, alive] {
                    scheduler->schedule([o, alive] {
                        if (*alive) o.onCompleted();
                    });
                });
            return Disposable::create([alive, sub] {
                *alive = false;
                sub.dispose();
            });
        });
    }

    // Runs the subscription itself (the producer's work) on the scheduler.
    Observable subscribeOn(SchedulerPtr scheduler) const {
        auto source = *this;
        return Observable([source, scheduler](const Observer<T>& o) {
            // The handle is returned before the subscription exists. If disposal comes first,
            // alive skips subscribing. If disposal lands after the check, set on the disposed slot
            // disposes the new subscription at once.
            SerialDisposable slot;
            auto alive = std::make_shared<std::atomic<bool>>(true);
            scheduler->schedule([source, o, slot, alive] {
                if (*alive) slot.set(source.subscribe(o));
            });
            return Disposable::create([slot, alive] {
                *alive = false;
                slot.asDisposable().dispose();
            });
        });
    }

    // "Latest" throttle: the first value passes at once; values during the window that follows
    // are held, and the latest of them is emitted when the window ends (which opens a new one).
    Observable throttle(double seconds, SchedulerPtr scheduler) const {
        auto source = *this;
        return Observable([source, seconds, scheduler](const Observer<T>& o) {
            // windowOpen is true while a window timer runs, and pending keeps only the latest
            // value held in that window.
            struct State {
                std::mutex mutex;
                bool windowOpen = false;
                std::optional<T> pending;
                SerialDisposable timer;
            };
            auto state = std::make_shared<State>();
            auto startWindow = std::make_shared<std::function<void()>>();
            // The timer callback reaches startWindow only weakly, so the function does not own
            // itself. The dispose handle captures startWindow to keep it alive for the
            // subscription's lifetime.
            std::weak_ptr<std::function<void()>> weakStart = startWindow;
            *startWindow = [state, seconds, scheduler, o, weakStart] {
                state->timer.set(scheduler->scheduleAfter(seconds, [state, o, weakStart] {
                    std::optional<T> value;
                    {
                        std::lock_guard lock(state->mutex);
                        value.swap(state->pending);
                        // The window stays open only if a value was waiting. For example, with 1 s
                        // and values at 0, 0.2 and 0.4: 0 passes at once, 0.4 is emitted at 1.0,
                        // and a new window runs to 2.0. If nothing waited, the next value passes
                        // immediately.
                        state->windowOpen = value.has_value();
                    }
                    if (value) {
                        o.onNext(*value);
                        if (auto start = weakStart.lock()) (*start)();
                    }
                }));
            };
            auto sub = source.subscribe(
                [state, o, startWindow](const T& v) {
                    bool emitNow = false;
                    {
                        std::lock_guard lock(state->mutex);
                        // A later value overwrites an earlier held one, so 0.2 above is never
                        // emitted.
                        if (state->windowOpen) {
                            state->pending = v;
                        } else {
                            state->windowOpen = true;
                            emitNow = true;
                        }
                    }
                    if (emitNow) {
                        o.onNext(v);
                        (*startWindow)();
                    }
                },
                [o](const Error& e) { o.onError(e); }, [o] { o.onCompleted(); });
            return Disposable::create([state, sub, startWindow] {
                sub.dispose();
                state->timer.asDisposable().dispose();
            });
        });
    }

    // Emits each value only after `seconds` of silence.
    Observable debounce(double seconds, SchedulerPtr scheduler) const {
        auto source = *this;
        return Observable([source, seconds, scheduler](const Observer<T>& o) {
            SerialDisposable timer;
            auto sub = source.subscribe(
                [o, timer, seconds, scheduler](const T& v) {
                    // Each value replaces the pending timer, and set disposes the old one. For
                    // example, with 0.5 s and values at 0 and 0.3, only the second is emitted, at
                    // 0.8.
                    timer.set(scheduler->scheduleAfter(seconds, [o, v] { o.onNext(v); }));
                },
                [o](const Error& e) { o.onError(e); }, [o] { o.onCompleted(); });
            return Disposable::create([sub, timer] {
                sub.dispose();
                timer.asDisposable().dispose();
            });
        });
    }

    // Shifts every event later by the given time.
    Observable delay(double seconds, SchedulerPtr scheduler) const {
        auto source = *this;
        return Observable([source, seconds, scheduler](const Observer<T>& o) {
            // Every scheduled emission is kept in the composite, so disposing cancels all that are
            // still pending. Errors and completion are delayed like values.
            CompositeDisposable all;
            auto sub = source.subscribe(
                [o, all, seconds, scheduler](const T& v) {
                    all.add(scheduler->scheduleAfter(seconds, [o, v] { o.onNext(v); }));
                },
                [o, all, seconds, scheduler](const Error& e) {
                    all.add(scheduler->scheduleAfter(seconds, [o, e] { o.onError(e); }));
                },
                [o, all, seconds, scheduler] { all.add(scheduler->scheduleAfter(seconds, [o] { o.onCompleted(); })); });
            // The upstream subscription joins the same composite, so one dispose stops both.
            all.add(sub);
            return all.asDisposable();
        });
    }

    Observable take(int count) const {
        auto source = *this;
        return Observable([source, count](const Observer<T>& o) {
            // A count of zero or less completes at once without subscribing to the source.
            if (count <= 0) {
                o.onCompleted();
                return Disposable::empty();
            }
            auto remaining = std::make_shared<std::atomic<int>>(count);
            auto slot = std::make_shared<SerialDisposable>();
            auto sub = source.subscribe(
                [o, remaining, slot](const T& v) {
                    // Values arriving after the count is reached give left < 0 and are dropped
                    // until the disposal takes effect.
                    int left = --(*remaining);
                    if (left < 0) return;
                    o.onNext(v);
                    if (left == 0) {
                        o.onCompleted();
                        slot->asDisposable().dispose();
                    }
                },
                [o](const Error& e) { o.onError(e); }, [o] { o.onCompleted(); });
            // If the source reached the count synchronously during subscribe, the slot is already
            // disposed and set disposes sub immediately.
            slot->set(sub);
            return slot->asDisposable();
        });
    }

    Observable skip(int count) const {
        auto source = *this;
        return Observable([source, count](const Observer<T>& o) {
            auto seen = std::make_shared<int>(0);
            return source.subscribe(
                [o, seen, count](const T& v) {
                    // With count 2, values a, b and c produce only c.
                    if ((*seen)++ >= count) o.onNext(v);
                },
                [o](const Error& e) { o.onError(e); }, [o] { o.onCompleted(); });
        });
    }

    Observable distinctUntilChanged() const {
        auto source = *this;
        return Observable([source](const Observer<T>& o) {
            auto last = std::make_shared<std::optional<T>>();
            return source.subscribe(
                [o, last](const T& v) {
                    // Uses operator== of T. The first value always passes, and the last value is
                    // kept per subscriber.
                    if (*last && **last == v) return;
                    *last = v;
                    o.onNext(v);
                },
                [o](const Error& e) { o.onError(e); }, [o] { o.onCompleted(); });
        });
    }

    Observable startWith(T first) const {
        auto source = *this;
        return Observable([source, first](const Observer<T>& o) {
            // The first value is emitted synchronously, before the source is subscribed.
            o.onNext(first);
            return source.subscribe(o);
        });
    }

    // Maps each value to a stream and follows only the newest one.
    template <class F>
    auto flatMapLatest(F f) const -> Observable<typename std::invoke_result_t<F, const T&>::Element> {
        using U = typename std::invoke_result_t<F, const T&>::Element;
        auto source = *this;
        return Observable<U>([source, f](const Observer<U>& o) {
            // Each new outer value disposes the previous inner subscription. Inner completion is
            // not forwarded, but outer completion completes the output.
            SerialDisposable inner;
            auto sub = source.subscribe(
                [o, f, inner](const T& v) {
                    inner.set(f(v).subscribe([o](const U& u) { o.onNext(u); }, [o](const Error& e) { o.onError(e); }));
                },
                [o](const Error& e) { o.onError(e); }, [o] { o.onCompleted(); });
            return Disposable::create([sub, inner] {
                sub.dispose();
                inner.asDisposable().dispose();
            });
        });
    }

    // Values of this and `other`, in the order they happen.
    Observable merge(const Observable& other) const {
        auto a = *this;
        auto b = other;
        return Observable([a, b](const Observer<T>& o) {
            // Output completes only after both sources complete. An error from either is forwarded
            // at once, without disposing the other source.
            auto finished = std::make_shared<std::atomic<int>>(0);
            auto done = [o, finished] {
                if (++(*finished) == 2) o.onCompleted();
            };
            CompositeDisposable all;
            all.add(a.subscribe([o](const T& v) { o.onNext(v); }, [o](const Error& e) { o.onError(e); }, done));
            all.add(b.subscribe([o](const T& v) { o.onNext(v); }, [o](const Error& e) { o.onError(e); }, done));
            return all.asDisposable();
        });
    }

    // A value every `period` seconds (0, 1, 2, ...), starting one period after subscription.
    static Observable<long> interval(double period, SchedulerPtr scheduler) {
        return Observable<long>([period, scheduler](const Observer<long>& o) {
            SerialDisposable timer;
            auto counter = std::make_shared<long>(0);
            auto tick = std::make_shared<std::function<void()>>();
            std::weak_ptr<std::function<void()>> weakTick = tick;
            *tick = [o, period, scheduler, timer, counter, weakTick] {
                // Each tick emits, then schedules the next one, so ticks are spaced by period
                // after each emission. The counter increments per tick.
                timer.set(scheduler->scheduleAfter(period, [o, counter, weakTick] {
                    o.onNext((*counter)++);
                    if (auto next = weakTick.lock()) (*next)();
                }));
            };
            (*tick)();
            // Capturing tick keeps the recursive function alive, since ticks themselves hold it
            // only weakly.
            return Disposable::create([timer, tick] { timer.asDisposable().dispose(); });
        });
    }

    // One value (0) after `seconds`, then completion.
    static Observable<long> timer(double seconds, SchedulerPtr scheduler) {
        return Observable<long>([seconds, scheduler](const Observer<long>& o) {
            // The scheduled work's handle is the subscription, so disposing before it fires
            // cancels it.
            return scheduler->scheduleAfter(seconds, [o] {
                o.onNext(0);
                o.onCompleted();
            });
        });
    }

    Single<T> asSingle() const;

private:
    std::shared_ptr<SubscribeFn> subscribeFn;
};

// The latest values of two streams, once both have one.
template <class A, class B>
Observable<std::pair<A, B>> combineLatest(const Observable<A>& a, const Observable<B>& b) {
    // Each stream's latest value is stored under the lock, and the pair is emitted outside it.
    // Only values and errors are subscribed to, so completion of an input is not passed on.
    return Observable<std::pair<A, B>>([a, b](const Observer<std::pair<A, B>>& o) {
        struct State {
            std::mutex mutex;
            std::optional<A> lastA;
            std::optional<B> lastB;
        };
        auto state = std::make_shared<State>();
        auto publish = [o, state] {
            std::optional<std::pair<A, B>> both;
            {
                std::lock_guard lock(state->mutex);
                if (state->lastA && state->lastB) both.emplace(*state->lastA, *state->lastB);
            }
            if (both) o.onNext(*both);
        };
        CompositeDisposable all;
        all.add(a.subscribe(
            [state, publish](const A& v) {
                {
                    std::lock_guard lock(state->mutex);
                    state->lastA = v;
                }
                publish();
            },
            [o](const Error& e) { o.onError(e); }));
        all.add(b.subscribe(
            [state, publish](const B& v) {
                {
                    std::lock_guard lock(state->mutex);
                    state->lastB = v;
                }
                publish();
            },
            [o](const Error& e) { o.onError(e); }));
        return all.asDisposable();
    });
}

}  // namespace rx

#include "Single.h"

namespace rx {
template <class T>
Single<T> Observable<T>::asSingle() const {
    auto source = *this;
    return Single<T>([source](std::function<void(Result<T>)> done) {
        // exchange ensures exactly one call to done, whichever event arrives first.
        auto finished = std::make_shared<std::atomic<bool>>(false);
        auto slot = std::make_shared<SerialDisposable>();
        slot->set(source.subscribe(
            [done, finished, slot](const T& v) {
                if (finished->exchange(true)) return;
                done(Result<T>(v));
                // If the value came synchronously during subscribe, this disposes the slot before
                // set runs, and set then disposes the subscription it receives.
                slot->asDisposable().dispose();
            },
            [done, finished](const Error& e) {
                if (!finished->exchange(true)) done(Result<T>(e));
            },
            [done, finished] {
                // A completion without a value becomes the rx error with code 1.
                if (!finished->exchange(true)) done(Result<T>(Error{"rx", 1, "The sequence ended without a value."}));
            }));
        return slot->asDisposable();
    });
}
}  // namespace rx
