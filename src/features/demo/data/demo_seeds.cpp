/*
 * Holds the demo workspace's content as literal tables and turns parts of it into text. Each list
 * sits behind a function that builds it on the first call and then hands out the same constant
 * object. The tables refer to each other by plain strings: issue seeds name repositories,
 * milestone owners are team logins, and risks carry milestone ids. Nothing here checks those
 * links, so an edit on one side has to be repeated on the other. Milestone issue lists become
 * Markdown through description(), which formats each entry with issueLine().
 */
#include "features/demo/data/demo_seeds.h"

#include <QUrl>
#include <QUrlQuery>

namespace kestrune::demo_seeds {
namespace {

// These names are spelled once because the repository list and every issue seed use them, so the
// two cannot drift apart. The lists copy them when they are first built, so that first call must
// come after this file's constants are initialised, not from another file's static initialiser.
const QString kApi = QStringLiteral("raviridaz-api");
const QString kMobile = QStringLiteral("raviridaz-mobile");
const QString kAnalytics = QStringLiteral("raviridaz-analytics");

// Formats one list entry and ends it with its own line break, so description() can append entries
// without a separator. For the analytics repository, number 8, 13 points and "Species image
// classifier" it gives "- zezida/raviridaz-analytics#8 (13 pts) - Species image classifier".
QString issueLine(const IssueSeed& issue)
{
    // The organisation comes from the shared constant, while the seed holds only the bare
    // repository name. The points are printed even when they are 0, so the line has the same shape
    // for every issue.
    return QStringLiteral("- ") + kOrganisation + u'/' + issue.repository + u'#' + QString::number(issue.number)
           + QStringLiteral(" (") + QString::number(issue.points) + QStringLiteral(" pts) - ") + issue.title + u'\n';
}

}  // namespace

// Builds the text anew on each call from the summary and the two issue lists, keeping their order.
// The lists stay the only source, so a changed seed shows up in the body without a second edit.
QString MilestoneSeed::description() const
{
    // The summary carries no line break of its own: the first break ends it and the second makes
    // the empty line before the heading.
    QString text = summary + QStringLiteral("\n\n## Must\n");
    for (const IssueSeed& issue : must)
        text += issueLine(issue);
    // The leading break follows a line that has already ended, so it yields one empty line. This
    // also holds for an empty Must list, where the heading is followed directly by that empty
    // line.
    text += QStringLiteral("\n## Stretch\n");
    for (const IssueSeed& issue : stretch)
        text += issueLine(issue);
    return text;
}

// Returns a reference to a list that lives until the program ends, so callers may keep it without
// copying.
const QList<RepositorySeed>& repositories()
{
    // The full name repeats the organisation as a literal, while issueLine() joins it from
    // kOrganisation. Both must spell the same owner, or issue references in a milestone body would
    // no longer match these repositories.
    static const QList<RepositorySeed> seeds{
        {QStringLiteral("demo-repo-api"), kApi, QStringLiteral("zezida/raviridaz-api"), QStringLiteral("backend")},
        {QStringLiteral("demo-repo-mobile"), kMobile, QStringLiteral("zezida/raviridaz-mobile"),
         QStringLiteral("mobile")},
        {QStringLiteral("demo-repo-analytics"), kAnalytics, QStringLiteral("zezida/raviridaz-analytics"),
         QStringLiteral("analytics")},
    };
    return seeds;
}

// The order matters as much as the content, since the generator walks the list from front to back.
// Inserting a member in the middle shifts everyone behind it.
const QList<TeamSeed>& team()
{
    using P = ActivityPattern;
    // Five members are builders, two are observers and one is a reviewer. Most work a full 1.0 per
    // day; the fifth has 0.8 and the seventh 0.5. Milestone seeds name their owners by the login
    // in the second column, so renaming a login means changing the owner there too.
    static const QList<TeamSeed> seeds{
        {QStringLiteral("demo-tm-1"), QStringLiteral("oda-brill"), QStringLiteral("Oda Brill"), 1.0, P::builder},
        {QStringLiteral("demo-tm-2"), QStringLiteral("lev-hartung"), QStringLiteral("Lev Hartung"), 1.0, P::builder},
        {QStringLiteral("demo-tm-3"), QStringLiteral("wren-soto"), QStringLiteral("Wren Soto"), 1.0, P::builder},
        {QStringLiteral("demo-tm-4"), QStringLiteral("pim-okafor"), QStringLiteral("Pim Okafor"), 1.0, P::builder},
        {QStringLiteral("demo-tm-5"), QStringLiteral("ines-corvo"), QStringLiteral("Ines Corvo"), 0.8, P::builder},
        {QStringLiteral("demo-tm-6"), QStringLiteral("tamsin-roe"), QStringLiteral("Tamsin Roe"), 1.0, P::observer},
        {QStringLiteral("demo-tm-7"), QStringLiteral("yusuf-lind"), QStringLiteral("Yusuf Lind"), 0.5, P::reviewer},
        {QStringLiteral("demo-tm-8"), QStringLiteral("bram-pm"), QStringLiteral("Bram Vesely"), 1.0, P::observer},
    };
    return seeds;
}

// Dates are stored as day offsets, not calendar dates, so this table stays valid whatever day the
// offsets are counted from. A negative offset lies before that day and a positive one after it.
const QList<MilestoneSeed>& milestones()
{
    // Ids, issue numbers and offsets all rise together. The three completed milestones have
    // negative offsets and the three open ones positive offsets. The commit offset comes before
    // the target offset in each entry, for instance -120 and -115 in the first, 14 and 21 in the
    // fourth. An issue number is unique only within its repository: 42 occurs in both the mobile
    // and the API repository, so a lookup needs both parts.
    static const QList<MilestoneSeed> seeds{
        {QStringLiteral("demo-ms-1"),
         1,
         QStringLiteral("M1: Fish Database Foundation"),
         -120,
         -115,
         QStringLiteral("completed"),
         QStringLiteral("oda-brill"),
         QStringLiteral("Establish core fish species database and identification system."),
         {},
         {{kApi, 12, 8, QStringLiteral("Fish species data model")},
          {kApi, 15, 5, QStringLiteral("Species lookup API")},
          {kAnalytics, 8, 13, QStringLiteral("Species image classifier")},
          {kMobile, 22, 3, QStringLiteral("Basic fish browser")}},
         {{kAnalytics, 11, 5, QStringLiteral("Auto-identification from photos")}}},
        {QStringLiteral("demo-ms-2"),
         2,
         QStringLiteral("M2: Tank Management"),
         -90,
         -85,
         QStringLiteral("completed"),
         QStringLiteral("lev-hartung"),
         QStringLiteral("Build aquarium/tank management features for hobbyists."),
         {},
         {{kApi, 24, 8, QStringLiteral("Tank CRUD operations")},
          {kApi, 26, 5, QStringLiteral("Water parameter tracking")},
          {kMobile, 35, 8, QStringLiteral("Tank dashboard UI")},
          {kApi, 28, 3, QStringLiteral("Fish compatibility checker")}},
         {{kMobile, 38, 5, QStringLiteral("Tank photo timeline")}}},
        {QStringLiteral("demo-ms-3"),
         3,
         QStringLiteral("M3: Feeding & Care Scheduler"),
         -55,
         -50,
         QStringLiteral("completed"),
         QStringLiteral("wren-soto"),
         QStringLiteral("Build feeding schedules and care reminders for fish owners."),
         {QStringLiteral("Original commit date was adjusted from 2024-11-01")},
         {{kMobile, 42, 13, QStringLiteral("Feeding schedule UI")},
          {kMobile, 45, 8, QStringLiteral("Push notification system")},
          {kApi, 34, 5, QStringLiteral("Schedule management API")},
          {kAnalytics, 19, 8, QStringLiteral("Feeding pattern analysis")},
          {kMobile, 48, 5, QStringLiteral("Care reminder widgets")}},
         {{kMobile, 51, 8, QStringLiteral("Smart feeding suggestions")}}},
        {QStringLiteral("demo-ms-4"),
         4,
         QStringLiteral("M4: Population Tracking MVP"),
         14,
         21,
         QStringLiteral("active"),
         QStringLiteral("pim-okafor"),
         QStringLiteral("Launch fish population tracking with growth charts and breeding logs."),
         {},
         {{kAnalytics, 28, 8, QStringLiteral("Growth curve calculator")},
          {kAnalytics, 31, 13, QStringLiteral("Population health metrics")},
          {kMobile, 58, 8, QStringLiteral("Growth chart component")},
          {kApi, 42, 5, QStringLiteral("Breeding event API")},
          {kAnalytics, 33, 5, QStringLiteral("Mortality tracking")}},
         {{kMobile, 62, 5, QStringLiteral("Export to spreadsheet")},
          {kAnalytics, 35, 8, QStringLiteral("Breeding predictions")}}},
        {QStringLiteral("demo-ms-5"),
         5,
         QStringLiteral("M5: Water Quality Intelligence"),
         35,
         42,
         QStringLiteral("atRisk"),
         QStringLiteral("tamsin-roe"),
         QStringLiteral("AI-powered water quality monitoring and recommendations."),
         {},
         {{kAnalytics, 38, 21, QStringLiteral("ML water quality predictor")},
          {kAnalytics, 41, 13, QStringLiteral("Sensor data ingestion pipeline")},
          {kMobile, 68, 8, QStringLiteral("Water quality dashboard")},
          {kApi, 48, 8, QStringLiteral("Alert threshold API")},
          {kAnalytics, 44, 5, QStringLiteral("Model training pipeline")}},
         {{kMobile, 72, 8, QStringLiteral("Equipment maintenance tracker")}}},
        {QStringLiteral("demo-ms-6"),
         6,
         QStringLiteral("M6: Multi-tenant Architecture"),
         70,
         77,
         QStringLiteral("active"),
         QStringLiteral("oda-brill"),
         QStringLiteral("Enable multi-tenant deployment for fish stores and aquariums."),
         {},
         {{kApi, 55, 21, QStringLiteral("Tenant isolation layer")},
          {kApi, 58, 13, QStringLiteral("Store provisioning API")},
          {kAnalytics, 50, 13, QStringLiteral("Per-store data partitioning")},
          {kMobile, 78, 8, QStringLiteral("Store switcher UI")},
          {kApi, 61, 5, QStringLiteral("Staff permission system")}},
         {{kMobile, 82, 8, QStringLiteral("White-label branding")}}},
    };
    return seeds;
}

// Sprints carry no id or date, so an entry is known only by its position in the list.
const QList<SprintSeed>& sprints()
{
    // Twelve entries of planned points, completed points and focus factor. Completed never exceeds
    // planned, and the widest gap is in the last one, with 35 of 50 points done. The focus factors
    // lie between 0.7 and 0.88.
    static const QList<SprintSeed> seeds{
        {34, 28, 0.75}, {38, 35, 0.8},  {42, 40, 0.82}, {45, 44, 0.85}, {48, 46, 0.85}, {50, 48, 0.85},
        {35, 32, 0.7},  {52, 51, 0.88}, {55, 52, 0.85}, {53, 50, 0.85}, {45, 42, 0.78}, {50, 35, 0.85},
    };
    return seeds;
}

// A risk is tied to its milestone by id alone. Where a milestone has several risks, the id ending
// tells them apart, as "-1" and "-2" do for demo-ms-5.
const QList<RiskSeed>& risks()
{
    // The figures are fixed text and are not computed from the milestones, so related ones must be
    // changed together. For demo-ms-5, 32 points over 10 weekdays give 3.2 pts/day, about 1.8
    // times the current 1.8. For demo-ms-6, the 60 points equal its Must list (21 + 13 + 13 + 8 +
    // 5), and 60 over 25 weekdays gives 2.4.
    static const QList<RiskSeed> seeds{
        {QStringLiteral("demo-ms-4"),
         QStringLiteral("-1"),
         QStringLiteral("missingEstimates"),
         QStringLiteral("info"),
         QStringLiteral("15% of must-have issues lack estimates"),
         QStringLiteral("1 of 5 issues in Must section has no story points, making velocity calculations less "
                        "reliable."),
         {{QStringLiteral("Issues Without Estimates"), QStringLiteral("1")},
          {QStringLiteral("Total Must-Have Issues"), QStringLiteral("5")}}},
        {QStringLiteral("demo-ms-5"),
         QStringLiteral("-1"),
         QStringLiteral("capacityExceeded"),
         QStringLiteral("error"),
         QStringLiteral("Predicted to slip by 8 days"),
         QStringLiteral("At current velocity of 1.8 pts/day, expected completion is Feb 12. Need 1.8x current "
                        "velocity to hit commit date."),
         {{QStringLiteral("Remaining Points"), QStringLiteral("32")},
          {QStringLiteral("Weekdays Remaining"), QStringLiteral("10")},
          {QStringLiteral("Current Velocity"), QStringLiteral("1.8 pts/day")},
          {QStringLiteral("Required Velocity"), QStringLiteral("3.2 pts/day")}}},
        {QStringLiteral("demo-ms-5"),
         QStringLiteral("-2"),
         QStringLiteral("blocked"),
         QStringLiteral("warning"),
         QStringLiteral("2 must-have issues blocked"),
         QStringLiteral("Blocked issues in the Must section may delay milestone completion."),
         {{QStringLiteral("raviridaz-analytics#38"), QStringLiteral("ML water quality predictor")}}},
        {QStringLiteral("demo-ms-6"),
         QStringLiteral("-1"),
         QStringLiteral("capacityExceeded"),
         QStringLiteral("info"),
         QStringLiteral("Requires 2.4 pts/day to complete on time"),
         QStringLiteral("60 points remaining over 25 weekdays. This is within normal capacity range."),
         {{QStringLiteral("Remaining Points"), QStringLiteral("60")},
          {QStringLiteral("Weekdays Remaining"), QStringLiteral("25")}}},
    };
    return seeds;
}

// Adding, removing or reordering a text changes what a given pick yields, and with it the
// generated data. The same holds for the two template lists below.
const QList<QString>& absenceReasons()
{
    static const QList<QString> texts{QStringLiteral("PTO"), QStringLiteral("Conference"), QStringLiteral("Training"),
                                      QStringLiteral("Sick leave")};
    return texts;
}

const QList<QString>& commentTemplates()
{
    // One of these ten texts contains {feature}. The marker is returned as it stands, so whoever
    // picks a text has to fill it in.
    static const QList<QString> texts{
        QStringLiteral("Looks good! Just one minor suggestion on the error handling."),
        QStringLiteral("Can we add a test case for the edge condition discussed in standup?"),
        QStringLiteral("Nice work! This matches the design spec perfectly."),
        QStringLiteral("I think we should consider caching here. Thoughts?"),
        QStringLiteral("Left a few comments, nothing blocking."),
        QStringLiteral("LGTM! Great refactoring of the {feature} logic."),
        QStringLiteral("Could you add a brief comment explaining the algorithm?"),
        QStringLiteral("This is cleaner than the previous approach. Approved!"),
        QStringLiteral("Tested locally and it works as expected."),
        QStringLiteral("One question about the API contract - see inline comment."),
    };
    return texts;
}

const QList<QString>& commitTemplates()
{
    // Unlike the comments, every one of these texts contains {feature}, after a prefix such as
    // "feat:" or "fix:".
    static const QList<QString> texts{
        QStringLiteral("feat: add {feature}"),
        QStringLiteral("fix: resolve {feature} edge case"),
        QStringLiteral("refactor: extract {feature} logic"),
        QStringLiteral("test: add {feature} unit tests"),
        QStringLiteral("docs: update {feature} documentation"),
        QStringLiteral("chore: update {feature} dependencies"),
        QStringLiteral("perf: optimize {feature} performance"),
    };
    return texts;
}

// The address depends on the login alone, so the same login gives the same address on every run.
QString avatarUrl(const QString& login)
{
    QUrl url(QStringLiteral("https://i.pravatar.cc/150"));
    QUrlQuery query;
    // The login goes in as a query item instead of being joined to the address by hand, so the URL
    // classes take care of its encoding.
    query.addQueryItem(QStringLiteral("u"), login);
    url.setQuery(query);
    // The fully encoded form is plain ASCII; a space in a login, for example, comes out as %20.
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace kestrune::demo_seeds
