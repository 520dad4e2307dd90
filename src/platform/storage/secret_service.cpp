#include "platform/storage/secret_service.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMap>
#include <QObject>

#include <dlfcn.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace kestrune::secret_service {

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString noObject = QStringLiteral("/");

using Attributes = QMap<QString, QString>;
using Paths = QList<QDBusObjectPath>;

// A reply or a signal being waited for; whoever delivers it resumes the waiting coroutine.
template <typename T>
struct Pending {
    std::optional<T> value;
    std::coroutine_handle<> waiter;

    void deliver(T v)
    {
        if (value)
            return;
        value = std::move(v);
        if (auto handle = std::exchange(waiter, nullptr))
            handle.resume();
    }
};

// g++ 12 destroys an aggregate temporary in `co_await T{...}` twice: a constructor, and only a
// pointer to the state, which the awaiting frame keeps alive.
template <typename T>
class PendingAwaiter {
public:
    explicit PendingAwaiter(Pending<T>* pending) : pending_(pending) {}
    bool await_ready() const noexcept { return pending_->value.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { pending_->waiter = handle; }
    void await_resume() const noexcept {}

private:
    Pending<T>* pending_;
};

QDBusConnection bus()
{
    return QDBusConnection::sessionBus();
}

// The reply to `message`, or an error reply; the bus bounds the wait with its own time-out.
QCoro::Task<QDBusMessage> call(QDBusMessage message)
{
    auto pending = std::make_shared<Pending<QDBusMessage>>();
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(message));
    // The watcher and its handler hold the state: the reply may come after the caller gave up.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [pending](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        pending->deliver(done->reply());
    });
    co_await PendingAwaiter<QDBusMessage>(pending.get());
    co_return *pending->value;
}

QDBusMessage serviceCall(const QString& method)
{
    return QDBusMessage::createMethodCall(serviceName, servicePath, serviceInterface, method);
}

bool failed(const QDBusMessage& reply)
{
    return reply.type() != QDBusMessage::ReplyMessage;
}

// Items matching `attributes`: the readable ones and the locked ones.
struct Found {
    Paths unlocked;
    Paths locked;
};

QCoro::Task<std::optional<Found>> search(Attributes attributes)
{
    QDBusMessage message = serviceCall(QStringLiteral("SearchItems"));
    message << QVariant::fromValue(attributes);
    const QDBusMessage reply = co_await call(std::move(message));
    if (failed(reply) || reply.arguments().size() < 2)
        co_return std::nullopt;
    co_return Found{qdbus_cast<Paths>(reply.arguments().at(0)), qdbus_cast<Paths>(reply.arguments().at(1))};
}

// The default collection, when it is locked; nothing when it is not (or there is none); an error
// reply makes it unknown, which is nothing in `known`.
struct DefaultCollection {
    bool known = false;
    std::optional<QDBusObjectPath> locked;
};

QCoro::Task<DefaultCollection> lockedDefaultCollection()
{
    QDBusMessage alias = serviceCall(QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusMessage aliasReply = co_await call(std::move(alias));
    if (failed(aliasReply) || aliasReply.arguments().isEmpty())
        co_return DefaultCollection{};
    const QDBusObjectPath path = qdbus_cast<QDBusObjectPath>(aliasReply.arguments().at(0));
    if (path.path().isEmpty() || path.path() == noObject)
        co_return DefaultCollection{.known = true, .locked = std::nullopt};

    QDBusMessage get = QDBusMessage::createMethodCall(
        serviceName, path.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << collectionInterface << QStringLiteral("Locked");
    const QDBusMessage lockedReply = co_await call(std::move(get));
    if (failed(lockedReply) || lockedReply.arguments().isEmpty())
        co_return DefaultCollection{};
    const bool locked = qdbus_cast<QDBusVariant>(lockedReply.arguments().at(0)).variant().toBool();
    co_return DefaultCollection{.known = true, .locked = locked ? std::optional(path) : std::nullopt};
}

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<Paths>();
        return true;
    }();
    Q_UNUSED(registered);
}

KeychainAnswer answer(KeychainAnswer::Kind kind, QString detail = {})
{
    return KeychainAnswer{.kind = kind, .text = {}, .detail = std::move(detail)};
}

