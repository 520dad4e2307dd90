/*
 * Presents a milestone's contributors as a card. The free functions turn one contributor into
 * display texts, colour names and flags; the view model listens to the milestone's provider and
 * passes each value through take(), which stores it, rebuilds all rows and publishes the
 * properties. The form, the counts and the texts are not stored but worked out from the held value
 * on each read, so they agree with one another. Apart from that value and the rows, the open state
 * of the list is the state that changes.
 */
#include "features/planning/presentation/detail/milestone_contributors_card_view_model.h"

#include "core/network/failure_text.h"
#include "features/planning/presentation/detail/milestone_detail_texts.h"
#include "features/planning/presentation/milestone_contributors_provider.h"
#include "platform/base/single_line.h"
#include "platform/ui/external_links.h"

#include <QColor>

#include <algorithm>

#include <cmath>

namespace kestrune {

namespace contributors_card {

Role roleOf(ContributorRole role)
{
    switch (role) {
    case ContributorRole::builder:
        return {QStringLiteral("Builder"), QStringLiteral("code"), QStringLiteral("roleBuilder"),
                QStringLiteral("Primarily ships code")};
    case ContributorRole::hybrid:
        return {QStringLiteral("Hybrid"), QStringLiteral("sync"), QStringLiteral("roleHybrid"),
                QStringLiteral("Codes and reviews")};
    case ContributorRole::reviewerOnly:
        return {QStringLiteral("Reviewer"), QStringLiteral("rateReview"), QStringLiteral("roleReviewer"),
                QStringLiteral("Reviews only, no commits")};
    case ContributorRole::observer:
        return {QStringLiteral("Observer"), QStringLiteral("visibility"), QStringLiteral("roleObserver"),
                QStringLiteral("Comments only, no code")};
    // Leaves the switch for the return below, which also serves a value outside the enumerators.
    // With no default label, a compiler can warn when a new role is not handled.
    case ContributorRole::inactive: break;
    }
    return {QStringLiteral("Inactive"), QStringLiteral("removeCircleOutline"), QStringLiteral("roleInactive"),
            QStringLiteral("No activity")};
}

bool isBlocker(const ContributorInfo& contributor)
{
    // Approvals and change requests add to the plain reviews. With 1 review, 1 approval and 3
    // change requests, d is 5 and 6 > 5 makes a blocker; 2 change requests out of 4 do not, as 4 >
    // 4 fails. Doubling keeps the comparison in whole numbers, and a single change request is too
    // few.
    const qint64 d = contributor.reviews() + contributor.approvals() + contributor.changesRequested();
    return d >= 2 && 2 * contributor.changesRequested() > d;
}

qint64 codePercent(double ratio)
{
    // std::clamp would let a NaN through, and llround has no defined result for it.
    if (!std::isfinite(ratio))
        return 0;
    // A ratio lies within 0 to 1; the clamp keeps llround defined for anything else.
    return std::llround(std::clamp(ratio, -1.0, 1.0) * 100.0);
}

QString ratioColor(double ratio)
{
    // Judges the exact ratio, not the rounded percent: 0.496 shows as 50% yet takes the medium
    // colour. A NaN fails every comparison and ends at codeShareNone.
    if (ratio >= 0.5)
        return QStringLiteral("codeShareHigh");
    if (ratio >= 0.2)
        return QStringLiteral("codeShareMedium");
    if (ratio > 0)
        return QStringLiteral("codeShareLow");
    return QStringLiteral("codeShareNone");
}

QString avatarLetter(const QString& login)
{
    if (login.isEmpty())
        return QStringLiteral("?");
    // The whole first character, also when it needs two UTF-16 units.
    const qsizetype length = login.at(0).isHighSurrogate() && login.size() > 1 ? 2 : 1;
    return login.left(length).toUpper();
}

QVariantMap rowOf(const ContributorInfo& c)
{
    const Role role = roleOf(c.role());
    // A missing avatar becomes an empty URL. The row carries the address only if isSafeOutsideUrl
    // accepts it, and always carries the letter, which needs no image.
    const QUrl avatar(c.avatarUrl().value_or(QString()));
    // One ratio feeds three entries: rounded for the percent text, as it is for the colour, and
    // limited to 0 to 1 for the "ratio" entry, where a non-finite value becomes 0.
    const double ratio = c.codeRatio();
    const QString percent = QString::number(codePercent(ratio)) + QLatin1Char('%');
    // Takes in plain comments besides the three review counts: 3 comments, 2 reviews and 1
    // approval make 6 discussions.
    const qint64 discussions = c.comments() + c.reviews() + c.approvals() + c.changesRequested();
    // The keys must match the role names given to the MapListModel in the view model's
    // constructor; a new entry belongs in both places.
    return QVariantMap{
        {QStringLiteral("login"), singleLine(c.login())},
        {QStringLiteral("avatarUrl"), ui::isSafeOutsideUrl(avatar) ? avatar.toString() : QString()},
        {QStringLiteral("letter"), avatarLetter(c.login())},
        {QStringLiteral("roleLabel"), role.label},
        {QStringLiteral("roleIcon"), role.icon},
        {QStringLiteral("roleColor"), role.color},
        {QStringLiteral("roleTooltip"), role.tooltip},
        {QStringLiteral("blocker"), isBlocker(c)},
        {QStringLiteral("commitsText"), QString::number(c.commits()) + QStringLiteral(" commits")},
        {QStringLiteral("noCommits"), c.commits() == 0},
        {QStringLiteral("discussionsText"),
         QStringLiteral(" · ") + QString::number(discussions) + QStringLiteral(" discussions")},
        {QStringLiteral("issuesText"),
         QStringLiteral(" · ") + QString::number(c.issueCount()) + QStringLiteral(" issues")},
        {QStringLiteral("ratio"), std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0.0},
        {QStringLiteral("percentText"), percent},
        {QStringLiteral("ratioColor"), ratioColor(ratio)},
        {QStringLiteral("ratioTooltip"),
         QStringLiteral("Code ratio: ") + percent + QStringLiteral(" of activity is commits")},
    };
}

QString buildersText(qsizetype builders)
{
    return QString::number(builders) + QStringLiteral(" builder") + (builders == 1 ? QString() : QStringLiteral("s"));
}

QString shadowText(qsizetype shadows)
{
    return shadows == 0 ? QStringLiteral("No shadow") : QString::number(shadows) + QStringLiteral(" shadow");
}

namespace {

QColor withOpacity(QColor color, double opacity)
{
    // Scales the alpha the colour already has instead of replacing it: an opaque colour at 0.8
    // ends at 204 of 255, a half-transparent one at about 102.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    // Whole 8-bit channels, as an "#AARRGGBB" text of the colour would give.
    return QColor::fromRgba(color.rgba());
}

}  // namespace

QColor foregroundOf(const QColor& color, bool dark)
{
    return withOpacity(color, dark ? 0.9 : 0.8);
}

QColor backgroundOf(const QColor& color, bool dark)
{
    return withOpacity(color, dark ? 0.2 : 0.1);
}

}  // namespace contributors_card

MilestoneContributorsCardViewModel::MilestoneContributorsCardViewModel(ProviderContainer& container,
                                                                       const QString& milestoneId, QObject* parent)
    : QObject(parent),
      rows_(new MapListModel({"login", "avatarUrl", "letter", "roleLabel", "roleIcon", "roleColor", "roleTooltip",
                              "blocker", "commitsText", "noCommits", "discussionsText", "issuesText", "ratio",
                              "percentText", "ratioColor", "ratioTooltip"},
                             QStringLiteral("login"), this))
{
    const auto provider = milestoneContributorsProvider(milestoneId);
    // Listening starts before the first read, so a change between the two is not missed; the read
    // then supplies the value the provider already holds. rows_ must exist by now, because take()
    // fills it.
    subscription_ =
        container.listen(provider, [this](const AsyncValue<QList<ContributorInfo>>& value) { take(value); });
    take(container.read(provider));
}

void MilestoneContributorsCardViewModel::take(const AsyncValue<QList<ContributorInfo>>& value)
{
    // form() depends on value_, so the old form has to be taken before the assignment; afterwards
    // the change into Content could not be seen.
    const bool wasContent = form() == Form::Content;
    value_ = value;
    // The list opens each time the card comes to show contributors.
    if (!wasContent && form() == Form::Content)
        expanded_ = true;
    QList<QVariantMap> rows;
    for (const ContributorInfo& c : contributors())
        rows.append(contributors_card::rowOf(c));
    // The rows are replaced before publishing, so a reader that reacts to the new form or counts
    // finds the matching list.
    rows_->setRows(rows);
    notifier_.publish();
}

QList<ContributorInfo> MilestoneContributorsCardViewModel::contributors() const
{
    // During a reload or after a failure this may be the earlier list, so rows and counts can be
    // filled while form() says Error. Without any value it is empty.
    return value_.valueOrPrevious().value_or(QList<ContributorInfo>());
}

MilestoneContributorsCardViewModel::Form MilestoneContributorsCardViewModel::form() const
{
    // Tested first, so a failed reload shows the error even when an earlier list is still held.
    if (value_.hasError())
        return Form::Error;
    // A reload goes on showing the list it had.
    if (!value_.hasValue())
        return Form::Loading;
    return contributors().isEmpty() ? Form::Empty : Form::Content;
}

QString MilestoneContributorsCardViewModel::errorText() const
{
    return value_.hasError() ? QStringLiteral("Error loading contributors: ") + failureSummary(value_.error())
                             : QString();
}

qsizetype MilestoneContributorsCardViewModel::builders() const
{
    qsizetype n = 0;
    // Hybrids count as builders because they commit code too: two builders, one hybrid and one
    // observer give 3.
    for (const ContributorInfo& c : contributors())
        if (c.role() == ContributorRole::builder || c.role() == ContributorRole::hybrid)
            ++n;
    return n;
}

qsizetype MilestoneContributorsCardViewModel::shadows() const
{
    qsizetype n = 0;
    // ContributorInfo decides what counts as shadow capacity; it is asked separately from the
    // role, so one contributor can be in both counts.
    for (const ContributorInfo& c : contributors())
        if (c.isShadowCapacity())
            ++n;
    return n;
}

// Icon, colour, text and border all turn on whether shadows() is zero, so the chip changes its
// whole look at the first shadow contributor.
QString MilestoneContributorsCardViewModel::shadowIcon() const
{
    // check circle, or eye with a slash
    return shadows() == 0 ? QStringLiteral("checkCircle") : QStringLiteral("visibilityOff");
}

QString MilestoneContributorsCardViewModel::shadowColor() const
{
    return shadows() == 0 ? QStringLiteral("positive") : QStringLiteral("caution");
}

void MilestoneContributorsCardViewModel::toggle()
{
    // The choice holds until take() next enters Content from another form, which opens the list
    // again.
    expanded_ = !expanded_;
    notifier_.publish();
}

// The caller passes the resolved colour and the dark flag, since this class knows colours by role
// name alone. As an invokable it has no change signal; a QML binding re-evaluates when the
// arguments it reads change.
QColor MilestoneContributorsCardViewModel::chipForeground(const QColor& color, bool dark) const
{
    return contributors_card::foregroundOf(color, dark);
}

QColor MilestoneContributorsCardViewModel::chipBackground(const QColor& color, bool dark) const
{
    return contributors_card::backgroundOf(color, dark);
}

}  // namespace kestrune
