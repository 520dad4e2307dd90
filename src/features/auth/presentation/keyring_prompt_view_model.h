#pragma once
// The window's note while a keychain call waits on the desktop's unlock prompt, which the call
// opened: the keyring is locked, and Kestrune goes on by itself once the user unlocks it.

#include "platform/providers/providers.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class KeyringPromptViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    explicit KeyringPromptViewModel(ProviderContainer& container);

    bool shown() const;
    QString text() const
    {
        return QStringLiteral(
            "Your keyring is locked. Unlock it in the prompt your desktop shows, and Kestrune goes on.");
    }

signals:
    void changed();

private:
    ProviderContainer& container_;
    Subscription subscription_;
};

}  // namespace kestrune
