#include "engine/model/flag_codes.h"

#include <gtest/gtest.h>

namespace engine::model {
namespace {

// The model keeps |Nba| and its sign apart; the file's value comes back
// from both, also for the sign 0 a reset model carries and for counts of
// points (positive: linear interpolation, negative: cubic splines).
TEST(Flag_Codes, Nba_File_Value_Joins_The_Magnitude_And_Its_Sign) {
  struct Case {
    int nba, sign, file;
  };
  for (const Case c : {Case{0, 1, nba::Polynomial}, Case{0, 0, nba::Polynomial},
                       Case{1, 1, nba::Background_File}, Case{1, 0, nba::Background_File},
                       Case{1, -1, nba::Debye_Polynomial}, Case{2, -1, nba::Fourier_Filter},
                       Case{3, -1, nba::Polynomial_12}, Case{4, -1, nba::Fourier_Cosine},
                       Case{5, -1, nba::Chebyshev}, Case{12, 1, 12}, Case{8, -1, -8}})
    EXPECT_EQ(nba::File_Value(c.nba, c.sign), c.file) << c.nba << " " << c.sign;
}

}  // namespace
}  // namespace engine::model
