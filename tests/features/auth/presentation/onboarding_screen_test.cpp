// The onboarding screen's QML over its view model, offscreen: a refused token shows its error under
// the field, Enter in the field signs in, and while a sign-in runs the field and both buttons are
// locked but paste is not; Tab goes through the controls in reading order, and the focus ring shows
// for the keyboard's focus only; a login in the local data questions never breaks across lines.
#include "features/auth/presentation/onboarding_view_model.h"
#include "features/auth/presentation/sign_in_flow.h"
#include "features/settings/data/local_data_controller.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "support/screen/screen_container.h"
#include "support/screen/screen_harness.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QTextLayout>

using namespace kestrune;
using namespace kestrune::test;
using Json = nlohmann::ordered_json;

namespace {

const QUrl screenUrl("qrc:/Kestrune/features/auth/presentation/OnboardingScreen.qml");

class OnboardingScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.signedOut();
        vm = std::make_unique<OnboardingViewModel>(app.container(), &app.router());
        ASSERT_TRUE(ui.loadScreen(screenUrl, vm.get()));
    }
    bool enabled(const QString& name) { return ui.find(name) && ui.find(name)->isEnabled(); }

    ScreenContainer app;
    std::unique_ptr<OnboardingViewModel> vm;
    ScreenHarness ui;
};

TEST_F(OnboardingScreenTest, ARefusedTokenShowsItsErrorUnderTheField)
{
    app.github.setHandler([](const RecordedRequest&) { return FakeResponse::json(401, Json{{"message", "Bad"}}); });
    EXPECT_EQ(ui.text("onboarding.productName"), "Kestrune");
    ui.type("onboarding.token.input", "ghp_typedInTheField");
    EXPECT_EQ(vm->token(), "ghp_typedInTheField");
    ui.click("onboarding.connect");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("onboarding.token.error"); }));
    EXPECT_TRUE(ui.text("onboarding.token.error").startsWith("Authentication failed: "));
    EXPECT_EQ(ui.copyByMouse("onboarding.token.error"), ui.text("onboarding.token.error"));
    EXPECT_EQ(ui.text("onboarding.token.input"), "ghp_typedInTheField");
}

TEST_F(OnboardingScreenTest, BusyLocksTheFieldConnectAndTryDemoButNotPaste)
{
    app.github.setHandler([](const RecordedRequest&) { return FakeResponse::silence(); });
    ui.type("onboarding.token.input", "ghp_waiting");
    // Enter in the field is "Connect".
    QTest::keyClick(ui.window(), Qt::Key_Return);
    ASSERT_TRUE(ui.waitUntil([&] { return vm->busy(); }));
    ASSERT_TRUE(ui.waitUntil([&] { return !enabled("onboarding.connect"); }));
    EXPECT_TRUE(ui.isShown("onboarding.connect.progress"));
    EXPECT_FALSE(enabled("onboarding.tryDemo"));
    EXPECT_FALSE(enabled("onboarding.token.input"));
    EXPECT_TRUE(enabled("onboarding.paste"));
    app.clipboard->setText("ghp_pastedWhileBusy");
    ui.click("onboarding.paste");
    EXPECT_TRUE(ui.waitUntil([&] { return ui.text("onboarding.token.input") == "ghp_pastedWhileBusy"; }));
}

TEST_F(OnboardingScreenTest, TabWalksTheControlsInReadingOrderAndTheRingShowsOnlyForTheKeyboard)
{
    const QStringList order = {"onboarding.createToken", "onboarding.token.input", "onboarding.paste",
                               "onboarding.connect", "onboarding.tryDemo"};
    for (const QString& name : order) {
        ui.press(Qt::Key_Tab);
        EXPECT_EQ(ui.focused(), name);
    }
    EXPECT_TRUE(ui.isShown("onboarding.tryDemo.focusRing"));
    EXPECT_FALSE(ui.isShown("onboarding.connect.focusRing"));
    for (int i = order.size() - 2; i >= 0; --i) {
        ui.press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(ui.focused(), order.at(i));
    }
    EXPECT_TRUE(ui.isShown("onboarding.createToken.focusRing"));
    EXPECT_FALSE(ui.isShown("onboarding.tryDemo.focusRing"));

    // A click focuses the button too, but draws no ring.
    ui.click("onboarding.connect");
    EXPECT_EQ(ui.focused(), "onboarding.connect");
    EXPECT_FALSE(ui.isShown("onboarding.connect.focusRing"));
    EXPECT_FALSE(ui.isShown("onboarding.createToken.focusRing"));
    ui.press(Qt::Key_Tab);
    EXPECT_EQ(ui.focused(), "onboarding.tryDemo");
    EXPECT_TRUE(ui.isShown("onboarding.tryDemo.focusRing"));
}

