// The themes and AppColors.
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

using namespace kestrune;

namespace {

// Covers both branches of lerp: null or a foreign extension gives the colours back unchanged,
// while another AppColors is blended channel by channel.
TEST(AppColors, LerpKeepsItselfForAnythingButAppColorsAndBlendsEachField)
{
    const AppColors& standard = AppColors::standard();
    EXPECT_EQ(standard, AppColors(0xFFF59E0B, 0xFF10B981, 0xFF10B981, 0xFFF59E0B, 0xFFDC2626));

    struct Other final : ThemeExtension {};
    const Other other;
    EXPECT_EQ(standard.lerp(nullptr, 0.5), standard);
    EXPECT_EQ(standard.lerp(&other, 0.5), standard);

    // The last colour has alpha 0 so that the blend of alpha can be seen: 0xFF halved is 127.5,
    // truncated to 0x7F. The other four stay opaque.
    const AppColors black(0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0x00000000);
    const AppColors mid = standard.lerp(&black, 0.5);
    EXPECT_EQ(mid.warning, 0xFF7A4F05u);  // 0xF5/2, 0x9E/2, 0x0B/2, truncated
    // 0x10 / 2 = 0x08, 0xB9 / 2 = 92.5, cut to 0x5C, and 0x81 / 2 = 64.5, cut to 0x40. Rounding to
    // nearest would give 0x5D and 0x41.
    EXPECT_EQ(mid.success, 0xFF085C40u);
    EXPECT_EQ(mid.healthPoor, 0x7F6E1313u);  // alpha blends too
    // Both ends must be exact, so that a finished transition lands on the theme's own colours and
    // not one step beside them.
    EXPECT_EQ(standard.lerp(&black, 0.0), standard);
    EXPECT_EQ(standard.lerp(&black, 1.0), black);
}

// It is the channels that are limited to 0..255, not the factor. With 7.0, 0 + 255 * 7 = 1785
// becomes 255. With -3.0, 128 - 127 * 3 = -253 becomes 0, where a factor limited to 0 would have
// left 0x80. Alpha is 255 on both sides and stays so.
TEST(AppColors, LerpStaysInRangeForOddFactors)
{
    EXPECT_EQ(lerpColor(0xFF000000, 0xFFFFFFFF, 7.0), 0xFFFFFFFFu);
    EXPECT_EQ(lerpColor(0xFF808080, 0xFFFFFFFF, -3.0), 0x00000000u | 0xFF000000u);
    // NaN gives the first colour. It needs a case of its own, as comparisons with NaN are false
    // and converting it to an integer is undefined in C++.
    EXPECT_EQ(lerpColor(0xFF123456, 0xFFFFFFFF, std::numeric_limits<double>::quiet_NaN()), 0xFF123456u);
}

TEST(AppTheme, LightAndDarkDifferInBrightnessAndCardBorderAndCarryTheSameAppColors)
{
    const ThemeData light = AppTheme::light();
    const ThemeData dark = AppTheme::dark();
    EXPECT_FALSE(light.dark);
    // Reference for the hue only; the tone comes from the table below: 40 and 90 in the light
    // theme, 80 and 30 in the dark one.
    EXPECT_TRUE(dark.dark);
    // The error colour's hue, at the scheme's error tones.
    const ui::Hct red = ui::Hct::fromArgb(0xFFDC2626);
    for (const auto& [role, tone] :
         {std::pair{light.colors.error, 40.0}, std::pair{dark.colors.error, 80.0},
          std::pair{light.colors.errorContainer, 90.0}, std::pair{dark.colors.errorContainer, 30.0}}) {
        const ui::Hct hct = ui::Hct::fromArgb(role);
        // The tolerances are needed because a colour rounded to 8 bits per channel does not give
        // back exactly the hue and tone it was made from.
        EXPECT_NEAR(hct.hue, red.hue, 2.0);
        EXPECT_NEAR(hct.tone, tone, 0.6);
    }
    // The schemes stored at build time are the ones the colour code computes now; the error roles
    // are set apart above.
    for (const bool isDark : {false, true}) {
        // A change of the seed colour or of the colour code makes this comparison fail until the
        // stored schemes are brought up to date.
        const ui::MaterialScheme expected = ui::MaterialScheme::tonalSpot(0xFF2563EB, isDark);
        ui::MaterialScheme stored = (isDark ? dark : light).colors;
        // Overwrites the four error roles in a copy, so one comparison of the whole scheme covers
        // all the other roles, including ones added later.
        stored.error = expected.error;
        stored.onError = expected.onError;
        stored.errorContainer = expected.errorContainer;
        stored.onErrorContainer = expected.onErrorContainer;
        EXPECT_EQ(stored, expected) << (isDark ? "dark" : "light");
    }
    EXPECT_EQ(light.cardBorderColor, 0xFFEEEEEEu);
    EXPECT_EQ(dark.cardBorderColor, 0xFF424242u);
    EXPECT_EQ(light.cardRadius, 12);
    EXPECT_EQ(light.inputRadius, 8);
    EXPECT_EQ(light.elevatedButtonRadius, 8);
    EXPECT_EQ(appColors(light), AppColors::standard());
    EXPECT_EQ(appColors(dark), AppColors::standard());

    // Works on a copy, so `light` keeps its extensions. A theme without AppColors is a programming
    // error and throws instead of giving default colours.
    ThemeData bare = light;
    bare.extensions.clear();
    EXPECT_THROW(appColors(bare), std::logic_error);
}

TEST(Theme, ShowsTheRolesOfTheThemeItIsSetTo)
{
    // A new Theme starts out light; the first two checks rely on this, as setDark has not been
    // called yet.
    Theme theme;
    EXPECT_EQ(theme.value("primary").value<QColor>(), QColor::fromRgba(AppTheme::light().colors.primary));
    EXPECT_EQ(theme.value("error").value<QColor>(), QColor::fromRgba(AppTheme::light().colors.error));
    theme.setDark(true, false);
    EXPECT_TRUE(theme.value("dark").toBool());
    EXPECT_EQ(theme.value("surface").value<QColor>(), QColor::fromRgba(AppTheme::dark().colors.surface));
    EXPECT_EQ(theme.value("cardBorder").value<QColor>(), QColor::fromRgba(0xFF424242));
    // Comes from the AppColors extension and not from the colour scheme, so it shows that both
    // sources end up in the same set of named values.
    EXPECT_EQ(theme.value("healthGood").value<QColor>(), QColor::fromRgba(0xFF10B981));
}

// Checks each role in both themes along two paths, value() and tone().of(), which must agree.
TEST(Theme, EveryNamedColourHasItsLightAndDarkValue)
{
    struct Case {
        const char* role;
        QRgb light;
        QRgb dark;
    };
    // Values are 0xAARRGGBB. Rows up to pushCreate are the same in both themes; the ones after it
    // differ. Many dark backgrounds are translucent and let the surface show through: 0x4D is
    // about 30 %, 0x66 is 40 % and 0x80 about 50 %.
    const Case cases[] = {
        {"positive", 0xFF4CAF50, 0xFF4CAF50},
        {"positiveInk", 0xFF388E3C, 0xFF388E3C},
        {"caution", 0xFFFF9800, 0xFFFF9800},
        {"mildCaution", 0xFFFFA000, 0xFFFFA000},
        {"failure", 0xFFF44336, 0xFFF44336},
        {"info", 0xFF2196F3, 0xFF2196F3},
        {"onAlert", 0xFFFFFFFF, 0xFFFFFFFF},
        {"cautionContainer", 0xFFFFE0B2, 0xFFFFE0B2},
        {"onCautionContainer", 0xFFE65100, 0xFFE65100},
        {"demo", 0xFFFF9800, 0xFFFF9800},
        {"onDemo", 0xFFFFFFFF, 0xFFFFFFFF},
        {"contributorFirst", 0xFF2196F3, 0xFF2196F3},
        {"contributorSecond", 0xFF4CAF50, 0xFF4CAF50},
        {"contributorThird", 0xFFFF9800, 0xFFFF9800},
        {"contributorFourth", 0xFF9C27B0, 0xFF9C27B0},
        {"contributorFifth", 0xFF009688, 0xFF009688},
        {"contributorOthers", 0xFF9E9E9E, 0xFF9E9E9E},
        {"workstreamFrontend", 0xFF2196F3, 0xFF2196F3},
        {"workstreamBackend", 0xFF4CAF50, 0xFF4CAF50},
        {"workstreamPlatform", 0xFF9C27B0, 0xFF9C27B0},
        {"workstreamShared", 0xFFFF9800, 0xFFFF9800},
        {"roleBuilder", 0xFF4CAF50, 0xFF4CAF50},
        {"roleHybrid", 0xFF2196F3, 0xFF2196F3},
        {"roleReviewer", 0xFF9C27B0, 0xFF9C27B0},
        {"roleObserver", 0xFFFF9800, 0xFFFF9800},
        {"roleInactive", 0xFF9E9E9E, 0xFF9E9E9E},
        {"codeShareHigh", 0xFF4CAF50, 0xFF4CAF50},
        {"codeShareMedium", 0xFF2196F3, 0xFF2196F3},
        {"codeShareLow", 0xFFFF9800, 0xFFFF9800},
        {"codeShareNone", 0xFFF44336, 0xFFF44336},
        {"blocker", 0xFFF44336, 0xFFF44336},
        {"featureDone", 0xFF4CAF50, 0xFF4CAF50},
        {"featureInProgress", 0xFF2196F3, 0xFF2196F3},
        {"featurePlanned", 0xFFFF9800, 0xFFFF9800},
        {"featureOther", 0xFF9E9E9E, 0xFF9E9E9E},
        {"pushUpdate", 0xFF2196F3, 0xFF2196F3},
        {"pushCreate", 0xFF4CAF50, 0xFF4CAF50},
        {"positiveText", 0xFF388E3C, 0xFF81C784},
        {"cautionText", 0xFFF57C00, 0xFFFFB74D},
        {"mildCautionText", 0xFFFFA000, 0xFFFFD54F},
        {"infoText", 0xFF1976D2, 0xFF64B5F6},
        {"neutralText", 0xFF757575, 0xFFBDBDBD},
        {"positiveChip", 0xFFC8E6C9, 0x661B5E20},
        {"cautionChip", 0xFFFFE0B2, 0x66E65100},
        {"mildCautionChip", 0xFFFFECB3, 0x66FF6F00},
        {"infoChip", 0xFFBBDEFB, 0x660D47A1},
        {"cautionBadge", 0xFFFFF3E0, 0x66E65100},
        {"mildCautionBadge", 0xFFFFF8E1, 0x66FF6F00},
        {"infoBadge", 0xFFE3F2FD, 0x660D47A1},
        {"positivePanel", 0xFFE8F5E9, 0x4D1B5E20},
        {"cautionPanel", 0xFFFFF3E0, 0x4DE65100},
        {"positivePill", 0xFFC8E6C9, 0x801B5E20},
        {"cautionPill", 0xFFFFE0B2, 0x80E65100},
        {"neutralPill", 0xFFEEEEEE, 0xFF424242},
    };
    // The table names every named colour: one added to the theme must be added here too.
#define KESTRUNE_COUNT_ROLE(name, ...) +1
    // Each entry of the two lists expands to +1, so the sum is the number of named colours, known
    // at compile time. The variadic macro ignores the values, so it fits lists with one or two
    // colours per name.
    constexpr std::size_t roles =
        0 KESTRUNE_FIXED_COLORS(KESTRUNE_COUNT_ROLE) KESTRUNE_THEMED_COLORS(KESTRUNE_COUNT_ROLE);
#undef KESTRUNE_COUNT_ROLE
    EXPECT_EQ(std::size(cases), roles);

    Theme theme;
    for (const bool dark : {false, true}) {
        theme.setDark(dark, false);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.role) + (dark ? " dark" : " light"));
            const QVariant value = theme.value(QString::fromLatin1(c.role));
            // Checked before the value is used: value<QColor>() on a variant of another type
            // converts it or gives a default colour, which would hide a missing or wrongly typed
            // role.
            ASSERT_EQ(value.metaType(), QMetaType::fromType<QColor>());
            // rgba() holds all four channels, alpha included.
            EXPECT_EQ(value.value<QColor>().rgba(), dark ? c.dark : c.light);
            // tone() is asked for again in each round, after setDark, so it has to reflect the
            // theme now set.
            EXPECT_EQ(theme.tone().of(QString::fromLatin1(c.role)), value.value<QColor>());
        }
    }
}

