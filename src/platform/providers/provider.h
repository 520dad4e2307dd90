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

// A kind whose body reads through `Ref&` and gives a V (plain, state, stream); a family member's
// body is the family's with its id.
template <typename E, typename V>
class RefBodyDecl : public ProviderDecl<E> {
public:
    using typename ProviderDecl<E>::Body;
    using FamilyBody = std::function<V(Ref&, const QString&)>;
    using ProviderDecl<E>::ProviderDecl;

    static Body bind(std::shared_ptr<const FamilyBody> body, QString id)
    {
        return [body = std::move(body), id = std::move(id)](Ref& ref) { return (*body)(ref, id); };
    }
};

// A RefBodyDecl of a plain value, which a fixed value can stand in for.
template <typename E, typename T>
class ValueBodyDecl : public RefBodyDecl<E, T> {
public:
    using RefBodyDecl<E, T>::RefBodyDecl;

    // A fixed value in place of the body (start-up's database, a test's fake service).
    ProviderOverride overrideWithValue(T value) const
    {
        return this->overrideWith([value = std::move(value)](Ref&) { return value; });
    }
};

// A kind whose body makes a notifier N; without one given, N's default.
template <typename E, typename N>
class NotifierDecl : public ProviderDecl<E> {
public:
    using typename ProviderDecl<E>::Body;
    using FamilyBody = std::function<std::shared_ptr<N>(const QString&)>;
    using ProviderDecl<E>::ProviderDecl;
    explicit NotifierDecl(const char* name) : ProviderDecl<E>(name, [] { return std::make_shared<N>(); }) {}

    static Body bind(std::shared_ptr<const FamilyBody> body, QString id)
    {
        return [body = std::move(body), id = std::move(id)] { return (*body)(id); };
    }
};

}  // namespace provider_detail

// A value made by a synchronous body; a body that throws gives its error to every reader.
template <typename T>
class Provider : public provider_detail::ValueBodyDecl<provider_detail::PlainElement<T>, T> {
public:
    using provider_detail::ValueBodyDecl<provider_detail::PlainElement<T>, T>::ValueBodyDecl;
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
class StreamProvider : public provider_detail::RefBodyDecl<provider_detail::StreamElement<T>, Stream<T>> {
public:
    using provider_detail::RefBodyDecl<provider_detail::StreamElement<T>, Stream<T>>::RefBodyDecl;
};

// A value that can be set through its notifier (a StateController<T>); the body gives the
// initial value, again after every rebuild.
template <typename T>
class StateProvider : public provider_detail::ValueBodyDecl<provider_detail::StateElement<T>, T> {
public:
    using provider_detail::ValueBodyDecl<provider_detail::StateElement<T>, T>::ValueBodyDecl;
};

// The state of a notifier N (a Notifier<S>); the body makes the notifier.
template <typename N>
class NotifierProvider : public provider_detail::NotifierDecl<provider_detail::NotifierElement<N>, N> {
public:
    using provider_detail::NotifierDecl<provider_detail::NotifierElement<N>, N>::NotifierDecl;
};

// The AsyncValue state of an asynchronous notifier N (an AsyncNotifier<T>); the body makes the
// notifier.
template <typename N>
class AsyncNotifierProvider : public provider_detail::NotifierDecl<provider_detail::AsyncNotifierElement<N>, N> {
public:
    using provider_detail::NotifierDecl<provider_detail::AsyncNotifierElement<N>, N>::NotifierDecl;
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
