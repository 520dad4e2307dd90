/*
 * Turns planning entities, counts and enum values into the strings, icon names and colours that
 * the capacity tabs show. The functions keep no state and build on one another: the initial and
 * the removal question start from memberTitle(), the percentages from percentOf(), and the counted
 * phrases from plural(). Names and logins are brought onto one line before they are placed in a
 * longer text.
 */
#include "features/capacity/presentation/capacity_texts.h"

#include "core/theme/palette_colors.h"
#include "platform/base/single_line.h"

#include <QStringList>

#include <cmath>

namespace kestrune::capacity {

namespace {

// Fits only words whose plural is a plain "s"; 0 counts as plural, so 0 gives "0 team members" and
// 1 gives "1 team member".
QString plural(qsizetype count, const QString& word)
{
    return QString::number(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

QString teamCountText(qsizetype count)
{
    return plural(count, QStringLiteral("team member"));
}

QString memberTitle(const TeamMemberEntity& member)
{
    // A member found among git authors may have neither; its id means nothing to anyone.
    return singleLineOr(member.displayName().value_or(QString()),
                        singleLineOr(member.githubLogin(), QStringLiteral("Unknown author")));
}

QString memberInitial(const TeamMemberEntity& member)
{
    const QString title = memberTitle(member);
    // A character outside the basic plane takes two UTF-16 units, so both are taken when the first
    // is a high surrogate; one alone would be half a character. The empty check must come first,
    // since at(0) needs a character. Upper-casing can lengthen the result: "ß" becomes "SS".
    return title.isEmpty() ? QString() : title.left(title.at(0).isHighSurrogate() ? 2 : 1).toUpper();
}

qint64 percentOf(double value)
{
    // 0.625 gives 62.5 and so 63, and -0.625 gives -63.
    const double scaled = std::round(value * 100.0);
    // Converting a double that does not fit into qint64 is undefined, so NaN, infinities and huge
    // values are turned away before the cast. The limit of 1e15 lies well inside the range of
    // qint64.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1e15)
        return 0;
    return static_cast<qint64>(scaled);
}

QString percentText(double value)
{
    return QString::number(percentOf(value)) + "%";
}

QString memberSubtitle(const TeamMemberEntity& member)
{
    const QString fte = QString::number(percentOf(member.defaultFtePerDay())) + "% FTE";
    // The login is tested in the same way as in memberTitle(), so one that is passed over there
    // does not leave a bare "@" here.
    if (singleLineOr(member.githubLogin(), QString()).isEmpty())
        return fte;
    return "@" + isolated(singleLine(member.githubLogin())) + " - " + fte;
}

QString deleteMemberText(const TeamMemberEntity& member)
{
    return "Remove " + isolated(memberTitle(member)) + " from the team?";
}

std::optional<std::pair<QString, QString>> splitRepositoryInput(const QString& input)
{
    const QStringList pieces = input.trimmed().split(QLatin1Char('/'));
    // "owner/repo" gives two pieces and passes. "owner" gives one, "a/b/c" gives three, and
    // "/repo" gives two with an empty first one, so all of these are refused. A trailing slash
    // also fails, because split() keeps the empty piece after it.
    if (pieces.size() != 2 || pieces[0].isEmpty() || pieces[1].isEmpty())
        return std::nullopt;
    return std::pair{pieces[0], pieces[1]};
}

QString workstreamLabel(WorkstreamType workstream)
{
    // Without a default case, compilers that check enum switches can report a workstream added
    // later. The return after the switch covers a value outside the listed ones, which then reads
    // as shared; the icon and the colour fall back in the same way.
    switch (workstream) {
    case WorkstreamType::frontend: return QStringLiteral("Frontend");
    case WorkstreamType::backend: return QStringLiteral("Backend");
    case WorkstreamType::platform: return QStringLiteral("Platform");
    case WorkstreamType::shared: return QStringLiteral("Shared");
    }
    return QStringLiteral("Shared");
}

QString workstreamIcon(WorkstreamType workstream)
{
    switch (workstream) {
    case WorkstreamType::frontend: return QStringLiteral("web");
    case WorkstreamType::backend: return QStringLiteral("server");
    case WorkstreamType::platform: return QStringLiteral("cloud");
    case WorkstreamType::shared: return QStringLiteral("folderShared");
    }
    return QStringLiteral("folderShared");
}

QColor workstreamColor(WorkstreamType workstream)
{
    switch (workstream) {
    case WorkstreamType::frontend: return QColor::fromRgba(palette::workstreamFrontend);
    case WorkstreamType::backend: return QColor::fromRgba(palette::workstreamBackend);
    case WorkstreamType::platform: return QColor::fromRgba(palette::workstreamPlatform);
    case WorkstreamType::shared: return QColor::fromRgba(palette::workstreamShared);
    }
    return QColor::fromRgba(palette::workstreamShared);
}

QString contributorsFoundText(qsizetype count)
{
    return "Found " + plural(count, QStringLiteral("contributor")) + " from issue activity:";
}

QString addMembersText(qsizetype count)
{
    return "Add " + plural(count, QStringLiteral("Member"));
}

QString addedMembersText(qsizetype count)
{
    return "Added " + plural(count, QStringLiteral("team member"));
}

QString activityCountsText(const ContributorInfo& contributor)
{
    return QString::number(contributor.commits()) + " commits, " + QString::number(contributor.comments())
           + " comments, " + QString::number(contributor.reviews()) + " reviews";
}

QString confidenceText(FteConfidence confidence)
{
    // The fallback is the lowest level, so an unlisted value does not claim more confidence than
    // is known.
    switch (confidence) {
    case FteConfidence::high: return QStringLiteral("High");
    case FteConfidence::medium: return QStringLiteral("Medium");
    case FteConfidence::low: return QStringLiteral("Low");
    }
    return QStringLiteral("Low");
}

namespace {

// High confidence reads as positive, medium as caution, low as neutral.
struct ConfidenceColors {
    ThemedColor background;
    ThemedColor foreground;
};

// Both badge colours come from this one choice, so background and text cannot drift apart. Low
// leaves the switch and shares the neutral pair with any unlisted value.
ConfidenceColors confidenceColors(FteConfidence confidence)
{
    switch (confidence) {
    case FteConfidence::high: return {palette::positivePill, palette::positiveText};
    case FteConfidence::medium: return {palette::cautionPill, palette::cautionText};
    case FteConfidence::low: break;
    }
    return {palette::neutralPill, palette::neutralText};
}

}  // namespace

QColor confidenceBackground(FteConfidence confidence, bool dark)
{
    return QColor::fromRgba(confidenceColors(confidence).background.of(dark));
}

QColor confidenceForeground(FteConfidence confidence, bool dark)
{
    return QColor::fromRgba(confidenceColors(confidence).foreground.of(dark));
}

}  // namespace kestrune::capacity
