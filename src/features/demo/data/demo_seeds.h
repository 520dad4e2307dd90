#pragma once
// The fixed content of the demo workspace "RaviRidaz": repositories, team, milestones with their
// issue lists, sprints, fixed slippage risks and the text lists that activities pick from. Every
// list is in the order in which the generator walks it, which is part of what makes the demo data
// come out the same on every run.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>

namespace kestrune::demo_seeds {

inline const QString kWorkspaceId = QStringLiteral("demo-workspace-raviridaz");
inline const QString kWorkspaceName = QStringLiteral("RaviRidaz");
inline const QString kOrganisation = QStringLiteral("zezida");
inline const QString kPlanningRepoId = QStringLiteral("demo-planning-repo");
inline const QString kPlanningRepoName = QStringLiteral("raviridaz-planning");
inline const QString kConfigId = QStringLiteral("demo-config");
inline const QString kProjectId = QStringLiteral("demo-project-1");

struct RepositorySeed {
    QString id;
    QString name;
    QString fullName;
    QString workstream;
};

// How a team member's issue activity is drawn.
enum class ActivityPattern { builder, observer, reviewer };

struct TeamSeed {
    QString id;
    QString login;
    QString displayName;
    double ftePerDay = 1.0;
    ActivityPattern pattern = ActivityPattern::builder;
};

struct IssueSeed {
    QString repository;
    qint64 number = 0;
    qint64 points = 0;
    QString title;
};

struct MilestoneSeed {
    QString id;
    qint64 issueNumber = 0;
    QString title;
    qint64 commitOffsetDays = 0;
    qint64 targetOffsetDays = 0;
    QString state;
    QString owner;
    QString summary;
    QList<QString> parseWarnings;
    QList<IssueSeed> must;
    QList<IssueSeed> stretch;

    // The milestone body the issue references are read from: the summary, an empty line, "## Must"
    // with one line per Must issue, an empty line, "## Stretch" with its lines; every line ends
    // with a line break. An issue line reads "- zezida/raviridaz-api#12 (8 pts) - Fish species
    // data model".
    QString description() const;
};

struct SprintSeed {
    qint64 plannedPoints = 0;
    qint64 completedPoints = 0;
    double focusFactor = 0.0;
};

struct RiskSeed {
    QString milestoneId;
    QString idEnding;  // "-1" or "-2"
    QString riskType;
    QString severity;
    QString title;
    QString explanation;
    QList<std::pair<QString, QString>> evidence;  // (label, value)
};

const QList<RepositorySeed>& repositories();
const QList<TeamSeed>& team();
const QList<MilestoneSeed>& milestones();
const QList<SprintSeed>& sprints();
const QList<RiskSeed>& risks();

const QList<QString>& absenceReasons();
const QList<QString>& commentTemplates();
const QList<QString>& commitTemplates();

// The avatar placeholder's address for a login: its "/150" image with the query key "u" set to
// the login.
QString avatarUrl(const QString& login);

}  // namespace kestrune::demo_seeds
