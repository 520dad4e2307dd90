#pragma once
// A throwaway home for a child process that talks to the keychain: HOME, the XDG folders, the
// runtime and temporary folders and the working directory all lie in one temporary folder, and
// no session bus or display is inherited. Lets a test see every file the child left behind.

#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

namespace kestrune::test {

class KeychainSandbox {
public:
    KeychainSandbox();

    bool isValid() const { return root_.isValid(); }
    QString path() const { return root_.path(); }
    QString filePath(const QString& relative) const { return root_.filePath(relative); }

    // The child's environment: the current one, redirected into the sandbox.
    QProcessEnvironment environment() const;

    // Every file and folder below the sandbox, as paths relative to it.
    QSet<QString> entries() const;
    // Files below the sandbox whose bytes contain `needle`.
    QStringList filesContaining(const QByteArray& needle) const;

    // Marks a child as running inside a sandbox; cases meant only for a child check it.
    static constexpr auto marker = "KESTRUNE_KEYCHAIN_SANDBOX";
    static bool insideSandbox();

private:
    QTemporaryDir root_;
};

}  // namespace kestrune::test
