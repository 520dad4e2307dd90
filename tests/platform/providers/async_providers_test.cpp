// Future, stream and asynchronous-notifier providers: their AsyncValue states, reloads that keep
// the previous value, late completions, awaiting, subscriptions and disposal.
#include "failure.h"
#include "gate.h"
#include "platform/async/task.h"
#include "platform/providers/providers.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace kestrune;
using kestrune::test::failure;
using kestrune::test::Gate;

namespace {

// A readable trace of the states a listener saw: "loading", "loading(1)", "data(2)", "error(x;1)".
template <typename T>
QString describe(const AsyncValue<T>& v)
{
    // Both current data and a kept previous value count as hasValue, so the number is taken once
    // here and each branch below only decides how to wrap it. QString::number limits this to
    // numeric states. A value of 0 still gives the non-empty text "0", so an empty string reliably
    // means that there is no value.
    const QString kept = v.hasValue() ? QString::number(*v.valueOrPrevious()) : QString();
    if (v.hasData())
        return "data(" + kept + ")";
    // A failed reload carries two facts, the message and the value that survived it:
    // "error(offline;1)" after data 1, but "error(offline)" when nothing had loaded before.
    if (v.hasError())
        return "error(" + v.errorText() + (kept.isEmpty() ? "" : ";" + kept) + ")";
    return kept.isEmpty() ? "loading" : "loading(" + kept + ")";
}

// The listener writes through a reference, so the list must outlive the subscription; the tests
// declare it first. The state present at the time of subscribing is not recorded, which is why the
// expected traces begin with the first change rather than with the initial "loading".
template <typename P>
Subscription trace(ProviderContainer& container, const P& provider, QStringList& seen)
{
    return container.listen(provider, [&seen](const auto& v) { seen << describe(v); });
}

// A body that awaits gate n on its n-th build, so the test decides when each build completes.
struct GatedBody {
    // One gate for each build, in build order. A fifth build would make at() throw inside the
    // coroutine and show up as an error state instead of waiting.
    std::vector<Gate<int>> gates = std::vector<Gate<int>>(4);
    int builds = 0;
    // Keeps its Ref across the await, as real bodies do, so a stale build is told by the Ref's
    // build having ended and not merely by nobody holding it.
    QCoro::Task<int> next(Ref ref)
    {
        // The counter moves before the coroutine suspends, so it counts builds started, not builds
        // finished. The gate is copied into the coroutine frame, and the copy still answers to
        // open() and fail() called on the element in the vector.
        Gate<int> gate = gates.at(builds++);
        const int value = co_await gate.wait();
        (void)ref;
        co_return value;
    }
    std::function<QCoro::Task<int>(Ref)> body()
    {
        // The lambda holds a plain pointer to this object, so a GatedBody has to be declared
        // before the provider and container that use it, and must not be moved afterwards.
        return [this](Ref ref) { return next(std::move(ref)); };
    }
};

}  // namespace

// Walks one listened provider through three builds: the first gives 1, the second fails, the third
// gives 3. Since a listener is present, each invalidate starts the next build at once, so the next
// gate already has a waiter when the test opens it.
TEST(FutureProvider, LoadsThenKeepsThePreviousValueWhileReloadingAndAfterAFailure)
{
    GatedBody gated;
    const FutureProvider<int> countProvider{"countProvider", gated.body()};
    ProviderContainer container;
    QStringList seen;
    auto sub = trace(container, countProvider, seen);

    EXPECT_EQ(describe(container.read(countProvider)), "loading");
    gated.gates[0].open(1);
    EXPECT_EQ(describe(container.read(countProvider)), "data(1)");

    container.invalidate(countProvider);
    const auto reloading = container.read(countProvider);
    EXPECT_TRUE(reloading.isRefreshing());
    EXPECT_EQ(reloading.valueOrPrevious(), 1);

    gated.gates[1].fail(failure("offline"));
    const auto failed = container.read(countProvider);
    EXPECT_TRUE(failed.hasError());
    EXPECT_EQ(failed.errorText(), "offline");
    EXPECT_EQ(failed.valueOrPrevious(), 1);

    // The state being replaced is now an error, not data. The 1 it kept is handed on again, so the
    // trace shows a second "loading(1)" instead of a bare "loading".
    container.invalidate(countProvider);
    gated.gates[2].open(3);
    EXPECT_EQ(seen, (QStringList{"data(1)", "loading(1)", "error(offline;1)", "loading(1)", "data(3)"}));
}

