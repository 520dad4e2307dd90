#pragma once
// A real Secret Service for a test: one case of the test binary runs in a child process inside a
// private session bus with a gnome-keyring daemon of its own, unlocked with a password, in a
// sandboxed home (support/keychain_sandbox.h). Inside that child, SecretServiceDaemon breaks the
// keyring on purpose: locks it, stops, freezes, restarts or resets its daemon.

#include "support/child_process.h"

#include <QProcessEnvironment>
#include <QString>

namespace kestrune::test {

// dbus-run-session and gnome-keyring-daemon are installed.
bool haveSecretServicePrograms();

// The child's exit status when the keyring daemon could not be started (the case is then skipped).
constexpr int keyringDidNotStart = 77;

struct KeyringOptions {
    // Whether the bus starts a Secret Service by itself when one is asked for (as a desktop's bus
    // does: a stopped daemon comes back, with its keyring locked). Off: a stopped daemon stays away.
    bool activatable = true;
};

// Writes a configuration for a private session bus listening in `socketFolder`; with
// `serviceFolder`, the bus starts the services described there, giving each `startLimitMs` to take
// its name. False when the file cannot be written.
bool writeSessionBusConfig(const QString& file, const QString& socketFolder, const QString& serviceFolder = {},
                           int startLimitMs = 0);

// Runs `testName` of this binary (see childTestArguments) in `environment` (a sandbox's, with
// HOME and the XDG folders redirected) inside a private session bus whose keyring daemon is
// unlocked with `password`; the keyring lies in the sandbox, so a later run over it is a restart.
ChildRun runWithKeyring(QProcessEnvironment environment, const QString& workingDirectory, const QString& password,
                        const QString& testName, KeyringOptions options = {});

// The password the keyring of this (child) process's run is unlocked with, as the user would type
// it into the unlock prompt (support/keyring_prompter.h).
QString keyringPassword();

// The keyring daemon of the bus this (child) process is on. Each call waits until the change is
// done, within the suite's one deadline (support/wait_until.h); false when it could not be made.
class SecretServiceDaemon {
public:
    // Locks the default collection, as a screen lock or a timeout does.
    static bool lock();
    // Ends the daemon (SIGTERM), and waits until it has left the bus.
    static bool stop();
    // Stops the daemon (SIGSTOP) without it leaving the bus: every call waits; thaw() lets it go on.
    static bool freeze();
    static bool thaw();
    // Starts a new daemon with the keyring unlocked (the password of this run), replacing one
    // that runs; callers of the old one lose their session.
    static bool restart();
    // Ends the daemon, throws its keyrings away and starts a new one with an empty keyring.
    static bool reset();
};

}  // namespace kestrune::test
