// The keychain store is exercised in child processes: one without any secret service (it must
// fail on its own, quickly, and leave no file behind), some against a real secret service in a
// private session bus (kept across restarts; locked, stopped, frozen, restarted and reset on
// purpose), and one against a service that never answers (the time-out must end the call).
// Cases named DISABLED_ run only in such a child.

#include "platform/async/task.h"
#include "platform/storage/keychain_secure_store.h"
#include "support/child_process.h"
#include "support/keychain_sandbox.h"
#include "support/keyring_prompter.h"
#include "support/secret_service_session.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>
#include <gtest/gtest.h>

#include <link.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using kestrune::KeychainSecureStore;
using kestrune::SecureStoreError;
// Qualified: an unqualified call also finds QCoro::waitFor by argument lookup.
namespace async = kestrune::async;
using kestrune::test::KeychainSandbox;

namespace {

// Generous: a bound against a hung child, not a measure of speed.
constexpr auto childLimit = 120s;

const char* const secretVariable = "KESTRUNE_KEYCHAIN_SECRET";
const char* const serviceVariable = "KESTRUNE_KEYCHAIN_SERVICE";

QString childSecret()
{
    return qEnvironmentVariable(secretVariable);
}

// A service name of its own per run, so that nothing can meet items of an earlier run.
QString childService()
{
    return qEnvironmentVariable(serviceVariable);
}

// Runs `call` and returns the SecureStoreError's message; fails the test when it does not raise.
QString failureOf(const std::function<QCoro::Task<>()>& call)
{
    try {
        async::waitFor(call());
    } catch (const SecureStoreError& e) {
        return QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a SecureStoreError: " << e.what();
        return {};
    }
    ADD_FAILURE() << "expected the call to fail";
    return {};
}

QString describe(const kestrune::test::ChildRun& run)
{
    return QStringLiteral("finished=%1 exit=%2\n%3")
        .arg(run.finished ? "yes" : "no (killed)")
        .arg(run.exitCode)
        .arg(run.output);
}

struct Sandboxed {
    KeychainSandbox sandbox;
    QString secret = QStringLiteral("sk-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString service = QStringLiteral("KestruneTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    QProcessEnvironment environment() const
    {
        auto environment = sandbox.environment();
        environment.insert(secretVariable, secret);
        environment.insert(serviceVariable, service);
        return environment;
    }
};

}  // namespace

// ---- without a secret service ------------------------------------------------------------------

TEST(KeychainChild, DISABLED_EveryCallFailsOnItsOwn)
{
    if (!KeychainSandbox::insideSandbox())
        GTEST_SKIP() << "runs only in a sandboxed child";
    // A time-out far beyond the child's bound: a failure must come from the store, not the clock.
    KeychainSecureStore store(childService(), 600s);
    const QString secret = childSecret();

    const QString messages[] = {
        failureOf([&]() -> QCoro::Task<> { co_await store.write("github_token", secret); }),
        failureOf([&]() -> QCoro::Task<> { co_await store.read("github_token"); }),
        failureOf([&]() -> QCoro::Task<> { co_await store.remove("github_token"); }),
    };
    const char* operations[] = {"write", "read", "delete"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(operations[i]);
        EXPECT_TRUE(messages[i].startsWith(QStringLiteral("Keychain %1 of github_token failed: ").arg(operations[i])))
            << messages[i].toStdString();
        EXPECT_FALSE(messages[i].contains(secret)) << "message carries the value";
    }
}

namespace {

// The file names of the shared objects loaded in this process.
QSet<QString> loadedObjects()
{
    QSet<QString> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && *info->dlpi_name) {
                const QString path = QString::fromLocal8Bit(info->dlpi_name);
                static_cast<QSet<QString>*>(data)->insert(QFileInfo(path).fileName());
            }
            return 0;
        },
        &names);
    return names;
}

bool anyNamed(const QSet<QString>& names, const char* part)
{
    return std::any_of(names.begin(), names.end(),
                       [part](const QString& name) { return name.contains(QLatin1String(part)); });
}

const char* const preloadVariable = "KESTRUNE_KEYCHAIN_PRELOAD";

}  // namespace

