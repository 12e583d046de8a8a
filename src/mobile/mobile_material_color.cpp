/*
 * Converts between ARGB colours and the hue, chroma and tone on which the palettes rest.
 * hueChromaOf() runs the CAM16 colour model forward to read a seed's hue and chroma, and
 * CorePalette derives its palettes from them. TonalPalette::tone() goes back through solve(),
 * which first tries findResultByJ() for an exact colour and, when the gamut cannot hold it,
 * searches the RGB cube's boundary with bisectToLimit(). Linear light and luminance run from 0 to
 * 100 here, and sRGB components from 0 to 255. Both directions share one fixed set of viewing
 * conditions.
 */
#include "mobile/mobile_material_color.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace MobileMaterialColor {

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double kPi = 3.14159265358979323846;
constexpr Vec3 kWhitePointD65{95.047, 100.0, 108.883};
// The weights add up to 1, so white at 100 in each channel has a luminance of 100.
constexpr Vec3 kYFromLinrgb{0.2126, 0.7152, 0.0722};
// Takes linear RGB to cone responses with white adaptation and luminance scaling already folded
// in, so chromaticAdaptation() needs no further factor.
constexpr Mat3 kScaledDiscountFromLinrgb{{
    {0.001200833568784504, 0.002389694492170889, 0.0002795742885861124},
    {0.0005891086651375999, 0.0029785502573438758, 0.0003270666104008398},
    {0.00010146692491640572, 0.0005364214359186694, 0.0032979401770712076},
}};
// The inverse of the matrix above; changing one means changing both.
constexpr Mat3 kLinrgbFromScaledDiscount{{
    {1373.2198709594231, -1100.4251190754821, -7.278681089101213},
    {-271.815969077903, 559.6580465940733, -32.46047482791194},
    {1.9622899599665666, -57.173814538844006, 308.7233197812385},
}};

// Half-way cases round up, as the reference's Math.round does.
double roundHalfUp(double value) { return std::floor(value + 0.5); }

double signum(double value) { return value < 0 ? -1.0 : value == 0 ? 0.0 : 1.0; }

// fmod keeps the sign of its input, so negatives need the extra turn: -30 becomes 330, and 400
// becomes 40.
double sanitizeDegrees(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// Adding four full turns makes the operand positive before fmod. The hue differences passed here
// lie well above -8 pi, so -pi/2 comes out as 3 pi/2.
double sanitizeRadians(double angle) { return std::fmod(angle + kPi * 8, kPi * 2); }

// Each result component is the dot product of the vector with one matrix row, so the vector acts
// as a column despite its name.
Vec3 multiply(const Vec3 &row, const Mat3 &matrix)
{
    return {row[0] * matrix[0][0] + row[1] * matrix[0][1] + row[2] * matrix[0][2],
            row[0] * matrix[1][0] + row[1] * matrix[1][1] + row[2] * matrix[1][2],
            row[0] * matrix[2][0] + row[1] * matrix[2][1] + row[2] * matrix[2][2]};
}

// A cube root with a straight line near black, where the root would be too steep. The pieces meet
// at e, where both give 6/29.
double labF(double t)
{
    const double e = 216.0 / 24389.0;
    const double kappa = 24389.0 / 27.0;
    return t > e ? std::pow(t, 1.0 / 3.0) : (kappa * t + 16) / 116;
}

double labInvf(double ft)
{
    const double e = 216.0 / 24389.0;
    const double kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116 * ft - 16) / kappa;
}

// L* 50 gives (66/116) cubed times 100, about 18.42; L* 0 falls on the straight part and gives
// exactly 0.
double yFromLstar(double lstar) { return 100.0 * labInvf((lstar + 16.0) / 116.0); }

