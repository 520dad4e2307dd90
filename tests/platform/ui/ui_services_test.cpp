// The message bar and which outside addresses may be opened.
#include "platform/ui/external_links.h"
#include "platform/ui/message_bar.h"

#include <gtest/gtest.h>

using namespace kestrune::ui;

namespace {

TEST(MessageBar, ShowsForFourSecondsAndANewMessageReplacesTheOld)
{
    MessageBar bar;
    int texts = 0, shown = 0;
    QObject::connect(&bar, &MessageBar::textChanged, [&] { ++texts; });
    QObject::connect(&bar, &MessageBar::shownChanged, [&] { ++shown; });
    EXPECT_FALSE(bar.shown());
    bar.show("Saved");
    EXPECT_TRUE(bar.shown());
    EXPECT_EQ(bar.text(), "Saved");
    EXPECT_GT(bar.remainingMs(), 3900);
    EXPECT_LE(bar.remainingMs(), MessageBar::showMs);
    bar.show("Synced");
    EXPECT_EQ(bar.text(), "Synced");
    // The same text again starts the four seconds again without a change to tell.
    bar.show("Synced");
    bar.dismiss();
    EXPECT_FALSE(bar.shown());
    EXPECT_EQ(bar.remainingMs(), 0);
    // Each change tells only its own property: two texts; shown, then hidden.
    EXPECT_EQ(texts, 2);
    EXPECT_EQ(shown, 2);
}

// The inset is the current page's: a page that is no longer current, or that goes, clears only
// its own, never the one a newer page has set.
TEST(MessageBar, TheInsetIsTheLastPageThatSetItUntilItClearsItOrGoes)
{
    MessageBar bar;
    int changes = 0;
    QObject::connect(&bar, &MessageBar::insetChanged, [&] { ++changes; });
    QObject first, second;
    bar.setInset(&first, 80);
    EXPECT_EQ(bar.inset(), 80);
    bar.setInset(&second, 64);
    bar.clearInset(&first);
    EXPECT_EQ(bar.inset(), 64);
    bar.clearInset(&second);
    EXPECT_EQ(bar.inset(), 0);
    {
        QObject going;
        bar.setInset(&going, 80);
        bar.setInset(&going, 80);
    }
    EXPECT_EQ(bar.inset(), 0);
    // A page that went earlier no longer clears a newer one's.
    bar.setInset(&first, 72);
    {
        QObject earlier;
        bar.setInset(&earlier, 10);
        bar.setInset(&first, 72);
    }
    EXPECT_EQ(bar.inset(), 72);
    EXPECT_EQ(changes, 8);
}

TEST(ExternalLinks, OnlyHttpsAndGitHubLinksOnlyOnTheWebHost)
{
    struct Case {
        const char* url;
        bool safe;
        bool github;
    } cases[] = {
        {"https://github.com/o/r/issues/1", true, true},
        {"https://GitHub.com/o/r", true, true},
        {"http://github.com/o/r", false, false},
        {"https://github.com.evil.example/o/r", true, false},
        {"https://user:pw@github.com/o/r", false, false},
        {"https://github.com:8443/o/r", true, false},
        {"https://avatars.githubusercontent.com/u/1", true, false},
        {"javascript:alert(1)", false, false},
        {"file:///etc/passwd", false, false},
        {"https:///nohost", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(isSafeOutsideUrl(url), c.safe) << c.url;
        EXPECT_EQ(isGitHubWebUrl(url), c.github) << c.url;
    }
}

TEST(ExternalLinks, GitHubPagesKeepOutsideTextInsideItsSegments)
{
    struct Case {
        QStringList segments;
        const char* expected;  // null: refused
    };
    const Case cases[] = {
        {{"acme", "plan", "issues", "7"}, "https://github.com/acme/plan/issues/7"},
        {{"ac me", "pl/an?x=1#y", "issues", "7"}, "https://github.com/ac%20me/pl%2Fan%3Fx%3D1%23y/issues/7"},
        {{"..", "plan", "issues", "7"}, nullptr},
        {{"acme", ".", "issues", "7"}, nullptr},
        {{"acme", "", "issues", "7"}, nullptr},
        {{"@evil.example", "x"}, "https://github.com/%40evil.example/x"},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> page = gitHubWebPage(c.segments);
        if (!c.expected) {
            EXPECT_FALSE(page) << c.segments.join('|').toStdString();
            continue;
        }
        ASSERT_TRUE(page) << c.expected;
        EXPECT_EQ(page->toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected));
        EXPECT_EQ(page->host(), "github.com");
    }
}

}  // namespace
