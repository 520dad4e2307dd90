#pragma once
// A stream whose events are another stream's events passed through a function. The upstream is
// listened to only while this stream has listeners. A throwing function turns that one event into
// an error event; the stream stays open.

#include "platform/async/stream.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace kestrune {

template <typename To, typename From, typename Map>
Stream<To> mapStream(Stream<From> upstream, Map map)
{
    // While it has listeners the stream keeps itself alive, as the database's watches do, so a
    // listener may drop the Stream handle and keep only its Subscription.
    struct Link {
        Subscription upstream;
        std::shared_ptr<StreamSource<To>> self;
    };
    auto source = StreamSource<To>::create();
    auto link = std::make_shared<Link>();
    std::weak_ptr<StreamSource<To>> weak = source;
    source->onFirstListener([link, upstream, map = std::move(map), weak] {
        link->self = weak.lock();
        link->upstream = upstream.listen(
            [weak, map](const From& value) {
                auto self = weak.lock();
                if (!self)
                    return;
                std::optional<To> mapped;
                try {
                    mapped.emplace(map(value));
                } catch (...) {
                    self->addError(std::current_exception());
                    return;
                }
                self->add(*mapped);
            },
            [weak](std::exception_ptr error) {
                if (auto self = weak.lock())
                    self->addError(std::move(error));
            });
    });
    // The source keeps itself alive while this hook runs.
    source->onLastListenerGone([link] {
        link->upstream.cancel();
        link->self.reset();
    });
    return source->stream();
}

// A stream that gives every listener one value at once and nothing more.
template <typename T>
Stream<T> singleValueStream(T value)
{
    auto source = StreamSource<T>::create(true);
    source->add(value);
    return source->stream();
}

}  // namespace kestrune
