/*
 * Checks phase counts, names and line ranges on fixture files, then the choice of locator by
 * extension and the messages of the failures. Results are read from the Phase_Locations passed in
 * and from the shared Format_Error, which the next call overwrites.
 */
#include "orbelin/formats/phase_locators.h"

#include <gtest/gtest.h>

#include <fstream>

#include "orbelin/formats/format_error.h"
#include "orbelin/math/scratch_folder_test.h"

namespace orbelin::formats {
namespace {

const std::string data = std::string(QUORVANE_TESTDATA);

TEST(PhaseLocators, CifBlocksAndControlFilePhases) {
  Phase_Locations p;
  Locate_Phases(data + "/cif/current_tags.cif", p);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  ASSERT_EQ(p.count, 2);
  EXPECT_EQ(p.names, (std::vector<std::string>{"mgi2", "rocksalt"}));
  EXPECT_EQ(p.ranges[0].first, 7);  // the data_mgi2 line
  EXPECT_EQ(p.ranges[0].last, 42);  // the line before data_rocksalt
  EXPECT_EQ(p.ranges[1].first, 43);
  EXPECT_EQ(p.ranges[1].last, 58);  // the last line

  // The same object is filled again, so leftovers of the CIF result would show as extra names or
  // ranges.
  Locate_Phases(data + "/pcr/two_phases.pcr", p);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  ASSERT_EQ(p.count, 2);
  EXPECT_EQ(p.names, (std::vector<std::string>{"Haematite", "Rock salt"}));
  EXPECT_EQ(p.ranges[0].first, 25);
  // Ranges adjoin: the first phase ends on the line just before the second one's name line.
  EXPECT_EQ(p.ranges[0].last, p.ranges[1].first - 1);
  EXPECT_EQ(p.ranges[1].last, 77);
  Locate_Phases(data + "/pcr/multi_pattern.pcr", p);
  ASSERT_EQ(p.count, 1);
  EXPECT_EQ(p.names[0], "Lead sulphate");
}

TEST(PhaseLocators, NamesAndExtensions) {
  struct Case {
    std::string name;
    std::string message;
  };
  const math::testing::Scratch_Folder dir;
  const std::string copy = dir / "formats_locate.PcR";
  {
    // The inner scope closes both streams, so the copy is written out before the locator opens it.
    std::ifstream in(data + "/pcr/two_phases.pcr");
    std::ofstream out(copy);
    out << in.rdbuf();
  }
  const std::vector<Case> cases = {
      {copy, ""},
      {data + "/cif/legacy_tags.cif", ""},
      {data + "/shelx/coded.res", "Extension for this file not valid!"},
      {data + "/cif/noextension", "No extension was found in the name of the file!"},
      {data + "/cif/missing.cif", "No lines were readen for " + data + "/cif/missing.cif !!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Phase_Locations p;
    // The added blanks must be trimmed before the file is opened, and must not appear in the
    // message that quotes the name.
    Locate_Phases(c.name + "  ", p);
    EXPECT_EQ(Format_Error.message, c.message);
    if (!c.message.empty()) {
      EXPECT_EQ(p.count, 0);
    }
  }
}

}  // namespace
}  // namespace orbelin::formats
