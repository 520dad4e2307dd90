// Every text colour pair the screens draw, in both themes, reaches the contrast body text needs;
// where a fixed colour of the palette would not, the tone picked for it keeps its hue.
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "platform/ui/contrast.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <optional>
#include <vector>

using namespace kestrune;
using ui::Argb;

namespace {

Argb withAlpha(Argb colour, double alpha)
{
    return (colour & 0x00FFFFFFu) | (static_cast<Argb>(std::lround(alpha * 255)) << 24);
}

struct Pair {
    QString name;
    Argb text;        // as drawn, alpha included
    Argb background;  // opaque: what the text is seen on
    // The palette colour the text stands for, when the screen moves it to a readable tone.
    std::optional<Argb> from;
};

// The text `colour` at the tone the screens pick on `background` over `below` (the theme's textOn).
Pair ink(const QString& name, Argb colour, Argb background, Argb below)
{
    const Argb seen = ui::composite(background, below);
    return {name, ui::readableOn(colour, seen), seen, colour};
}

Pair plain(const QString& name, Argb text, Argb background, Argb below)
{
    return {name, text, ui::composite(background, below), std::nullopt};
}

std::vector<Pair> pairs(const ThemeData& theme)
{
    const ui::MaterialScheme& c = theme.colors;
    const AppColors& app = appColors(theme);
    const bool dark = theme.dark;
    const Argb card = c.surfaceContainerLow;
    const Argb white = 0xFFFFFFFF, orange = 0xFFFF9800, green = 0xFF4CAF50;
    // Material shades the screens name.
    const Argb green100 = 0xFFC8E6C9, green300 = 0xFF81C784, green700 = 0xFF388E3C, green900 = 0xFF1B5E20;
    const Argb orange50 = 0xFFFFF3E0, orange100 = 0xFFFFE0B2, orange300 = 0xFFFFB74D, orange700 = 0xFFF57C00,
               orange900 = 0xFFE65100;
    const Argb amber50 = 0xFFFFF8E1, amber300 = 0xFFFFD54F, amber700 = 0xFFFFA000, amber900 = 0xFFFF6F00;
    const Argb blue50 = 0xFFE3F2FD, blue300 = 0xFF64B5F6, blue700 = 0xFF1976D2, blue900 = 0xFF0D47A1;

    std::vector<Pair> list{
        plain("Critical Risk", c.error, c.errorContainer, card),
        plain("critical risk title and text", c.onErrorContainer, c.errorContainer, card),
        plain("negative impact badge", c.error, c.errorContainer, c.surface),
        plain("tooltip", c.inverseOnSurface, c.inverseSurface, c.surface),
        plain("sync progress banner", c.onPrimaryContainer, c.primaryContainer, c.surface),
        plain("DEMO badge", c.onTertiary, c.tertiary, c.surface),
        plain("demo banner, its pale end", c.onTertiary, withAlpha(c.tertiary, 0.85), c.surface),
        plain("severity chip Critical", c.onError, c.error, card),
        plain("error text on a card", c.error, card, card),
        plain("error text on the surface", c.error, c.surface, c.surface),
        plain("muted text on the surface", c.onSurfaceVariant, c.surface, c.surface),
        plain("muted text on a card", c.onSurfaceVariant, card, card),
        plain("muted text on a chip", c.onSurfaceVariant, c.surfaceContainerHighest, card),
        plain("text button", c.primary, c.surface, c.surface),
        plain("filled button", c.onPrimary, c.primary, c.surface),
        plain("critical health card", c.onErrorContainer, c.errorContainer, c.surface),
        plain("critical health summary", withAlpha(c.onErrorContainer, 0.8), c.errorContainer, c.surface),
        ink("positive impact badge", dark ? green300 : green700, dark ? withAlpha(green900, 0.5) : green100, c.surface),
        ink("healthy health card", dark ? green300 : green700, dark ? withAlpha(green900, 0.3) : 0xFFE8F5E9, c.surface),
        ink("warning health card", dark ? orange300 : orange700, dark ? withAlpha(orange900, 0.3) : orange50,
            c.surface),
        ink("tile critical banner", white, c.error, card),
        ink("tile warning banner", white, orange, card),
        ink("tile date, days left", orange, card, card),
        ink("tile blocked count", orange, card, card),
        ink("major creep badge", dark ? orange300 : orange700, dark ? withAlpha(orange900, 0.4) : orange50, card),
        ink("minor creep badge", dark ? amber300 : amber700, dark ? withAlpha(amber900, 0.4) : amber50, card),
        ink("reduction badge", dark ? blue300 : blue700, dark ? withAlpha(blue900, 0.4) : blue50, card),
        ink("at-risk filter count", orange, withAlpha(orange, 0.2), c.surface),
        ink("warning risk card", orange900, orange100, c.surface),
        ink("severity chip Warning", white, orange, orange100),
        ink("capacity on track", green, withAlpha(green, 0.15), card),
        ink("capacity tight", orange, withAlpha(orange, 0.15), card),
        ink("capacity figures' labels", c.outline, c.surfaceContainerHighest, card),
        ink("repository synced badge", green, withAlpha(green, 25 / 255.0), card),
        ink("repository pending badge", c.outline, withAlpha(c.outline, 25 / 255.0), card),
    };
    for (const auto& [word, colour] :
         {std::pair{"Good", app.healthGood}, std::pair{"Fair", app.healthFair}, std::pair{"Poor", app.healthPoor}})
        list.push_back(ink(QStringLiteral("health gauge ") + word, colour, card, card));
    // A warning risk card's 70 % texts on its evidence chips (tinted by the text colour itself), as
    // the card picks its colour: twice, from the shade and then from the first pick.
    Argb riskInk = orange900;
    for (int pass = 0; pass < 2; ++pass)
        riskInk =
            ui::readableOn(withAlpha(riskInk, 0.7), ui::composite(withAlpha(riskInk, 0.1), orange100)) | 0xFF000000u;
    list.push_back({"warning risk evidence label", withAlpha(riskInk, 0.7),
                    ui::composite(withAlpha(riskInk, 0.1), orange100), orange900});
    return list;
}

TEST(Contrast, EveryTextPairReadsInBothThemes)
{
    for (const ThemeData& theme : {AppTheme::light(), AppTheme::dark()}) {
        for (const Pair& pair : pairs(theme)) {
            SCOPED_TRACE((theme.dark ? "dark: " : "light: ") + pair.name.toStdString());
            const double ratio = ui::contrastRatio(ui::composite(pair.text, pair.background), pair.background);
            EXPECT_GE(ratio, ui::kTextContrast)
                << ui::hexText(pair.text).toStdString() << " on " << ui::hexText(pair.background).toStdString();
            if (pair.from) {
                // Same hue, another tone (a grey stays a grey).
                const ui::Hct from = ui::Hct::fromArgb(*pair.from | 0xFF000000u);
                const ui::Hct to = ui::Hct::fromArgb(pair.text | 0xFF000000u);
                if (from.chroma > 16 && to.chroma > 8) {
                    const double turn = std::fabs(std::remainder(from.hue - to.hue, 360.0));
                    EXPECT_LT(turn, 10.0) << from.hue << " to " << to.hue;
                }
                EXPECT_NE(pair.text & 0x00FFFFFFu, 0u) << "fell back to black";
            }
        }
    }
}

TEST(Contrast, RatiosAndTheReadableTone)
{
    EXPECT_NEAR(ui::contrastRatio(0xFF000000, 0xFFFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(ui::contrastRatio(0xFF777777, 0xFF777777), 1.0, 1e-9);
    EXPECT_NEAR(ui::contrastRatio(0xFFDC2626, 0xFFFFFFFF), 4.83, 0.01);
    // Already readable: unchanged, alpha included.
    EXPECT_EQ(ui::readableOn(0x80000000, 0xFFFFFFFF, 3.0), 0x80000000u);
    // Orange on white goes darker, on black stays; on a dark grey blue goes lighter.
    const Argb darker = ui::readableOn(0xFFFF9800, 0xFFFFFFFF);
    EXPECT_GE(ui::contrastRatio(darker, 0xFFFFFFFF), 4.5);
    EXPECT_LT(ui::Hct::fromArgb(darker).tone, ui::Hct::fromArgb(0xFFFF9800).tone);
    EXPECT_EQ(ui::readableOn(0xFFFF9800, 0xFF000000), 0xFFFF9800u);
    const Argb lighter = ui::readableOn(0xFF1976D2, 0xFF303030);
    EXPECT_GT(ui::Hct::fromArgb(lighter).tone, ui::Hct::fromArgb(0xFF1976D2).tone);
    EXPECT_GE(ui::contrastRatio(lighter, 0xFF303030), 4.5);
    // The nearest such tone: one tone less would not do.
    const ui::Hct found = ui::Hct::fromArgb(darker);
    const Argb oneUp = ui::Hct{found.hue, found.chroma, std::round(found.tone) + 1}.toArgb();
    EXPECT_LT(ui::contrastRatio(oneUp, 0xFFFFFFFF), 4.5);
    EXPECT_EQ(ui::composite(0x80FFFFFF, 0xFF000000), 0xFF808080u);
}

}  // namespace
