/*
 * Constructing the fixture runs the whole set-up in a scratch folder and then writes fixed results
 * into the run's arrays, so a test can call a writer at once. The set-up order matters: the
 * control text is read before constraints are set, and the listing is opened before the conditions
 * are set up. The destructor closes the channels while the folder member still exists.
 */
#pragma once
// The PbSO4 example read and set up as a run does, with the CIF asked for,
// then given the uncertainties and agreement factors of a refinement: the
// structure of the writers' tests of phase files.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "engine/control/read_pcr.h"
#include "engine/outputs/outputs.h"
#include "engine/outputs/test_support_test.h"
#include "engine/refine/agreement.h"
#include "engine/refine/symmetry_constraints.h"
#include "engine/run/run_files.h"
#include "engine/setup/setup.h"
#include "orbelin/text/free_format.h"

namespace engine::outputs::testing {

inline std::string example(const std::string& file) {
  return std::string(QUORVANE_TESTDATA) + "/../../../examples/pbso4/" + file;
}

struct PbSO4_Run {
  run::testing::Scratch_Folder dir;
  run::Run_Context rc;
  std::ostringstream console;
  PbSO4_Run() {
    rc.Console_Out = &console;
    // A stop of the run becomes an exception, which the handler below turns into a test failure
    // with the console text and the listing.
    rc.Stop = [](int status) { throw run::Program_Stop{status}; };
    rc.Work_Folder = dir.folder();
    rc.Code = "pbso4";
    rc.Data_File[0] = "pbso4";
    std::filesystem::copy_file(example("pbso4.dat"), dir.path / "pbso4.dat");
    std::string pcr = read_text(example("pbso4.pcr"));
    const std::string flags = "   0   1   0   0   0   0\n";
    const std::size_t at = pcr.find(flags);
    // The expectation only records a missing flags line; the replace at npos then throws
    // std::out_of_range, outside the try block.
    EXPECT_NE(at, std::string::npos);
    pcr.replace(at, flags.size(), "   0   1   0  -1   0   0\n");  // Rpa -1
    dir.write("quorvane.dim", "MaxPOINT= 20000 !\nMaxREFLX= 2000 !\nMaxPARAM= 40 !\nMaxOVERL= 200 !\n");
    try {
      control::Read_PCR_Text(rc, pcr);
      EXPECT_EQ(orbelin::text::FreeFormat_Error.error_code, 0);
      refine::Set_Phase_Symmetry_Constraints(rc);
      run::Open_Run_File(rc, 2, 0, 0);
      setup::Setup_Run_Conditions(rc);
    } catch (const run::Program_Stop&) {
      // Flushed first, so that the listing read back into the failure message holds everything
      // written up to the stop.
      for (auto& [ch, s] : rc.Channels)
        if (s) s->flush();
      ADD_FAILURE() << "the set-up stopped:\n" << console.str() << dir.read("pbso4.out");
    }
    // Uncertainties of a refinement: 1e-4 times the parameter number.
    for (int n = 1; n <= rc.Model.NPARAM; ++n) {
      // Parameter 5, for instance, gets 5.0e-4, so a value printed with another parameter's
      // uncertainty shows up. Only the diagonal of RJAC is set here.
      rc.Arrays.SVALX(n) = 1.0e-4f * static_cast<float>(n);
      rc.Arrays.RJAC(static_cast<std::size_t>(n), static_cast<std::size_t>(n)) = 1.0e-12f;
    }
    refine::Pattern_Agreement& a = rc.State<refine::Agreement_State>().of(1);
    a.all.Rp = 9.87f;
    a.all.Rwp = 12.5f;
    a.all.Rexp = 11.9f;
    a.all.Chi2 = 1.0321f;
    a.bragg.Chi2 = 1.0456f;
    rc.Model.phase_pattern(1, 1).Current_RBragg = 3.21f;
  }
  ~PbSO4_Run() {
    for (auto& [ch, s] : rc.Channels)
      if (s) s->close();
  }
  std::string cif() {
    std::ostringstream out;
    Write_Structure_CIF(rc, out, rc.Model.Nph, 1);
    return out.str();
  }
};

}  // namespace engine::outputs::testing
