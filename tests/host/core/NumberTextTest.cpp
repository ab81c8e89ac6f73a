// The host's own number text against the standard library's, natively: the web build writes with
// the own forms, so the preference and sequence files it writes match the native ones byte for byte
// only while these agree.
#include "host/core/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Host::NumberText;

// The reference text. Without a format or precision, std::to_chars writes the fewest digits that
// read back as the same value.
template <class T>
std::string Std(T v) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // Nothing terminates the text in the buffer, so its end comes from r.ptr.
  return std::string(buf, r.ptr);
}
// The same call through the host's portable writer. A reported error fails the test but does not
// stop it, so the text is still returned and compared.
template <class T>
std::string Own(T v) {
  char buf[400];
  auto r = PortableToChars(buf, buf + sizeof buf, v);
  EXPECT_EQ(r.ec, std::errc{});
  return std::string(buf, r.ptr);
}
// The reference for a given number of significant digits, in the style of printf's %g.
template <class T>
std::string StdGeneral(T v, int precision) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
  return std::string(buf, r.ptr);
}
// Its error code is not looked at here; a failed write shows up only as text that differs from
// StdGeneral's.
template <class T>
std::string OwnGeneral(T v, int precision) {
  char buf[400];
  auto r = PortableToCharsGeneral(buf, buf + sizeof buf, v, precision);
  return std::string(buf, r.ptr);
}

