// Recording the activity of one issue or pull request against a fake GitHub: which requests are
// made, how timeline events and reviews map to activities, the commit author cache, the text cut,
// dates, and what a failure leaves stored.
#include "activity_fixture.h"

#include "platform/http/http_error.h"
#include "platform/records/errors.h"
#include "support/failure_of.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {

using Lines = std::vector<std::string>;

// The account as GitHub nests it in events, commits and reviews. The avatar address is derived
// from the login, so a test can tell whose picture ended up on an activity.
Json user(const std::string& login)
{
    return Json{{"login", login}, {"avatar_url", "https://avatars.example/" + login}};
}

Json comment(const std::string& login, const std::string& body, const std::string& at)
{
    return Json{{"event", "commented"}, {"user", user(login)}, {"body", body}, {"created_at", at}};
}

// A commit event names its author only by git name and address, with no account login, so the
// service has to find the account through the SHA. The date stands under the committer, whose name
// differs from the author's so that a mix-up of the two would show.
Json committed(const std::string& sha, const std::string& gitName, const std::string& at)
{
    return Json{{"event", "committed"},
                {"sha", sha},
                {"author", {{"name", gitName}, {"email", "x@example.com"}}},
                {"committer", {{"name", "GitHub"}, {"date", at}}}};
}

// The same review can come from the review list or, with asEvent, from the timeline, where it
// carries an event name. A null state leaves the member out altogether instead of sending a JSON
// null.
Json review(qint64 id, const std::string& login, const Json& state, const std::string& at, bool asEvent = false)
{
    Json r{{"id", id}, {"user", user(login)}, {"body", "Looks fine"}, {"submitted_at", at}};
    if (!state.is_null())
        r["state"] = state;
    if (asEvent)
        r["event"] = "reviewed";
    return r;
}

// Gives "type login" for each activity in the order returned, so one comparison covers mapping,
// actor and order.
std::vector<std::string> summary(const QList<IssueActivityEntity>& activities)
{
    std::vector<std::string> lines;
    for (const IssueActivityEntity& a : activities)
        lines.push_back(a.activityType().name().toStdString() + " " + a.actorLogin().toStdString());
    return lines;
}

}  // namespace

// A "pull_request" member that is present but null must still read as a plain issue. The labeled
// event and the object without an event name give no activity and no error, so two of the four
// timeline entries remain.
TEST_F(ActivityTest, APlainIssueGivesItsCommentsAndReadsNoReviews)
{
    answer("/repos/acme/api/issues/7", Json{{"number", 7}, {"title", "Bug"}, {"pull_request", nullptr}});
    answer("/repos/acme/api/issues/7/timeline",
           Json::array({comment("ada", "First", "2024-05-01T10:00:00Z"),
                        Json{{"event", "labeled"}, {"label", {{"name", "bug"}}}},
                        comment("grace", "Second", "2024-05-02T08:15:30.250+02:00"), Json{{"no_event", true}}}));
    auto service = makeService();

    const QList<IssueActivityEntity> activities =
        async::waitFor(service->syncIssueActivities(7, "ref1", "acme", "api"));

    // The exact list shows that for a plain issue neither the commits nor the reviews of a pull
    // request are asked for.
    EXPECT_EQ(requestLines(), (Lines{"GET /repos/acme/api/issues/7", "GET /repos/acme/api/issues/7/timeline"}));
    ASSERT_EQ(activities.size(), 2);
    EXPECT_EQ(activities[0], IssueActivityEntity({.id = "a1",
                                                  .issueReferenceId = "ref1",
                                                  .activityType = IssueActivityType::comment,
                                                  .actorLogin = "ada",
                                                  .actorAvatarUrl = QString("https://avatars.example/ada"),
                                                  .activityDate = utc(2024, 5, 1, 10),
                                                  .details = QString("First")}));
    EXPECT_EQ(activities[1].actorLogin(), "grace");
    // The event says 08:15:30.250 at +02:00, which is 06:15:30.250 UTC. Comparing milliseconds
    // since the epoch checks the instant and its fraction without depending on the time zone the
    // value is held in.
    EXPECT_EQ(activities[1].activityDate().toMSecsSinceEpoch(),
              QDateTime(QDate(2024, 5, 2), QTime(6, 15, 30, 250), Qt::UTC).toMSecsSinceEpoch());
    // What is stored reads back as returned, newest first.
    EXPECT_EQ(async::waitFor(service->getActivities("ref1")),
              (QList<IssueActivityEntity>{activities[1], activities[0]}));
}

