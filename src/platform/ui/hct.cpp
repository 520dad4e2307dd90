#include "platform/ui/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace kestrune::ui {

namespace {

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
constexpr Mat3 cat16{
    {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};
constexpr Vec3 whitePointD65{95.047, 100.0, 108.883};

constexpr double pi = std::numbers::pi;

Mat3 inverse(const Mat3& m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                       - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                       + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            r[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
    return r;
}

const Mat3 linearRgbFromXyz = inverse(xyzFromLinearRgb);
const Mat3 cat16Inverse = inverse(cat16);

double linearized(int channel)
{
    const double v = channel / 255.0;
    return (v <= 0.040449936 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4)) * 100.0;
}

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
    // Terms of the inverse model that depend on the conditions alone, worked out once.
    double chromaScale;     // (1.64 - 0.29^n)^0.73
    double lightnessPower;  // 1 / (c z)
    double unadaptScale;    // 100 / fl

    static const ViewingConditions& standard()
    {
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
        v.c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        v.nc = f;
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
        Vec3 adaptedWhite{};
        for (int i = 0; i < 3; ++i)
            adaptedWhite[i] = adapt(v, v.rgbD[i] * white[i]);
        v.aw = (2.0 * adaptedWhite[0] + adaptedWhite[1] + 0.05 * adaptedWhite[2] - 0.305) * v.nbb;
        v.chromaScale = std::pow(1.64 - std::pow(0.29, v.n), 0.73);
        v.lightnessPower = 1.0 / (v.c * v.z);
        v.unadaptScale = 100.0 / v.fl;
        return v;
    }

public:
    // The post-adaptation cone response (with CAM16's +0.1 offset).
    static double adapt(const ViewingConditions& v, double component)
    {
        const double p = std::pow(v.fl * std::abs(component) / 100.0, 0.42);
        return std::copysign(400.0 * p / (p + 27.13), component) + 0.1;
    }
    static double unadapt(const ViewingConditions& v, double adapted)
    {
        const double a = adapted - 0.1;
        const double base = std::max(0.0, 27.13 * std::abs(a) / (400.0 - std::abs(a)));
        return std::copysign(v.unadaptScale * std::pow(base, 1.0 / 0.42), a);
    }
};

struct Cam16 {
    double hue, chroma, j;
};

Cam16 cam16FromLinearRgb(const Vec3& linear)
{
    const auto& v = ViewingConditions::standard();
    const Vec3 cone = mul(cat16, mul(xyzFromLinearRgb, linear));
    Vec3 adapted{};
    for (int i = 0; i < 3; ++i)
        adapted[i] = ViewingConditions::adapt(v, v.rgbD[i] * cone[i]);
    const double a = adapted[0] - 12.0 * adapted[1] / 11.0 + adapted[2] / 11.0;
    const double b = (adapted[0] + adapted[1] - 2.0 * adapted[2]) / 9.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / pi);
    const double achromatic = (2.0 * adapted[0] + adapted[1] + 0.05 * adapted[2] - 0.305) * v.nbb;
    const double j = 100.0 * std::pow(std::max(0.0, achromatic / v.aw), v.c * v.z);
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eccentricity = 0.25 * (std::cos(huePrime * pi / 180.0 + 2.0) + 3.8);
    const double t = (50000.0 / 13.0 * v.nc * v.ncb * eccentricity * std::hypot(a, b))
                     / (adapted[0] + adapted[1] + 21.0 / 20.0 * adapted[2]);
    const double alpha = std::pow(t, 0.9) * v.chromaScale;
    return {hue, alpha * std::sqrt(j / 100.0), j};
}

// The terms of the inverse model that depend on the hue alone: a search at one hue works them out
// once instead of at every step.
struct HueTerms {
    double cos, sin, p1;

    explicit HueTerms(double hue)
    {
        const auto& v = ViewingConditions::standard();
        const double h = hue * pi / 180.0;
        cos = std::cos(h);
        sin = std::sin(h);
        const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
        const double eccentricity = 0.25 * (std::cos(huePrime * pi / 180.0 + 2.0) + 3.8);
        p1 = eccentricity * (50000.0 / 13.0) * v.nc * v.ncb;
    }
};

