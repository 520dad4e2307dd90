// Readable tones and the colour model they are worked out with give exactly what their plain
// step-by-step forms (kept below as they were first written) give: every text and background role
// of both themes, translucent texts, and a wide deterministic sample of arbitrary colours.
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "platform/ui/contrast.h"
#include "platform/ui/hct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

using namespace kestrune;
using ui::Argb;

namespace {

namespace reference {

using ui::yFromLstar;

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 mul(const Mat3& m, const Vec3& v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Linear sRGB (0-100) to CIE XYZ under D65, and back.
constexpr Mat3 xyzFromLinearRgb{
    {{0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}}};
// Each row sums to 1, so an XYZ colour with three equal components gives three equal cone
// responses.
constexpr Mat3 cat16{
    {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};
constexpr Vec3 whitePointD65{95.047, 100.0, 108.883};

constexpr double pi = std::numbers::pi;

// Divides the adjugate by the determinant. The determinant must not be zero, which holds for the
// two matrices inverted here.
Mat3 inverse(const Mat3& m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                       - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                       + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The cyclic indices give the 2x2 minor with its cofactor sign already included, and
            // the rows come from j, which does the transposing the adjugate needs. For i = 0, j =
            // 1 they are 2, 0, 1, 2, so r[0][1] = (m[2][1] * m[0][2] - m[2][2] * m[0][1]) / det.
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            r[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
    return r;
}

// Derived from the forward matrices rather than typed in, so the two directions cannot drift apart
// when a coefficient changes.
const Mat3 linearRgbFromXyz = inverse(xyzFromLinearRgb);
const Mat3 cat16Inverse = inverse(cat16);

// Takes linear light on the 0-100 scale to a channel of 0-255. A negative input takes the
// straight-line branch, so pow gets no negative base. A linear 0.3 gives v = 0.003, gamma 0.03876,
// and 9.88 rounds to 10.
int delinearized(double linear)
{
    const double v = linear / 100.0;
    const double gamma = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    // Clamped before converting, so any double (even a NaN) gives a channel.
    const double scaled = std::clamp(std::round(gamma * 255.0), 0.0, 255.0);
    return std::isnan(scaled) ? 0 : static_cast<int>(scaled);
}

Argb argbFromChannels(int r, int g, int b)
{
    return 0xFF000000u | (static_cast<Argb>(r) << 16) | (static_cast<Argb>(g) << 8) | static_cast<Argb>(b);
}

// fmod keeps the sign of its first argument, so a negative remainder is lifted by a full turn: -30
// becomes 330, and 725 becomes 5.
double sanitizeDegrees(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// The default viewing conditions: D65 white, an adapting luminance of a mid-grey (L* 50) under
// 200 lux, a mid-grey background, an average surround, no discounting of the illuminant.
struct ViewingConditions {
    double n, aw, nbb, ncb, c, nc, fl, z;
    Vec3 rgbD;

    static const ViewingConditions& standard()
    {
        // Built on the first call and shared afterwards, so the bisections don't work the
        // conditions out again for each colour they try.
        static const ViewingConditions conditions = make();
        return conditions;
    }

private:
    static ViewingConditions make()
    {
        ViewingConditions v{};
        const double adaptingLuminance = 200.0 / pi * yFromLstar(50.0) / 100.0;
        const double backgroundY = yFromLstar(50.0);
        const double surround = 2.0;
        const double f = 0.8 + surround / 10.0;
        // With a surround of 2.0, f is 1.0 and the first branch gives c = 0.59 + 0.1 * 1 = 0.69.
        v.c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        v.nc = f;
        // How far the eye adapts to the white: about 0.845 at this luminance. At 1 the loop below
        // would scale the white's cone responses to exactly 100; at 0 it would leave them as they
        // are.
        const double degree =
            std::clamp(f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
        const Vec3 white = mul(cat16, whitePointD65);
        for (int i = 0; i < 3; ++i)
            v.rgbD[i] = degree * (100.0 / white[i]) + 1.0 - degree;
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        v.fl = k4 * adaptingLuminance + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * adaptingLuminance);
        v.n = backgroundY / whitePointD65[1];
        v.z = 1.48 + std::sqrt(v.n);
        v.nbb = 0.725 / std::pow(v.n, 0.2);
        v.ncb = v.nbb;
        // adapt() reads v.fl and the formula for v.aw reads v.nbb, so both have to be set before
        // this point, while v is still only partly filled.
        Vec3 adaptedWhite{};
        for (int i = 0; i < 3; ++i)
            adaptedWhite[i] = adapt(v, v.rgbD[i] * white[i]);
        // The 0.305 takes away what the +0.1 offsets of adapt() add to the weighted sum: 0.1 * (2
        // + 1 + 0.05).
        v.aw = (2.0 * adaptedWhite[0] + adaptedWhite[1] + 0.05 * adaptedWhite[2] - 0.305) * v.nbb;
        return v;
    }

public:
    // The post-adaptation cone response (with CAM16's +0.1 offset).
    static double adapt(const ViewingConditions& v, double component)
    {
        // The magnitude is compressed and the sign put back afterwards, because pow of a negative
        // base with a fractional exponent is NaN.
        const double p = std::pow(v.fl * std::abs(component) / 100.0, 0.42);
        return std::copysign(400.0 * p / (p + 27.13), component) + 0.1;
    }
    // Solves adapt() for the component: with a = 400p / (p + 27.13), p = 27.13a / (400 - a).
    // Magnitudes above 400 cannot come out of adapt() and would make the base negative, so the max
    // turns them into 0.
    static double unadapt(const ViewingConditions& v, double adapted)
    {
        const double a = adapted - 0.1;
        const double base = std::max(0.0, 27.13 * std::abs(a) / (400.0 - std::abs(a)));
        return std::copysign(100.0 / v.fl * std::pow(base, 1.0 / 0.42), a);
    }
};

// Linear sRGB (0-100, possibly outside the cube) of CAM16 lightness j, chroma and hue.
Vec3 linearRgbFromCam16(double j, double chroma, double hue)
{
    const auto& v = ViewingConditions::standard();
    // Lightness 0 would divide by zero here. With alpha at 0, t and gamma are 0 too, and so are
    // both opponent components a and b.
    const double alpha = j <= 0 ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, v.n), 0.73), 1.0 / 0.9);
    const double h = hue * pi / 180.0;
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eccentricity = 0.25 * (std::cos(huePrime * pi / 180.0 + 2.0) + 3.8);
    const double achromatic = v.aw * std::pow(j / 100.0, 1.0 / (v.c * v.z));
    const double p1 = eccentricity * (50000.0 / 13.0) * v.nc * v.ncb;
    // Puts back the 0.305 that was taken off when v.aw was computed, so p2 is the weighted sum
    // with the offsets still in it.
    const double p2 = achromatic / v.nbb + 0.305;
    const double gamma = 23.0 * p2 * t / (23.0 * p1 + 11.0 * t * std::cos(h) + 108.0 * t * std::sin(h));
    const double a = gamma * std::cos(h);
    const double b = gamma * std::sin(h);
    const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 cone{};
    // Undoes the forward model in reverse order: first the response compression, then the white
    // adaptation, then the cone matrix, and last the step from XYZ to linear RGB.
    for (int i = 0; i < 3; ++i)
        cone[i] = ViewingConditions::unadapt(v, adapted[i]) / v.rgbD[i];
    return mul(linearRgbFromXyz, mul(cat16Inverse, cone));
}

// The middle row of the matrix is Y. Input and result are on the 0-100 scale, unlike the Argb
// overload below, which gives 0-1.
double luminance(const Vec3& linear)
{
    return xyzFromLinearRgb[1][0] * linear[0] + xyzFromLinearRgb[1][1] * linear[1] + xyzFromLinearRgb[1][2] * linear[2];
}

// The CAM16 lightness at which the colour of this chroma and hue has luminance y. Luminance grows
// with lightness at a fixed chroma and hue, so a bisection finds it.
double lightnessForLuminance(double chroma, double hue, double y)
{
    // The answer must lie between low and high. Chromatic colours outside the cube can need a
    // lightness above 100, so high is doubled until it is bright enough, reaching 1600 at most
    // (100, 200, 400, 800, 1600).
    double low = 0.0;
    double high = 100.0;
    while (luminance(linearRgbFromCam16(high, chroma, hue)) < y && high < 1000.0)
        high *= 2.0;
    // Halving a range of 100 down to 1e-12 takes 47 rounds, and one of 1600 takes 51, so the limit
    // of 100 is just a backstop.
    for (int i = 0; i < 100 && high - low > 1e-12; ++i) {
        const double mid = (low + high) / 2.0;
        (luminance(linearRgbFromCam16(mid, chroma, hue)) < y ? low : high) = mid;
    }
    return (low + high) / 2.0;
}

// Absorbs the rounding error of the matrices and the bisection, so a colour on the cube's surface
// counts as inside. An overshoot this small doesn't show in the result, since delinearized()
// clamps.
constexpr double gamutTolerance = 1e-9;

bool inGamut(const Vec3& linear)
{
    return std::all_of(linear.begin(), linear.end(),
                       [](double c) { return c >= -gamutTolerance && c <= 100.0 + gamutTolerance; });
}

Vec3 linearRgbAt(double hue, double chroma, double y)
{
    return linearRgbFromCam16(lightnessForLuminance(chroma, hue, y), chroma, hue);
}

Argb toArgb(double hue, double chroma, double tone)
{
    const double y = ui::yFromLstar(tone);
    // At almost no chroma, or at the black and white ends, hue has no visible effect, so the
    // tone's luminance becomes a grey directly and both bisections are skipped.
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999) {
        const int grey = delinearized(y);
        return argbFromChannels(grey, grey, grey);
    }
    const double h = sanitizeDegrees(hue);
    Vec3 linear = linearRgbAt(h, chroma, y);
    if (!inGamut(linear)) {
        // The largest chroma at this hue and luminance lies on the cube's surface: bisect for it.
        double low = 0.0;
        double high = chroma;
        // Keeps low at a chroma that fits and high at one that doesn't. Every round runs a whole
        // lightness bisection of its own, which makes this the expensive path.
        for (int i = 0; i < 100 && high - low > 1e-12; ++i) {
            const double mid = (low + high) / 2.0;
            (inGamut(linearRgbAt(h, mid, y)) ? low : high) = mid;
        }
        // Takes low, not the midpoint, because low is the end that fits the cube.
        linear = linearRgbAt(h, low, y);
    }
    return argbFromChannels(delinearized(linear[0]), delinearized(linear[1]), delinearized(linear[2]));
}

// One channel as linear light from 0 to 1; the shift is 16 for red, 8 for green and 0 for blue.
double channel(Argb argb, int shift)
{
    const double v = ((argb >> shift) & 0xFF) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(Argb argb)
{
    return 0.2126 * channel(argb, 16) + 0.7152 * channel(argb, 8) + 0.0722 * channel(argb, 0);
}

// The walk one tone at a time from the text's own; `toneColour(hue, chroma, tone)` is the colour
// model.
template <typename ToneColour>
Argb readableOn(Argb text, Argb background, double ratio, ToneColour&& toneColour)
{
    // Candidates keep the text's own alpha, and contrast is measured after compositing, so a very
    // translucent text may reach the ratio at no tone at all.
    const Argb alpha = text & 0xFF000000u;
    const auto reads = [&](Argb colour) {
        return ui::contrastRatio(ui::composite(colour, background), background) >= ratio;
    };
    if (reads(text))
        return text;
    const ui::Hct hct = ui::Hct::fromArgb(text | 0xFF000000u);
    // Decides the direction once for the whole walk. The threshold falls between two neighbouring
    // greys: 0xFF757575 has a luminance of about 0.178 and gets lighter text, 0xFF767676 has about
    // 0.181 and gets darker text.
    const bool darker = luminance(background) > 0.18;
    for (double tone = std::round(hct.tone); tone >= 0 && tone <= 100; tone += darker ? -1 : 1) {
        const Argb candidate = (toneColour(hct.hue, hct.chroma, tone) & 0x00FFFFFFu) | alpha;
        if (reads(candidate))
            return candidate;
    }
    // No tone was enough, so the walk ends at plain black or white even if that misses the ratio
    // too. A ratio of 25 always ends here, since contrast cannot exceed 21.
    return (darker ? 0x000000u : 0xFFFFFFu) | alpha;
}

}  // namespace reference

// The step-by-step model is slow; a walk asks it for the same tones of one text again and again.
class ToneColours {
public:
    Argb operator()(double hue, double chroma, double tone)
    {
        // Hue and chroma are compared by their bits, so a stored colour is reused only for exactly
        // the same inputs, not for nearly equal ones.
        const auto key = std::tuple{std::bit_cast<std::uint64_t>(hue), std::bit_cast<std::uint64_t>(chroma), tone};
        const auto found = known_.find(key);
        if (found != known_.end())
            return found->second;
        return known_[key] = reference::toArgb(hue, chroma, tone);
    }

private:
    std::map<std::tuple<std::uint64_t, std::uint64_t, double>, Argb> known_;
};

// Replaces the alpha byte; `alpha` is a plain 0-255 value, so 0x80 becomes 0x80000000.
Argb translucent(Argb colour, Argb alpha)
{
    return (colour & 0x00FFFFFFu) | alpha << 24;
}

TEST(ReadableTone, ColourModelGivesWhatItsStepByStepFormGives)
{
    // Picked for the special paths: hues that need wrapping (-30, 725), chromas far too large for
    // the cube, and values that fall just inside the grey shortcut.
    std::vector<ui::Hct> asked{{0, 0, 0},     {0, 0, 100},     {123, 0, 50},   {25, 200, 40},       {-30, 60, 55},
                               {725, 90, 20}, {282, 150, 0.5}, {40, 1e-5, 70}, {200, 30, 99.99995}, {10, 80, 1e-5}};
    for (const ThemeData& theme : {AppTheme::light(), AppTheme::dark()})
        for (const std::string_view name : ui::materialRoleNames) {
            const ui::Hct role = ui::Hct::fromArgb(*theme.colors.role(name));
            for (const double tone : {0.0, 13.0, 38.0, 61.5, 87.0, 100.0})
                asked.push_back({role.hue, role.chroma, tone});
        }
    // The standard fixes the output of mt19937, so a seed gives the same colours on every
    // platform. Dividing by 2^32 keeps that true, whereas the standard distributions may differ
    // between libraries.
    std::mt19937 random(7);
    const auto unit = [&] { return random() / 4294967296.0; };
    for (int i = 0; i < 600; ++i)
        asked.push_back({unit() * 360, unit() * 140, i % 2 ? std::round(unit() * 100) : unit() * 100});
    for (const ui::Hct& hct : asked)
        EXPECT_EQ(hct.toArgb(), reference::toArgb(hct.hue, hct.chroma, hct.tone))
            << hct.hue << " " << hct.chroma << " " << hct.tone;
}

// Compares readableOn with the step-by-step walk; the walk's colours are kept across the pairs.
class Walk {
public:
    void expectSame(Argb text, Argb background, double ratio = ui::kTextContrast)
    {
        const Argb expected = reference::readableOn(text, background, ratio, toneColours_);
        EXPECT_EQ(ui::readableOn(text, background, ratio), expected)
            << std::hex << text << " on " << background << " at " << ratio;
    }

private:
    ToneColours toneColours_;
};

// Every role and app colour of both themes.
std::vector<Argb> themeColours()
{
    std::vector<Argb> colours;
    for (const ThemeData& theme : {AppTheme::light(), AppTheme::dark()}) {
        for (const std::string_view name : ui::materialRoleNames)
            colours.push_back(*theme.colors.role(name));
        const AppColors& app = appColors(theme);
        for (const Argb colour : {app.warning, app.success, app.healthGood, app.healthFair, app.healthPoor})
            colours.push_back(colour);
    }
    // unique() drops only neighbouring duplicates, hence the sort. Colours shared by roles or
    // themes would otherwise multiply the pairs tested below.
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    return colours;
}

TEST(ReadableTone, EveryThemeColourOnEveryOtherGetsTheWalksTone)
{
    Walk walk;
    const std::vector<Argb> colours = themeColours();
    // Pairs include a colour on itself, where the contrast is 1 and a walk is needed. The alpha
    // index moves on with t + b, so one text meets all four alphas over successive backgrounds.
    for (size_t t = 0; t < colours.size(); ++t)
        for (size_t b = 0; b < colours.size(); ++b) {
            walk.expectSame(colours[t], colours[b]);
            // Translucent, as the screens' muted texts and tinted badges are.
            walk.expectSame(translucent(colours[t], std::array{0xCCu, 0xB3u, 0x80u, 0x19u}[(t + b) % 4]), colours[b]);
        }
}

TEST(ReadableTone, ArbitraryPairsGetTheWalksTone)
{
    Walk walk;
    // Arbitrary texts (some translucent, some grey) on arbitrary backgrounds, and other ratios.
    std::mt19937 random(4);
    // Texts 0, 10 and 20 are grey, made by copying the low byte into all three channels (0x5A
    // becomes 0x5A5A5A). Every third text from 1 on is translucent, so text 10 is both.
    for (int t = 0; t < 24; ++t) {
        Argb text = random() | 0xFF000000u;
        if (t % 10 == 0)
            text = 0xFF000000u | (text & 0xFFu) * 0x010101u;
        if (t % 3 == 1)
            text = translucent(text, random() & 0xFFu);
        for (int b = 0; b < 40; ++b)
            walk.expectSame(text, random() | 0xFF000000u,
                            b % 10 == 0 ? std::array{1.0, 3.0, 7.0, 21.0, 25.0}[b / 10 % 5] : ui::kTextContrast);
    }
    for (const Argb text : {0xFF000000u, 0xFFFFFFFFu, 0x00FF9800u, 0x01FF9800u, 0xFEFF9800u})
        for (const Argb background : {0xFF000000u, 0xFFFFFFFFu, 0xFF777777u, 0xFF767676u, 0xFF757575u})
            for (const double ratio : {4.5, 1.0, 0.5, 21.0, 100.0, std::numeric_limits<double>::infinity()})
                walk.expectSame(text, background, ratio);
}

}  // namespace
