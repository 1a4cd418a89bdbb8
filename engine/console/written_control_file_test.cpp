// What the control file a run writes keeps: every value with the digits it
// needs to read back as the run held it, so that the next run starts where
// this one ended.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/engine_services.h"
#include "engine/console/examples_test.h"
#include "engine/console/sharp_crystal_test.h"
#include "engine/control/read_pcr.h"
#include "engine/control/write_pcr.h"
#include "engine/job/run_driver.h"
#include "engine/model/flag_codes.h"
#include "engine/model/places.h"
#include "engine/run/test_support_test.h"
#include "orbelin/text/free_format.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Captured_Context;
using run::testing::Scratch_Folder;

// The value of every refinable place of the model, by place, but those a
// run holds in another form than the file: the cell (the run holds its
// metric), the atoms of rigid bodies (their angles in radians) and of
// phases described by symmetry modes (their displaced positions), and the
// propagation vectors and magnetic domains.
std::map<model::Place_Key, float> place_values(model::PCR_Model& m) {
  std::map<model::Place_Key, float> out;
  const int cell = model::Slot_Number(model::Phase_Slot::Cell_A);
  model::For_All_Places_Name_Order(
      m,
      [&](const model::Place& p) {
        const int jbt = p.phase >= 1 ? std::abs(m.phase(p.phase).Jbt) : 0;
        const bool other_form =
            (p.family == model::Family::Phase && p.slot >= cell && p.slot < cell + 6) ||
            (p.family == model::Family::Atom && (jbt == model::jbt::Rigid_Body || jbt == model::jbt::Symmetry_Modes)) ||
            p.family == model::Family::Kvec || p.family == model::Family::Domain;
        if (!other_form) out[model::Key_Of(p)] = *p.value;
        return true;
      },
      true);
  return out;
}

// The cell of every phase in every pattern.
std::vector<std::array<float, 6>> cells(const model::PCR_Model& m) {
  std::vector<std::array<float, 6>> out;
  for (int k = 1; k <= m.Nph; ++k)
    for (int n = 1; n <= m.NPATT; ++n) out.push_back(m.phase_pattern(k, n).Phase_Cell);
  return out;
}

std::string key_text(const model::Place_Key& k) {
  std::ostringstream s;
  for (int v : k) s << v << ' ';
  return s.str();
}

// Every control file of the bundled examples, refined by the engine: the
// file it writes reads back to the values the run ended with, to the last
// bit (the cell to those of its lines).
TEST(WrittenControlFile, ReadsBackToTheValuesTheRunEndedWith) {
  for (const auto& folder : fs::directory_iterator(testing::Examples_Folder())) {
    if (!folder.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(folder.path())) {
      if (file.path().extension() != ".pcr") continue;
      const std::string code = file.path().stem().string();
      SCOPED_TRACE(code);
      Scratch_Folder dir;
      for (const auto& e : fs::directory_iterator(folder.path())) fs::copy_file(e.path(), dir.path / e.path().filename());
      Captured_Context c;
      c.rc.Work_Folder = dir.folder();
      c.rc.Code = code;
      Install_Engine_Services(c.rc);
      job::Run_PCR_Job(c.rc, 0);
      ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << c.text();
      const std::map<model::Place_Key, float> ended = place_values(c.rc.Model);
      const std::vector<std::array<float, 6>> cell = cells(c.rc.Model);
      const std::string written = dir.read(control::PCR_Destination(c.rc));
      Captured_Context back;
      back.rc.Work_Folder = dir.folder();
      back.rc.Code = code;
      control::Read_PCR_Text(back.rc, written);
      ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << back.text();
      const std::map<model::Place_Key, float> read = place_values(back.rc.Model);
      ASSERT_EQ(read.size(), ended.size());
      int differ = 0;
      for (const auto& [key, value] : ended) {
        const float again = read.at(key);
        if (std::memcmp(&again, &value, sizeof value) != 0 && differ++ < 10)
          ADD_FAILURE() << "place " << key_text(key) << ": " << value << " ended, " << again << " read back";
      }
      EXPECT_EQ(cells(back.rc.Model), cell);
    }
  }
}

// The control file a run of three cycles writes starts the next run at the
// chi-square a run of four cycles stands at in its fourth: the betas,
// coordinates, scale and extinction come back as they were held.  (Written
// with the decimals of their fields, the betas to five, the next run started
// at 330.7722 for 330.7592.)
TEST(WrittenControlFile, NextRunStartsWhereTheRunEnded) {
  testing::Sharp_Crystal three(3), four(4);
  const testing::Console_Outcome first = three.run(), longer = four.run();
  ASSERT_EQ(first.status, 0) << first.screen;
  ASSERT_EQ(longer.status, 0) << longer.screen;
  testing::Sharp_Crystal again(1);
  again.dir.write("sx.pcr", three.dir.read("sx.new"));
  const testing::Console_Outcome next = again.run();
  ASSERT_EQ(next.status, 0) << next.screen;
  const std::vector<double> ended = testing::Cycle_Chi2s(longer.screen), started = testing::Cycle_Chi2s(next.screen);
  ASSERT_EQ(ended.size(), 4u);
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started[0], ended[3]) << next.screen;
}

// Fixed values given with more digits than their fields' decimals, or too
// small for them, are written back as they were given: the size width of
// the example at 0.0000657 (F11.6, once written 0.000066) and the occupancy
// of O3 at 0.9876543 (F9.5, once 0.98765).
TEST(WrittenControlFile, FixedValuesKeepTheDigitsTheyWereGiven) {
  Scratch_Folder dir;
  for (const auto& e : fs::directory_iterator(testing::Examples_Folder() / "pbso4"))
    fs::copy_file(e.path(), dir.path / e.path().filename());
  std::string pcr = testing::Replaced(dir.read("pbso4.pcr"), "   0.026000   0.000000   0.000000    0",
                             "   0.026000  0.0000657   0.000000    0");
  pcr = testing::Replaced(pcr, "0.80480  1.71000   1.00000", "0.80480  1.71000 0.9876543");
  dir.write("pbso4.pcr", pcr);
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
  ASSERT_EQ(o.status, 0) << o.screen;
  const std::string written = dir.read("pbso4.pcr");
  for (const char* given : {" 0.0000657 ", " 0.9876543 "}) EXPECT_NE(written.find(given), std::string::npos) << given << "\n" << written;
}

}  // namespace
}  // namespace engine::console