TEST_F(OnboardingScreenTest, EnterOnAFocusedButtonPressesIt)
{
    // Connect with an empty field: its check shows under the field.
    for (int i = 0; i < 4; ++i)
        ui.press(Qt::Key_Tab);
    ASSERT_EQ(ui.focused(), "onboarding.connect");
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("onboarding.token.error"); }));
    EXPECT_EQ(ui.text("onboarding.token.error"), "Please enter a GitHub token");
}

TEST(OnboardingScreenKeychain, ALockedKeyringSaysSoTriesAgainAndTheDemoAsksBeforeClearing)
{
    ScreenContainer app;
    app.signedInAs("ghp_OnboardingScreenLocked", "octocat");
    app.container().notifier(localDataControllerProvider)->recordOwner("octocat");
    async::waitFor(app.container().read(workspaceRepositoryProvider)->createWorkspace("Platform"));
    app.store->setCondition(MemorySecureStore::Condition::locked);
    app.container().invalidate(authStateProvider);
    ASSERT_TRUE(app.until([&] { return app.container().read(authStateProvider).hasData(); }));
    auto vm = std::make_unique<OnboardingViewModel>(app.container(), &app.router());
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenUrl, vm.get(), QSize(800, 1100)));

    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("onboarding.keychainNotice"); }));
    EXPECT_TRUE(ui.text("onboarding.keychainNotice.text").startsWith("Your keyring is locked"));
    // The error can be selected with the mouse and copied.
    EXPECT_EQ(ui.copyByMouse("onboarding.keychainNotice.text"), ui.text("onboarding.keychainNotice.text"));
    EXPECT_FALSE(ui.isShown("onboarding.token.error"));

    ui.click("onboarding.tryDemo");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("onboarding.dataQuestion.cancel"); }));
    EXPECT_TRUE(
        ui.text("onboarding.dataQuestion.text").startsWith("This computer holds the Kestrune data of @octocat"));
    EXPECT_TRUE(ui.isShown("onboarding.dataQuestion.clear"));
    EXPECT_FALSE(ui.isShown("onboarding.dataQuestion.keep"));
    ui.click("onboarding.dataQuestion.cancel");
    ASSERT_TRUE(ui.waitUntil([&] {
        const QQuickItem* cancel = ui.find("onboarding.dataQuestion.cancel");
        return (!cancel || !cancel->isVisible()) && !vm->busy();
    }));
    EXPECT_EQ(app.count("workspaces"), 1);

    // The unlock prompt is answered: the sign-in is read, and the cockpit's route follows.
    ui.click("onboarding.retryKeychain");
    ASSERT_TRUE(ui.waitUntil([&] { return app.location() == "/"; }));
    EXPECT_EQ(app.store->unlockCalls(), 1);
}

// Wherever the dialog's width puts the login, it stays whole: a line never starts inside it.
TEST(LocalDataQuestions, ALoginWithHyphensIsNeverSplitAcrossLines)
{
    const QString login = QStringLiteral("mona-lisa-octocat");
    for (const LocalDataQuestion& question : {demoQuestion(login), unknownOwnerQuestion(login)}) {
        SCOPED_TRACE(question.title.toStdString());
        // It reads as the login: the joiners draw nothing.
        EXPECT_TRUE(QString(question.text).remove(QChar(0x2060)).contains("@" + login));
        const qsizetype first = question.text.indexOf(QStringLiteral("@mona"));
        ASSERT_GE(first, 0);
        const qsizetype last = question.text.indexOf(QStringLiteral("octocat"), first);
        // The question's label wraps at words, or anywhere in a word longer than the line.
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        for (int width = 200; width <= 440; width += 2) {
            QTextLayout layout(question.text, QGuiApplication::font());
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                EXPECT_FALSE(line.textStart() > first && line.textStart() <= last) << "at " << width << " px";
            }
            layout.endLayout();
        }
    }
}

}  // namespace