// Review 11 arrives as a timeline event and again in the review list, and must count once although
// its state is spelled in lower case in one and in capitals in the other. A dismissed review and
// one without a state become plain reviews. Review 15 has neither user nor time and gives no
// activity.
TEST_F(ActivityTest, APullRequestMapsCommitsAndReviewsAndCountsAReviewInBothListsOnce)
{
    answer("/repos/acme/api/issues/9", Json{{"number", 9}, {"pull_request", {{"url", "u"}}}});
    // Links each SHA to an account ahead of the timeline. The second author has no avatar address,
    // which must come out as an empty optional and not as an error.
    answer("/repos/acme/api/pulls/9/commits",
           Json::array({Json{{"sha", "aaaa1111"}, {"author", user("ada")}},
                        Json{{"sha", "bbbb2222"}, {"author", {{"login", "grace"}}}}}));
    answer("/repos/acme/api/issues/9/timeline",
           Json::array({committed("aaaa1111", "Ada L", "2024-05-01T09:00:00Z"),
                        committed("bbbb2222", "Grace H", "2024-05-01T10:00:00Z"),
                        review(11, "linus", "approved", "2024-05-02T09:00:00Z", true)}));
    answer("/repos/acme/api/pulls/9/reviews",
           Json::array({review(11, "linus", "APPROVED", "2024-05-02T09:00:00Z"),
                        review(12, "ken", "DISMISSED", "2024-05-03T09:00:00Z"),
                        review(13, "ken", "CHANGES_REQUESTED", "2024-05-03T10:00:00Z"),
                        review(14, "ken", nullptr, "2024-05-03T11:00:00Z"), Json{{"id", 15}, {"state", "APPROVED"}}}));
    auto service = makeService();

    const QList<IssueActivityEntity> activities =
        async::waitFor(service->syncIssueActivities(9, "ref9", "acme", "api"));

    // Every commit author came from the prefetch: no single-commit request.
    EXPECT_EQ(requestLines(), (Lines{"GET /repos/acme/api/issues/9", "GET /repos/acme/api/pulls/9/commits",
                                     "GET /repos/acme/api/issues/9/timeline", "GET /repos/acme/api/pulls/9/reviews"}));
    // Commits show the account login from the prefetch, "ada", and not the git name "Ada L" that
    // the timeline event carries.
    EXPECT_EQ(summary(activities), (Lines{"commit ada", "commit grace", "approval linus", "review ken",
                                          "changesRequested ken", "review ken"}));
    EXPECT_EQ(activities[0].actorAvatarUrl(), QString("https://avatars.example/ada"));
    // For a commit the details hold the SHA, for a review its body text.
    EXPECT_EQ(activities[0].details(), QString("aaaa1111"));
    EXPECT_EQ(activities[0].activityDate(), utc(2024, 5, 1, 9));
    EXPECT_EQ(activities[1].actorAvatarUrl(), std::nullopt);
    EXPECT_EQ(activities[2].details(), QString("Looks fine"));
    EXPECT_EQ(storedActivityCount(), 6);

    // Contributors over the stored rows: linus approved once, not twice.
    const QList<ContributorInfo> contributors = async::waitFor(service->getMilestoneContributors({"ref9"}));
    ASSERT_EQ(contributors.size(), 4);
    // ken has three of the six rows and the others one each, and comes first in the list.
    EXPECT_EQ(contributors[0].login(), "ken");
    const auto linus = std::find_if(contributors.begin(), contributors.end(),
                                    [](const ContributorInfo& c) { return c.login() == "linus"; });
    // Must stop the test when linus is missing, because the next line dereferences the iterator.
    ASSERT_NE(linus, contributors.end());
    EXPECT_EQ(linus->approvals(), 1);
}

