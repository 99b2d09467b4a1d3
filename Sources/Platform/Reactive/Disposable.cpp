/*
 * Implements cancellation handles whose copies share one State holding an atomic disposed flag and
 * a one-shot action. DisposeBag, CompositeDisposable and SerialDisposable build on this. Each
 * collects or swaps child handles under its own mutex and disposes them outside the lock, so a
 * disposal action may safely call back into the same container.
 */
#include "Disposable.h"

namespace rx {

Disposable Disposable::create(std::function<void()> onDispose) {
    Disposable d;
    d.state = std::make_shared<State>();
    d.state->onDispose = std::move(onDispose);
    return d;
}

// A default-constructed Disposable has no state and is a no-op. exchange lets only the first
// caller through, and the action runs outside the lock so it may dispose other handles.
void Disposable::dispose() const {
    if (!state || state->disposed.exchange(true)) return;
    std::function<void()> action;
    {
        std::lock_guard lock(state->mutex);
        action = std::move(state->onDispose);
        state->onDispose = nullptr;
    }
    if (action) action();
}

// No state counts as disposed.
bool Disposable::isDisposed() const { return !state || state->disposed.load(); }

void Disposable::disposedBy(DisposeBag& bag) const { bag.insert(*this); }

void DisposeBag::insert(Disposable disposable) {
    std::lock_guard lock(mutex);
    // Drop finished entries now and then so a long-lived bag does not grow without bound.
    if (items.size() >= 64 && items.size() % 64 == 0) {
        std::erase_if(items, [](const Disposable& d) { return d.isDisposed(); });
    }
    items.push_back(std::move(disposable));
}

void DisposeBag::dispose() {
    std::vector<Disposable> taken;
    {
        std::lock_guard lock(mutex);
        // The items are swapped out under the lock, so inserts during disposal land in an empty
        // list and are not lost mid-iteration.
        taken.swap(items);
    }
    for (auto& d : taken) d.dispose();
}

std::size_t DisposeBag::size() const {
    std::lock_guard lock(mutex);
    return items.size();
}

CompositeDisposable::CompositeDisposable() : state(std::make_shared<State>()) {
    auto s = state;
    handle = Disposable::create([s] {
        std::vector<Disposable> taken;
        {
            std::lock_guard lock(s->mutex);
            s->disposed = true;
            taken.swap(s->items);
        }
        for (auto& d : taken) d.dispose();
    });
}

// Adding after disposal disposes the newcomer immediately instead of keeping it.
void CompositeDisposable::add(Disposable d) const {
    {
        std::lock_guard lock(state->mutex);
        if (!state->disposed) {
            state->items.push_back(std::move(d));
            return;
        }
    }
    d.dispose();
}

SerialDisposable::SerialDisposable() : state(std::make_shared<State>()) {
    auto s = state;
    handle = Disposable::create([s] {
        Disposable current;
        {
            std::lock_guard lock(s->mutex);
            s->disposed = true;
            current = s->current;
            s->current = Disposable();
        }
        current.dispose();
    });
}

// The previous content is disposed outside the lock. A set after disposal disposes the new value
// at once, so late-arriving work cannot outlive the slot.
void SerialDisposable::set(Disposable d) const {
    Disposable previous;
    bool disposeNew = false;
    {
        std::lock_guard lock(state->mutex);
        if (state->disposed) {
            disposeNew = true;
        } else {
            previous = state->current;
            state->current = d;
        }
    }
    previous.dispose();
    if (disposeNew) d.dispose();
}

}  // namespace rx
