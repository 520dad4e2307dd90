#pragma once
// Helpers around QCoro tasks: starting one without awaiting it, bounding one by a time-out,
// awaiting a started one in several bounded waits, and waiting for one outside a coroutine.
//
// Compiler note (g++ 12): an aggregate temporary written inside a co_await expression, such as
// `co_await client.get(path, {.query = q})`, is destroyed twice. Name such a value first and
// move it in: `auto options = RequestOptions{.query = q}; co_await client.get(path, std::move(options));`.

#include "platform/base/log.h"

#include <QCoroTask>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace kestrune::async {

// Raised by withTimeout() when the task did not finish in time.
class TimeoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text of an exception for log lines and error states.
QString describe(std::exception_ptr error);

// Starts a task without awaiting it. The task keeps running on its own; an exception it raises is
// caught and logged under `context` instead of being lost.
template <typename T>
void startDetached(QCoro::Task<T> task, QString context)
{
    [](QCoro::Task<T> t, QString what) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            log::console(what + ": " + describe(std::current_exception()));
        }
    }(std::move(task), std::move(context));
}

namespace detail {
template <typename T>
struct StartedState {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool finished = false;
    std::coroutine_handle<> waiter;
    QTimer timer;

    void wake()
    {
        timer.stop();
        if (auto h = std::exchange(waiter, nullptr))
            h.resume();
    }
};

template <typename T>
QCoro::Task<> runStarted(QCoro::Task<T> task, std::shared_ptr<StartedState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value = true;
        } else {
            state->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finished = true;
    state->wake();
}

// g++ 12 destroys an aggregate-initialised temporary in `co_await T{...}` twice, so this awaiter
// has a constructor and holds a plain pointer; the awaiting frame keeps the state alive.
template <typename T>
class StartedAwaiter {
public:
    explicit StartedAwaiter(StartedState<T>* state) : state_(state) {}
    bool await_ready() const noexcept { return state_->finished; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state_->waiter = h; }
    void await_resume() const noexcept {}

private:
    StartedState<T>* state_;
};
}  // namespace detail

// A task started now whose result is awaited later, in as many bounded waits as the caller
// likes: between them the task runs on. The task itself is never cancelled (a QCoro task cannot
// be); a result nobody takes is dropped. Copies share the one task; one wait at a time.
template <typename T>
class Started {
public:
    explicit Started(QCoro::Task<T> task) : state_(std::make_shared<detail::StartedState<T>>())
    {
        state_->timer.setSingleShot(true);
        QObject::connect(&state_->timer, &QTimer::timeout, [raw = state_.get()] {
            if (auto h = std::exchange(raw->waiter, nullptr))
                h.resume();
        });
        detail::runStarted<T>(std::move(task), state_);
    }

    bool finished() const { return state_->finished; }
    // Completes when the task has finished or `limit` has passed, whichever comes first; true
    // when it has finished.
    QCoro::Task<bool> within(std::chrono::milliseconds limit) const
    {
        const auto state = state_;
        if (!state->finished) {
            state->timer.start(limit);
            co_await detail::StartedAwaiter<T>(state.get());
            state->timer.stop();
        }
        co_return state->finished;
    }
    // The result of a finished task, moved out (so taken once), or its error raised.
    T take() const
    {
        if (state_->error)
            std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*state_->value);
    }

private:
    std::shared_ptr<detail::StartedState<T>> state_;
};

// Awaits `task`, failing with TimeoutError(message) when it has not finished after `limit`. The
// task itself is not cancelled (a QCoro task cannot be); its late result is dropped.
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit, QString message)
{
    const Started<T> started(std::move(task));
    if (!co_await started.within(limit))
        throw TimeoutError(message.toStdString());
    if constexpr (std::is_void_v<T>)
        started.take();
    else
        co_return started.take();
}

// Blocks in a nested event loop until `task` finishes and returns its result or rethrows its
// error. QCoro 0.8's own waitFor() drops an exception and then never returns; use this instead.
template <typename T>
T waitFor(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr& e) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                e = std::current_exception();
            }
        }(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        QCoro::waitFor([](QCoro::Task<T> t, std::optional<T>& r, std::exception_ptr& e) -> QCoro::Task<> {
            try {
                r.emplace(co_await std::move(t));
            } catch (...) {
                e = std::current_exception();
            }
        }(std::move(task), result, error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

}  // namespace kestrune::async
