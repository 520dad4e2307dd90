/*
 * Covers the contributors card from the single row up to the whole view model. The first tests
 * call plain functions that turn a ContributorInfo into row texts, colour names, the blocker mark
 * and chip texts. The fixture then puts a card over a provider whose result comes from two fields
 * of the test: a test sets them, invalidates the provider and waits until the card has followed.
 * The card test is one long sequence in which each stage builds on the fold state and data left by
 * the one before.
 */
#include "features/planning/presentation/detail/milestone_contributors_card_view_model.h"
#include "features/planning/presentation/milestone_contributors_provider.h"
#include "features/planning/presentation/planning_container_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kestrune::test {
namespace {

using namespace contributors_card;

// Only login and commits are required, and the counts are positional: comments, reviews,
// approvals, changes requested. Each contributor refers to the two issues r1 and r2, which is
// where the "2 issues" below comes from.
ContributorInfo contributor(const QString& login, qint64 commits, qint64 comments = 0, qint64 reviews = 0,
                            qint64 approvals = 0, qint64 changesRequested = 0,
                            std::optional<QString> avatar = std::nullopt)
{
    return ContributorInfo({
        .login = login,
        .avatarUrl = std::move(avatar),
        .commits = commits,
        .comments = comments,
        .reviews = reviews,
        .approvals = approvals,
        .changesRequested = changesRequested,
        .issueReferenceIds = ReferenceIdSet{"r1", "r2"},
        .lastActivity = localTime(2024, 5, 1),
        .firstActivity = localTime(2024, 4, 1),
    });
}

TEST(ContributorRows, RoleCountsAndCodeRatio)
{
    // One commit and one review: half of the activity is code.
    const QVariantMap half = rowOf(contributor("ana", 1, 0, 1));
    EXPECT_EQ(half["roleLabel"], "Builder");
    // 1 commit / (1 commit + 1 review) = 0.5.
    EXPECT_EQ(half["percentText"], "50%");
    EXPECT_EQ(half["ratioColor"], "codeShareHigh");
    EXPECT_EQ(half["ratioTooltip"], "Code ratio: 50% of activity is commits");

    // Comments only: an observer, no commits in the error colour, 0 % in red.
    const QVariantMap observer = rowOf(contributor("obi", 0, 3));
    EXPECT_EQ(observer["roleLabel"], "Observer");
    EXPECT_EQ(observer["roleColor"], "roleObserver");
    EXPECT_EQ(observer["roleTooltip"], "Comments only, no code");
    EXPECT_EQ(observer["commitsText"], "0 commits");
    EXPECT_TRUE(observer["noCommits"].toBool());
    // The separator is part of the text, so the pieces can be set side by side without further
    // joining.
    EXPECT_EQ(observer["discussionsText"], " · 3 discussions");
    EXPECT_EQ(observer["issuesText"], " · 2 issues");
    EXPECT_EQ(observer["percentText"], "0%");
    EXPECT_EQ(observer["ratioColor"], "codeShareNone");

    // Words stay plural for one.
    const QVariantMap one =
        rowOf(contributor("uno", 1, 0, 0, 0, 0).copyWith({.issueReferenceIds = ReferenceIdSet{"r1"}}));
    EXPECT_EQ(one["commitsText"], "1 commits");
    EXPECT_EQ(one["issuesText"], " · 1 issues");

    // The lower bounds are inclusive: 0.5 is high and 0.49 medium, 0.2 medium and 0.19 low. The
    // last colour is kept for exactly 0, so even 0.01 is still low.
    struct RatioCase {
        double ratio;
        const char* color;
    } const ratios[] = {{0.5, "codeShareHigh"}, {0.49, "codeShareMedium"}, {0.2, "codeShareMedium"},
                        {0.19, "codeShareLow"}, {0.01, "codeShareLow"},    {0.0, "codeShareNone"}};
    for (const RatioCase& c : ratios)
        EXPECT_EQ(ratioColor(c.ratio), c.color) << c.ratio;
    // Rounded to the nearest whole percent, halves up: 66.67 gives 67 and 0.5 gives 1.
    EXPECT_EQ(codePercent(2.0 / 3), 67);
    EXPECT_EQ(codePercent(0.005), 1);
    // A share of 0/0 is NaN, and converting that to an integer has no defined result, so it has to
    // be caught and shown as 0.
    EXPECT_EQ(codePercent(std::nan("")), 0);
}

// Changes requested are weighed against reviews, approvals and changes requested together, and
// must make up more than half. Commits do not count towards that total.
TEST(ContributorRows, TheBlockerRule)
{
    // One review and one changes-requested: half, not more.
    EXPECT_FALSE(isBlocker(contributor("a", 1, 0, 1, 0, 1)));
    // Two of three ask for changes.
    EXPECT_TRUE(isBlocker(contributor("b", 1, 0, 1, 0, 2)));
    // Approvals weigh like plain reviews: 2 / (0 + 1 + 2) is again two thirds.
    EXPECT_TRUE(isBlocker(contributor("b", 1, 0, 0, 1, 2)));
    // A single changes-requested review is too few to tell.
    EXPECT_FALSE(isBlocker(contributor("c", 0, 0, 0, 0, 1)));
    EXPECT_TRUE(rowOf(contributor("b", 1, 0, 1, 0, 2))["blocker"].toBool());
}

TEST(ContributorRows, AvatarLetterAndHttpsOnlyPictures)
{
    EXPECT_EQ(avatarLetter("octo"), "O");
    // An empty login has no first letter, so a question mark stands in.
    EXPECT_EQ(avatarLetter(""), "?");
    // The four bytes form one character that takes two UTF-16 units in a QString. Taking only the
    // first unit would leave half a surrogate pair.
    EXPECT_EQ(avatarLetter(QString::fromUtf8("\xF0\x9D\x90\x80x")), QString::fromUtf8("\xF0\x9D\x90\x80"));
    EXPECT_EQ(rowOf(contributor("octo", 1))["letter"], "O");
    EXPECT_EQ(rowOf(contributor("o", 1, 0, 0, 0, 0, "https://avatars.example/u/1"))["avatarUrl"],
              "https://avatars.example/u/1");
    // Any scheme but https gives an empty address here, be it plain http or a local file; the row
    // itself is still built.
    EXPECT_EQ(rowOf(contributor("o", 1, 0, 0, 0, 0, "http://avatars.example/u/1"))["avatarUrl"], "");
    EXPECT_EQ(rowOf(contributor("o", 1, 0, 0, 0, 0, "file:///etc/passwd"))["avatarUrl"], "");
}

TEST(ContributorChips, SummaryTextsAndOpacities)
{
    EXPECT_EQ(buildersText(1), "1 builder");
    // Zero takes the plural; only exactly one drops the s. The shadow chip differs by having its
    // own wording for zero.
    EXPECT_EQ(buildersText(0), "0 builders");
    EXPECT_EQ(buildersText(2), "2 builders");
    EXPECT_EQ(shadowText(0), "No shadow");
    EXPECT_EQ(shadowText(1), "1 shadow");
    // The alpha lands on whole 8-bit steps (0x1A, not the 16-bit 0.1), as the drawn colour has it.
    const QColor greenShade = QColor::fromRgba(0xFF4CAF50);
    // The flag raises the foreground from 80% to 90% and the background from 10% to 20%. In 8-bit
    // steps 0.8 * 255 = 204 is 0xCC, and 0.1 * 255 = 25.5 rounds to 26, which is 0x1A.
    EXPECT_EQ(foregroundOf(greenShade, false), QColor::fromRgba(0xCC4CAF50));
    EXPECT_EQ(foregroundOf(greenShade, true), QColor::fromRgba(0xE64CAF50));
    EXPECT_EQ(backgroundOf(greenShade, false), QColor::fromRgba(0x1A4CAF50));
    EXPECT_EQ(backgroundOf(greenShade, true), QColor::fromRgba(0x334CAF50));
}

// The card over a provider whose answer the test decides.
class ContributorsCardTest : public PlanningContainerTest {
protected:
    ContributorsCardTest()
    {
        // The override captures the fixture, not copies of its fields, so each run of the provider
        // sees the values set at that moment. Changing a field does nothing by itself; the
        // provider has to be invalidated to run again.
        container = makeContainer(
            {milestoneContributorsProvider.overrideWith([this](Ref, QString) -> QCoro::Task<QList<ContributorInfo>> {
                if (failure)
                    throw std::runtime_error(failure);
                co_return answer;
            })});
    }