// Four commits cover the ways to a name: an account that cannot be found, one that can, a SHA that
// is refused, and a commit without author or SHA, which falls back to the committer's name. The
// commit abc1234 is given no answer, so its lookup fails and the git name stays.
TEST_F(ActivityTest, AnUnknownAccountKeepsTheGitNameAndIsAskedForAgain)
{
    answer("/repos/acme/api/issues/3", Json::object());
    answer("/repos/acme/api/issues/3/timeline",
           Json::array({committed("abc1234", "Ada Lovelace", "2024-05-01T09:00:00Z"),
                        committed("def5678", "Grace", "2024-05-01T10:00:00Z"),
                        // Not a commit hash: never put into a request path.
                        committed("../../user", "Mallory", "2024-05-01T11:00:00Z"),
                        Json{{"event", "committed"}, {"committer", {{"name", "Bot"}}}}}));
    answer("/repos/acme/api/commits/def5678", Json{{"sha", "def5678"}, {"author", user("grace")}});
    auto service = makeService();

    // Both runs use the same service, so the second one meets the author cache filled by the
    // first. The results must be equal whether an author comes from a request or from the cache.
    for (int run = 0; run < 2; ++run) {
        const QList<IssueActivityEntity> activities =
            async::waitFor(service->syncIssueActivities(3, "ref3", "acme", "api"));
        ASSERT_EQ(activities.size(), 4);
        EXPECT_EQ(summary(activities), (Lines{"commit Ada Lovelace", "commit grace", "commit Mallory", "commit Bot"}));
        EXPECT_EQ(activities[0].actorAvatarUrl(), std::nullopt);
        EXPECT_EQ(activities[1].actorAvatarUrl(), QString("https://avatars.example/grace"));
        // Without the committer's date the activity is dated now; without a SHA it has no details.
        EXPECT_EQ(activities[3].activityDate(), clock.now());
        EXPECT_EQ(activities[3].details(), std::nullopt);
    }
    EXPECT_EQ(requestsTo("/repos/acme/api/commits/abc1234"), 2) << "a miss is not cached";
    EXPECT_EQ(requestsTo("/repos/acme/api/commits/def5678"), 1) << "a hit is";
    // Each run reads the issue and its timeline, 2 * 2 = 4 requests. The failed lookup is made in
    // both runs and the successful one only once, which adds 3 and gives 7.
    EXPECT_EQ(github.requests().size(), 2u * 2 + 3) << "no request for the refused SHA";
    // Only the author that was found is kept. Caching the failure would fix the git name for as
    // long as the service lives.
    EXPECT_EQ(service->commitAuthorCache().size(), 1);
    // Each run's rows take the place of the run's before.
    EXPECT_EQ(storedActivityCount(), 4);
}

// The name is taken first, then the part of the address before the '@', then "Unknown". An empty
// name or one made of blanks counts as missing. The whole part before the '@' is kept, so
// "12345+octo" is not shortened to the login.
TEST_F(ActivityTest, AGitAuthorWithoutANameGoesByTheNameOfTheAddressOrIsNoOne)
{
    // These events carry no SHA, so there is nothing to look an account up by and the result rests
    // on the git data alone.
    const auto commit = [](const Json& author) {
        return Json{{"event", "committed"}, {"author", author}, {"committer", {{"date", "2024-05-01T09:00:00Z"}}}};
    };
    answer("/repos/acme/api/issues/5", Json::object());
    answer("/repos/acme/api/issues/5/timeline",
           Json::array({commit({{"name", ""}, {"email", "jane.doe@example.com"}}),
                        commit({{"email", "12345+octo@users.noreply.github.com"}}),
                        commit({{"name", " "}, {"email", ""}}), commit({{"name", "Ada"}, {"email", "ada@x"}})}));
    auto service = makeService();

    const auto activities = async::waitFor(service->syncIssueActivities(5, "ref5", "acme", "api"));
    EXPECT_EQ(summary(activities), (Lines{"commit jane.doe", "commit 12345+octo", "commit Unknown", "commit Ada"}));
}