// The keychain's first job (which fails here, with no service) loads the Secret Service library,
// unless it was preloaded: then the job loads none of it again.
TEST(KeychainChild, DISABLED_FirstJobLoadsTheBackendUnlessPreloaded)
{
    if (!KeychainSandbox::insideSandbox())
        GTEST_SKIP() << "runs only in a sandboxed child";
    const QSet<QString> before = loadedObjects();
    const bool preload = qEnvironmentVariableIsSet(preloadVariable);
    if (preload)
        kestrune::preloadKeychainBackend();
    const QSet<QString> preloaded = loadedObjects() - before;

    KeychainSecureStore store(childService(), 600s);
    failureOf([&]() -> QCoro::Task<> { co_await store.read("github_token"); });
    const QSet<QString> loadedByTheJob = loadedObjects() - before - preloaded;

    const auto names = [](const QSet<QString>& set) { return QStringList(set.values()).join(", ").toStdString(); };
    EXPECT_EQ(anyNamed(preloaded, "libsecret-1.so"), preload) << names(preloaded);
    EXPECT_EQ(anyNamed(loadedByTheJob, "libsecret-1.so"), !preload) << names(loadedByTheJob);
}

TEST(KeychainSecureStore, ThePreloadedBackendIsTheOneItsFirstJobLoads)
{
    for (const bool preload : {false, true}) {
        SCOPED_TRACE(preload ? "preloaded" : "not preloaded");
        Sandboxed child;
        ASSERT_TRUE(child.sandbox.isValid());
        auto environment = child.environment();
        if (preload)
            environment.insert(preloadVariable, "1");
        const auto run = kestrune::test::runChild(
            kestrune::test::testBinary(),
            kestrune::test::childTestArguments("KeychainChild.DISABLED_FirstJobLoadsTheBackendUnlessPreloaded"),
            environment, child.sandbox.filePath("home"), childLimit);
        EXPECT_TRUE(run.passedOneTest()) << describe(run).toStdString();
    }
}

TEST(KeychainSecureStore, WithoutASecretServiceFailsAndWritesNoFile)
{
    // Desktops steer qtkeychain's choice of backend; on KDE its plain-text fallback would write a
    // settings file if it were allowed.
    struct Desktop {
        const char* name;
        std::vector<std::pair<const char*, const char*>> variables;
    };
    const Desktop desktops[] = {
        {"no desktop", {}},
        {"KDE Plasma 5", {{"XDG_CURRENT_DESKTOP", "KDE"}, {"KDE_SESSION_VERSION", "5"}, {"KDE_FULL_SESSION", "true"}}},
        {"KDE 4", {{"XDG_CURRENT_DESKTOP", "KDE"}, {"KDE_SESSION_VERSION", "4"}}},
        {"GNOME", {{"XDG_CURRENT_DESKTOP", "GNOME"}, {"DESKTOP_SESSION", "gnome"}}},
        // A display but no bus: the D-Bus library may try to start a bus for that display.
        {"X11 display, no bus", {{"DISPLAY", ":97"}}},
    };
    for (const auto& desktop : desktops) {
        SCOPED_TRACE(desktop.name);
        Sandboxed child;
        ASSERT_TRUE(child.sandbox.isValid());
        auto environment = child.environment();
        for (const auto& [name, value] : desktop.variables)
            environment.insert(name, value);
        const auto before = child.sandbox.entries();

        const auto run = kestrune::test::runChild(
            kestrune::test::testBinary(),
            kestrune::test::childTestArguments("KeychainChild.DISABLED_EveryCallFailsOnItsOwn"), environment,
            child.sandbox.filePath("home"), childLimit);

        EXPECT_TRUE(run.passedOneTest()) << describe(run).toStdString();
        const auto left = child.sandbox.entries() - before;
        EXPECT_TRUE(left.isEmpty()) << "the child left files behind: "
                                    << QStringList(left.values()).join(", ").toStdString();
        EXPECT_FALSE(run.output.contains(child.secret)) << "the child wrote the value to its output";
    }
}

// ---- against a real secret service ---------------------------------------------------------------