// Reinterprets a bit pattern as a float or double. Copying bytes avoids the undefined behaviour of
// a pointer cast; Bits must be at least as wide as T, since sizeof v bytes are read from it.
template <class T, class Bits>
T FromBits(Bits b) {
  T v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// Values where the text changes shape or the rounding is hard: zeros, limits, subnormals, powers of
// two and ten, whole numbers around the fixed/scientific turn, and the values the game stores.
template <class T>
std::vector<T> EdgeValues() {
  using L = std::numeric_limits<T>;
  // Negative zero is listed apart because its text must keep the sign. 9007199254740993 is 2^53 +
  // 1, which a double cannot hold, so it is stored as ...992.
  std::vector<T> v = {0,
                      -T(0),
                      1,
                      -1,
                      T(0.1),
                      T(0.2),
                      T(0.3),
                      T(1) / 3,
                      T(2) / 3,
                      T(0.5),
                      T(1.5),
                      T(100),
                      T(1e-5),
                      T(1e-4),
                      T(1e-3),
                      T(123456),
                      T(1234567),
                      T(12345678),
                      T(123456789),
                      T(1e7),
                      T(1e8),
                      T(1e9),
                      T(1e15),
                      T(1e16),
                      T(1e17),
                      T(1e21),
                      T(1e22),
                      T(1e23),
                      T(9007199254740993.0),
                      T(0.02),
                      T(204),
                      T(6119),
                      T(0.016666668f),
                      T(3.4028235e38f),
                      L::max(),
                      L::lowest(),
                      L::min(),
                      L::denorm_min(),
                      -L::denorm_min(),
                      L::epsilon(),
                      T(1) - L::epsilon()};
  // Exponents in numeric_limits are one above the power they stand for, hence e - 1: for float the
  // loop ends at 2^127. It starts one step below the smallest subnormal, where ldexp rounds to
  // zero. The neighbours matter because the spacing of floats changes at a power of two, so the
  // range of decimals that read back correctly is lopsided there.
  for (int e = L::min_exponent - L::digits; e <= L::max_exponent; ++e) {
    const T p = std::ldexp(T(1), e - 1);
    v.push_back(p);
    v.push_back(std::nextafter(p, T(0)));
    v.push_back(std::nextafter(p, L::infinity()));
  }
  for (int e = L::min_exponent10; e <= L::max_exponent10; ++e) {
    const T p = static_cast<T>(std::pow(10.0L, e));
    // The power is computed in long double and then narrowed. Even at the top exponent the factor
    // 1.5 below stays finite: 1.5e38 for float, 1.5e308 for double.
    v.push_back(p);
    v.push_back(std::nextafter(p, T(0)));
    v.push_back(std::nextafter(p, L::infinity()));
    v.push_back(p * T(1.5));
  }
  // Gives 1, 10, 73, 514 and so on, whole numbers of growing length. The last one pushed is about
  // 8.4e17; the next, about 5.9e18, ends the loop and still fits in a long long. A bound above
  // that would let the following step overflow.
  for (long long i = 1; i < 2000000000000000000LL; i = i * 7 + 3) v.push_back(static_cast<T>(i));
  return v;
}

// Every kind of float: random bit patterns (all exponents alike) and random values of everyday size.
template <class T>
std::vector<T> RandomValues(int count) {
  using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  // The fixed seed makes each run test the same values, so a failure can be repeated.
  std::mt19937_64 rng(18);
  std::vector<T> v;
  // A pass adds two or three values, so the result can be up to two longer than count.
  while (static_cast<int>(v.size()) < count) {
    T x = FromBits<T>(static_cast<Bits>(rng()));
    // Random patterns also hit infinities and NaNs. They are dropped here, and the tests that
    // write text add their own.
    if (std::isfinite(x)) v.push_back(x);
    v.push_back(static_cast<T>(std::uniform_real_distribution<double>(-1000, 1000)(rng)));
    // A whole number divided by 100 gives values with at most two decimals, such as 123456 / 100 =
    // 1234.56, whose shortest text is brief although the stored value is usually inexact.
    v.push_back(static_cast<T>(std::round(std::uniform_real_distribution<double>(-1e6, 1e6)(rng)) / 100));
  }
  return v;
}

template <class T>
class NumberTextTest : public ::testing::Test {};
using Floats = ::testing::Types<float, double>;
// Runs each TYPED_TEST below once for float and once for double, with TypeParam naming the type.
TYPED_TEST_SUITE(NumberTextTest, Floats);

TYPED_TEST(NumberTextTest, ShortestTextMatchesTheStandardLibrary) {
  using T = TypeParam;
  std::vector<T> values = EdgeValues<T>();
  for (T x : RandomValues<T>(100000)) values.push_back(x);
  values.push_back(std::numeric_limits<T>::infinity());
  values.push_back(-std::numeric_limits<T>::infinity());
  values.push_back(std::numeric_limits<T>::quiet_NaN());
  // The sign of a NaN is part of the text, so both signs are compared.
  values.push_back(-std::numeric_limits<T>::quiet_NaN());
  int wrong = 0;
  for (T x : values) {
    const std::string expected = Std(x), got = Own(x);
    // wrong grows only on a mismatch, because && skips the increment otherwise. Just the first 20
    // are printed, so a broken writer does not flood the log, while the total is still checked at
    // the end.
    if (expected != got && ++wrong <= 20) ADD_FAILURE() << "expected " << expected << ", got " << got;
  }
  EXPECT_EQ(wrong, 0) << "of " << values.size() << " values";
}

TYPED_TEST(NumberTextTest, GeneralTextMatchesTheStandardLibrary) {
  using T = TypeParam;
  std::vector<T> values = EdgeValues<T>();
  for (T x : RandomValues<T>(30000)) values.push_back(x);
  values.push_back(std::numeric_limits<T>::infinity());
  values.push_back(-std::numeric_limits<T>::quiet_NaN());
  int wrong = 0;
  // 6 and 15 are the digits that float and double surely keep from decimal text; 9 and 17 are
  // enough to restore any value of each. A precision of 1 forces the hardest rounding, where 9.5
  // and up carries into a new digit.
  for (int precision : {1, 6, 7, 9, 15, 17})
    for (T x : values) {
      const std::string expected = StdGeneral(x, precision), got = OwnGeneral(x, precision);
      if (expected != got && ++wrong <= 20) ADD_FAILURE() << precision << ": expected " << expected << ", got " << got;
    }
  EXPECT_EQ(wrong, 0);
}

// What was read, how far, and the error, for one text.
template <class T>
struct Reading {
  // Characters consumed, counted from the start of the text; 0 when no number was recognised.
  std::size_t length;
  std::errc ec;
  std::uint64_t bits;  // of the value afterwards (a sentinel where nothing was stored)
  // All three members must agree, so a right value with a wrong end or error code still fails.
  bool operator==(const Reading&) const = default;
};
// Lets GoogleTest print both readings when they differ.
template <class T>
std::ostream& operator<<(std::ostream& os, const Reading<T>& r) {
  return os << "{" << r.length << " chars, error " << static_cast<int>(r.ec) << ", bits " << r.bits << "}";
}

// Reads s with the host's parser or the standard one, chosen at compile time, and records the
// outcome in a form that can be compared exactly.
template <class T, bool own>
Reading<T> Read(const std::string& s) {
  T v = T(42.5);  // stays if nothing is stored
  auto r =
      own ? PortableFromChars(s.data(), s.data() + s.size(), v) : std::from_chars(s.data(), s.data() + s.size(), v);
  // Starts at zero because a float fills only four of the eight bytes. Comparing bits rather than
  // values tells -0 from 0, which == would call equal.
  std::uint64_t bits = 0;
  if (std::isnan(v)) bits = std::signbit(v) ? 2 : 1;  // payloads are not compared
  else std::memcpy(&bits, &v, sizeof v);
  // For "12abc" the length is 2: reading stops at the first character that cannot continue the
  // number, without an error.
  return {static_cast<std::size_t>(r.ptr - s.data()), r.ec, bits};
}

TYPED_TEST(NumberTextTest, ReadingMatchesTheStandardLibrary) {
  using T = TypeParam;
  // Covers what from_chars refuses (a leading plus or space), where it stops early ("1e+" reads as
  // 1 and "0x10" as 0, one character each), special names in any case, and the limits of both
  // types. The pairs ending in 085 and 086, and in 327 and 328, lie just either side of half the
  // smallest subnormal of float and double, where the result turns from zero to that subnormal.
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "1",
                                    "-1",
                                    "0.1",
                                    ".5",
                                    "5.",
                                    ".",
                                    "-.",
                                    "-",
                                    "",
                                    "+1",
                                    " 1",
                                    "1 ",
                                    "1e",
                                    "1e+",
                                    "1e-",
                                    "1e5",
                                    "1E5",
                                    "1e+05",
                                    "1e-05",
                                    "1.5e3x",
                                    "12abc",
                                    "0x1p3",
                                    "0x10",
                                    "00012",
                                    "1..2",
                                    "1.2.3",
                                    "e5",
                                    "-e5",
                                    "inf",
                                    "-inf",
                                    "INF",
                                    "Infinity",
                                    "-infinity",
                                    "infinit",
                                    "infx",
                                    "nan",
                                    "-nan",
                                    "NaN",
                                    "nan()",
                                    "nan(123)",
                                    "nan(abc_1)",
                                    "nan(",
                                    "nan(1",
                                    "nan(-)",
                                    "1e400",
                                    "-1e400",
                                    "1e-400",
                                    "-1e-400",
                                    "1e-310",
                                    "1e-40",
                                    "1e-46",
                                    "1e39",
                                    "3.4028235e38",
                                    "3.4028236e38",
                                    "3.40282357e38",
                                    "1.7976931348623157e308",
                                    "1.7976931348623159e308",
                                    "4.9e-324",
                                    "2.4703282292062327e-324",
                                    "2.4703282292062328e-324",
                                    "1.401298464324817e-45",
                                    "7.006492321624085e-46",
                                    "7.006492321624086e-46",
                                    "0.000000000000000000000000000000000000000001",
                                    "123456789012345678901234567890",
                                    "0e999999",
                                    "1e-999999",
                                    "1e999999",
                                    "000.000e0",
                                    "9007199254740993",
                                    "0.30000000000000004",
                                    "0.1f",
                                    "1,5",
                                    "1_000"};
  // Adds each value's shortest text and one cut to seven digits, which for a double usually names
  // a nearby value instead of the original.
  for (T x : RandomValues<T>(20000)) {
    texts.push_back(Std(x));
    texts.push_back(StdGeneral(x, 7));
  }
  // The extra parentheses keep the macro from splitting its arguments at the comma inside Read<T,
  // true>.
  for (const std::string& s : texts) EXPECT_EQ((Read<T, true>(s)), (Read<T, false>(s))) << "\"" << s << "\"";
}

