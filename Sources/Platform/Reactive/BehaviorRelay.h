#pragma once

#include "Observable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace rx {

namespace detail {
// Subscribers of a relay, called in the order they subscribed. Emission happens outside the lock
// so a subscriber may subscribe, unsubscribe or accept a new value while being called.
template <class T>
class RelayHub {
public:
    Disposable add(const Observer<T>& observer, std::shared_ptr<RelayHub> self) {
        std::uint64_t id;
        {
            std::lock_guard lock(mutex);
            id = nextId++;
            observers.emplace(id, observer);
        }
        std::weak_ptr<RelayHub> weak = self;
        return Disposable::create([weak, id] {
            if (auto hub = weak.lock()) {
                std::lock_guard lock(hub->mutex);
                hub->observers.erase(id);
            }
        });
    }

    void publish(const T& value) {
        std::vector<std::pair<std::uint64_t, Observer<T>>> snapshot;
        {
            std::lock_guard lock(mutex);
            snapshot.assign(observers.begin(), observers.end());
        }
        for (auto& [id, observer] : snapshot) {
            bool stillThere;
            {
                std::lock_guard lock(mutex);
                stillThere = observers.count(id) > 0;
            }
            if (stillThere) observer.onNext(value);
        }
    }

    std::size_t count() const {
        std::lock_guard lock(mutex);
        return observers.size();
    }

private:
    mutable std::mutex mutex;
    std::map<std::uint64_t, Observer<T>> observers;
    std::uint64_t nextId = 0;
};
}  // namespace detail

// Holds a current value; each new subscriber gets it at once, then every accepted value (equal
// values included). Never errors or completes.
template <class T>
class BehaviorRelay {
public:
    explicit BehaviorRelay(T initial) : state(std::make_shared<State>(std::move(initial))) {}

    T value() const {
        std::lock_guard lock(state->mutex);
        return state->value;
    }

    void accept(T newValue) const {
        {
            std::lock_guard lock(state->mutex);
            state->value = newValue;
        }
        state->hub->publish(newValue);
    }

    Observable<T> asObservable() const {
        auto s = state;
        return Observable<T>([s](const Observer<T>& o) {
            T current;
            Disposable d;
            {
                std::lock_guard lock(s->mutex);
                current = s->value;
                d = s->hub->add(o, s->hub);
            }
            o.onNext(current);
            return d;
        });
    }

    std::size_t subscriberCount() const { return state->hub->count(); }

private:
    struct State {
        explicit State(T v) : value(std::move(v)), hub(std::make_shared<detail::RelayHub<T>>()) {}
        mutable std::mutex mutex;
        T value;
        std::shared_ptr<detail::RelayHub<T>> hub;
    };
    std::shared_ptr<State> state;
};

// Emits each accepted value to the current subscribers; holds nothing.
template <class T>
class PublishRelay {
public:
    PublishRelay() : hub(std::make_shared<detail::RelayHub<T>>()) {}

    void accept(const T& value) const { hub->publish(value); }

    Observable<T> asObservable() const {
        auto h = hub;
        return Observable<T>([h](const Observer<T>& o) { return h->add(o, h); });
    }

    std::size_t subscriberCount() const { return hub->count(); }

private:
    std::shared_ptr<detail::RelayHub<T>> hub;
};

}  // namespace rx