TEST(FutureProvider, ABodyThatThrowsBeforeItsFirstAwaitIsAnErrorValue)
{
    // Without a co_await or co_return this lambda is an ordinary function, not a coroutine. The
    // exception therefore leaves the call itself before any task exists, a different path from a
    // task that fails later, and it must end in the same error state.
    const FutureProvider<int> brokenProvider{
        "brokenProvider", [](Ref) -> QCoro::Task<int> { throw std::runtime_error("bad configuration"); }};
    ProviderContainer container;
    const auto value = container.read(brokenProvider);
    EXPECT_TRUE(value.hasError());
    EXPECT_EQ(value.errorText(), "bad configuration");
    EXPECT_THROW(async::waitFor(container.future(brokenProvider)), std::runtime_error);
}

// Two builds overlap and only the newer one may set the state, whichever finishes first. In the
// first case the old result 1 arrives while the new build is waiting and the state stays
// "loading"; in the second it arrives after data(2) and must not overwrite it.
TEST(FutureProvider, ALateCompletionOfAnEndedBuildIsDropped)
{
    struct Case {
        const char* name;
        bool oldFinishesFirst;
    };
    for (const auto& c : {Case{"old build finishes first", true}, Case{"old build finishes last", false}}) {
        SCOPED_TRACE(c.name);
        GatedBody gated;
        const FutureProvider<int> valueProvider{"valueProvider", gated.body()};
        ProviderContainer container;
        QStringList seen;
        auto sub = trace(container, valueProvider, seen);

        container.invalidate(valueProvider);  // the first build is still waiting
        // The rest of the case depends on gate 1 belonging to the second build, so there is no
        // point in going on if the invalidate did not start one.
        ASSERT_EQ(gated.builds, 2);
        if (c.oldFinishesFirst) {
            gated.gates[0].open(1);
            EXPECT_EQ(describe(container.read(valueProvider)), "loading");
            gated.gates[1].open(2);
        } else {
            gated.gates[1].open(2);
            gated.gates[0].open(1);
        }
        EXPECT_EQ(describe(container.read(valueProvider)), "data(2)");
        // The single "loading" comes from the restart. Listeners are told of it although the state
        // reads the same as before, and the dropped 1 leaves no entry in either order.
        EXPECT_EQ(seen, (QStringList{"loading", "data(2)"}));
    }
}

TEST(FutureProvider, ACompletionAfterTheContainerIsGoneIsDroppedAndAwaitersFail)
{
    GatedBody gated;
    const FutureProvider<int> valueProvider{"valueProvider", gated.body()};
    auto container = std::make_unique<ProviderContainer>();
    // Asking for the future starts the build without a listener. The task is held outside the
    // container, so it can still be awaited once the container has been destroyed, and it must
    // then fail rather than hang.
    auto pending = container->future(valueProvider);
    container.reset();
    EXPECT_THROW(async::waitFor(std::move(pending)), ProviderDisposedError);
    gated.gates[0].open(1);  // reaches no state; the sanitizers watch this
}

TEST(FutureProvider, ACompletionArrivingThroughTheEventLoopIsAwaited)
{
    Gate<int> gate;
    const FutureProvider<int> answerProvider{"answerProvider",
                                             [gate](Ref) -> QCoro::Task<int> { co_return co_await gate.wait() * 2; }};
    ProviderContainer container;
    // A zero timer fires only once the event loop runs, so the gate is still shut when waitFor
    // begins. Both lambdas hold copies of the same gate, and 21 passed in here comes out doubled
    // as 42.
    QTimer::singleShot(0, [gate]() mutable { gate.open(21); });
    EXPECT_EQ(async::waitFor(container.future(answerProvider)), 42);
    EXPECT_EQ(container.read(answerProvider).valueOrPrevious(), 42);
}