// Linear sRGB (0-100, possibly outside the cube) of CAM16 lightness j, chroma and the hue of `hue`.
Vec3 linearRgbFromCam16(double j, double chroma, const HueTerms& hue)
{
    const auto& v = ViewingConditions::standard();
    const double alpha = j <= 0 ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / v.chromaScale, 1.0 / 0.9);
    const double achromatic = v.aw * std::pow(j / 100.0, v.lightnessPower);
    const double p2 = achromatic / v.nbb + 0.305;
    const double gamma = 23.0 * p2 * t / (23.0 * hue.p1 + 11.0 * t * hue.cos + 108.0 * t * hue.sin);
    const double a = gamma * hue.cos;
    const double b = gamma * hue.sin;
    const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 cone{};
    for (int i = 0; i < 3; ++i)
        cone[i] = ViewingConditions::unadapt(v, adapted[i]) / v.rgbD[i];
    return mul(linearRgbFromXyz, mul(cat16Inverse, cone));
}

double luminance(const Vec3& linear)
{
    return xyzFromLinearRgb[1][0] * linear[0] + xyzFromLinearRgb[1][1] * linear[1] + xyzFromLinearRgb[1][2] * linear[2];
}

// The CAM16 lightness at which the colour of this chroma and hue has luminance y. Luminance grows
// with lightness at a fixed chroma and hue, so a bisection finds it.
//
// The bisection is run step for step, but the model is asked only where its answer is in doubt.
// The search first finds the crossing by the bisection's own first steps and then regula falsi,
// and confirms it: the luminance just below and just above it is clear of y by a margin far wider
// than the model's rounding. Every midpoint outside those two then goes the way its side does, so
// the result is the plain bisection's, to the bit. The search for the largest chroma asks at every
// step whether a colour lies in the cube; most of those answers need only the estimate
// (inGamutAt), which halves the work of a colour outside the cube.
class LightnessSearch {
public:
    LightnessSearch(double chroma, const HueTerms& hue, double y) : chroma_(chroma), hue_(hue), y_(y)
    {
        while ((highLuminance_ = luminanceAt(high_)) < y && high_ < 1000.0)
            high_ *= 2.0;
        confirmCrossing();
    }

    // A lightness within kWindow of the bisection's result, when the crossing was confirmed.
    std::optional<double> estimate() const { return estimate_; }

    double exact() const
    {
        double low = 0.0;
        double high = high_;
        for (int i = 0; i < 100 && high - low > 1e-12; ++i) {
            const double mid = (low + high) / 2.0;
            const bool below = mid <= below_ || (mid < above_ && luminanceAt(mid) < y_);
            (below ? low : high) = mid;
        }
        return (low + high) / 2.0;
    }

    static constexpr double kWindow = 1e-9;

private:
    static constexpr int kPlainSteps = 10;
    // Luminance is on a 0-100 scale; the model rounds it by far less than this.
    static constexpr double kMargin = 1e-10;

    double luminanceAt(double j) const { return luminance(linearRgbFromCam16(j, chroma_, hue_)); }

    void confirmCrossing()
    {
        // The bisection's own first steps, asked of the model as it asks them: near lightness 0
        // the model bends back (its luminance even goes below 0), and a search of its own could
        // find a crossing there that the bisection never comes near.
        double a = 0.0, fa = -y_;  // at lightness 0 the luminance is 0
        double b = high_, fb = highLuminance_ - y_;
        for (int i = 0; i < kPlainSteps; ++i) {
            const double mid = (a + b) / 2.0;
            const double f = luminanceAt(mid) - y_;
            (f < 0.0 ? a : b) = mid;
            (f < 0.0 ? fa : fb) = f;
        }
        // Then regula falsi with the Illinois step within what is left.
        if (!(fa < 0.0) || !(fb >= 0.0))
            return;
        int side = 0;
        double c = a;
        for (int i = 0; i < 30 && b - a > kWindow / 4.0; ++i) {
            c = b - fb * (b - a) / (fb - fa);
            const double fc = luminanceAt(c) - y_;
            if (!std::isfinite(fc))
                return;
            if (fc > 0.0) {
                b = c, fb = fc;
                if (side == 1)
                    fa /= 2.0;
                side = 1;
            } else {
                a = c, fa = fc;
                if (side == -1)
                    fb /= 2.0;
                side = -1;
            }
            if (std::abs(fc) < kMargin / 16.0)
                break;
        }
        const double below = c - kWindow / 2.0;
        const double above = c + kWindow / 2.0;
        if (luminanceAt(below) < y_ - kMargin && luminanceAt(above) > y_ + kMargin) {
            below_ = below;
            above_ = above;
            estimate_ = c;
        }
    }