TEST(KeychainChild, DISABLED_RoundTrip)
{
    if (!KeychainSandbox::insideSandbox())
        GTEST_SKIP() << "runs only in a sandboxed child";
    KeychainSecureStore store(childService(), 30s);
    const QString secret = childSecret();

    EXPECT_EQ(async::waitFor(store.read("github_token")), std::nullopt);
    EXPECT_NO_THROW(async::waitFor(store.remove("github_token"))) << "deleting a missing key must succeed";

    async::waitFor(store.write("github_token", secret));
    EXPECT_EQ(async::waitFor(store.read("github_token")), secret);
    async::waitFor(store.write("github_token", secret + "-replaced"));
    EXPECT_EQ(async::waitFor(store.read("github_token")), secret + "-replaced");

    // Keys are separate, values come back as text exactly, and an empty value is not "nothing".
    const QString login = QString::fromUtf8("J\xc3\xb6rg \xe2\x9c\x93 \xf0\x9f\x94\x91");
    async::waitFor(store.write("github_user", login));
    async::waitFor(store.write("empty", ""));
    EXPECT_EQ(async::waitFor(store.read("github_user")), login);
    EXPECT_EQ(async::waitFor(store.read("empty")), QString(""));

    // Another service name sees none of it, and a second store over the same name sees all of it.
    EXPECT_EQ(async::waitFor(KeychainSecureStore(childService() + "-other", 30s).read("github_token")), std::nullopt);
    EXPECT_EQ(async::waitFor(KeychainSecureStore(childService(), 30s).read("github_user")), login);

    for (const char* key : {"github_token", "github_user", "empty"}) {
        SCOPED_TRACE(key);
        async::waitFor(store.remove(key));
        EXPECT_EQ(async::waitFor(store.read(key)), std::nullopt);
    }
}

TEST(KeychainChild, DISABLED_StoreForTheNextRun)
{
    if (!KeychainSandbox::insideSandbox())
        GTEST_SKIP() << "runs only in a sandboxed child";
    KeychainSecureStore store(childService(), 30s);
    async::waitFor(store.write("github_token", childSecret()));
}

TEST(KeychainChild, DISABLED_FindWhatTheLastRunStoredThenDelete)
{
    if (!KeychainSandbox::insideSandbox())
        GTEST_SKIP() << "runs only in a sandboxed child";
    KeychainSecureStore store(childService(), 30s);
    EXPECT_EQ(async::waitFor(store.read("github_token")), childSecret());
    async::waitFor(store.remove("github_token"));
}

TEST(KeychainChild, DISABLED_FindNothing)
{
    if (!KeychainSandbox::insideSandbox())
        GTEST_SKIP() << "runs only in a sandboxed child";
    KeychainSecureStore store(childService(), 30s);
    EXPECT_EQ(async::waitFor(store.read("github_token")), std::nullopt);
}

namespace {

using kestrune::test::haveSecretServicePrograms;
using kestrune::test::keyringDidNotStart;

kestrune::test::ChildRun runWithKeyring(const Sandboxed& child, const QString& password, const char* testName,
                                        kestrune::test::KeyringOptions options = {})
{
    return kestrune::test::runWithKeyring(child.environment(), child.sandbox.filePath("home"), password,
                                          QString::fromLatin1(testName), options);
}

}  // namespace

TEST(KeychainSecureStore, KeepsItemsInARealSecretServiceAcrossRestarts)
{
    if (!haveSecretServicePrograms())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    Sandboxed child;
    ASSERT_TRUE(child.sandbox.isValid());
    const QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);

    const auto roundTrip = runWithKeyring(child, password, "KeychainChild.DISABLED_RoundTrip");
    if (roundTrip.finished && roundTrip.exitCode == keyringDidNotStart)
        GTEST_SKIP() << "gnome-keyring-daemon could not be started here:\n" << roundTrip.output.toStdString();
    ASSERT_TRUE(roundTrip.passedOneTest()) << describe(roundTrip).toStdString();

    // Each step below is a fresh bus, keyring daemon and process over the same home.
    const auto store = runWithKeyring(child, password, "KeychainChild.DISABLED_StoreForTheNextRun");
    ASSERT_TRUE(store.passedOneTest()) << describe(store).toStdString();
    EXPECT_TRUE(child.sandbox.filesContaining(child.secret.toUtf8()).isEmpty())
        << "the value lies in a file in plain text: "
        << child.sandbox.filesContaining(child.secret.toUtf8()).join(", ").toStdString();

    const auto find = runWithKeyring(child, password, "KeychainChild.DISABLED_FindWhatTheLastRunStoredThenDelete");
    EXPECT_TRUE(find.passedOneTest()) << describe(find).toStdString();
    const auto gone = runWithKeyring(child, password, "KeychainChild.DISABLED_FindNothing");
    EXPECT_TRUE(gone.passedOneTest()) << describe(gone).toStdString();

    for (const auto* run : {&roundTrip, &store, &find, &gone})
        EXPECT_FALSE(run->output.contains(child.secret)) << "a child wrote the value to its output";
}