// The prefetch only saves requests, so its failure must not end the sync. The one commit is then
// looked up by itself and still gets its account login.
TEST_F(ActivityTest, APrefetchThatFailsLeavesTheLookupsToEachCommit)
{
    answer("/repos/acme/api/issues/4", Json{{"pull_request", {{"url", "u"}}}});
    answers["/repos/acme/api/pulls/4/commits"] = FakeResponse::json(500, Json{{"message", "boom"}});
    answer("/repos/acme/api/issues/4/timeline", Json::array({committed("abcd", "Ada", "2024-05-01T09:00:00Z")}));
    answer("/repos/acme/api/commits/abcd", Json{{"author", user("ada")}});
    answer("/repos/acme/api/pulls/4/reviews", Json::array());
    auto service = makeService();

    const auto activities = async::waitFor(service->syncIssueActivities(4, "ref4", "acme", "api"));
    EXPECT_EQ(summary(activities), (Lines{"commit ada"}));
    EXPECT_EQ(requestsTo("/repos/acme/api/commits/abcd"), 1);
}

// Covers a text that is no date, a missing date, and 30 February, which has the right form but
// does not exist even in the leap year 2024. Each such activity is kept and dated with the current
// time, which equals clock.now() because the clock stands still.
TEST_F(ActivityTest, DatesThatDoNotParseOrAreMissingBecomeNow)
{
    answer("/repos/acme/api/issues/5", Json::object());
    answer("/repos/acme/api/issues/5/timeline",
           Json::array({comment("ada", "x", "yesterday"), Json{{"event", "commented"}, {"user", user("bob")}},
                        comment("eve", "x", "2024-02-30T10:00:00Z")}));
    auto service = makeService();

    const auto activities = async::waitFor(service->syncIssueActivities(5, "ref5", "acme", "api"));
    ASSERT_EQ(activities.size(), 3);
    for (const IssueActivityEntity& activity : activities)
        EXPECT_EQ(activity.activityDate(), clock.now()) << activity.actorLogin().toStdString();
    // The event from bob has no body, and that gives no details rather than an empty text.
    EXPECT_EQ(activities[1].details(), std::nullopt);
}

// The limit applies to the text before the dots are added: 100 characters stay as they are, while
// 101 become 100 plus "...", 103 in all.
TEST_F(ActivityTest, CommentBodiesAreCutAfter100Characters)
{
    const std::string exact(100, 'x');
    const std::string over(101, 'y');
    answer("/repos/acme/api/issues/6", Json::object());
    answer("/repos/acme/api/issues/6/timeline",
           Json::array({comment("ada", exact, "2024-05-01T10:00:00Z"), comment("ada", over, "2024-05-01T10:00:00Z")}));
    auto service = makeService();

    const auto activities = async::waitFor(service->syncIssueActivities(6, "ref6", "acme", "api"));
    ASSERT_EQ(activities.size(), 2);
    EXPECT_EQ(activities[0].details(), QString::fromStdString(exact));
    EXPECT_EQ(activities[1].details(), QString(100, 'y') + "...");
}

// The limit counts UTF-16 units, the unit of QString. With 99 letters before the face, its pair
// takes units 99 and 100 counted from 0, so a cut at 100 would split it; the text is cut at 99
// instead. With 98 letters the pair just fits and is kept whole.
TEST_F(ActivityTest, ACommentBodyKeepsAShortTextAndIsNeverCutInsideASurrogatePair)
{
    const std::string face = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
    const QString qface = QString::fromStdString(face);
    struct Case {
        const char* name;
        std::optional<std::string> body;
        // An empty optional means there are no details, while an empty QString means a comment
        // with an empty body. The first two cases keep these apart.
        std::optional<QString> cut;
    };
    const Case cases[] = {
        {"absent", std::nullopt, std::nullopt},
        {"empty", std::string(), QString()},
        {"100 units", std::string(100, 'a'), QString(100, 'a')},
        {"101 units", std::string(101, 'a'), QString(100, 'a') + "..."},
        {"pair at units 99 and 100", std::string(99, 'a') + face + "b", QString(99, 'a') + "..."},
        {"pair at units 98 and 99", std::string(98, 'a') + face + "bc", QString(98, 'a') + qface + "..."},
        {"pair ends the 100 units", std::string(98, 'a') + face, QString(98, 'a') + qface},
    };
    Json timeline = Json::array();
    for (const Case& c : cases) {
        Json event = comment("ada", c.body.value_or(std::string()), "2024-05-01T10:00:00Z");
        // The builder puts a body into each comment, so the absent case has to remove the member
        // again. Sending an empty string would only repeat the next case.
        if (!c.body)
            event.erase("body");
        timeline.push_back(std::move(event));
    }
    answer("/repos/acme/api/issues/6", Json::object());
    answer("/repos/acme/api/issues/6/timeline", timeline);
    auto service = makeService();

    const auto activities = async::waitFor(service->syncIssueActivities(6, "ref6", "acme", "api"));
    ASSERT_EQ(activities.size(), qsizetype(std::size(cases)));
    // The events go out in the order of the cases and each gives one activity, so the index links
    // a result to its case.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(activities[qsizetype(i)].details(), cases[i].cut) << cases[i].name;
}

