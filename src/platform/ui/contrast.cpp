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

namespace {

// How far the luminance of a colour that `Hct::toArgb` gives for a tone can lie from that tone's
// own: its channels are rounded to 8 bits, each by at most half a step, and no step of the sRGB
// curve exceeds 0.0089 in linear light (the top one). The rest covers the lightness search and
// the two curves' seams, all far smaller.
constexpr double kToneLuminanceSlack = 0.0045 + 1e-6;

// Whether every colour of tone `tone`, drawn with alpha `alpha` on a background of luminance
// `background`, falls short of `ratio` (known from the luminance alone, before the colour is
// worked out). A translucent text is judged as it shows: each channel of the blend lies between
// the text's and the background's, and the sRGB curve is convex, so the blend's luminance lies
// between (text + background - 1) and (alpha text + (1 - alpha) background), the latter plus the
// blend's own rounding to 8 bits.
bool fallsShort(double tone, double alpha, double background, double ratio)
{
    const double y = yFromLstar(tone) / 100.0;
    double low = y - kToneLuminanceSlack;
    double high = y + kToneLuminanceSlack;
    if (alpha < 1.0) {
        low = low + background - 1.0;
        high = alpha * high + (1.0 - alpha) * background + kToneLuminanceSlack;
    }
    // The margins keep the ratio's own rounding on the safe side.
    const double darkest = (background + 0.05) / ratio - 0.05;
    const double lightest = ratio * (background + 0.05) - 0.05;
    return low > darkest + 1e-9 && high < lightest - 1e-9;
}

}  // namespace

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
    const double backgroundLuminance = luminance(background);
    const bool darker = backgroundLuminance > 0.18;
    const double step = darker ? -1 : 1;
    double tone = std::round(hct.tone);
    // Tones whose luminance alone rules them out need no colour worked out: the walk starts at the
    // first that may read (each colour costs far more than this test).
    if (ratio > 1.0 && std::isfinite(ratio)) {
        const double opacity = (alpha >> 24) / 255.0;
        while (tone >= 0 && tone <= 100 && fallsShort(tone, opacity, backgroundLuminance, ratio))
            tone += step;
    }
    for (; tone >= 0 && tone <= 100; tone += step) {
        const Argb candidate = (Hct{hct.hue, hct.chroma, tone}.toArgb() & 0x00FFFFFFu) | alpha;
        if (reads(candidate))
            return candidate;
    }
    return (darker ? 0x000000u : 0xFFFFFFu) | alpha;
}

}  // namespace kestrune::ui