// The summary awaits another provider's future, so two changes of the inner provider have to be
// told apart: settling from loading to data just resumes the waiting summary, while starting over
// makes the summary start over too.
TEST(FutureProvider, AwaitingAnotherFutureRebuildsOnlyWhenItStartsOver)
{
    GatedBody gated;
    // The id is ignored, so gates are used up in build order whatever member is built. That works
    // here because only "r1" is used: gate 0 is its first build and gate 1 the one after the
    // invalidate.
    const Family<FutureProvider<int>> commitsProvider{
        "commitsProvider", [&gated](Ref ref, QString) { return gated.next(std::move(ref)); }};
    int summaryBuilds = 0;
    const Family<FutureProvider<int>> summaryProvider{"summaryProvider", [&](Ref ref, QString id) -> QCoro::Task<int> {
                                                          ++summaryBuilds;
                                                          // If the inner build fails, the await throws here
                                                          // and the multiplication is skipped, so the summary
                                                          // takes over the inner error.
                                                          const int commits =
                                                              co_await ref.watchFuture(commitsProvider(id));
                                                          co_return commits * 10;
                                                      }};
    ProviderContainer container;
    QStringList seen;
    auto sub = trace(container, summaryProvider("r1"), seen);

    gated.gates[0].open(3);
    EXPECT_EQ(describe(container.read(summaryProvider("r1"))), "data(30)");
    EXPECT_EQ(summaryBuilds, 1);  // the awaited value settling does not start the summary over

    container.invalidate(commitsProvider("r1"));
    gated.gates[1].fail(failure("query failed"));
    // The kept 30 is the summary's own last value, not the 3 that the inner provider had.
    EXPECT_EQ(describe(container.read(summaryProvider("r1"))), "error(query failed;30)");
    EXPECT_EQ(summaryBuilds, 2);
    EXPECT_EQ(seen, (QStringList{"data(30)", "loading(30)", "error(query failed;30)"}));
}

TEST(StreamProvider, FollowsItsStreamAndCancelsItWhenRebuiltOrDisposed)
{
    std::vector<std::shared_ptr<StreamSource<int>>> sources{StreamSource<int>::create(), StreamSource<int>::create()};
    int builds = 0;
    // Each build takes the next source, so the listener counts show which build is subscribed. The
    // counter and the sources are captured by reference and live outside the container's scope.
    const StreamProvider<int> liveProvider{"liveProvider", [&](Ref&) { return sources.at(builds++)->stream(); }};
    QStringList seen;
    {
        // The container gets a scope of its own so that the listener count of the second source
        // can be checked after disposal.
        ProviderContainer container;
        auto sub = trace(container, liveProvider, seen);
        EXPECT_EQ(describe(container.read(liveProvider)), "loading");
        EXPECT_EQ(sources[0]->listenerCount(), 1);

        sources[0]->add(1);
        sources[0]->addError(failure("row unreadable"));
        sources[0]->add(2);  // the stream stays open after an error

        container.invalidate(liveProvider);
        EXPECT_EQ(sources[0]->listenerCount(), 0);
        EXPECT_EQ(sources[1]->listenerCount(), 1);
        sources[0]->add(99);  // no longer followed
        sources[1]->add(3);
        EXPECT_EQ(describe(container.read(liveProvider)), "data(3)");
    }
    EXPECT_EQ(sources[1]->listenerCount(), 0);
    EXPECT_EQ(seen, (QStringList{"data(1)", "error(row unreadable;1)", "data(2)", "loading(2)", "data(3)"}));
}

