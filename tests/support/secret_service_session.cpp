/*
 * Runs a test of this binary in a child process on a D-Bus session of its own with a
 * gnome-keyring-daemon, and lets that test lock, stop, freeze or replace the daemon. The parent
 * side writes a bus configuration when needed and starts a shell under dbus-run-session; the shell
 * unlocks the daemon and then becomes the test. The password travels in an environment variable,
 * so the child can unlock a later daemon with the same one. The control calls find the daemon by
 * asking the bus who owns the secrets name, so they work on whichever daemon holds it at that
 * moment.
 */
#include "support/secret_service_session.h"

#include "support/wait_until.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <csignal>

#include <sys/types.h>

namespace kestrune::test {

namespace {

using namespace std::chrono_literals;

// Generous: a bound against a hung child, not a measure of speed.
constexpr auto childLimit = 120s;

const char* const passwordVariable = "KESTRUNE_KEYRING_PASSWORD";
const QString secretsName = QStringLiteral("org.freedesktop.secrets");

QDBusConnection bus()
{
    return QDBusConnection::sessionBus();
}

bool onTheBus()
{
    // interface() is null while there is no connection to a bus, which counts as no daemon.
    return bus().interface() && bus().interface()->isServiceRegistered(secretsName).value();
}

// The daemon's process id, asked of the bus; 0 when no daemon owns the name.
pid_t daemonPid()
{
    if (!bus().interface())
        return 0;
    const auto reply = bus().interface()->servicePid(secretsName);
    return reply.isValid() ? static_cast<pid_t>(reply.value()) : 0;
}

bool signalDaemon(int signal)
{
    const pid_t pid = daemonPid();
    // The check for a positive pid matters: kill() with 0 would signal the test's own process
    // group.
    return pid > 0 && ::kill(pid, signal) == 0;
}

// Starts gnome-keyring-daemon unlocked with this run's password; `replace` takes over from the
// one running.
bool startDaemon(bool replace)
{
    QProcess daemon;
    QStringList arguments{"--unlock", "--components=secrets"};
    if (replace)
        arguments.prepend("--replace");
    daemon.start("gnome-keyring-daemon", arguments);
    if (!daemon.waitForStarted())
        return false;
    daemon.write(qgetenv(passwordVariable));
    // End of file marks the end of the password, which is sent without a newline; with the channel
    // left open the daemon would keep reading.
    daemon.closeWriteChannel();
    // It forks into the background once it is set up; the parent ends then.
    if (!daemon.waitForFinished(30'000) || daemon.exitCode() != 0)
        return false;
    return static_cast<bool>(waitUntil([] { return onTheBus(); }));
}

}  // namespace

QString keyringPassword()
{
    return qEnvironmentVariable(passwordVariable);
}

bool haveSecretServicePrograms()
{
    return !QStandardPaths::findExecutable("dbus-run-session").isEmpty()
           && !QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty();
}

bool writeSessionBusConfig(const QString& file, const QString& socketFolder, const QString& serviceFolder,
                           int startLimitMs)
{
    // Without a service folder this stays empty, %2 below becomes nothing and startLimitMs has no
    // effect.
    QString services;
    if (!serviceFolder.isEmpty())
        services = QStringLiteral("  <servicedir>%1</servicedir>\n"
                                  "  <limit name=\"service_start_timeout\">%2</limit>\n")
                       .arg(serviceFolder)
                       .arg(startLimitMs);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const qint64 written =
        out.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig>\n"
                                 "  <type>session</type>\n"
                                 "  <listen>unix:tmpdir=%1</listen>\n"
                                 "  <auth>EXTERNAL</auth>\n"
                                 "%2"
                                 "  <policy context=\"default\">\n"
                                 "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                 "    <allow eavesdrop=\"true\"/>\n"
                                 "    <allow own=\"*\"/>\n"
                                 "  </policy>\n"
                                 "</busconfig>\n")
                      .arg(socketFolder, services)
                      .toUtf8());
    // write() may only fill QFile's buffer; flush() brings a failed disk write to light before
    // success is reported.
    return written > 0 && out.flush();
}

ChildRun runWithKeyring(QProcessEnvironment environment, const QString& workingDirectory, const QString& password,
                        const QString& testName, KeyringOptions options)
{
    environment.insert(passwordVariable, password);
    // --unlock reads the password from stdin and creates the "login" collection on first use.
    const QString script = QStringLiteral("printf %s \"$KESTRUNE_KEYRING_PASSWORD\" | gnome-keyring-daemon --unlock "
                                          "--components=secrets >/dev/null || exit %1; exec \"$0\" \"$@\"")
                               .arg(keyringDidNotStart);
    // After -c and the script, sh takes testBinary() as $0 and the child test arguments as $@. The
    // exec puts the test in the shell's place, so its exit code is the one reported, unless the
    // daemon failed and the script left with keyringDidNotStart.
    QStringList arguments;
    if (!options.activatable) {
        // A session bus that knows no service it could start: the daemon the script starts is the
        // only Secret Service there will be.
        const QString config = QDir(workingDirectory).filePath("../inert-bus.conf");
        // The file lands beside the working directory: for /tmp/a/work it is
        // /tmp/a/inert-bus.conf.
        writeSessionBusConfig(config, environment.value("XDG_RUNTIME_DIR", QDir::tempPath()));
        arguments << "--config-file=" + config;
    }
    arguments << "--"
              << "sh"
              << "-c" << script << testBinary();
    arguments << childTestArguments(testName);
    return runChild("dbus-run-session", arguments, environment, workingDirectory, childLimit);
}

bool SecretServiceDaemon::lock()
{
    QDBusMessage alias = QDBusMessage::createMethodCall(secretsName, "/org/freedesktop/secrets",
                                                        "org.freedesktop.Secret.Service", "ReadAlias");
    alias << QStringLiteral("default");
    const QDBusMessage found = bus().call(alias);
    if (found.type() != QDBusMessage::ReplyMessage || found.arguments().isEmpty())
        return false;
    // QtDBus can only marshal a list of object paths once its type is registered, so this precedes
    // the call.
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    QDBusMessage lock = QDBusMessage::createMethodCall(secretsName, "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", "Lock");
    lock << QVariant::fromValue(QList<QDBusObjectPath>{qdbus_cast<QDBusObjectPath>(found.arguments().at(0))});
    return bus().call(lock).type() == QDBusMessage::ReplyMessage;
}

bool SecretServiceDaemon::stop()
{
    return signalDaemon(SIGTERM) && static_cast<bool>(waitUntil([] { return !onTheBus(); }));
}

// A stopped process keeps its bus connection and its name, so callers wait for answers that don't
// come, while thaw() can still look up the pid.
bool SecretServiceDaemon::freeze()
{
    return signalDaemon(SIGSTOP);
}

bool SecretServiceDaemon::thaw()
{
    return signalDaemon(SIGCONT);
}

bool SecretServiceDaemon::restart()
{
    return startDaemon(true);
}

bool SecretServiceDaemon::reset()
{
    // The old daemon has to be gone before its files are removed. They lie under XDG_DATA_HOME, or
    // under the home folder when that is unset; a keyrings folder that doesn't exist counts as
    // removed.
    if (!stop())
        return false;
    const QString data = qEnvironmentVariable("XDG_DATA_HOME", QDir::home().filePath(".local/share"));
    if (!QDir(QDir(data).filePath("keyrings")).removeRecursively())
        return false;
    return startDaemon(true);
}

}  // namespace kestrune::test
