/*
 * Runs both template writers against a scratch folder, reads the written files back as lines and
 * compares them with golden files under QUORVANE_TESTDATA. Further checks pin line counts and
 * fixed positions, so a wrong golden file does not pass unnoticed there; line n of a template is
 * lines[n - 1]. Failures are read from the shared Format_Error, which the next writer call clears,
 * so each check has to stand directly after its call.
 */
#include "orbelin/formats/cif_templates.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "orbelin/formats/fixtures_test.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/math/scratch_folder_test.h"

namespace orbelin::formats {
namespace {

using fixtures::File_Lines;

TEST(CifTemplates, ProfileTemplateMatchesItsGoldenFile) {
  const math::testing::Scratch_Folder dir;
  const std::string path = dir / "formats_profile.cif";
  Write_Profile_CIF_Template(path, 12);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  const auto lines = File_Lines(path);
  EXPECT_EQ(lines, File_Lines(std::string(QUORVANE_TESTDATA) + "/golden/profile_12.cif"));
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[1], " ");
  EXPECT_EQ(lines[2], "_pd_block_id        12");  // columns 20 to 22
  EXPECT_EQ(lines[17].size(), 35u);
  EXPECT_EQ(lines[17].back(), ' ');

  struct Case {
    int id;
    std::string line;
  };
  // An identifier of 1 ends in column 22 after nine blanks, -99 fills columns 20 to 22 with its
  // sign, and 12345 starts at column 20 and runs on to 24, so a wide one grows to the right.
  for (const Case& c : std::vector<Case>{{0, "_pd_block_id      ?"},
                                         {1, "_pd_block_id         1"},
                                         {-99, "_pd_block_id       -99"},
                                         {12345, "_pd_block_id       12345"}}) {
    Write_Profile_CIF_Template(path, c.id);
    const auto rewritten = File_Lines(path);
    ASSERT_GE(rewritten.size(), 3u);
    EXPECT_EQ(rewritten[2], c.line);
  }
  EXPECT_EQ(File_Lines(path).size(), 18u);  // rewriting leaves one template
}

TEST(CifTemplates, ReportFormsMatchTheirGoldenFiles) {
  struct Case {
    int kind;
    std::string golden;
    std::size_t count;
    std::string section6;
  };
  const std::vector<Case> cases = {
      {0, "report_crystal.cif", 404, "# 6. CRYSTAL DATA"},
      {1, "report_powder.cif", 462, "# 6. POWDER SPECIMEN AND CRYSTAL DATA"},
      {2, "report_common.cif", 359, ""}};
  const math::testing::Scratch_Folder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    const std::string path = dir / ("formats_" + c.golden);
    // Writing over a longer file leaves nothing of it.
    std::ofstream(path) << std::string(100000, 'x') << "\n";
    Write_CIF_Report_Form(path, c.kind, "  mgi2  ");
    ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
    const auto lines = File_Lines(path);
    EXPECT_EQ(lines, File_Lines(std::string(QUORVANE_TESTDATA) + "/golden/" + c.golden));
    ASSERT_EQ(lines.size(), c.count);
    ASSERT_GT(c.count, 120u);
    EXPECT_EQ(lines[0], std::string(78, '#'));
    EXPECT_EQ(lines[120], "data_mgi2");
    EXPECT_EQ(lines.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
    bool pd = false, crystal_only = false, heading = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      EXPECT_FALSE(l.empty()) << "line " << i + 1;
      EXPECT_LE(l.size(), 79u) << "line " << i + 1;
      // The size test comes first, so l[1] is read only on a line that has it. This 79-column
      // separator closes the part with the requested category.
      if (l.size() == 79 && l[1] == '=') {
        EXPECT_EQ(lines[i - 1].rfind("_publ_requested_category", 0), 0u);
        EXPECT_EQ(lines[i + 2], "# 3. TITLE AND AUTHOR LIST");
      }
      // An all-blank line has no first non-blank position; it is taken from 0, since substr would
      // throw on npos.
      const std::string word =
          l.substr(l.find_first_not_of(' ') == std::string::npos ? 0 : l.find_first_not_of(' '));
      pd = pd || word.rfind("_pd_", 0) == 0;
      for (const char* p : {"_exptl_crystal_", "_diffrn_reflns_", "_diffrn_standard", "_reflns_",
                            "_cell_measurement_theta"})
        crystal_only = crystal_only || word.rfind(p, 0) == 0;
      heading = heading || l.rfind("# 6.", 0) == 0;
    }
    // The flags gather over the whole form, so each equality checks both ways: the items occur in
    // their own kind and are absent from the other two.
    EXPECT_EQ(pd, c.kind == 1);
    EXPECT_EQ(crystal_only, c.kind == 0);
    EXPECT_EQ(heading, !c.section6.empty());
    if (c.section6.empty()) {
      // The separator before section 6, then two blank lines.
      const auto it =
          std::find(lines.begin(), lines.end(), "_symmetry_cell_setting               ?");
      // Stops the test here when the item is missing, because the lines before it are reached
      // through the iterator.
      ASSERT_NE(it, lines.end());
      EXPECT_EQ(*(it - 1), " ");
      EXPECT_EQ(*(it - 2), " ");
      EXPECT_EQ((it - 3)->substr(0, 2), "#=");
    }
  }
}

TEST(CifTemplates, BlockCodesAndFiles) {
  const math::testing::Scratch_Folder dir;
  const std::string path = dir / "formats_report_code.cif";
  // Three blanks count as no code, which is accepted and gives the placeholder.
  Write_CIF_Report_Form(path, 0, "   ");
  const auto lines = File_Lines(path);
  ASSERT_GT(lines.size(), 120u);
  EXPECT_EQ(lines[120], "data_?");
  Write_CIF_Report_Form(path, 0, "two words");
  EXPECT_TRUE(Format_Error.flag);
  EXPECT_NE(Format_Error.message.find("\"two words\" holds a blank"), std::string::npos);
  const std::string bad = dir / "no_such_folder/formats.cif";
  Write_CIF_Report_Form(bad, 0, "x");
  // Comparing the whole message also shows that nothing of the "two words" failure before it is
  // left.
  EXPECT_EQ(Format_Error.message, " => The file " + bad + " cannot be opened for writing");
  Write_Profile_CIF_Template("  ", 1);
  EXPECT_EQ(Format_Error.message, " => No file name was given for the template");
}

}  // namespace
}  // namespace orbelin::formats
