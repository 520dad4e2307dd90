#pragma once
// The value of an asynchronous provider: loading, data or error. A value that reloads or fails
// after it had data keeps that data as its previous value, so a screen can go on showing it.

#include "platform/async/task.h"

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace kestrune {

template <typename T>
class AsyncValue {
public:
    enum class State { Loading, Data, Error };

    static AsyncValue loading() { return AsyncValue(State::Loading); }
    static AsyncValue data(T value)
    {
        AsyncValue v(State::Data);
        v.value_.emplace(std::move(value));
        return v;
    }
    static AsyncValue error(std::exception_ptr error)
    {
        AsyncValue v(State::Error);
        v.error_ = std::move(error);
        return v;
    }

    // This value, carrying `previous`'s value along when it has none of its own (loading or error).
    AsyncValue withPrevious(const AsyncValue& previous) const
    {
        AsyncValue v = *this;
        if (!v.value_ && state_ != State::Data)
            v.value_ = previous.value_;
        return v;
    }

    State state() const { return state_; }
    bool isLoading() const { return state_ == State::Loading; }
    bool hasData() const { return state_ == State::Data; }
    bool hasError() const { return state_ == State::Error; }
    // A value to show: the data, or the one kept from before a reload or a failure.
    bool hasValue() const { return value_.has_value(); }
    // Loading again while an earlier value is still at hand.
    bool isRefreshing() const { return isLoading() && hasValue(); }

    // The data, or the previous value while loading again or after a failure; empty before the
    // first data and after a failure that had no earlier value.
    const std::optional<T>& valueOrPrevious() const { return value_; }

    // The data; rethrows the error, and fails with std::logic_error while still loading.
    const T& requireValue() const
    {
        if (state_ == State::Error)
            std::rethrow_exception(error_);
        if (state_ == State::Loading)
            throw std::logic_error("the value is still loading");
        return *value_;
    }

    std::exception_ptr error() const { return error_; }
    QString errorText() const { return error_ ? async::describe(error_) : QString(); }

    // The same state with the data (and a kept previous value) mapped through `f`; a throwing `f`
    // gives an error.
    template <typename F>
    auto whenData(F&& f) const -> AsyncValue<std::decay_t<std::invoke_result_t<F&, const T&>>>
    {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        try {
            AsyncValue<U> mapped = state_ == State::Data    ? AsyncValue<U>::data(f(*value_))
                                   : state_ == State::Error ? AsyncValue<U>::error(error_)
                                                            : AsyncValue<U>::loading();
            if (state_ != State::Data && value_)
                mapped = mapped.withPrevious(AsyncValue<U>::data(f(*value_)));
            return mapped;
        } catch (...) {
            return AsyncValue<U>::error(std::current_exception());
        }
    }

private:
    explicit AsyncValue(State state) : state_(state) {}

    State state_;
    std::optional<T> value_;
    std::exception_ptr error_;
};

}  // namespace kestrune
