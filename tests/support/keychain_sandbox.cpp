/*
 * Lays out a private folder tree under one root and builds the environment that makes child
 * processes use it in place of the user's own folders and desktop session. Tests start programs
 * with environment(), then inspect what these left behind through entries() and filesContaining().
 * A program started this way recognises it through insideSandbox().
 */
#include "support/keychain_sandbox.h"

#include "support/child_process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace kestrune::test {

namespace {
// environment() spells out the same names, so a renamed folder has to change in both places.
const char* const folders[] = {"home", "config", "data", "cache", "state", "run", "tmp"};
}

KeychainSandbox::KeychainSandbox()
{
    if (!root_.isValid())
        return;
    QDir root(root_.path());
    for (const char* folder : folders)
        root.mkpath(QString::fromLatin1(folder));
    // The runtime folder must be private, or keyring and bus daemons refuse it.
    QFile::setPermissions(root.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QProcessEnvironment KeychainSandbox::environment() const
{
    QProcessEnvironment environment = childEnvironment();
    // Any of these left in place could lead a child to the running desktop's bus, display, keyring
    // or agent.
    for (const char* name :
         {"DBUS_SESSION_BUS_ADDRESS", "DBUS_STARTER_ADDRESS", "DBUS_STARTER_BUS_TYPE", "DISPLAY", "WAYLAND_DISPLAY",
          "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_SESSION_VERSION", "KDE_FULL_SESSION",
          "GNOME_DESKTOP_SESSION_ID", "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK"})
        environment.remove(QString::fromLatin1(name));
    environment.insert("HOME", filePath("home"));
    environment.insert("XDG_CONFIG_HOME", filePath("config"));
    environment.insert("XDG_DATA_HOME", filePath("data"));
    environment.insert("XDG_CACHE_HOME", filePath("cache"));
    environment.insert("XDG_STATE_HOME", filePath("state"));
    environment.insert("XDG_RUNTIME_DIR", filePath("run"));
    environment.insert("TMPDIR", filePath("tmp"));
    // insideSandbox() looks for exactly this value in the child.
    environment.insert(QString::fromLatin1(marker), "1");
    return environment;
}

QSet<QString> KeychainSandbox::entries() const
{
    QSet<QString> found;
    const QDir root(root_.path());
    // The Hidden and System filters bring in dot files, sockets and broken links, which a plain
    // listing leaves out.
    QDirIterator it(root_.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.insert(root.relativeFilePath(it.next()));
    return found;
}

QStringList KeychainSandbox::filesContaining(const QByteArray& needle) const
{
    QStringList found;
    const QDir root(root_.path());
    QDirIterator it(root_.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // Compares raw bytes of the contents, not file names. A file that cannot be opened is
        // skipped, and an empty needle matches each file that can.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << root.relativeFilePath(file.fileName());
    }
    return found;
}

bool KeychainSandbox::insideSandbox()
{
    // An unset variable reads as an empty string and so counts as outside.
    return qEnvironmentVariable(marker) == QLatin1String("1");
}

}  // namespace kestrune::test
