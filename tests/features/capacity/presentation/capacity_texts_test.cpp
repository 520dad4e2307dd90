// The capacity settings texts: plurals, member lines, the "owner/repo" input and the confidence
// badge colours.
#include "features/capacity/presentation/capacity_texts.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::capacity;

namespace {

TeamMemberEntity member(const QString& login, std::optional<QString> name, double fte)
{
    return TeamMemberEntity({.id = "m1",
                             .workspaceId = "w1",
                             .githubLogin = login,
                             .displayName = std::move(name),
                             .avatarUrl = std::nullopt,
                             .defaultFtePerDay = fte,
                             .isActive = true});
}

TEST(CapacityTexts, CountsTakeThePluralUnlessExactlyOne)
{
    EXPECT_EQ(teamCountText(0), "0 team members");
    EXPECT_EQ(teamCountText(1), "1 team member");
    EXPECT_EQ(teamCountText(2), "2 team members");
    EXPECT_EQ(contributorsFoundText(1), "Found 1 contributor from issue activity:");
    EXPECT_EQ(contributorsFoundText(3), "Found 3 contributors from issue activity:");
    EXPECT_EQ(addMembersText(0), "Add 0 Members");
    EXPECT_EQ(addMembersText(1), "Add 1 Member");
    EXPECT_EQ(addedMembersText(2), "Added 2 team members");
    EXPECT_EQ(addedMembersText(1), "Added 1 team member");
}

TEST(CapacityTexts, MemberLines)
{
    const TeamMemberEntity ann = member("alee", QString("Ann Lee"), 0.5);
    EXPECT_EQ(memberTitle(ann), "Ann Lee");
    EXPECT_EQ(memberInitial(ann), "A");
    EXPECT_EQ(memberSubtitle(ann), "@alee - 50% FTE");
    EXPECT_EQ(deleteMemberText(ann), "Remove Ann Lee from the team?");
    const TeamMemberEntity bare = member("alee", std::nullopt, 1.0);
    EXPECT_EQ(memberTitle(bare), "alee");
    EXPECT_EQ(memberInitial(bare), "A");
    EXPECT_EQ(memberSubtitle(bare), "@alee - 100% FTE");
    EXPECT_EQ(deleteMemberText(bare), "Remove alee from the team?");
    EXPECT_EQ(percentText(0.85), "85%");
    EXPECT_EQ(percentText(std::numeric_limits<double>::quiet_NaN()), "0%");
}

// Names as GitHub and the user give them: each line of the list shows one line, in its own
// direction, and a name with nothing to show gives way to the login.
TEST(CapacityTexts, OutsideNamesOfEveryShapeStayOnOneLineInTheirOwnDirection)
{
    const QString arabic = QString::fromUtf16(u"\u062e\u0627\u0644\u062f \u0639\u0645\u0631");
    const QString fsi(QChar(0x2068));
    const QString pdi(QChar(0x2069));
    const QString longName(2000, QLatin1Char('w'));
    const struct {
        std::optional<QString> name;
        QString login;
        QString title;
        QString subtitle;
        QString deleteText;
    } cases[] = {
        {QString(), "alee", "alee", "@alee - 100% FTE", "Remove alee from the team?"},
        {QString("  \n "), "alee", "alee", "@alee - 100% FTE", "Remove alee from the team?"},
        {QString("Ann\nLee"), "alee", "Ann Lee", "@alee - 100% FTE", "Remove Ann Lee from the team?"},
        {QString("Ann\r\nLee"), "a\nlee", "Ann Lee", "@a lee - 100% FTE", "Remove Ann Lee from the team?"},
        {arabic, "alee", arabic, "@alee - 100% FTE", "Remove " + fsi + arabic + pdi + " from the team?"},
        {std::nullopt, arabic, arabic, "@" + fsi + arabic + pdi + " - 100% FTE",
         "Remove " + fsi + arabic + pdi + " from the team?"},
        {longName, "alee", longName, "@alee - 100% FTE", "Remove " + longName + " from the team?"},
        // Neither a name nor a login to show (a git author without either): never the member's id.
        {QString(), "", "Unknown author", "100% FTE", "Remove Unknown author from the team?"},
        {std::nullopt, " ", "Unknown author", "100% FTE", "Remove Unknown author from the team?"},
    };
    for (const auto& c : cases) {
        const TeamMemberEntity m = member(c.login, c.name, 1.0);
        SCOPED_TRACE(c.title.left(20).toStdString());
        EXPECT_EQ(memberTitle(m), c.title);
        EXPECT_EQ(memberSubtitle(m), c.subtitle);
        EXPECT_EQ(deleteMemberText(m), c.deleteText);
        EXPECT_FALSE(memberSubtitle(m).isRightToLeft());
        EXPECT_FALSE(deleteMemberText(m).isRightToLeft());
    }
}

TEST(CapacityTexts, RepositoryInputSplitsIntoOwnerAndName)
{
    struct Case {
        const char* input;
        bool accepted;
        const char* owner;
        const char* name;
    };
    const Case cases[] = {
        {"  acme/web  ", true, "acme", "web"},
        {"acme/web", true, "acme", "web"},
        {"acme", false, "", ""},
        {"acme/web/app", false, "", ""},
        {"", false, "", ""},
        {"   ", false, "", ""},
        // An empty owner or name names no repository.
        {"/web", false, "", ""},
        {"acme/", false, "", ""},
        {"acme / web", true, "acme ", " web"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const auto split = splitRepositoryInput(QString::fromUtf8(c.input));
        ASSERT_EQ(split.has_value(), c.accepted);
        if (split) {
            EXPECT_EQ(split->first, c.owner);
            EXPECT_EQ(split->second, c.name);
        }
    }
}

TEST(CapacityTexts, ConfidenceBadges)
{
    struct Case {
        FteConfidence confidence;
        const char* text;
        QColor lightBack, lightText, darkBack, darkText;
    };
    const Case cases[] = {
        {FteConfidence::high, "High", QColor("#C8E6C9"), QColor("#388E3C"), QColor(0x1B, 0x5E, 0x20, 128),
         QColor("#81C784")},
        {FteConfidence::medium, "Medium", QColor("#FFE0B2"), QColor("#F57C00"), QColor(0xE6, 0x51, 0x00, 128),
         QColor("#FFB74D")},
        {FteConfidence::low, "Low", QColor("#EEEEEE"), QColor("#757575"), QColor("#424242"), QColor("#BDBDBD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(confidenceText(c.confidence), c.text);
        EXPECT_EQ(confidenceBackground(c.confidence, false), c.lightBack);
        EXPECT_EQ(confidenceForeground(c.confidence, false), c.lightText);
        EXPECT_EQ(confidenceBackground(c.confidence, true), c.darkBack);
        EXPECT_EQ(confidenceForeground(c.confidence, true), c.darkText);
    }
}

TEST(CapacityTexts, WorkstreamLabels)
{
    EXPECT_EQ(workstreamLabel(WorkstreamType::frontend), "Frontend");
    EXPECT_EQ(workstreamLabel(WorkstreamType::backend), "Backend");
    EXPECT_EQ(workstreamLabel(WorkstreamType::platform), "Platform");
    EXPECT_EQ(workstreamLabel(WorkstreamType::shared), "Shared");
}

}  // namespace
