#pragma once
// A stream whose events are another stream's events completed by an asynchronous step, such as
// the further reads that turn a milestone row into a milestone with its references and risks. The
// upstream is listened to only while this stream has listeners. Results come out in the order of
// the events they belong to: one that finishes after the result of a later event is dropped, so a
// listener never goes back to older data. A failing step becomes an error event.

#include "platform/async/stream.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kestrune {

namespace detail {

template <typename To, typename From>
struct CompletedStreamState {
    std::function<QCoro::Task<To>(From)> complete;
    std::weak_ptr<StreamSource<To>> source;
    Subscription upstream;
    std::shared_ptr<StreamSource<To>> self;
    quint64 issued = 0;
    quint64 delivered = 0;

    // True when the outcome of event `sequence` is still news; it then becomes the latest one.
    bool claim(quint64 sequence)
    {
        if (sequence <= delivered)
            return false;
        delivered = sequence;
        return true;
    }
};

// Parameters are copied into the frame, so the step outlives the listener that started it.
template <typename To, typename From>
QCoro::Task<> completeOne(std::shared_ptr<CompletedStreamState<To, From>> state, From value, quint64 sequence)
{
    std::exception_ptr failure;
    std::optional<To> result;
    try {
        result.emplace(co_await state->complete(std::move(value)));
    } catch (...) {
        failure = std::current_exception();
    }
    auto source = state->source.lock();
    if (!source || !state->claim(sequence))
        co_return;
    if (failure)
        source->addError(failure);
    else
        source->add(*result);
}

}  // namespace detail

template <typename To, typename From>
Stream<To> completedStream(Stream<From> upstream, std::function<QCoro::Task<To>(From)> complete)
{
    using State = detail::CompletedStreamState<To, From>;
    auto source = StreamSource<To>::create();
    auto state = std::make_shared<State>();
    state->complete = std::move(complete);
    state->source = source;
    std::weak_ptr<State> weakState = state;
    source->onFirstListener([state, upstream, weakState] {
        // While it has listeners the stream keeps itself alive, as the database's watches do.
        state->self = state->source.lock();
        state->upstream = upstream.listen(
            [weakState](const From& value) {
                if (auto s = weakState.lock())
                    detail::completeOne<To, From>(s, value, ++s->issued);
            },
            [weakState](std::exception_ptr error) {
                auto s = weakState.lock();
                if (!s)
                    return;
                auto self = s->source.lock();
                if (self && s->claim(++s->issued))
                    self->addError(std::move(error));
            });
    });
    source->onLastListenerGone([weakState] {
        if (auto s = weakState.lock()) {
            s->upstream.cancel();
            s->self.reset();
        }
    });
    return source->stream();
}

}  // namespace kestrune