// ---- against a real secret service that is broken on purpose -------------------------------------

namespace {

using kestrune::test::SecretServiceDaemon;
using Reason = SecureStoreError::Reason;

// The reason `call` fails with; nothing (and a test failure) when it succeeds.
std::optional<Reason> reasonOf(const std::function<QCoro::Task<>()>& call)
{
    try {
        async::waitFor(call());
    } catch (const SecureStoreError& e) {
        return e.reason();
    }
    ADD_FAILURE() << "expected the call to fail";
    return std::nullopt;
}

}  // namespace

TEST(KeychainChild, DISABLED_ALockedRestartedFrozenOrResetKeyringIsNeverTakenForAnEmptyOne)
{
    if (!KeychainSandbox::insideSandbox())
        GTEST_SKIP() << "runs only in a sandboxed child";
    KeychainSecureStore store(childService(), 10s);
    store.setUnlockTimeout(10s);
    const QString secret = childSecret();
    async::waitFor(store.write("github_token", secret));
    async::waitFor(store.write("github_user", "octocat"));

    // Locked: the Secret Service hides the items, and deletes only what it sees.
    ASSERT_TRUE(SecretServiceDaemon::lock());
    for (const char* key : {"github_token", "never_stored"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(reasonOf([&]() -> QCoro::Task<> { co_await store.read(key); }), Reason::locked);
        EXPECT_EQ(reasonOf([&]() -> QCoro::Task<> { co_await store.write(key, "replaced"); }), Reason::locked);
        EXPECT_EQ(reasonOf([&]() -> QCoro::Task<> { co_await store.remove(key); }), Reason::locked);
    }
    // No prompter can be shown here: the unlock prompt ends dismissed.
    EXPECT_EQ(reasonOf([&]() -> QCoro::Task<> { co_await store.unlock(); }), Reason::locked);

    // A new daemon, unlocked: the old session is gone, and the next calls open a new one.
    ASSERT_TRUE(SecretServiceDaemon::restart());
    EXPECT_EQ(async::waitFor(store.read("github_token")), secret) << "the locked keyring lost an item";
    EXPECT_EQ(async::waitFor(store.read("github_user")), QString("octocat"));
    ASSERT_TRUE(SecretServiceDaemon::restart());
    async::waitFor(store.write("github_token", secret + "-2"));

    // Stopped: the bus starts the service again at the next call, its keyring locked.
    ASSERT_TRUE(SecretServiceDaemon::stop());
    EXPECT_EQ(reasonOf([&]() -> QCoro::Task<> { co_await store.read("github_token"); }), Reason::locked);
    ASSERT_TRUE(SecretServiceDaemon::restart());
    EXPECT_EQ(async::waitFor(store.read("github_token")), secret + "-2");

    // Frozen: every call ends at its time-out, and the first one after it is served.
    ASSERT_TRUE(SecretServiceDaemon::freeze());
    store.setTimeout(300ms);
    EXPECT_EQ(reasonOf([&]() -> QCoro::Task<> { co_await store.read("github_token"); }), Reason::unavailable);
    ASSERT_TRUE(SecretServiceDaemon::thaw());
    store.setTimeout(10s);
    EXPECT_EQ(async::waitFor(store.read("github_token")), secret + "-2");

    // Reset: an empty keyring really holds nothing.
    ASSERT_TRUE(SecretServiceDaemon::reset());
    EXPECT_EQ(async::waitFor(store.read("github_token")), std::nullopt);
    async::waitFor(store.write("github_token", secret));
    EXPECT_EQ(async::waitFor(store.read("github_token")), secret);
}

TEST(KeychainChild, DISABLED_AStoppedKeyringIsOutOfReachUntilItIsBack)
{
    if (!KeychainSandbox::insideSandbox())
        GTEST_SKIP() << "runs only in a sandboxed child";
    KeychainSecureStore store(childService(), 10s);
    async::waitFor(store.write("github_token", childSecret()));
    ASSERT_TRUE(SecretServiceDaemon::stop());
    EXPECT_EQ(reasonOf([&]() -> QCoro::Task<> { co_await store.read("github_token"); }), Reason::unavailable);
    EXPECT_EQ(reasonOf([&]() -> QCoro::Task<> { co_await store.write("github_token", "x"); }), Reason::unavailable);
    EXPECT_EQ(reasonOf([&]() -> QCoro::Task<> { co_await store.remove("github_token"); }), Reason::unavailable);
    ASSERT_TRUE(SecretServiceDaemon::restart());
    EXPECT_EQ(async::waitFor(store.read("github_token")), childSecret());
}

TEST(KeychainSecureStore, ARealSecretServiceBrokenOnPurposeIsNeverTakenForAnEmptyOne)
{
    if (!haveSecretServicePrograms())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    const struct {
        const char* testName;
        bool activatable;
    } runs[] = {
        {"KeychainChild.DISABLED_ALockedRestartedFrozenOrResetKeyringIsNeverTakenForAnEmptyOne", true},
        {"KeychainChild.DISABLED_AStoppedKeyringIsOutOfReachUntilItIsBack", false},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.testName);
        Sandboxed child;
        ASSERT_TRUE(child.sandbox.isValid());
        const auto run = runWithKeyring(child, QUuid::createUuid().toString(QUuid::WithoutBraces), r.testName,
                                        {.activatable = r.activatable});
        if (run.finished && run.exitCode == keyringDidNotStart)
            GTEST_SKIP() << "gnome-keyring-daemon could not be started here:\n" << run.output.toStdString();
        EXPECT_TRUE(run.passedOneTest()) << describe(run).toStdString();
        EXPECT_FALSE(run.output.contains(child.secret)) << "the child wrote the value to its output";
    }
}