// A member of the wrong type ends the whole sync, unlike an event that merely lacks a name, which
// is skipped. Two of the cases put a valid comment before the bad entry, so an empty table shows
// that nothing is written until the whole timeline has been mapped.
TEST_F(ActivityTest, AFailedRequestOrAWrongTypedMemberStoresNothing)
{
    struct Case {
        const char* name;
        Json timeline;
        int timelineStatus;
    };
    const Case cases[] = {
        {"user is a text",
         Json::array({comment("ada", "ok", "2024-05-01T10:00:00Z"), Json{{"event", "commented"}, {"user", "ada"}}}),
         200},
        {"login is a number", Json::array({Json{{"event", "commented"}, {"user", {{"login", 5}}}}}), 200},
        {"body is a list", Json::array({Json{{"event", "commented"}, {"user", user("a")}, {"body", Json::array()}}}),
         200},
        {"event is not an object", Json::array({comment("ada", "ok", "2024-05-01T10:00:00Z"), 3}), 200},
        {"timeline fails", Json{{"message", "boom"}}, 502},
    };
    for (const Case& c : cases) {
        answer("/repos/acme/api/issues/8", Json::object());
        answer("/repos/acme/api/issues/8/timeline", c.timeline, c.timelineStatus);
        auto service = makeService();
        bool failed = false;
        try {
            async::waitFor(service->syncIssueActivities(8, "ref8", "acme", "api"));
        } catch (const HttpError&) {
            // The kind of error has to fit the case: HttpError counts only for the failing status
            // and TypeError only for a body that arrived with 200. With the wrong kind, or with no
            // error at all, failed stays false.
            failed = c.timelineStatus != 200;
        } catch (const TypeError&) {
            failed = c.timelineStatus == 200;
        }
        EXPECT_TRUE(failed) << c.name;
        // The cases share one database, so a row left behind by an earlier case would show up here
        // too.
        EXPECT_EQ(storedActivityCount(), 0) << c.name;
    }
}

// The reviews path is given no answer, so the last request fails after the timeline has already
// delivered a valid comment. That comment must not be stored, which means writing waits for all
// requests. A failing commit prefetch, by contrast, is tolerated.
TEST_F(ActivityTest, AReviewListThatFailsStoresNothing)
{
    answer("/repos/acme/api/issues/2", Json{{"pull_request", {{"url", "u"}}}});
    answer("/repos/acme/api/pulls/2/commits", Json::array());
    answer("/repos/acme/api/issues/2/timeline", Json::array({comment("ada", "x", "2024-05-01T10:00:00Z")}));
    auto service = makeService();

    failureOf<HttpError>(service->syncIssueActivities(2, "ref2", "acme", "api"));
    EXPECT_EQ(storedActivityCount(), 0);
}

TEST_F(ActivityTest, AStoredTypeThatIsNotKnownReadsAsAComment)
{
    // Written straight to the table, since the sync itself would not produce this type name. The
    // avatar and details are left unset.
    IssueActivitiesCompanion row{.id = QString("x1"),
                                 .issueReferenceId = QString("r1"),
                                 .activityType = QString("reaction"),
                                 .actorLogin = QString("ada"),
                                 .activityDate = qint64(1'700'000'000'000)};
    async::waitFor(database->upsertIssueActivities({row}));
    // The service is a temporary that lives until the end of this full expression, so it outlasts
    // the wait for its own task.
    const auto activities = async::waitFor(makeService()->getActivities("r1"));
    ASSERT_EQ(activities.size(), 1);
    EXPECT_EQ(activities[0].activityType(), IssueActivityType::comment);
    // The column holds milliseconds since the epoch, and the value must come back as the same
    // instant.
    EXPECT_EQ(activities[0].activityDate(), QDateTime::fromMSecsSinceEpoch(1'700'000'000'000));
}
