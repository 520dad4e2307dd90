/*
 * Keeps a working copy of one member's fields while they are edited and hands back a trimmed
 * result. The constructor fills the fields from the member, or with the defaults for adding; the
 * setters publish only when a value really changes. result reads the fields and leaves the
 * original member untouched.
 */
#include "features/capacity/presentation/team_member_dialog_model.h"

#include "features/capacity/presentation/capacity_texts.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

// The fields read member_, not the moved-from parameter, so member_ must stay declared before them
// in the class.
TeamMemberDialogModel::TeamMemberDialogModel(std::optional<TeamMemberEntity> member, QObject* parent)
    : QObject(parent),
      member_(std::move(member)),
      login_(member_ ? member_->githubLogin() : QString()),
      displayName_(member_ ? member_->displayName().value_or(QString()) : QString()),
      ftePerDay_(member_ ? member_->defaultFtePerDay() : 1.0),
      isActive_(member_ ? member_->isActive() : true)
{
}

QString TeamMemberDialogModel::fteText() const
{
    return capacity::percentText(ftePerDay_);
}

void TeamMemberDialogModel::setLogin(const QString& login)
{
    if (login == login_)
        return;
    // Stored as typed, spaces included; canSave and result trim their own copies.
    login_ = login;
    notifier_.publish();
}

void TeamMemberDialogModel::setDisplayName(const QString& name)
{
    if (name == displayName_)
        return;
    displayName_ = name;
    notifier_.publish();
}

void TeamMemberDialogModel::setFtePerDay(double fte)
{
    // NaN would pass through std::clamp unchanged, and an infinity would be taken as an end of the
    // range.
    if (!std::isfinite(fte))
        return;
    // Compared after clamping: 1.7 becomes 1.0, so pushing on past the end publishes nothing.
    const double held = std::clamp(fte, 0.1, 1.0);
    if (held == ftePerDay_)
        return;
    ftePerDay_ = held;
    notifier_.publish();
}

void TeamMemberDialogModel::setActive(bool active)
{
    if (active == isActive_)
        return;
    isActive_ = active;
    notifier_.publish();
}

std::optional<TeamMemberDialogResult> TeamMemberDialogModel::result() const
{
    if (!canSave())
        return std::nullopt;
    // "  Ada " is returned as "Ada", and a name of spaces alone as no name.
    const QString name = displayName_.trimmed();
    return TeamMemberDialogResult{.githubLogin = login_.trimmed(),
                                  .displayName = name.isEmpty() ? std::nullopt : std::optional<QString>(name),
                                  .ftePerDay = ftePerDay_,
                                  .isActive = isActive_};
}

}  // namespace kestrune