TEST(NumberText, ShortTargetsAreRefused) {
  char buf[4];
  auto r = PortableToChars(buf, buf + sizeof buf, 0.125);  // "0.125" needs five
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  // On failure the returned pointer is the end of the target, as with std::to_chars, and not the
  // place where writing stopped.
  EXPECT_EQ(r.ptr, buf + sizeof buf);
  // The same four bytes are enough for three characters, and no terminator is needed.
  r = PortableToChars(buf, buf + sizeof buf, 0.5f);
  EXPECT_EQ(r.ec, std::errc{});
  EXPECT_EQ(std::string(buf, r.ptr), "0.5");
}

// Goes through the calls the host itself uses, including their integer forms, and compares with
// fixed text instead of the standard library.
TEST(NumberText, TheHostCallsGiveTheStandardResults) {
  char buf[64];
  auto r = ToChars(buf, buf + sizeof buf, 0.1f);
  EXPECT_EQ(std::string(buf, r.ptr), "0.1");
  // The shorter of the two notations wins: written out, 1e22 would take 23 characters against
  // five.
  r = ToChars(buf, buf + sizeof buf, 1e22);
  EXPECT_EQ(std::string(buf, r.ptr), "1e+22");
  r = ToChars(buf, buf + sizeof buf, -42);
  EXPECT_EQ(std::string(buf, r.ptr), "-42");
  r = ToCharsGeneral(buf, buf + sizeof buf, 1.0f / 3, 7);
  EXPECT_EQ(std::string(buf, r.ptr), "0.3333333");
  double d = 0;
  const std::string text = "2.5e-3";
  EXPECT_EQ(FromChars(text.data(), text.data() + text.size(), d).ec, std::errc{});
  EXPECT_EQ(d, 2.5e-3);
  int i = 0;
  const std::string whole = "17x";
  // The pointer must stop at the x, two characters in, so a caller can tell that text was left
  // over.
  EXPECT_EQ(FromChars(whole.data(), whole.data() + whole.size(), i).ptr, whole.data() + 2);
  EXPECT_EQ(i, 17);
}

}  // namespace
