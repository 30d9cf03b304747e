/*
 * Converts between 8-bit sRGB channels, linear light, XYZ and the appearance values hue, chroma
 * and j. The forward path runs linearize, xyzFromLinearRgb, fromXyz; the way back runs xyzFromJch,
 * linearRgbFromXyz, delinearize. Both directions read one shared set of viewing conditions, so a
 * formula changed in one needs its counterpart changed in the other. Linear light and XYZ stay on
 * the 0..100 scale, and values outside sRGB survive until delinearize clamps them.
 */
#include "cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ulo::cam16 {
namespace {

using Mat3 = std::array<Vec3, 3>;

// The middle row sums to 1, so a grey's Y equals its linear channel value; greyFromLstar relies on
// that.
constexpr Mat3 kSrgbToXyz{
    {{0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}}};

// Cone response space of CAM16.
constexpr Mat3 kXyzToCone{
    {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};

Vec3 multiply(const Mat3& m, const Vec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Adjugate divided by the determinant. The determinant must not be zero, which holds for the two
// constant matrices passed in.
Mat3 inverse(const Mat3& m) {
  const double a = m[0][0], b = m[0][1], c = m[0][2];
  const double d = m[1][0], e = m[1][1], f = m[1][2];
  const double g = m[2][0], h = m[2][1], i = m[2][2];
  const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  return {{{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
           {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
           {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}}};
}

double toRadians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

double sanitizeDegrees(double degrees) {
  // fmod keeps the sign of its input, so -30 stays -30 here and becomes 330 below.
  degrees = std::fmod(degrees, 360.0);
  return degrees < 0 ? degrees + 360.0 : degrees;
}

// Standard viewing conditions: D65 white, adapting luminance of a mid-grey (L* 50) under 200 lux,
// background L* 50, average surround, illuminant not discounted.
struct Conditions {
  double n, aw, nbb, ncb, c, nc, fl, flRoot, z;
  Vec3 rgbD;
  Mat3 coneToXyz;

  Conditions() {
    const Vec3 white{95.047, 100.0, 108.883};
    const double ft = (50.0 + 16.0) / 116.0;
    const double midGreyY = ft * ft * ft * 100.0;  // L* 50 is above the linear segment
    const double adaptingLuminance = (200.0 / std::numbers::pi) * midGreyY / 100.0;
    const double backgroundY = midGreyY;
    const double surround = 2.0;

    const double f = 0.8 + surround / 10.0;
    // With surround 2.0, f is 1.0 and c comes out as 0.59 + 0.10 * 1 = 0.69.
    c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
    nc = f;
    // Degree of adaptation to the white point: an adapting luminance of about 11.7 gives d of
    // about 0.845, so adaptation is partial and white keeps a small chroma.
    double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);

    const Vec3 rgbW = multiply(kXyzToCone, white);
    for (int k = 0; k < 3; ++k) rgbD[k] = d * (100.0 / rgbW[k]) + 1.0 - d;

    const double kk = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = kk * kk * kk * kk;
    const double k4F = 1.0 - k4;
    fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    flRoot = std::pow(fl, 0.25);

    n = backgroundY / white[1];
    z = 1.48 + std::sqrt(n);
    nbb = 0.725 / std::pow(n, 0.2);
    ncb = nbb;

    Vec3 rgbA{};
    for (int k = 0; k < 3; ++k) {
      const double af = std::pow(fl * rgbD[k] * rgbW[k] / 100.0, 0.42);
      rgbA[k] = 400.0 * af / (af + 27.13);
    }
    // The same weighted sum as p2 in fromXyz, times nbb, so the white point itself gets ac / aw =
    // 1 and therefore j = 100.
    aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
    coneToXyz = inverse(kXyzToCone);
  }
};

const Conditions& conditions() {
  // Built on the first call; the language makes this initialisation happen once even with several
  // threads.
  static const Conditions instance;
  return instance;
}

const Mat3& xyzToSrgb() {
  static const Mat3 m = inverse(kSrgbToXyz);
  return m;
}

}  // namespace

double linearize(int channel) {
  const double c = channel / 255.0;
  return (c <= 0.040449936 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4)) * 100.0;
}

int delinearize(double linear) {
  const double c = linear / 100.0;
  const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
  // Clamping comes after rounding, so light below 0 or above 100 lands on 0 or 255. Callers that
  // must know whether a colour fits have to test the linear values first.
  return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255);
}

Vec3 xyzFromLinearRgb(const Vec3& rgb) {
  return multiply(kSrgbToXyz, rgb);
}
Vec3 linearRgbFromXyz(const Vec3& xyz) {
  return multiply(xyzToSrgb(), xyz);
}

// Black gives zero for a, b and p2, hence hue, chroma and j of 0; the 0.305 added to u keeps the
// division for t defined there.
Appearance fromXyz(const Vec3& xyz) {
  const Conditions& vc = conditions();
  const Vec3 cone = multiply(kXyzToCone, xyz);
  Vec3 adapted{};
  for (int k = 0; k < 3; ++k) {
    const double rd = vc.rgbD[k] * cone[k];
    // The power is taken of the magnitude and the sign put back afterwards, because a negative
    // base with a fractional exponent would give NaN.
    const double af = std::pow(vc.fl * std::abs(rd) / 100.0, 0.42);
    adapted[k] = (rd < 0 ? -1.0 : 1.0) * 400.0 * af / (af + 27.13);
  }
  const double a = (11.0 * adapted[0] - 12.0 * adapted[1] + adapted[2]) / 11.0;
  const double b = (adapted[0] + adapted[1] - 2.0 * adapted[2]) / 9.0;
  const double u = (20.0 * adapted[0] + 20.0 * adapted[1] + 21.0 * adapted[2]) / 20.0;
  const double p2 = (40.0 * adapted[0] + 20.0 * adapted[1] + adapted[2]) / 20.0;

  const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / std::numbers::pi);
  const double ac = p2 * vc.nbb;
  const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);

  // The added full turn leaves the cosine unchanged, which is why xyzFromJch can use the hue
  // directly.
  const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
  const double eHue = 0.25 * (std::cos(toRadians(huePrime) + 2.0) + 3.8);
  const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
  const double t = p1 * std::hypot(a, b) / (u + 0.305);
  const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  const double chroma = alpha * std::sqrt(j / 100.0);
  return {hue, chroma, j};
}

Vec3 xyzFromJch(double j, double chroma, double hue) {
  const Conditions& vc = conditions();
  // Zero lightness would divide by zero; alpha 0 makes t, gamma, a and b zero as well, so the
  // result is achromatic.
  const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
  const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
  const double hRad = toRadians(hue);
  const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
  const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
  const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
  const double p2 = ac / vc.nbb;
  const double hSin = std::sin(hRad);
  const double hCos = std::cos(hRad);
  // Solves the forward equation for t for the length of the (a, b) vector, with the hue giving its
  // direction.
  const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
  const double a = gamma * hCos;
  const double b = gamma * hSin;
  const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                     (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                     (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
  Vec3 cone{};
  for (int k = 0; k < 3; ++k) {
    const double magnitude = std::abs(adapted[k]);
    // The forward curve stays below 400. A larger magnitude makes the quotient negative, and the
    // max turns it into 0 before the fractional power.
    const double base = std::max(0.0, 27.13 * magnitude / (400.0 - magnitude));
    const double rc = (adapted[k] < 0 ? -1.0 : 1.0) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42);
    cone[k] = rc / vc.rgbD[k];
  }
  return multiply(vc.coneToXyz, cone);
}

}  // namespace ulo::cam16
