// The application as a screen reader meets it. Every scripted state of the screenshot tool (each
// screen, and each dialog and drop-down open) is walked through Qt's accessible interfaces from
// the window down: an item that takes the focus or a click without an interface, with a role that
// does not fit or without a name to speak fails the walk, listed by object name. The checker's
// own cases: small fixtures with one planted fault each, and one without.
#include "accessibility_audit.h"
#include "support/screen/screen_harness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace kestrune::test {
namespace {

using accessibility::audit;
using accessibility::describe;
using accessibility::Offence;

// Gives one line of text for each offence, in the order found, so that the tests can compare whole
// lists and a failure prints readable lines.
QStringList describeAll(const std::vector<Offence>& offences)
{
    QStringList lines;
    for (const Offence& offence : offences)
        lines << describe(offence);
    return lines;
}

// A fixture screen: `body` inside an item of 600 x 400, with the imports the screens have.
class AuditFixture {
public:
    // Writes the screen to a file and loads it; false when the file cannot be opened or the
    // harness cannot load it. It has to come before offences(), which needs the harness made here.
    bool load(const QString& body)
    {
        const QString path = dir_.filePath(QStringLiteral("Fixture%1.qml").arg(++count_));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The body lands in a Column, so several items are placed below one another instead of
        // overlapping.
        file.write(QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport Kestrune\n"
                                  "Item {\n    property var viewModel\n    Column {\n%1\n    }\n}\n")
                       .arg(body)
                       .toUtf8());
        // Closed before the load, so that the buffered text is in the file when it is read.
        file.close();
        ui_ = std::make_unique<ScreenHarness>();
        return ui_->loadScreen(QUrl::fromLocalFile(path), nullptr, QSize(600, 400));
    }
    QStringList offences() const { return describeAll(audit(ui_->window())); }

private:
    QTemporaryDir dir_;
    int count_ = 0;
    // Declared after the folder and so destroyed before it: the screen is gone by the time its
    // file is removed.
    std::unique_ptr<ScreenHarness> ui_;
};