// ---- against a real secret service whose unlock prompt the user answers later --------------------

namespace {

// A read started without waiting for it; its outcome once it has one.
struct Reading {
    bool done = false;
    std::optional<QString> value;
    std::optional<Reason> failure;
};

std::shared_ptr<Reading> startReading(KeychainSecureStore& store, QString key)
{
    auto reading = std::make_shared<Reading>();
    async::startDetached(
        [](KeychainSecureStore& s, QString k, std::shared_ptr<Reading> r) -> QCoro::Task<> {
            try {
                r->value = co_await s.read(k);
            } catch (const SecureStoreError& e) {
                r->failure = e.reason();
            }
            r->done = true;
        }(store, std::move(key), reading),
        "keychain read");
    return reading;
}

}  // namespace

TEST(KeychainChild, DISABLED_AReadWaitingOnTheUnlockPromptEndsWithTheUsersAnswer)
{
    if (!KeychainSandbox::insideSandbox())
        GTEST_SKIP() << "runs only in a sandboxed child";
    using kestrune::test::waitUntil;
    kestrune::test::KeyringPrompter prompter;
    ASSERT_TRUE(prompter.serve());
    // Shorter than the user takes: the call outlasts its time-out while the prompt is open.
    KeychainSecureStore store(childService(), 5s);
    store.setUnlockTimeout(60s);
    const QString secret = childSecret();
    async::waitFor(store.write("github_token", secret));

    // The read opens the prompt and waits; the keyring is said to be locked, not out of reach.
    ASSERT_TRUE(SecretServiceDaemon::lock());
    auto reading = startReading(store, "github_token");
    ASSERT_TRUE(waitUntil([&] { return prompter.waiting() == 1 || reading->done; }));
    ASSERT_TRUE(waitUntil([&] { return store.awaitingUnlock() || reading->done; }));
    ASSERT_FALSE(reading->done) << "ended before the prompt was answered";
    prompter.answer(kestrune::test::keyringPassword());
    ASSERT_TRUE(waitUntil([&] { return reading->done; }));
    EXPECT_EQ(reading->value, secret);
    EXPECT_FALSE(store.awaitingUnlock());

    // Dismissed: the keyring stays locked, and the read says so.
    ASSERT_TRUE(SecretServiceDaemon::lock());
    reading = startReading(store, "github_token");
    ASSERT_TRUE(waitUntil([&] { return prompter.waiting() == 1 || reading->done; }));
    prompter.dismiss();
    ASSERT_TRUE(waitUntil([&] { return reading->done; }));
    EXPECT_EQ(reading->failure, Reason::locked);
    EXPECT_FALSE(store.awaitingUnlock());

    // The daemon restarts (unlocked) while the prompt is open: the read that waited on the old one
    // is tried again on a new session, and the next calls are served too.
    ASSERT_TRUE(SecretServiceDaemon::lock());
    reading = startReading(store, "github_token");
    ASSERT_TRUE(waitUntil([&] { return store.awaitingUnlock() || reading->done; }));
    ASSERT_FALSE(reading->done);
    ASSERT_TRUE(SecretServiceDaemon::restart());
    ASSERT_TRUE(waitUntil([&] { return reading->done; }));
    EXPECT_EQ(reading->value, secret) << (reading->failure ? "failed" : "no value");
    async::waitFor(store.write("github_token", secret + "-2"));
    EXPECT_EQ(async::waitFor(store.read("github_token")), secret + "-2");
}