    // Returned as long as failure is null.
    QList<ContributorInfo> answer;
    // Takes precedence over answer when set, and becomes the message of the exception. It has to
    // be reset to null before an answer can come through again.
    const char* failure = nullptr;
};

TEST_F(ContributorsCardTest, FormsByTheProvidersValue)
{
    // Set before the card is made, so that its first load already finds both people.
    answer = {contributor("ana", 3), contributor("obi", 0, 3)};
    MilestoneContributorsCardViewModel card(*container, "m1");
    // The provider answers asynchronously, so the form is awaited, not read straight after
    // construction.
    ASSERT_TRUE(waitUntil([&] { return card.form() == MilestoneContributorsCardViewModel::Form::Content; }));
    EXPECT_EQ(card.buildersText(), "1 builder");
    // Obi has comments but no commits and is the one shadow; Ana's commits make her the builder.
    EXPECT_EQ(card.shadowText(), "1 shadow");
    EXPECT_TRUE(card.shadowBordered());
    EXPECT_EQ(card.shadowColor(), "caution");
    EXPECT_EQ(card.rows()->count(), 2);
    EXPECT_TRUE(card.expanded());
    // The heading folds the list and opens it again; the chips stay.
    card.toggle();
    EXPECT_FALSE(card.expanded());
    EXPECT_EQ(card.form(), MilestoneContributorsCardViewModel::Form::Content);
    card.toggle();
    EXPECT_TRUE(card.expanded());

    answer = {contributor("ana", 3)};
    // Folded on purpose before the refresh, so that the check after it can tell a kept state from
    // the open default.
    card.toggle();
    container->invalidate(milestoneContributorsProvider("m1"));
    // Waiting for the form would not do: it is Content before and after, so the wait would end at
    // once with the two old rows.
    ASSERT_TRUE(waitUntil([&] { return card.rows()->count() == 1; }));
    // A new value keeps the user's choice.
    EXPECT_FALSE(card.expanded());
    EXPECT_EQ(card.shadowText(), "No shadow");
    EXPECT_FALSE(card.shadowBordered());
    EXPECT_EQ(card.shadowColor(), "positive");

    answer = {};
    container->invalidate(milestoneContributorsProvider("m1"));
    ASSERT_TRUE(waitUntil([&] { return card.form() == MilestoneContributorsCardViewModel::Form::Empty; }));

    failure = "no activities";
    container->invalidate(milestoneContributorsProvider("m1"));
    ASSERT_TRUE(waitUntil([&] { return card.form() == MilestoneContributorsCardViewModel::Form::Error; }));
    // Only the start and the exception's own message are checked, which leaves the wording between
    // them free.
    EXPECT_TRUE(card.errorText().startsWith("Error loading contributors: ")) << card.errorText().toStdString();
    EXPECT_TRUE(card.errorText().contains("no activities"));

    // Contributors shown again open the list anew.
    failure = nullptr;
    answer = {contributor("ana", 3)};
    container->invalidate(milestoneContributorsProvider("m1"));
    ASSERT_TRUE(waitUntil([&] { return card.form() == MilestoneContributorsCardViewModel::Form::Content; }));
    // The list was still folded when the card went through Empty and Error. Coming back from there
    // opens it, unlike the refresh from Content to Content above.
    EXPECT_TRUE(card.expanded());
}

}  // namespace
}  // namespace kestrune::test
