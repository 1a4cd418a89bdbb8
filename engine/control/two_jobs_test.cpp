// Two jobs in one process: the second job reads as in a fresh process,
// whatever the first left in the context's predecessor and in the library.
#include <gtest/gtest.h>

#include "engine/control/fixtures_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/space_group.h"

namespace engine::control {
namespace {

using testing::Reader_Context;
using namespace engine::run;

struct Job_Outcome {
  std::string dump, messages, listing_name, data_name;
};

// Reads the compact X-ray fixture in the context and names two run files.
Job_Outcome second_job(Run_Context& rc, std::ostringstream& out) {
  const std::size_t before = out.str().size();
  rc.Code = "cw_xray_compact";
  rc.Data_File[0] = "pbso4";
  rc.Data_Ext[0] = ".dat";
  Read_PCR_Text(rc, testing::Read_Text(testing::Testdata("cw_xray_compact.pcr")));
  Job_Outcome o;
  o.dump = Dump_Model(rc);
  o.messages = out.str().substr(before);
  rc.Work_Folder = rc.Work_Folder + "no_such_folder/";
  Open_Run_File(rc, 8, 1, 1);  // fails (no folder) but names the file
  o.listing_name = rc.Run_File_Name;
  Open_Run_File(rc, 5, 1, 1);
  o.data_name = rc.Engine_Error.message;
  return o;
}

TEST(TwoJobs, TheSecondJobMatchesAFreshProcess) {
  Reader_Context fresh;
  const Job_Outcome alone = second_job(fresh.rc, fresh.out);
  ASSERT_EQ(fresh.code(), 0) << fresh.messages();

  // First job: the magnetic multi-pattern file, after which the run driver
  // switches the multi-pattern naming on; then leftovers in the library.
  Reader_Context first;
  first.rc.Code = "magnetic_multi";
  first.read_file("magnetic_multi.pcr");
  ASSERT_EQ(first.code(), 0) << first.messages();
  Open_Run_File(first.rc, 1000, 0, 1);
  first.rc.Memory_Total += 1;
  orbelin::math::Set_Tolerance(0.5f);
  orbelin::symmetry::Symm_Error.set("left over");
  orbelin::symmetry::Current_Lattice.Count = 7;
  orbelin::text::FreeFormat_Error.report_count = 3;

  Run_Context next = Next_Job_Context(first.rc);
  const Job_Outcome after = second_job(next, first.out);
  ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0);
  EXPECT_EQ(after.dump, alone.dump);
  EXPECT_EQ(after.messages, alone.messages);
  EXPECT_EQ(after.listing_name, "cw_xray_compact.hkl");
  EXPECT_EQ(after.listing_name, alone.listing_name);
  EXPECT_EQ(after.data_name, alone.data_name);
  EXPECT_EQ(next.Memory_Total, fresh.rc.Memory_Total);
}

}  // namespace
}  // namespace engine::control
