// The tonal-spot scheme against reference schemes of two seeds, every role in light and dark.
#include "platform/ui/hct.h"
#include "platform/ui/material_scheme.h"
#include "support/published_examples.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>

using namespace kestrune::ui;

namespace {

const QString referencePath = kestrune::test::publishedExamplesPath(QStringLiteral("material/tonal-spot-schemes.json"));

TEST(MaterialScheme, EveryRoleOfBothReferenceSeedsMatches)
{
    QFile file(referencePath);
    // Without the reference file the test is skipped, not failed.
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << kestrune::test::publishedExamplesMissing(referencePath);
    const auto reference = nlohmann::json::parse(file.readAll().toStdString());
    ASSERT_EQ(reference.size(), 2u);
    for (const auto& [seedText, themes] : reference.items()) {
        // Drops the leading character of the key, reads the rest as hexadecimal and sets the alpha
        // byte to opaque: the digits 2563EB become 0xFF2563EB.
        const Argb seed = 0xFF000000u | static_cast<Argb>(std::stoul(seedText.substr(1), nullptr, 16));
        for (const bool dark : {false, true}) {
            const auto& roles = themes.at(dark ? "dark" : "light");
            const MaterialScheme scheme = MaterialScheme::tonalSpot(seed, dark);
            // The loop below visits only the names in the reference, so this count is what reveals
            // a role that the reference lacks.
            EXPECT_EQ(roles.size(), materialRoleNames.size());
            for (const auto& [name, expected] : roles.items()) {
                const Argb* role = scheme.role(name);
                ASSERT_NE(role, nullptr) << name;
                EXPECT_EQ(hexText(*role).toStdString(), expected.get<std::string>())
                    << seedText << (dark ? " dark " : " light ") << name;
            }
        }
    }
}

TEST(Hct, RoundTripsTheToneOfAnyColourAndKeepsGreysGrey)
{
    struct Case {
        Argb argb;
    } cases[] = {{0xFF2563EB}, {0xFF6750A4}, {0xFFDC2626}, {0xFF10B981}, {0xFFFFFFFF}, {0xFF000000}, {0xFF777777}};
    for (const auto& c : cases) {
        const Hct hct = Hct::fromArgb(c.argb);
        // The match is exact: converting to hue, chroma and tone and back must restore every 8-bit
        // channel, at white and black too.
        EXPECT_EQ(hct.toArgb(), c.argb) << std::hex << c.argb;
    }
    // With zero chroma the hue of 123 must have no effect, and tone 50 comes out as the grey 0x77.
    EXPECT_EQ((Hct{123.0, 0.0, 50.0}.toArgb()), 0xFF777777u);
    EXPECT_NEAR(lstarFromY(yFromLstar(42.0)), 42.0, 1e-9);
}

TEST(Hct, UnreachableChromaGivesTheLargestChromaOfThatHueAndTone)
{
    // A chroma of 200 cannot be shown at this hue and tone, so toArgb() has to settle for less.
    // Converting the colour back measures what it reached.
    const Hct asked{25.0, 200.0, 40.0};
    const Hct got = Hct::fromArgb(asked.toArgb());
    // Tone and hue must survive the reduction, with some slack for rounding to 8-bit channels. The
    // lower bound on chroma rules out a result that merely fell back towards grey.
    EXPECT_NEAR(got.tone, 40.0, 0.5);
    EXPECT_NEAR(got.hue, 25.0, 1.5);
    EXPECT_LT(got.chroma, 200.0);
    EXPECT_GT(got.chroma, 60.0);
}

}  // namespace