// Without a listener, invalidate does two things at different times: the old subscription ends
// immediately, while the new build waits for a read. In between nothing is followed, so the 2
// added then is lost and the kept value is still 1.
TEST(StreamProvider, AnInvalidatedStreamNobodyListensToIsLeftAtOnce)
{
    auto first = StreamSource<int>::create();
    auto second = StreamSource<int>::create();
    int builds = 0;
    const StreamProvider<int> liveProvider{"liveProvider",
                                           [&](Ref&) { return (builds++ == 0 ? first : second)->stream(); }};
    ProviderContainer container;
    container.read(liveProvider);
    first->add(1);
    container.invalidate(liveProvider);  // rebuilt only on the next read
    EXPECT_EQ(first->listenerCount(), 0);
    first->add(2);
    EXPECT_EQ(builds, 1);
    // This read runs the second build. Its source has sent nothing yet, so the state is loading
    // with the old 1 kept.
    const auto reloading = container.read(liveProvider);
    EXPECT_TRUE(reloading.isRefreshing());
    EXPECT_EQ(reloading.valueOrPrevious(), 1);
    EXPECT_EQ(second->listenerCount(), 1);
}

TEST(StreamProvider, ANewWatchedStateSubscribesToANewStream)
{
    std::map<QString, std::shared_ptr<StreamSource<int>>> tables{{"w1", StreamSource<int>::create(true)},
                                                                 {"w2", StreamSource<int>::create(true)}};
    // These values are added before anyone subscribes, and the test relies on sources created with
    // true handing them to a later listener. That is why a switch of table goes straight to
    // data(10) or data(20) without a loading entry between.
    tables["w1"]->add(10);
    tables["w2"]->add(20);
    const StateProvider<std::optional<QString>> selectedProvider{"selectedProvider",
                                                                 [](Ref&) { return std::optional<QString>(); }};
    const StreamProvider<int> rowsProvider{"rowsProvider", [&](Ref& ref) {
                                               const auto selected = ref.watch(selectedProvider);
                                               if (!selected) {
                                                   auto none = StreamSource<int>::create(true);
                                                   none->add(0);
                                                   return none->stream();
                                               }
                                               return tables.at(*selected)->stream();
                                           }};
    ProviderContainer container;
    QStringList seen;
    auto sub = trace(container, rowsProvider, seen);
    EXPECT_EQ(describe(container.read(rowsProvider)), "data(0)");

    // Setting the watched selection ends the current build and its subscription, then runs the
    // body again with the new table. The later 11 arrives through that same subscription without
    // another build.
    container.notifier(selectedProvider)->set(QString("w1"));
    tables["w1"]->add(11);
    container.notifier(selectedProvider)->set(QString("w2"));
    EXPECT_EQ(tables["w1"]->listenerCount(), 0);
    EXPECT_EQ(tables["w2"]->listenerCount(), 1);
    EXPECT_EQ(seen, (QStringList{"data(10)", "data(11)", "data(20)"}));
}

namespace {

struct Session {
    QString token;
};

// A sign-in state in the shape screens use: loaded asynchronously, then changed by methods.
class SessionNotifier : public AsyncNotifier<int> {
public:
    explicit SessionNotifier(std::shared_ptr<Gate<int>> stored) : stored_(std::move(stored)) {}
    QCoro::Task<int> build(Ref) override { co_return co_await stored_->wait(); }

    // The gate is taken by value because the coroutine outlives the call expression; the caller's
    // copy still opens it. The gate's result is ignored, and it is the user argument that becomes
    // the state.
    QCoro::Task<> signIn(Gate<int> write, int user)
    {
        // The container may drop the notifier while the write is pending. This handle keeps the
        // object alive until the coroutine ends, so the calls after the await still have a valid
        // this.
        auto keep = keepAlive();
        // The previous value stays available while the write runs, so a screen that asks hasValue
        // does not take a signed-in user for a signed-out one.
        setLoading();
        try {
            co_await write.wait();
            setData(user);
        } catch (...) {
            setError(std::current_exception());
        }
    }
    void signOut() { setData(0); }

private:
    std::shared_ptr<Gate<int>> stored_;
};

}  // namespace