    double chroma_;
    const HueTerms& hue_;
    double y_;
    double high_ = 100.0;
    double highLuminance_ = 0.0;
    double below_ = -1.0;  // midpoints at or below this read below y without asking the model
    double above_ = std::numeric_limits<double>::infinity();  // and at or above this, above it
    std::optional<double> estimate_;
};

constexpr double gamutTolerance = 1e-9;

// Whether every channel lies inside the cube, and at least `margin` inside its faces; a channel
// that does not compare (NaN) is outside.
bool inGamut(const Vec3& linear, double margin = 0.0)
{
    return std::all_of(linear.begin(), linear.end(), [margin](double c) {
        return c >= -gamutTolerance + margin && c <= 100.0 + gamutTolerance - margin;
    });
}

Vec3 linearRgbAt(const HueTerms& hue, double chroma, double y)
{
    return linearRgbFromCam16(LightnessSearch(chroma, hue, y).exact(), chroma, hue);
}

// Whether the colour of this hue, chroma and luminance lies in the cube, as inGamut(linearRgbAt())
// says. Near the estimated lightness the channels move by far less than kChannelMargin, so a colour
// clear of the cube's faces by that much is answered without the exact lightness.
bool inGamutAt(const HueTerms& hue, double chroma, double y)
{
    constexpr double kChannelMargin = 1e-4;
    const LightnessSearch search(chroma, hue, y);
    if (const std::optional<double> j = search.estimate()) {
        const Vec3 linear = linearRgbFromCam16(*j, chroma, hue);
        if (inGamut(linear, kChannelMargin))
            return true;
        if (std::any_of(linear.begin(), linear.end(), [](double c) {
                return c < -gamutTolerance - kChannelMargin || c > 100.0 + gamutTolerance + kChannelMargin;
            }))
            return false;
    }
    return inGamut(linearRgbFromCam16(search.exact(), chroma, hue));
}

}  // namespace

double yFromLstar(double lstar)
{
    constexpr double kappa = 24389.0 / 27.0;
    const double fy = (lstar + 16.0) / 116.0;
    return 100.0 * (lstar > 8.0 ? fy * fy * fy : lstar / kappa);
}

double lstarFromY(double y)
{
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double ratio = y / 100.0;
    return ratio <= epsilon ? kappa * ratio : 116.0 * std::cbrt(ratio) - 16.0;
}

Hct Hct::fromArgb(Argb argb)
{
    const Vec3 linear{linearized((argb >> 16) & 0xFF), linearized((argb >> 8) & 0xFF), linearized(argb & 0xFF)};
    const Cam16 cam = cam16FromLinearRgb(linear);
    return {cam.hue, cam.chroma, lstarFromY(luminance(linear))};
}

Argb Hct::toArgb() const
{
    const double y = yFromLstar(tone);
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999) {
        const int grey = delinearized(y);
        return argbFromChannels(grey, grey, grey);
    }
    const HueTerms h(sanitizeDegrees(hue));
    Vec3 linear = linearRgbAt(h, chroma, y);
    if (!inGamut(linear)) {
        // The largest chroma at this hue and luminance lies on the cube's surface: bisect for it.
        double low = 0.0;
        double high = chroma;
        for (int i = 0; i < 100 && high - low > 1e-12; ++i) {
            const double mid = (low + high) / 2.0;
            (inGamutAt(h, mid, y) ? low : high) = mid;
        }
        linear = linearRgbAt(h, low, y);
    }
    return argbFromChannels(delinearized(linear[0]), delinearized(linear[1]), delinearized(linear[2]));
}

}  // namespace kestrune::ui
