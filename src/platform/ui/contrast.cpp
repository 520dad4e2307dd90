#include "platform/ui/contrast.h"

#include <algorithm>
#include <cmath>

namespace kestrune::ui {

namespace {

double channel(Argb argb, int shift)
{
    const double v = ((argb >> shift) & 0xFF) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(Argb argb)
{
    return 0.2126 * channel(argb, 16) + 0.7152 * channel(argb, 8) + 0.0722 * channel(argb, 0);
}

}  // namespace

double contrastRatio(Argb a, Argb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Argb composite(Argb top, Argb bottom)
{
    const double alpha = ((top >> 24) & 0xFF) / 255.0;
    Argb result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const double t = (top >> shift) & 0xFF;
        const double b = (bottom >> shift) & 0xFF;
        const double blended = std::clamp(std::round(t * alpha + b * (1.0 - alpha)), 0.0, 255.0);
        result |= static_cast<Argb>(blended) << shift;
    }
    return result;
}

Argb readableOn(Argb text, Argb background, double ratio)
{
    const Argb alpha = text & 0xFF000000u;
    // A translucent text is seen blended with the background.
    const auto reads = [&](Argb colour) { return contrastRatio(composite(colour, background), background) >= ratio; };
    if (reads(text))
        return text;
    const Hct hct = Hct::fromArgb(text | 0xFF000000u);
    // Away from the background's lightness, one tone at a time: the first that reaches the ratio
    // is the one nearest to the text's own.
    const bool darker = luminance(background) > 0.18;
    for (double tone = std::round(hct.tone); tone >= 0 && tone <= 100; tone += darker ? -1 : 1) {
        const Argb candidate = (Hct{hct.hue, hct.chroma, tone}.toArgb() & 0x00FFFFFFu) | alpha;
        if (reads(candidate))
            return candidate;
    }
    return (darker ? 0x000000u : 0xFFFFFFu) | alpha;
}

}  // namespace kestrune::ui
