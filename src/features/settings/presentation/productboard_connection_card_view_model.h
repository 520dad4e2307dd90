#pragma once
// The view model of the settings screen's Productboard card: connects the selected workspace to
// Productboard with an API token (kept by ProductboardSyncService in the keychain), proves it with
// a test request, and disconnects again. The stored token never comes back into the field: the
// card only knows whether one is stored. A keyring that is locked or out of reach leaves that
// unknown: the card says so, as the sign-in page does, with Try again. In demo mode nothing is
// sent to Productboard.

#include "platform/providers/container.h"
#include "platform/ui/property_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrune {

class ProductboardConnectionCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    // "Connected" or "Not connected (optional)", or the keyring's problem while it hides which.
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    // The stored configuration could not be read from the keyring: "Try again" reads it again.
    Q_PROPERTY(bool keyringProblem READ keyringProblem NOTIFY keyringProblemChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    // Loads the selected workspace's configuration (and tests a stored token) at once, or as soon
    // as the workspace list has arrived.
    explicit ProductboardConnectionCardViewModel(ProviderContainer& container, QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Productboard"); }
    bool busy() const { return busy_; }
    bool connected() const { return connected_; }
    bool expanded() const { return expanded_; }
    QString statusText() const;
    bool keyringProblem() const { return keyringProblem_; }
    QString token() const { return token_; }
    void setToken(const QString& token);
    QString errorText() const { return errorText_.value_or(QString()); }

    // Tapping the header.
    Q_INVOKABLE void toggleExpanded();
    // "Connect".
    Q_INVOKABLE void connectProductboard();
    // "Disconnect".
    Q_INVOKABLE void disconnectProductboard();
    // "Try again" after a keyring problem: asks the keyring to unlock (its prompt may show), then
    // loads the configuration again.
    Q_INVOKABLE void retry();

private:
    friend class ProductboardConnectionCardViewModelTestAccess;

    QCoro::Task<> _loadConfig();
    // Stores the field's trimmed text as the workspace's token, then asks Productboard about it.
    QCoro::Task<> _testConnection();
    QCoro::Task<> _disconnect();
    QCoro::Task<> _retry();

signals:
    void busyChanged();
    void connectedChanged();
    void expandedChanged();
    void statusTextChanged();
    void tokenChanged();
    void errorTextChanged();
    void keyringProblemChanged();

private:
    // Whether Productboard accepts the workspace's stored token; sets the flags and the error.
    QCoro::Task<> _testStoredToken(QString workspaceId);
    // Stores `token` (empty: none) for the workspace, busy and with no error meanwhile; what went
    // wrong, or nothing. Touches the card only before storing.
    QCoro::Task<std::optional<QString>> _saveToken(QString token, QString workspaceId);
    // Shows `text` as the error and ends the busy state.
    void _showFailure(const QString& text);
    // The text of a failure to read or test the stored configuration; notes a keyring problem.
    QString _readFailure(const std::exception_ptr& failure);

    ProviderContainer& container_;
    // Until the workspace list has arrived, there is no telling which workspace is selected.
    Subscription workspacesWait_;
    bool loadStarted_ = false;
    bool busy_ = false;
    bool connected_ = false;
    bool expanded_ = false;
    bool keyringProblem_ = false;
    QString token_;
    std::optional<QString> errorText_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
