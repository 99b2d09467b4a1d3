#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace rx {

// Ends a subscription or cancels scheduled work. Copies share one state; disposing twice is
// harmless, and the action runs at most once.
class Disposable {
public:
    Disposable() = default;
    static Disposable create(std::function<void()> onDispose);
    static Disposable empty() { return create({}); }

    void dispose() const;
    bool isDisposed() const;

    // Ties this subscription to a bag: it ends when the bag (or its owner) goes away.
    void disposedBy(class DisposeBag& bag) const;

private:
    struct State {
        std::atomic<bool> disposed{false};
        std::mutex mutex;
        std::function<void()> onDispose;
    };
    std::shared_ptr<State> state;
};

// Holds subscriptions and disposes them all when it is destroyed or reset.
class DisposeBag {
public:
    DisposeBag() = default;
    DisposeBag(const DisposeBag&) = delete;
    DisposeBag& operator=(const DisposeBag&) = delete;
    ~DisposeBag() { dispose(); }

    void insert(Disposable disposable);
    void dispose();
    std::size_t size() const;

private:
    mutable std::mutex mutex;
    std::vector<Disposable> items;
};

// Several disposables ended together (used by operators).
class CompositeDisposable {
public:
    CompositeDisposable();
    void add(Disposable d) const;
    Disposable asDisposable() const { return handle; }

private:
    struct State {
        std::mutex mutex;
        std::vector<Disposable> items;
        bool disposed = false;
    };
    std::shared_ptr<State> state;
    Disposable handle;
};

// A slot whose content can be replaced; replacing disposes the previous content.
class SerialDisposable {
public:
    SerialDisposable();
    void set(Disposable d) const;
    Disposable asDisposable() const { return handle; }

private:
    struct State {
        std::mutex mutex;
        Disposable current;
        bool disposed = false;
    };
    std::shared_ptr<State> state;
    Disposable handle;
};

}  // namespace rx