// The router's first build happens while the session is loading and is not heard. Six session
// changes follow, each rebuilding it once: seven builds and six routes. Reloading and failing keep
// user 7, so the route stays "/" until signOut sets 0. Equal routes are reported again, not
// merged.
TEST(AsyncNotifierProvider, GoesFromLoadingToDataOrErrorAndItsWatchersFollow)
{
    auto stored = std::make_shared<Gate<int>>();
    const AsyncNotifierProvider<SessionNotifier> sessionProvider{
        "sessionProvider", [stored] { return std::make_shared<SessionNotifier>(stored); }};
    int routerBuilds = 0;
    // Like a router: rebuilt on every new sign-in state, signed in only with a value.
    const Provider<QString> routerProvider{"routerProvider", [&](Ref& ref) {
                                               ++routerBuilds;
                                               const auto session = ref.watch(sessionProvider);
                                               const bool signedIn =
                                                   session.hasValue() && *session.valueOrPrevious() > 0;
                                               return signedIn ? QString("/") : QString("/onboarding");
                                           }};
    ProviderContainer container;
    QStringList seen;
    auto sessionSub = trace(container, sessionProvider, seen);
    QStringList routes;
    auto routerSub = container.listen(routerProvider, [&](const QString& r) { routes << r; });
    EXPECT_EQ(container.read(routerProvider), "/onboarding");

    stored->open(7);  // the stored sign-in arrives
    auto notifier = container.notifier(sessionProvider);
    Gate<int> failingWrite, goodWrite;
    // The method runs up to its await during this call, so "loading(7)" is recorded before the
    // gate fails on the next line.
    auto failingSignIn = notifier->signIn(failingWrite, 8);
    failingWrite.fail(failure("keychain locked"));
    auto goodSignIn = notifier->signIn(goodWrite, 9);
    goodWrite.open(0);
    notifier->signOut();

    EXPECT_EQ(seen,
              (QStringList{"data(7)", "loading(7)", "error(keychain locked;7)", "loading(7)", "data(9)", "data(0)"}));
    EXPECT_EQ(routes, (QStringList{"/", "/", "/", "/", "/", "/onboarding"}));
    EXPECT_EQ(routerBuilds, 7);
}

TEST(AsyncNotifierProvider, ABuildThatFailsIsAnErrorStateAndTheFutureThrows)
{
    auto stored = std::make_shared<Gate<int>>();
    const AsyncNotifierProvider<SessionNotifier> sessionProvider{
        "sessionProvider", [stored] { return std::make_shared<SessionNotifier>(stored); }};
    ProviderContainer container;
    auto loaded = container.future(sessionProvider);
    EXPECT_EQ(describe(container.read(sessionProvider)), "loading");
    // Failing from the event loop means the future is already being awaited when the error
    // arrives. With no earlier value there is nothing to keep, so the final text has no part after
    // a semicolon.
    QTimer::singleShot(0, [stored] { stored->fail(failure("no secret service")); });
    EXPECT_THROW(async::waitFor(std::move(loaded)), std::runtime_error);
    EXPECT_EQ(describe(container.read(sessionProvider)), "error(no secret service)");
}

TEST(AsyncNotifierProvider, AMethodStillRunningWhenTheContainerGoesChangesNothing)
{
    auto stored = std::make_shared<Gate<int>>();
    // The gate is open before the notifier exists, so its build finishes without waiting and the
    // state is already data(1) when signIn begins.
    stored->open(1);
    const AsyncNotifierProvider<SessionNotifier> sessionProvider{
        "sessionProvider", [stored] { return std::make_shared<SessionNotifier>(stored); }};
    auto container = std::make_unique<ProviderContainer>();
    Gate<int> write;
    // A weak pointer lets the test observe the notifier's lifetime without extending it. Once the
    // container is gone, the handle taken inside signIn is what keeps it.
    std::weak_ptr<SessionNotifier> watched = container->notifier(sessionProvider);
    async::startDetached(watched.lock()->signIn(write, 5), "sign-in");
    container.reset();
    ASSERT_FALSE(watched.expired());  // the method keeps its notifier while it runs
    EXPECT_EQ(describe(watched.lock()->state()), "loading(1)");
    // The write completes after disposal, so the method runs to its end and releases its handle;
    // the notifier then goes at once.
    write.open(0);
    EXPECT_TRUE(watched.expired());
}
