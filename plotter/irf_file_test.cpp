/*
 * Writes small .irf files into a temporary folder, reads them back and compares the records field
 * by field. The fixture installs the scripted GUI backend before each test, so error boxes are
 * recorded and Boxes() can return their texts. Read() gives each text a fresh record and checks
 * the error code on the way.
 */
#include "plotter/irf_file.h"

#include <gtest/gtest.h>

#include <string>

#include "guikit/scripted_backend.h"
#include "plotter/calc/test_support_test.h"

namespace plotter {
namespace {

using testing::Temp_Folder;
using F = IRF_Record::Flag;

struct IRF : ::testing::Test {
  void SetUp() override { script = &guikit::Use_Scripted_Backend(); }
  IRF_Record Read(const std::string& text, int expected_error = 0) {
    IRF_Record r;
    r.job = 99;  // cleared by the read
    int error = -1;
    // The reader appends ".irf" itself, so the path is cut after "/d1b", four characters past the
    // folder.
    Read_IRF_File(folder.file("d1b.irf", text).substr(0, folder.path().size() + 4), r, error);
    EXPECT_EQ(error, expected_error);
    return r;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    // Boxes come back in the order they were shown, which lets a test compare the whole list.
    for (const auto& c : script->Calls("message_box")) texts.push_back(c.texts.at(0));
    return texts;
  }
  Temp_Folder folder;
  guikit::Script* script = nullptr;
};

TEST_F(IRF, ReadsKeywordsAndTables) {
  const IRF_Record r = Read(
      "   Resolution of D1B   ireso 6 \n"
      "! a comment\n\n"
      "jobt neutron cw\n"
      "JOBT XR\n"
      "PROF 7  0.1 0.2 0.3\n"
      "THRG 10.0 0.1 150\n"
      "TOFRG 1000 2 20000\n"
      "GEOM SYNC 0.25\n"
      "WAVE 1.54 1.544 0.5\n"
      "RKK 0.8\n"
      "D2TOF 1.5 2.5\n"
      "ASYM 0.01\n"
      "  1.0 2.0 3.0\n"
      "  4.0 5.0\n"
      "1 2 3 4 5 6\n"
      "  42\n");
  // Blanks before and after the title go, those inside it stay.
  EXPECT_EQ(r.title, "Resolution of D1B   ireso 6");
  EXPECT_EQ(r.resolution_type, 6);
  // The first JOBT line is judged by its second word, "cw", and sets nothing; the job comes from
  // the line "JOBT XR".
  EXPECT_EQ(r.job, 1);
  EXPECT_EQ(r.present[F::Jobt], 1);
  EXPECT_EQ(r.profile, 7);
  EXPECT_EQ(r.profile_parameters, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
  // The time-of-flight range comes last and takes the shared field.
  EXPECT_EQ(r.range, (std::array<float, 3>{1000, 2, 20000}));
  EXPECT_EQ(r.present[F::Thrg] + r.present[F::Tofrg], 2);
  EXPECT_EQ(r.geometry, 3);
  EXPECT_FLOAT_EQ(r.geometry_parameter, 0.25f);
  EXPECT_EQ(r.wavelengths, (std::array<float, 3>{1.54f, 1.544f, 0.5f}));
  EXPECT_FLOAT_EQ(r.rkk, 0.8f);
  // Both values are read because the title gave resolution type 6.
  EXPECT_EQ(r.d2tof, (std::array<float, 2>{1.5f, 2.5f}));
  // Two values asked for, one given: the first is kept, the flag not set.
  EXPECT_FLOAT_EQ(r.asym[0], 0.01f);
  EXPECT_EQ(r.present[F::Asym], 0);
  EXPECT_EQ(r.three_table[0], (std::array<float, 3>{1, 2, 3}));
  // The line "4.0 5.0" has two numbers and belongs to no table, so the second row is still zero.
  EXPECT_EQ(r.three_table[1], (std::array<float, 3>{}));
  EXPECT_EQ(r.six_rows, 1);
  EXPECT_EQ(r.present[F::Six_Table], 1);
  EXPECT_EQ(r.single_value, 42);
  EXPECT_EQ(r.present[F::Cthm], 0);
}

TEST_F(IRF, WordsOfJobAndGeometryAndTheTitleAlone) {
  struct Case {
    const char* lines;
    int job, job_flag, geometry, geom_flag;
    float d2tof0, d2tof1;
  };
  // Each case is a whole file after its title line. They show that an unknown JOBT word keeps an
  // earlier job, that an unknown GEOM word still raises the flag, and that D2TOF takes one number
  // when the title names no type.
  const Case cases[] = {
      {"JOBT xr\n", 1, 1, 0, 0, 0, 0},
      {"JOBT XRAY\n", 0, 0, 0, 0, 0, 0},
      {"JOBT TOFC\nJOBT XRAY\n", 6, 1, 0, 0, 0, 0},
      {"GEOM WHAT\n", 0, 0, 0, 1, 0, 0},
      {"GEOM DSPX 3.5\nGEOM OTHER\n", 0, 0, 4, 1, 0, 0},
      {"D2TOF 1.5 2.5\n", 0, 0, 0, 0, 1.5f, 0},
  };
  for (const Case& c : cases) {
    const IRF_Record r = Read(std::string("title\n") + c.lines);
    EXPECT_EQ(r.job, c.job) << c.lines;
    EXPECT_EQ(r.present[F::Jobt], c.job_flag) << c.lines;
    EXPECT_EQ(r.geometry, c.geometry) << c.lines;
    EXPECT_EQ(r.present[F::Geom], c.geom_flag) << c.lines;
    EXPECT_EQ(r.d2tof, (std::array<float, 2>{c.d2tof0, c.d2tof1})) << c.lines;
  }
  IRF_Record title_only = Read("only a title\n");
  EXPECT_EQ(title_only.present, (std::array<int, F::Flag_Count>{}));
  EXPECT_EQ(title_only.title, "only a title");
  // More rows than the tables hold are dropped.
  std::string many = "t\n";
  // The third number is the row's own index, so finding 59 in the last row proves that the first
  // 60 rows were kept and the last five dropped.
  for (int i = 0; i < 65; ++i) many += "1 2 " + std::to_string(i) + "\n";
  for (int i = 0; i < 3; ++i) many += "1 2 3 4 5 " + std::to_string(i) + "\n";
  const IRF_Record full = Read(many);
  EXPECT_EQ(full.three_table[59][2], 59.0f);
  EXPECT_EQ(full.six_rows, 2);
  // Dropped rows are no error, so no box appears.
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(IRF, MissingAndEmptyFilesAreReported) {
  IRF_Record r;
  int error = 0;
  // The trailing blanks are trimmed before the extension is added, hence "/none.irf" in the
  // expected text.
  Read_IRF_File(folder.path() + "/none  ", r, error);
  EXPECT_EQ(error, 1);
  const IRF_Record empty = Read("", 1);
  // Read() had put 99 into `job`, so equality with a default record shows that a failed read
  // clears it too.
  EXPECT_EQ(empty, IRF_Record{});
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error when openning the IRF File: " + folder.path() + "/none.irf",
                                               "Error reading IRF File: " + folder.path() + "/d1b.irf"}));
}

}  // namespace
}  // namespace plotter
