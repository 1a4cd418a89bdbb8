#include "engine/outputs/write_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {
namespace {

// The appended fields are the texts of Write_F and Write_I: rounding,
// asterisks, dropped leading zeros and special values included.
TEST(WriteSupport, AppendedFieldsAreTheEditDescriptorTexts) {
  const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, -0.25, 0.125, 2.5, 19.98800048828125,
                           123.45678, -123.45678, 999.99995, 1000.0, 1e7, -1e7, 0.00004999,
                           -0.00004, 57.29578 * 3.14159265, 1e45, -1e300, 3.5, 0.375, -0.0625,
                           1.1f, 394.3f, -0.00005f, 9.99995e8f, 123456789.0, 0.1, 2.675,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()};
  const int fields[][2] = {{8, 4}, {18, 4}, {6, 4}, {5, 4}, {10, 0}, {2, 0}, {14, 6}, {12, 22},
                           {8, 2}, {8, 1}, {16, 9}, {20, 12}};
  for (double v : values)
    for (const auto& f : fields) {
      std::string line = "x";
      Append_F(line, v, f[0], f[1]);
      EXPECT_EQ(line, "x" + orbelin::text::Write_F(v, f[0], f[1])) << v << " F" << f[0] << "." << f[1];
    }
  // The fields fixed at compile time of the profile CIF's loops.
  for (double v : values) {
    auto check = [&](char* end, int w, int d, char* buf) {
      EXPECT_EQ(std::string(buf, end), orbelin::text::Write_F(v, w, d)) << v << " F" << w << "." << d;
    };
    char buf[40];
    check(Put_Fixed<8, 4>(buf, v), 8, 4, buf);
    check(Put_Fixed<18, 4>(buf, v), 18, 4, buf);
    check(Put_Fixed<12, 4>(buf, v), 12, 4, buf);
    check(Put_Fixed<7, 2>(buf, v), 7, 2, buf);
    check(Put_Fixed<10, 5>(buf, v), 10, 5, buf);
    check(Put_Fixed<2, 0>(buf, v), 2, 0, buf);
  }
  const long long ints[] = {0,
                            7,
                            -7,
                            9,
                            10,
                            99,
                            100,
                            123456,
                            -99999,
                            999999999999,
                            1000000000000,
                            9999999999999999,
                            std::numeric_limits<long long>::max(),
                            std::numeric_limits<long long>::min()};
  for (long long v : ints) {
    for (int w : {1, 3, 6, 25}) {
      std::string line;
      Append_I(line, v, w);
      EXPECT_EQ(line, orbelin::text::Write_I(v, w)) << v << " I" << w;
    }
    char buf[32];
    EXPECT_EQ(std::string(buf, Put_Int<6>(buf, v)), orbelin::text::Write_I(v, 6)) << v;
  }
}

// The value-with-uncertainty field is the text of Value_Sigma_Text without
// its trailing blanks: the uncertainty's digits from 9 decimals to none,
// ties, negative values and uncertainties, the "(*)" of a field too short,
// and the cases it leaves to the library (no uncertainty, more than 9
// decimals, special values).
TEST(WriteSupport, ValueSigmaFieldIsTheLibraryText) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.5f, 3.5f, 1234.5f, 5200.1234f, -87.654f,
                          0.000123f, 1.0e9f, 3.0e12f, -4.5e15f, 1.0e20f, 7.77777e-6f, inf, nan};
  const float sigmas[] = {0.0f, 5.0e-8f, 1.0e-7f, 3.0e-9f, 2.0e-10f, 0.00015f, 0.0025f, 0.05f, 0.15f,
                          0.5f, 1.0f, 1.5f, 1.999f, 2.0f, 2.5f, 13.5f, 72.11f, -0.3f, 4.0e6f, inf, nan};
  for (float v : values)
    for (float s : sigmas)
      for (std::size_t length : {30u, 20u, 8u, 3u}) {
        const std::string t = orbelin::text::Value_Sigma_Text(v, s, length);
        char buf[64];
        const std::string got(buf, Put_Value_Sigma(buf, v, s, length));
        EXPECT_EQ(got, std::string(orbelin::text::Trim_Right(t))) << v << " +- " << s << " in " << length;
      }
}


// The fast paths of the fields against the library's texts over values of
// every size the loops meet (single precision, 10^-6 to 10^12, both signs),
// counts and uncertainties from one part in 10^7 to ten times the value.
TEST(WriteSupport, FieldsAgreeWithTheLibraryOverASweep) {
  std::mt19937 gen(20260417);
  std::uniform_real_distribution<double> exponent(-6.0, 12.0), unit(0.0, 1.0), su_exponent(-7.0, 1.0);
  for (int k = 0; k < 4000; ++k) {
    const float v = static_cast<float>((unit(gen) < 0.3 ? -1.0 : 1.0) * std::pow(10.0, exponent(gen)));
    char buf[64];
    auto check = [&](char* end, int w, int d) {
      EXPECT_EQ(std::string(buf, end), orbelin::text::Write_F(v, w, d)) << v << " F" << w << "." << d;
    };
    check(Put_Fixed<8, 4>(buf, v), 8, 4);
    check(Put_Fixed<18, 4>(buf, v), 18, 4);
    check(Put_Fixed<12, 4>(buf, v), 12, 4);
    check(Put_Fixed<7, 2>(buf, v), 7, 2);
    check(Put_Fixed<14, 4>(buf, v), 14, 4);
    check(Put_Fixed<10, 5>(buf, v), 10, 5);
    const auto i = static_cast<long long>(v);
    EXPECT_EQ(std::string(buf, Put_Int<6>(buf, i)), orbelin::text::Write_I(i, 6)) << i;
    const float s = static_cast<float>(std::fabs(v) * std::pow(10.0, su_exponent(gen)));
    for (std::size_t length : {30u, 12u}) {
      const std::string t = orbelin::text::Value_Sigma_Text(v, s, length);
      EXPECT_EQ(std::string(buf, Put_Value_Sigma(buf, v, s, length)),
                std::string(orbelin::text::Trim_Right(t)))
          << v << " +- " << s << " in " << length;
    }
  }
}

}  // namespace
}  // namespace engine::outputs