// An sRGB component (0..255) as linear light (0..100).
double linearized(double component)
{
    // Small values use the straight part of the sRGB curve: 10/255 is about 0.039 and gives about
    // 0.30 on the 0 to 100 scale.
    const double normalized = component / 255.0;
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

// Linear light (0..100) as an sRGB component, unrounded.
double trueDelinearized(double component)
{
    const double normalized = component / 100.0;
    const double delinearized =
        normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return delinearized * 255.0;
}

// The clamp absorbs values slightly outside 0 to 100, which findResultByJ() lets through.
int delinearized(double component) { return std::clamp(int(roundHalfUp(trueDelinearized(component))), 0, 255); }

quint32 argbFromRgb(int red, int green, int blue)
{
    return 0xFF000000u | (quint32(red & 255) << 16) | (quint32(green & 255) << 8) | quint32(blue & 255);
}

quint32 argbFromLinrgb(const Vec3 &linrgb)
{
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

// Equal channels make a grey: L* 50 has luminance 18.42, which becomes component 119, or
// 0xFF777777.
quint32 argbFromLstar(double lstar)
{
    const int component = delinearized(yFromLstar(lstar));
    return argbFromRgb(component, component, component);
}

double lerp(double start, double stop, double amount) { return (1.0 - amount) * start + amount * stop; }

// The standard viewing conditions: D65, adapting luminance of L* 50 at 200/pi lux,
// background L* 50, average surround.
struct ViewingConditions {
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;

    // Built on first use and then shared, since the conditions never change.
    static const ViewingConditions &standard()
    {
        static const ViewingConditions conditions = make();
        return conditions;
    }

    static ViewingConditions make()
    {
        const Vec3 &xyz = kWhitePointD65;
        const double adaptingLuminance = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0;
        const double surround = 2.0;
        const double rW = xyz[0] * 0.401288 + xyz[1] * 0.650173 + xyz[2] * -0.051461;
        const double gW = xyz[0] * -0.250268 + xyz[1] * 1.204414 + xyz[2] * 0.045854;
        const double bW = xyz[0] * -0.002079 + xyz[1] * 0.048952 + xyz[2] * 0.953127;
        const double f = 0.8 + surround / 10.0;
        // The surround of 2.0 makes f 1.0, so the first branch applies and c is 0.69.
        const double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        // d, about 0.85 here, sets how far the eye adapts to the white point. At 1 the white's
        // responses would all be scaled to 100, and at 0 they would be left as they are.
        const Vec3 rgbD{d * (100.0 / rW) + 1.0 - d, d * (100.0 / gW) + 1.0 - d, d * (100.0 / bW) + 1.0 - d};
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        const double n = yFromLstar(backgroundLstar) / xyz[1];
        const double z = 1.48 + std::sqrt(n);
        const double nbb = 0.725 / std::pow(n, 0.2);
        // White goes through the same compression as a colour does in hueChromaOf(), so aw is the
        // response against which lightness is measured.
        const Vec3 factors{std::pow((fl * rgbD[0] * rW) / 100.0, 0.42), std::pow((fl * rgbD[1] * gW) / 100.0, 0.42),
                           std::pow((fl * rgbD[2] * bW) / 100.0, 0.42)};
        const Vec3 rgbA{(400.0 * factors[0]) / (factors[0] + 27.13), (400.0 * factors[1]) / (factors[1] + 27.13),
                        (400.0 * factors[2]) / (factors[2] + 27.13)};
        const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        // The values are matched to the fields by position, so the order must follow the
        // declarations. nbb appears twice because ncb has the same value.
        return ViewingConditions{n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), z, rgbD};
    }
};

// The linear-light values at which each sRGB component rounds to the next integer.
const std::array<double, 255> &criticalPlanes()
{
    static const std::array<double, 255> planes = [] {
        std::array<double, 255> values{};
        // Entry 0 is the boundary between components 0 and 1, and entry 254 the one between 254
        // and 255.
        for (int i = 0; i < 255; ++i)
            values[i] = linearized(i + 0.5);
        return values;
    }();
    return planes;
}

// Compresses the response so that its size approaches 400 without reaching it. The sign is put
// back because pow works on the absolute value.
double chromaticAdaptation(double component)
{
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted)
{
    const double adaptedAbs = std::abs(adapted);
    // A size above 400 would make the quotient negative, and a fractional power of it NaN; max
    // turns it into 0.
    const double base = std::max(0.0, 27.13 * adaptedAbs / (400.0 - adaptedAbs));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// Returns only the hue angle, in radians from -pi to pi. Callers compare such angles through
// areInCyclicOrder(), which copes with the wrap at pi.
double hueOf(const Vec3 &linrgb)
{
    const Vec3 scaled = multiply(linrgb, kScaledDiscountFromLinrgb);
    const double rA = chromaticAdaptation(scaled[0]);
    const double gA = chromaticAdaptation(scaled[1]);
    const double bA = chromaticAdaptation(scaled[2]);
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

// True when turning upwards from a meets b before c. In degrees, 350, 10, 30 is in order, as 20 is
// less than 40. It is false when b equals c.
bool areInCyclicOrder(double a, double b, double c) { return sanitizeRadians(b - a) < sanitizeRadians(c - a); }

Vec3 lerpPoint(const Vec3 &source, double t, const Vec3 &target)
{
    return {source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
            source[2] + (target[2] - source[2]) * t};
}

Vec3 setCoordinate(const Vec3 &source, double coordinate, const Vec3 &target, int axis)
{
    // source and target must differ on this axis, or this divides by zero; bisectToLimit() skips
    // axes where they are equal.
    const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
    return lerpPoint(source, t, target);
}

bool isBounded(double x) { return 0.0 <= x && x <= 100.0; }

// The n-th corner of the plane of constant Y cutting the linear-RGB cube, or (-1, -1, -1).
Vec3 nthVertex(double y, int n)
{
    const double kR = kYFromLinrgb[0];
    const double kG = kYFromLinrgb[1];
    const double kB = kYFromLinrgb[2];
    // The twelve cube edges come in three groups of four. Each group fixes two channels at 0 or
    // 100 and solves the luminance sum for the third: red, then green, then blue. For y 50, edge 0
    // needs red at about 235 and misses the cube, while edge 4 gives green at about 69.9 and
    // counts.
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    const Vec3 none{-1.0, -1.0, -1.0};
    if (n < 4) {
        const double r = (y - coordA * kG - coordB * kB) / kR;
        return isBounded(r) ? Vec3{r, coordA, coordB} : none;
    }
    if (n < 8) {
        const double g = (y - coordB * kR - coordA * kB) / kG;
        return isBounded(g) ? Vec3{coordB, g, coordA} : none;
    }
    const double b = (y - coordA * kR - coordB * kG) / kB;
    return isBounded(b) ? Vec3{coordA, coordB, b} : none;
}

// Finds two corners of the constant-luminance polygon whose hues enclose the target, by narrowing
// an arc of hues as it visits the corners.
std::array<Vec3, 2> bisectToSegment(double y, double targetHue)
{
    Vec3 left{-1.0, -1.0, -1.0};
    Vec3 right = left;
    double leftHue = 0.0;
    double rightHue = 0.0;
    bool initialized = false;
    bool uncut = true;
    for (int n = 0; n < 12; ++n) {
        const Vec3 mid = nthVertex(y, n);
        if (mid[0] < 0)
            continue;
        const double midHue = hueOf(mid);
        // The first corner serves as both ends, so the arc is still the full circle. uncut lets
        // the next corner split it without an order test.
        if (!initialized) {
            left = right = mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        // A corner outside the current arc cannot narrow it and is skipped.
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rightHue = midHue;
            } else {
                left = mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

// Narrows the segment from bisectToSegment() one channel at a time until its ends are next to each
// other in 8-bit steps. Every point on it has the wanted luminance, so only the hue is searched.
Vec3 bisectToLimit(double y, double targetHue)
{
    const std::array<Vec3, 2> segment = bisectToSegment(y, targetHue);
    Vec3 left = segment[0];
    double leftHue = hueOf(left);
    Vec3 right = segment[1];
    for (int axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis])
            continue;
        int lPlane = -1;
        int rPlane = 255;
        // The lower end rounds down and the upper end up, so the planes enclose the segment. Ends
        // at 0 and 100 give planes -1 and 255.
        if (left[axis] < right[axis]) {
            lPlane = int(std::floor(trueDelinearized(left[axis]) - 0.5));
            rPlane = int(std::ceil(trueDelinearized(right[axis]) - 0.5));
        } else {
            lPlane = int(std::ceil(trueDelinearized(left[axis]) - 0.5));
            rPlane = int(std::floor(trueDelinearized(right[axis]) - 0.5));
        }
        // The widest span, 256 steps, shrinks to 1 in eight halvings. The loop needs a gap above
        // 1, so mPlane lies strictly between the ends and is a valid index from 0 to 254.
        for (int i = 0; i < 8 && std::abs(rPlane - lPlane) > 1; ++i) {
            const int mPlane = int(std::floor((lPlane + rPlane) / 2.0));
            const Vec3 mid = setCoordinate(left, criticalPlanes()[mPlane], right, axis);
            const double midHue = hueOf(mid);
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                // The left hue must move with the left end, because the next order test starts
                // from it. The right hue is never read here, so it is not kept.
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    return {(left[0] + right[0]) / 2, (left[1] + right[1]) / 2, (left[2] + right[2]) / 2};
}

// Newton's method on J for the exact colour; 0 when it leaves the gamut.
quint32 findResultByJ(double hueRadians, double chroma, double y)
{
    // A starting guess that grows with the square root of luminance: about 47 for y 18.42.
    double j = std::sqrt(y) * 11.0;
    const ViewingConditions &vc = ViewingConditions::standard();
    const double tInnerCoeff = 1 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    for (int round = 0; round < 5; ++round) {
        const double jNormalized = j / 100.0;
        // Undoes the last step of hueChromaOf(), where chroma is alpha times the root of j/100.
        // The test avoids dividing by zero.
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        // gamma is the length of the colour-opponent vector; with the fixed hue it gives a and b.
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos;
        const double b = gamma * hSin;
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 scaled{inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                          inverseChromaticAdaptation(bA)};
        const Vec3 linrgb = multiply(scaled, kLinrgbFromScaledDiscount);
        // A negative channel means no such sRGB colour exists. 0 can stand for failure because
        // each real result has alpha 0xFF.
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0)
            return 0;
        const double fnj = kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        if (fnj <= 0)
            return 0;
        // The fifth round is accepted even without reaching the tolerance. The gamut test leaves
        // 0.01 of slack for rounding error.
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01)
                return 0;
            return argbFromLinrgb(linrgb);
        }
        // The Newton step treats luminance as proportional to j squared, so its slope is 2 * fnj /
        // j.
        j = j - (fnj - y) * j / (2 * fnj);
    }
    return 0;
}

bool isYellow(double hue) { return hue >= 105 && hue < 125; }

quint32 averageArgb(quint32 first, quint32 second)
{
    // Averages each channel apart, with halves going up: 254 and 255 give 255.
    const auto mean = [&](int shift) {
        return int(roundHalfUp((((first >> shift) & 0xFF) + ((second >> shift) & 0xFF)) / 2.0));
    };
    return argbFromRgb(mean(16), mean(8), mean(0));
}

} // namespace

// Runs from sRGB through linear light, XYZ and adapted cone responses to opponent axes, whose
// angle is the hue. The alpha byte of the input is ignored.
HueChroma hueChromaOf(quint32 argb)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    const double redL = linearized((argb >> 16) & 0xFF);
    const double greenL = linearized((argb >> 8) & 0xFF);
    const double blueL = linearized(argb & 0xFF);
    const double x = 0.41233895 * redL + 0.35762064 * greenL + 0.18051042 * blueL;
    const double y = 0.2126 * redL + 0.7152 * greenL + 0.0722 * blueL;
    const double z = 0.01932141 * redL + 0.11916382 * greenL + 0.95034478 * blueL;
    const double rC = 0.401288 * x + 0.650173 * y - 0.051461 * z;
    const double gC = -0.250268 * x + 1.204414 * y + 0.045854 * z;
    const double bC = -0.002079 * x + 0.048952 * y + 0.953127 * z;
    const double rD = vc.rgbD[0] * rC;
    const double gD = vc.rgbD[1] * gC;
    const double bD = vc.rgbD[2] * bC;
    // Cone responses can be negative, so the power takes the absolute value and signum restores
    // the sign afterwards.
    const double rAF = std::pow((vc.fl * std::abs(rD)) / 100.0, 0.42);
    const double gAF = std::pow((vc.fl * std::abs(gD)) / 100.0, 0.42);
    const double bAF = std::pow((vc.fl * std::abs(bD)) / 100.0, 0.42);
    const double rA = (signum(rD) * 400.0 * rAF) / (rAF + 27.13);
    const double gA = (signum(gD) * 400.0 * gAF) / (gAF + 27.13);
    const double bA = (signum(bD) * 400.0 * bAF) / (bAF + 27.13);
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / kPi);
    const double ac = p2 * vc.nbb;
    // Lightness relative to white: a colour with white's response aw gets 100.
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
    const double p1 = (50000.0 / 13.0) * eHue * vc.nc * vc.ncb;
    const double t = (p1 * std::sqrt(a * a + b * b)) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    return {hue, alpha * std::sqrt(j / 100.0)};
}

