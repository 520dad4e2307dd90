#pragma once
// The add / edit team member dialog: its fields as they are edited, whether "Save" is enabled, and
// the result it closes with.

#include "features/planning/domain/team_member.h"
#include "platform/ui/property_notifier.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrune {

// What the dialog closes with on "Save".
struct TeamMemberDialogResult {
    QString githubLogin;                 // trimmed
    std::optional<QString> displayName;  // trimmed; none when blank
    double ftePerDay = 1.0;
    bool isActive = true;
};

class TeamMemberDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY loginChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(double ftePerDay READ ftePerDay WRITE setFtePerDay NOTIFY ftePerDayChanged)
    Q_PROPERTY(QString fteText READ fteText NOTIFY fteTextChanged)
    Q_PROPERTY(bool isActive READ isActive WRITE setActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)

public:
    // `member` to edit, or none to add one.
    explicit TeamMemberDialogModel(std::optional<TeamMemberEntity> member, QObject* parent = nullptr);

    QString title() const { return editing() ? QStringLiteral("Edit Team Member") : QStringLiteral("Add Team Member"); }
    bool editing() const { return member_.has_value(); }
    QString login() const { return login_; }
    QString displayName() const { return displayName_; }
    double ftePerDay() const { return ftePerDay_; }
    QString fteText() const;
    bool isActive() const { return isActive_; }
    bool canSave() const { return !login_.trimmed().isEmpty(); }
    const std::optional<TeamMemberEntity>& member() const { return member_; }

    void setLogin(const QString& login);
    void setDisplayName(const QString& name);
    // Held to the slider's range, 0.1 to 1.0.
    void setFtePerDay(double fte);
    void setActive(bool active);

    // The result map of "Save"; none while "Save" is disabled.
    std::optional<TeamMemberDialogResult> result() const;

signals:
    void loginChanged();
    void displayNameChanged();
    void ftePerDayChanged();
    void fteTextChanged();
    void isActiveChanged();
    void canSaveChanged();

private:
    std::optional<TeamMemberEntity> member_;
    QString login_;
    QString displayName_;
    double ftePerDay_;
    bool isActive_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
