#include "core/theme/app_theme.h"

#include "core/theme/app_schemes.g.h"
#include "platform/ui/tonal_palette.h"

#include <stdexcept>

namespace kestrune {

namespace {

// Material grey, shades 200 and 800.
constexpr ui::Argb grey200 = 0xFFEEEEEE;
constexpr ui::Argb grey800 = 0xFF424242;

ThemeData build(bool dark)
{
    // The schemes of the fixed seed were computed when the library was built.
    ThemeData theme;
    theme.dark = dark;
    theme.colors = dark ? generated::darkScheme : generated::lightScheme;
    // The error roles come from the error colour's own hue and chroma at the scheme's tones: the
    // colour itself is too light for text on the error container (and too dark on the dark
    // surface), and the tones keep every error text readable in both themes.
    const ui::Hct error = ui::Hct::fromArgb(AppTheme::errorColor);
    const ui::TonalPalette errors(error.hue, error.chroma);
    theme.colors.error = errors.tone(dark ? 80 : 40);
    theme.colors.onError = errors.tone(dark ? 20 : 100);
    theme.colors.errorContainer = errors.tone(dark ? 30 : 90);
    theme.colors.onErrorContainer = errors.tone(dark ? 90 : 30);
    theme.cardBorderColor = dark ? grey800 : grey200;
    theme.extensions.push_back(std::make_shared<AppColors>(AppColors::standard()));
    return theme;
}

}  // namespace

ThemeData AppTheme::light()
{
    return build(false);
}

ThemeData AppTheme::dark()
{
    return build(true);
}

const AppColors& appColors(const ThemeData& theme)
{
    for (const auto& extension : theme.extensions)
        if (const auto* colors = dynamic_cast<const AppColors*>(extension.get()))
            return *colors;
    throw std::logic_error("the theme carries no AppColors");
}

}  // namespace kestrune
