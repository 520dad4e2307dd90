#pragma once
// The provider kinds. A provider is a named object at namespace scope whose address is its
// identity; its state lives in a ProviderContainer. A family makes one independent provider per
// text id.
//
// Coroutine bodies (future providers, async notifiers' build) take Ref and the family id by
// value: their frames outlive the call that started them.

#include "platform/async/stream.h"
#include "platform/providers/element.h"
#include "platform/providers/family_group.h"
#include "platform/providers/notifier.h"
#include "platform/providers/ref.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace kestrune {

// Replaces one provider's (or one family's) body in one container; made by overrideWith.
struct ProviderOverride {
    const void* provider = nullptr;
    std::shared_ptr<const void> body;
};

namespace provider_detail {

// What every kind shares: a name for messages, the body, and how the container makes its element.
template <typename E>
class ProviderDecl {
public:
    using Element = E;
    using Body = typename E::Body;

    ProviderDecl(const char* name, Body body) : name_(name), body_(std::make_shared<const Body>(std::move(body))) {}
    // A copy would be a second provider sharing the body: providers are only ever referred to.
    ProviderDecl(const ProviderDecl&) = delete;
    ProviderDecl& operator=(const ProviderDecl&) = delete;

    ProviderOverride overrideWith(Body body) const { return {this, std::make_shared<const Body>(std::move(body))}; }

    const char* name() const { return name_; }
    ProviderKey key() const { return {this, QString()}; }
    std::unique_ptr<ElementBase> createElement(ProviderContainer& container,
                                               std::shared_ptr<const void> overridden) const
    {
        auto body = overridden ? std::static_pointer_cast<const Body>(overridden) : body_;
        return std::make_unique<E>(container, QString::fromUtf8(name_), std::move(body));
    }

private:
    const char* name_;
    std::shared_ptr<const Body> body_;
};

}  // namespace provider_detail

// A value made by a synchronous body; a body that throws gives its error to every reader.
template <typename T>
class Provider : public provider_detail::ProviderDecl<provider_detail::PlainElement<T>> {
public:
    using Base = provider_detail::ProviderDecl<provider_detail::PlainElement<T>>;
    using typename Base::Body;
    using FamilyBody = std::function<T(Ref&, const QString&)>;
    using Base::Base;

    // A fixed value in place of the body (start-up's database, a test's fake service).
    ProviderOverride overrideWithValue(T value) const
    {
        return this->overrideWith([value = std::move(value)](Ref&) { return value; });
    }
    static Body bind(std::shared_ptr<const FamilyBody> body, QString id)
    {
        return [body = std::move(body), id = std::move(id)](Ref& ref) { return (*body)(ref, id); };
    }
};

// An AsyncValue<T> that follows the task its body returns.
template <typename T>
class FutureProvider : public provider_detail::ProviderDecl<provider_detail::FutureElement<T>> {
public:
    using Base = provider_detail::ProviderDecl<provider_detail::FutureElement<T>>;
    using typename Base::Body;
    using FamilyBody = std::function<QCoro::Task<T>(Ref, QString)>;
    using Base::Base;

    static Body bind(std::shared_ptr<const FamilyBody> body, QString id)
    {
        return [body = std::move(body), id = std::move(id)](Ref ref) { return (*body)(std::move(ref), id); };
    }
};

// An AsyncValue<T> that follows the stream its body returns (last data, or error; the stream
// stays open after an error). The subscription ends with the build.
template <typename T>
class StreamProvider : public provider_detail::ProviderDecl<provider_detail::StreamElement<T>> {
public:
    using Base = provider_detail::ProviderDecl<provider_detail::StreamElement<T>>;
    using typename Base::Body;
    using FamilyBody = std::function<Stream<T>(Ref&, const QString&)>;
    using Base::Base;

    static Body bind(std::shared_ptr<const FamilyBody> body, QString id)
    {
        return [body = std::move(body), id = std::move(id)](Ref& ref) { return (*body)(ref, id); };
    }
};