TEST(KeychainSecureStore, ARealUnlockPromptAnsweredLaterIsWaitedForAndAStrandedCallTriedAgain)
{
    if (!haveSecretServicePrograms())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    Sandboxed child;
    ASSERT_TRUE(child.sandbox.isValid());
    const auto run = runWithKeyring(child, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                    "KeychainChild.DISABLED_AReadWaitingOnTheUnlockPromptEndsWithTheUsersAnswer");
    if (run.finished && run.exitCode == keyringDidNotStart)
        GTEST_SKIP() << "gnome-keyring-daemon could not be started here:\n" << run.output.toStdString();
    EXPECT_TRUE(run.passedOneTest()) << describe(run).toStdString();
    EXPECT_FALSE(run.output.contains(child.secret)) << "the child wrote the value to its output";
}

// ---- against a secret service that never answers -------------------------------------------------

TEST(KeychainChild, DISABLED_EveryCallEndsAtItsTimeOut)
{
    if (!KeychainSandbox::insideSandbox())
        GTEST_SKIP() << "runs only in a sandboxed child";
    KeychainSecureStore store(childService(), 300ms);
    EXPECT_EQ(store.timeout(), 300ms);
    const QString secret = childSecret();

    EXPECT_EQ(failureOf([&]() -> QCoro::Task<> { co_await store.write("github_token", secret); }),
              "Keychain write of github_token timed out after 300 ms");
    store.setTimeout(200ms);
    EXPECT_EQ(failureOf([&]() -> QCoro::Task<> { co_await store.read("github_token"); }),
              "Keychain read of github_token timed out after 200 ms");

    // The abandoned calls still end, late, when the bus gives up starting the service; the store
    // must take that quietly and serve the next call, which then fails on its own.
    store.setTimeout(60s);
    const QString late = failureOf([&]() -> QCoro::Task<> { co_await store.remove("github_token"); });
    EXPECT_TRUE(late.startsWith("Keychain delete of github_token failed: ")) << late.toStdString();
}

TEST(KeychainSecureStore, EveryCallIsBoundedByItsTimeOut)
{
    const QString monitor = QStandardPaths::findExecutable("dbus-monitor");
    if (QStandardPaths::findExecutable("dbus-run-session").isEmpty() || monitor.isEmpty())
        GTEST_SKIP() << "dbus-run-session or dbus-monitor is not installed";
    Sandboxed child;
    ASSERT_TRUE(child.sandbox.isValid());

    // A private bus on which the secret service can be started but never takes its name: every
    // request to it waits, like a keyring waiting on a password prompt nobody answers, until the
    // bus gives up starting it (after far longer than the store's time-outs in the child). The
    // stand-in stays connected (a silent monitor) and ends with the bus.
    QDir root(child.sandbox.path());
    root.mkpath("services");
    const QString standIn = child.sandbox.filePath("silent-secret-service.sh");
    {
        QFile file(standIn);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nexec \"%1\" --session \"type='signal',interface='org.example.Nothing'\" "
                                  ">/dev/null 2>&1\n")
                       .arg(monitor)
                       .toUtf8());
    }
    QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        QFile file(child.sandbox.filePath("services/org.freedesktop.secrets.service"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[D-BUS Service]\nName=org.freedesktop.secrets\nExec=%1\n").arg(standIn).toUtf8());
    }
    const QString config = child.sandbox.filePath("bus.conf");
    ASSERT_TRUE(kestrune::test::writeSessionBusConfig(config, child.sandbox.filePath("run"),
                                                      child.sandbox.filePath("services"), 2000));

    QStringList arguments{"--config-file=" + config, "--", kestrune::test::testBinary()};
    arguments << kestrune::test::childTestArguments("KeychainChild.DISABLED_EveryCallEndsAtItsTimeOut");
    const auto run = kestrune::test::runChild("dbus-run-session", arguments, child.environment(),
                                              child.sandbox.filePath("home"), childLimit);
    EXPECT_TRUE(run.passedOneTest()) << describe(run).toStdString();
    EXPECT_FALSE(run.output.contains(child.secret)) << "the child wrote the value to its output";
}
