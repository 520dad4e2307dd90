#pragma once
// A completion the test opens by hand, so that a test decides when (and in which order) the
// coroutine bodies awaiting it finish. Copies share one gate.

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrune::test {

template <typename T>
class Gate {
public:
    QCoro::Task<T> wait() const
    {
        // Only the shared state is used after suspending: the Gate object itself may be gone.
        auto state = state_;
        co_await Awaiter(state.get());
        if (state->error)
            std::rethrow_exception(state->error);
        co_return *state->value;
    }

    void open(T value)
    {
        state_->value = std::move(value);
        resumeAll();
    }
    void fail(std::exception_ptr error)
    {
        state_->error = std::move(error);
        resumeAll();
    }
    bool isAwaited() const { return !state_->waiters.empty(); }

private:
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };
    // Not an aggregate, and holding a plain pointer: g++ 12 destroys an aggregate temporary in
    // `co_await T{...}` twice. The awaiting frame owns the state.
    class Awaiter {
    public:
        explicit Awaiter(State* state) : state_(state) {}
        bool await_ready() const noexcept { return state_->value || state_->error; }
        void await_suspend(std::coroutine_handle<> h) { state_->waiters.push_back(h); }
        void await_resume() const noexcept {}

    private:
        State* state_;
    };

    void resumeAll()
    {
        for (auto h : std::exchange(state_->waiters, {}))
            h.resume();
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace kestrune::test
