#pragma once
// Whether runs of something (a sync, say) are under way, and a wait for the moment none is:
// `const auto run = activity.begin();` counts one run for its scope, and `co_await
// activity.idle()` completes once no run is left.

#include <QCoroTask>

#include <coroutine>
#include <utility>
#include <vector>

namespace kestrune::async {

class Activity {
public:
    // One run, from begin() to the end of its scope. The last run to end resumes those waiting.
    class Run {
    public:
        explicit Run(Activity* activity) : activity_(activity) { ++activity_->active_; }
        Run(Run&& other) noexcept : activity_(std::exchange(other.activity_, nullptr)) {}
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        Run& operator=(Run&&) = delete;
        ~Run()
        {
            if (activity_ && --activity_->active_ == 0)
                activity_->resumeWaiters();
        }

    private:
        Activity* activity_;
    };

    Activity() = default;
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

    [[nodiscard]] Run begin() { return Run(this); }
    bool isIdle() const { return active_ == 0; }

    // Completes at once when idle, else once the last run has ended; a run begun meanwhile (by a
    // waiter resumed first, say) is waited for too. The activity must outlive the wait.
    QCoro::Task<> idle()
    {
        while (!isIdle())
            co_await Parked(&waiters_);
    }

private:
    // Not an aggregate: g++ 12 destroys an aggregate temporary in `co_await T{...}` twice.
    class Parked {
    public:
        explicit Parked(std::vector<std::coroutine_handle<>>* waiters) : waiters_(waiters) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { waiters_->push_back(handle); }
        void await_resume() const noexcept {}

    private:
        std::vector<std::coroutine_handle<>>* waiters_;
    };

    // In the order they came; one that finds a new run begun parks again for that one's end.
    void resumeWaiters()
    {
        for (std::coroutine_handle<> waiter : std::exchange(waiters_, {}))
            waiter.resume();
    }

    int active_ = 0;
    std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace kestrune::async
