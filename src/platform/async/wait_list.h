#pragma once
// Coroutines parked until something they wait for happens (a run ends, say): `co_await
// list.wait()` suspends, `resumeAll()` resumes every one parked so far, in the order they came.

#include <coroutine>
#include <utility>
#include <vector>

namespace kestrune::async {

class WaitList {
public:
    // Not an aggregate: g++ 12 destroys an aggregate temporary in `co_await T{...}` twice.
    class Awaiter {
    public:
        explicit Awaiter(std::vector<std::coroutine_handle<>>* waiters) : waiters_(waiters) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { waiters_->push_back(handle); }
        void await_resume() const noexcept {}

    private:
        std::vector<std::coroutine_handle<>>* waiters_;
    };

    Awaiter wait() { return Awaiter(&waiters_); }
    bool empty() const { return waiters_.empty(); }

    // A resumed coroutine may park itself again; it waits for the next resumeAll().
    void resumeAll()
    {
        for (std::coroutine_handle<> waiter : std::exchange(waiters_, {}))
            waiter.resume();
    }

private:
    std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace kestrune::async
