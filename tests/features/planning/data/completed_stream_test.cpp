// A stream completed by an asynchronous step: results in event order, late results of older events
// dropped, failures as error events, and the upstream followed only while someone listens.
#include "features/planning/data/completed_stream.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <map>
#include <stdexcept>
#include <vector>

using namespace kestrune;

namespace {

// A step that waits until the test lets it finish.
class Gate {
public:
    // Resumes the step, which hands its result on at once.
    void release()
    {
        open_ = true;
        if (auto waiter = std::exchange(waiter_, nullptr))
            waiter.resume();
    }

    // Awaiting a gate: the compiler may copy the awaiter into the frame, so it holds a pointer
    // (and has a constructor: g++ 12 mishandles aggregate temporaries in co_await).
    class Awaiter {
    public:
        explicit Awaiter(Gate* gate) : gate_(gate) {}
        bool await_ready() const noexcept { return gate_->open_; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { gate_->waiter_ = waiter; }
        void await_resume() const noexcept {}

    private:
        Gate* gate_;
    };

private:
    bool open_ = false;
    std::coroutine_handle<> waiter_;
};

struct Fixture {
    std::shared_ptr<StreamSource<int>> upstream = StreamSource<int>::create();
    std::map<int, Gate> gates;
    std::vector<int> values;
    std::vector<QString> errors;

    Stream<int> stream()
    {
        std::function<QCoro::Task<int>(int)> complete = [this](int value) -> QCoro::Task<int> {
            co_await Gate::Awaiter(&gates[value]);
            if (value < 0)
                throw std::runtime_error("step failed");
            co_return value * 10;
        };
        return completedStream<int, int>(upstream->stream(), std::move(complete));
    }

    Subscription listen(const Stream<int>& s)
    {
        return s.listen([this](const int& v) { values.push_back(v); },
                        [this](std::exception_ptr e) {
                            try {
                                std::rethrow_exception(e);
                            } catch (const std::exception& error) {
                                errors.push_back(QString::fromUtf8(error.what()));
                            }
                        });
    }
};

}  // namespace

TEST(CompletedStream, DeliversInEventOrderAndDropsResultsOvertakenByLaterOnes)
{
    Fixture f;
    const Stream<int> stream = f.stream();
    Subscription subscription = f.listen(stream);
    EXPECT_EQ(f.upstream->listenerCount(), 1);

    f.upstream->add(1);
    f.upstream->add(2);
    f.gates[2].release();
    EXPECT_EQ(f.values, std::vector<int>{20});
    f.gates[1].release();  // older than what was delivered: dropped
    EXPECT_EQ(f.values, std::vector<int>{20});

    f.upstream->add(3);
    f.upstream->add(4);
    f.gates[3].release();
    f.gates[4].release();
    EXPECT_EQ(f.values, (std::vector<int>{20, 30, 40}));

    f.upstream->add(-1);
    f.gates[-1].release();
    EXPECT_EQ(f.errors, std::vector<QString>{"step failed"});
    f.upstream->addError(std::make_exception_ptr(std::runtime_error("upstream failed")));
    EXPECT_EQ(f.errors, (std::vector<QString>{"step failed", "upstream failed"}));

    // Without listeners the upstream is let go; a step still running then delivers nothing.
    f.upstream->add(5);
    subscription.cancel();
    EXPECT_EQ(f.upstream->listenerCount(), 0);
    f.gates[5].release();
    EXPECT_EQ(f.values, (std::vector<int>{20, 30, 40}));

    // Listening again follows the upstream again.
    Subscription again = f.listen(stream);
    f.upstream->add(6);
    f.gates[6].release();
    EXPECT_EQ(f.values, (std::vector<int>{20, 30, 40, 60}));
}