// The order of the attempts is: hex text, then a role that holds a colour, then the fallback. Bad
// hex, empty text and unknown names all end at the fallback without an error.
TEST(ThemeTone, AHexTextIsItsColourARoleItsValueAnythingElseTheFallback)
{
    Theme theme;
    const ThemeTone tone = theme.tone();
    // A colour that none of the literal cases expects, so a fallback cannot pass for a successful
    // lookup.
    const QColor fallback = QColor::fromRgba(0xFF123456);
    struct Case {
        const char* colour;
        QColor expected;
    };
    // Eight hex digits carry alpha first, so "#4D1B5E20" is translucent; six digits are taken as
    // opaque, so "#4CAF50" equals "#FF4CAF50". A name that exists but holds a bool, a number or a
    // text is treated like an unknown one.
    const Case cases[] = {
        {"#FF4CAF50", QColor::fromRgba(0xFF4CAF50)},
        {"#4D1B5E20", QColor::fromRgba(0x4D1B5E20)},
        {"#4CAF50", QColor::fromRgba(0xFF4CAF50)},
        {"primary", QColor::fromRgba(AppTheme::light().colors.primary)},
        {"healthPoor", QColor::fromRgba(0xFFDC2626)},
        {"#nothex", fallback},
        {"", fallback},
        {"noSuchRole", fallback},
        // Properties of the theme that are no colours.
        {"dark", fallback},
        {"cardRadius", fallback},
        {"objectName", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        EXPECT_EQ(tone.of(QString::fromLatin1(c.colour), fallback), c.expected);
    }
    // Without a fallback: the text colour on the surface.
    EXPECT_EQ(tone.of(QStringLiteral("noSuchRole")), QColor::fromRgba(AppTheme::light().colors.onSurface));
}

}  // namespace