// Receives a prompt's Completed signal (the bus delivers signals to slots only).
class PromptListener : public QObject {
    Q_OBJECT
public:
    explicit PromptListener(std::shared_ptr<Pending<bool>> dismissed) : dismissed_(std::move(dismissed)) {}

public slots:
    void completed(bool dismissed, const QDBusVariant&)
    {
        deleteLater();
        dismissed_->deliver(dismissed);
    }

private:
    std::shared_ptr<Pending<bool>> dismissed_;
};

// Shows the prompt at `prompt` and waits until it ends; true when it was dismissed.
QCoro::Task<bool> runPrompt(QString prompt)
{
    auto dismissed = std::make_shared<Pending<bool>>();
    auto* listener = new PromptListener(dismissed);
    // Listening before the prompt is shown: it may end at once, with no prompter to show it.
    if (!bus().connect(serviceName, prompt, promptInterface, QStringLiteral("Completed"), listener,
                       SLOT(completed(bool, QDBusVariant)))) {
        delete listener;
        co_return true;
    }
    QDBusMessage show = QDBusMessage::createMethodCall(serviceName, prompt, promptInterface, QStringLiteral("Prompt"));
    show << QString();
    const QDBusMessage shown = co_await call(std::move(show));
    if (failed(shown)) {
        listener->deleteLater();
        co_return true;
    }
    co_await PendingAwaiter<bool>(dismissed.get());
    co_return *dismissed->value;
}

}  // namespace

QCoro::Task<KeychainPresence> presence(QString service, QString key)
{
    registerTypes();
    if (!bus().isConnected())
        co_return KeychainPresence::unreachable;
    Attributes attributes;
    attributes.insert(QStringLiteral("user"), key);
    attributes.insert(QStringLiteral("server"), service);
    const std::optional<Found> found = co_await search(std::move(attributes));
    if (!found)
        co_return KeychainPresence::unreachable;
    if (!found->locked.isEmpty())
        co_return KeychainPresence::locked;
    if (!found->unlocked.isEmpty())
        co_return KeychainPresence::present;
    // A service may hide a locked collection's items even from a search: where new items go
    // being locked, nothing can be said to be absent.
    const DefaultCollection collection = co_await lockedDefaultCollection();
    if (!collection.known)
        co_return KeychainPresence::unreachable;
    co_return collection.locked ? KeychainPresence::locked : KeychainPresence::absent;
}

QCoro::Task<KeychainAnswer> unlock(QString service)
{
    registerTypes();
    if (!bus().isConnected())
        co_return answer(KeychainAnswer::Kind::failed, QStringLiteral("no session bus"));
    Attributes attributes;
    attributes.insert(QStringLiteral("server"), service);
    const std::optional<Found> found = co_await search(std::move(attributes));
    const DefaultCollection collection = co_await lockedDefaultCollection();
    if (!found || !collection.known)
        co_return answer(KeychainAnswer::Kind::failed, QStringLiteral("the Secret Service did not answer"));
    Paths targets = found->locked;
    if (collection.locked)
        targets << *collection.locked;
    if (targets.isEmpty())
        co_return answer(KeychainAnswer::Kind::done);

    QDBusMessage request = serviceCall(QStringLiteral("Unlock"));
    request << QVariant::fromValue(targets);
    const QDBusMessage reply = co_await call(std::move(request));
    if (failed(reply) || reply.arguments().size() < 2)
        co_return answer(KeychainAnswer::Kind::failed, reply.errorMessage());
    const QString prompt = qdbus_cast<QDBusObjectPath>(reply.arguments().at(1)).path();
    if (prompt.isEmpty() || prompt == noObject) {
        const bool all = qdbus_cast<Paths>(reply.arguments().at(0)).size() == targets.size();
        co_return answer(all ? KeychainAnswer::Kind::done : KeychainAnswer::Kind::locked);
    }
    const bool dismissed = co_await runPrompt(prompt);
    co_return answer(dismissed ? KeychainAnswer::Kind::locked : KeychainAnswer::Kind::done);
}

void dropSession()
{
    // Only a libsecret that is loaded already (qtkeychain loads it at its first job) holds one.
    void* library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!library)
        return;
    using Disconnect = void (*)();
    if (auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "secret_service_disconnect")))
        disconnect();
    dlclose(library);
}

}  // namespace kestrune::secret_service

#include "secret_service.moc"
