#include "platform/ui/contrast.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrune::ui {

namespace {

// Linear light of an sRGB value in [0, 1].
double linearLight(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double channel(Argb argb, int shift)
{
    return linearLight(((argb >> shift) & 0xFF) / 255.0);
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
constexpr double kRoundingSlack = 0.0045 + 1e-6;

// What the luminance of a tone tells, before its colour is worked out, of how a text of that tone
// shows on one background with one alpha: the least and the most luminance its blend can have.
class ToneBounds {
public:
    ToneBounds(double alpha, Argb background, double backgroundLuminance)
        : alpha_(alpha), background_(backgroundLuminance)
    {
        // A blended channel is at least what the background alone gives it (the blend's rounding
        // aside).
        for (const auto& [shift, weight] : {std::pair{16, 0.2126}, std::pair{8, 0.7152}, std::pair{0, 0.0722}})
            backgroundShare_ += weight * linearLight((1.0 - alpha) * (((background >> shift) & 0xFF) / 255.0));
    }

    // Opaque, the blend is the colour. Translucent, each channel of the blend lies between the
    // text's and the background's, so its luminance is at least (text + background - 1); the sRGB
    // curve is convex and starts at 0, so the luminance is at least alpha^2.4 text plus the
    // background's share and at most (alpha text + (1 - alpha) background); each give or take the
    // blend's own rounding to 8 bits.
    std::pair<double, double> of(double tone) const
    {
        const double y = yFromLstar(tone) / 100.0;
        const double low = y - kRoundingSlack;
        const double high = y + kRoundingSlack;
        if (alpha_ >= 1.0)
            return {low, high};
        const double covered =
            std::pow(alpha_, 2.4) * std::max(0.0, low) * (1.0 - 1e-4) + backgroundShare_ - kRoundingSlack;
        return {std::max(low + background_ - 1.0, covered),
                alpha_ * high + (1.0 - alpha_) * background_ + kRoundingSlack};
    }

private:
    double alpha_;
    double background_;
    double backgroundShare_ = 0;
};

// Whether a blend whose luminance lies in `bounds` surely falls short of `ratio` on a background
// of luminance `background`; the margins keep the ratio's own rounding on the safe side.
bool fallsShort(std::pair<double, double> bounds, double background, double ratio)
{
    const double darkest = (background + 0.05) / ratio - 0.05;
    const double lightest = ratio * (background + 0.05) - 0.05;
    return bounds.first > darkest + 1e-9 && bounds.second < lightest - 1e-9;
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
    if (ratio > 1.0) {
        const ToneBounds bounds((alpha >> 24) / 255.0, background, backgroundLuminance);
        while (tone >= 0 && tone <= 100 && fallsShort(bounds.of(tone), backgroundLuminance, ratio))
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