// A value that can be set through its notifier (a StateController<T>); the body gives the
// initial value, again after every rebuild.
template <typename T>
class StateProvider : public provider_detail::ProviderDecl<provider_detail::StateElement<T>> {
public:
    using Base = provider_detail::ProviderDecl<provider_detail::StateElement<T>>;
    using typename Base::Body;
    using FamilyBody = std::function<T(Ref&, const QString&)>;
    using Base::Base;

    ProviderOverride overrideWithValue(T value) const
    {
        return this->overrideWith([value = std::move(value)](Ref&) { return value; });
    }
    static Body bind(std::shared_ptr<const FamilyBody> body, QString id)
    {
        return [body = std::move(body), id = std::move(id)](Ref& ref) { return (*body)(ref, id); };
    }
};

// The state of a notifier N (a Notifier<S>); the body makes the notifier.
template <typename N>
class NotifierProvider : public provider_detail::ProviderDecl<provider_detail::NotifierElement<N>> {
public:
    using Base = provider_detail::ProviderDecl<provider_detail::NotifierElement<N>>;
    using typename Base::Body;
    using FamilyBody = std::function<std::shared_ptr<N>(const QString&)>;
    using Base::Base;
    explicit NotifierProvider(const char* name) : Base(name, [] { return std::make_shared<N>(); }) {}

    static Body bind(std::shared_ptr<const FamilyBody> body, QString id)
    {
        return [body = std::move(body), id = std::move(id)] { return (*body)(id); };
    }
};

// The AsyncValue state of an asynchronous notifier N (an AsyncNotifier<T>); the body makes the
// notifier.
template <typename N>
class AsyncNotifierProvider : public provider_detail::ProviderDecl<provider_detail::AsyncNotifierElement<N>> {
public:
    using Base = provider_detail::ProviderDecl<provider_detail::AsyncNotifierElement<N>>;
    using typename Base::Body;
    using FamilyBody = std::function<std::shared_ptr<N>(const QString&)>;
    using Base::Base;
    explicit AsyncNotifierProvider(const char* name) : Base(name, [] { return std::make_shared<N>(); }) {}

    static Body bind(std::shared_ptr<const FamilyBody> body, QString id)
    {
        return [body = std::move(body), id = std::move(id)] { return (*body)(id); };
    }
};

template <typename P>
class Family;

// One member of a family: a provider keyed by the family and the id. Cheap to make anew each time.
template <typename P>
class FamilyMember {
public:
    using Element = typename P::Element;

    FamilyMember(const Family<P>* family, QString id) : family_(family), id_(std::move(id)) {}

    const QString& id() const { return id_; }
    provider_detail::ProviderKey key() const { return {family_, id_}; }
    std::unique_ptr<provider_detail::ElementBase> createElement(ProviderContainer& container,
                                                                std::shared_ptr<const void> overridden) const
    {
        auto body = overridden ? std::static_pointer_cast<const typename P::FamilyBody>(overridden) : family_->body();
        return std::make_unique<Element>(container, QString::fromUtf8(family_->name()) + "(" + id_ + ")",
                                         std::make_shared<const typename P::Body>(P::bind(std::move(body), id_)));
    }

private:
    const Family<P>* family_;
    QString id_;
};

// Providers of kind P keyed by one text id, e.g. Family<FutureProvider<Summary>>. Each member has
// its own state, dependencies and invalidation; an override replaces the body of all members.
template <typename P>
class Family {
public:
    using Body = typename P::FamilyBody;

    Family(const char* name, Body body) : name_(name), body_(std::make_shared<const Body>(std::move(body))) {}
    // A family that joins `group` (family_group.h).
    Family(const char* name, Body body, const FamilyGroup& group) : Family(name, std::move(body)) { group.join(this); }
    Family(const Family&) = delete;
    Family& operator=(const Family&) = delete;

    FamilyMember<P> operator()(QString id) const { return FamilyMember<P>(this, std::move(id)); }
    ProviderOverride overrideWith(Body body) const { return {this, std::make_shared<const Body>(std::move(body))}; }

    const char* name() const { return name_; }
    const std::shared_ptr<const Body>& body() const { return body_; }

private:
    const char* name_;
    std::shared_ptr<const Body> body_;
};

}  // namespace kestrune