// Each fault gets a fixture of its own, and the expected text is the full line, so the wording of
// the description is checked too. The last case shows how an item without an object name is
// listed: by its type and the named item around it.
TEST(AccessibilityAudit, PlantedFaultsAreListedByObjectName)
{
    const struct {
        const char* fault;
        const char* body;
        const char* offence;
    } cases[] = {
        {"an icon button without a tip", R"(IconButton { objectName: "planted"; text: Icons.refresh })",
         "planted: has no name to speak (role Button)"},
        {"a stock tool button that shows a glyph", R"(ToolButton { objectName: "planted"; text: Icons.refresh })",
         "planted: is a button outside the accessible tree"},
        {"a glyph given as the name",
         R"(ToolButton { objectName: "planted"; text: Icons.refresh; Accessible.role: Accessible.Button; Accessible.name: text })",
         "planted: names an icon glyph (role Button)"},
        {"a bare text field", R"(TextInput { objectName: "planted"; width: 200; height: 24 })",
         "planted: is a text field outside the accessible tree"},
        {"a tap area without a role", R"(MouseArea { objectName: "planted"; width: 40; height: 40; onClicked: {} })",
         "planted: is a tap target outside the accessible tree"},
        {"a tap target whose role does not fit",
         R"(TapArea { objectName: "planted"; width: 40; height: 40; Accessible.role: Accessible.StaticText; Accessible.name: "Open" })",
         "planted: has the role StaticText, which does not fit a tap target"},
        {"a tap target without a name", R"(TapArea { objectName: "planted"; width: 40; height: 40 })",
         "planted: has no name to speak (role Button)"},
        {"an unnamed item inside a named one",
         R"(Item { objectName: "card"; width: 40; height: 40; MouseArea { anchors.fill: parent } })",
         "MouseArea in card: is a tap target outside the accessible tree"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        AuditFixture fixture;
        ASSERT_TRUE(fixture.load(QString::fromUtf8(c.body)));
        // Comparing the whole list fails on a missing offence and also on a second one that the
        // fixture was not meant to cause.
        EXPECT_EQ(fixture.offences(), QStringList{QString::fromUtf8(c.offence)});
    }
}

// The counterpart of the planted faults: it guards against false alarms. The last two mouse areas
// matter most, as one accepts no button and the other is marked as ignored, so neither may be
// listed as a tap target.
TEST(AccessibilityAudit, TheSharedWidgetsUsedAsMeantPass)
{
    AuditFixture fixture;
    ASSERT_TRUE(fixture.load(QStringLiteral(R"(
        IconButton { text: Icons.refresh; tip: "Sync" }
        FilledButton { text: "Save" }
        OutlinedTextField { width: 300; label: "Title" }
        OutlinedTextField { width: 300; label: "Token"; masked: true }
        OutlinedTextArea { width: 300; label: "Description" }
        TapArea { width: 40; height: 40; Accessible.name: "Open the tile" }
        PlainCheckBox { text: "Active" }
        DropDown { label: "Sprint Length"; model: ["10 days"] }
        FocusSlider { label: "Focus Factor" }
        SelectableText { text: "Error: no network" }
        HealthIndicator { score: 0.5 }
        MouseArea { width: 40; height: 40; acceptedButtons: Qt.NoButton; hoverEnabled: true }
        MouseArea { width: 40; height: 40; Accessible.ignored: true }
    )")));
    EXPECT_EQ(fixture.offences(), QStringList{});
}

// The states walked by the screenshot tool: `--accessibility` prints "STATE | offence" lines and
// "walked STATE" once a state is done.
class AccessibilityWalk : public ::testing::Test {
protected:
    // How many tool processes run side by side, and also the stride by which the states are dealt
    // out to them.
    static constexpr int kProcesses = 3;

    // The environment for each run of the tool: the test's own, with a platform that needs no
    // display. The sanitizer option is appended to the value already there, so earlier options are
    // kept.
    static QProcessEnvironment toolEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The walk is checked here, not the tool's leaks (fontconfig's caches live as long as it).
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        return environment;
    }
    // Asks the tool for its states, one name to a line. A tool that does not start leaves the list
    // empty, which the walk's size check turns into a failure. Skipping empty parts drops the
    // piece after the last line break, which would otherwise count as a state without a name.
    static QStringList stateNames()
    {
        QProcess list;
        list.setProcessEnvironment(toolEnvironment());
        list.start(QStringLiteral(SCREENSHOT_TOOL), {QStringLiteral("--list")});
        list.waitForFinished();
        return QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(AccessibilityWalk, EveryStateTellsAScreenReaderWhatItShows)
{
    const QStringList states = stateNames();
    // Without this an empty list would pass, since the checks below go through the listed states.
    ASSERT_GT(states.size(), 10);
    std::vector<std::unique_ptr<QProcess>> processes;
    // Deals the states out in turn: of 11 states, the first process gets 0, 3, 6 and 9, the second
    // 1, 4, 7 and 10, the third 2, 5 and 8. All processes are started before the first is waited
    // for, so they work at the same time.
    for (int share = 0; share < kProcesses; ++share) {
        QStringList arguments{QStringLiteral("--accessibility")};
        for (qsizetype i = share; i < states.size(); i += kProcesses)
            arguments.append(states[i]);
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(toolEnvironment());
        // Errors go straight to the test's own error output, which keeps them out of the standard
        // output parsed below.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(SCREENSHOT_TOOL), arguments);
        // The list owns the processes. If an assertion below leaves the test early, destroying a
        // QProcess that still runs kills it.
        processes.push_back(std::move(process));
    }
    QSet<QString> walked;
    QStringList offences;
    // A state name in lower-case letters, digits and hyphens, then the bar. Lines that are neither
    // this nor a "walked" line are passed over.
    static const QRegularExpression offenceLine(QStringLiteral("^[a-z0-9-]+ \\| "));
    for (const auto& process : processes) {
        // Up to twelve minutes for each process, waited for in turn while the others carry on.
        ASSERT_TRUE(process->waitForFinished(12 * 60 * 1000));
        const QStringList lines = QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("walked ")))
                walked.insert(line.mid(7));
            else if (offenceLine.match(line).hasMatch())
                offences << line;
        }
    }
    // Catches a tool that ended early: the states it did not reach have no "walked" line. Each
    // missing state is reported, as the expectation does not stop the loop.
    for (const QString& state : states)
        EXPECT_TRUE(walked.contains(state)) << state.toStdString() << ": not walked";
    // Checked once after all processes are read, so that one failure lists the offences of every
    // state together.
    EXPECT_TRUE(offences.isEmpty()) << offences.size() << " offences:\n"
                                    << offences.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace kestrune::test