quint32 solve(double hue, double chroma, double tone)
{
    // Without chroma, or at the very ends of the tone range, the hue has no effect and the answer
    // is a grey, black or white.
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return argbFromLstar(tone);
    const double hueRadians = sanitizeDegrees(hue) / 180 * kPi;
    const double y = yFromLstar(tone);
    if (const quint32 exact = findResultByJ(hueRadians, chroma, y))
        return exact;
    // No colour in the gamut has this chroma, so hue and tone are kept and the chroma is given up
    // for what the cube's boundary allows.
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

quint32 TonalPalette::tone(int tone) const
{
    // The two inner calls do not ask for 99, so the recursion stops after one level. this-> is
    // needed because the parameter hides the method's name.
    if (tone == 99 && isYellow(hue_))
        return averageArgb(this->tone(98), this->tone(100));
    return solve(hue_, chroma_, tone);
}

CorePalette::CorePalette(quint32 seed) : CorePalette(hueChromaOf(seed)) {}

// The main accent has a chroma of at least 48, so a dull seed of 20 is raised to 48 while one of
// 60 stays. The others keep only the seed's hue, except the fixed error palette. The third
// accent's hue may pass 360, which solve() wraps: 330 becomes 390, then 30.
CorePalette::CorePalette(HueChroma seed)
    : a1(seed.hue, std::max(48.0, seed.chroma))
    , a2(seed.hue, 16)
    , a3(seed.hue + 60, 24)
    , n1(seed.hue, 4)
    , n2(seed.hue, 8)
    , error(25, 84)
{
}

} // namespace MobileMaterialColor
