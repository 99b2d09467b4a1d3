/*
 * Holds either a value (variant index 0) or an Error (index 1), chosen by which constructor ran;
 * ok() just reads that index.
 */
#pragma once

#include "Error.h"

#include <utility>
#include <variant>

// A value or an Error; nothing in the app throws across a component boundary.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : storage(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : storage(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return storage.index() == 0; }
    explicit operator bool() const { return ok(); }

    // value() and error() throw std::bad_variant_access when the other alternative is held, so
    // check ok() first.
    const T& value() const& { return std::get<0>(storage); }
    T& value() & { return std::get<0>(storage); }
    T&& value() && { return std::get<0>(std::move(storage)); }
    const Error& error() const { return std::get<1>(storage); }

    const T* operator->() const { return &value(); }
    const T& operator*() const { return value(); }

    // Returns a copy of the value on success, otherwise the fallback.
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, Error> storage;
};

// The empty value of VoidResult: success carries no data.
struct Unit {
    bool operator==(const Unit&) const = default;
};

using VoidResult = Result<Unit>;
