#pragma once
// The desktop's keyring prompter for a test (support/secret_service_session.h): it takes the name
// org.gnome.keyring.SystemPrompter on the session bus, so that the keyring daemon's unlock prompt
// comes here instead of to a window, and holds every prompt open until the test answers it with
// the password (as a user typing it would) or dismisses it. The password travels as the
// prompter's secret exchange has it: Diffie-Hellman over the 1536-bit IKE group, the key from
// HKDF-SHA256, the password sealed with AES-128-CBC.

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace kestrune::test {

class KeyringPrompter : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.keyring.internal.Prompter")

public:
    KeyringPrompter();
    ~KeyringPrompter() override;

    // Takes the prompter's name on the session bus; false when that cannot be done.
    bool serve();
    // Prompts the daemon has asked and that wait for the test's answer.
    int waiting() const;
    // Answers every waiting prompt: a password prompt with `password`, a question with yes.
    void answer(const QString& password);
    // Dismisses every waiting prompt, as the user's Cancel does.
    void dismiss();

public slots:
    // The prompter's interface, called by the daemon.
    void BeginPrompting(const QDBusObjectPath& callback);
    void PerformPrompt(const QDBusObjectPath& callback, const QString& type, const QVariantMap& properties,
                       const QString& exchange);
    void StopPrompting(const QDBusObjectPath& callback);

private:
    struct Prompt;
    Prompt* find(const QString& caller, const QString& callback);
    void ready(const Prompt& prompt, const QString& reply, const QString& exchange);

    std::vector<std::unique_ptr<Prompt>> prompts_;
};

}  // namespace kestrune::test
