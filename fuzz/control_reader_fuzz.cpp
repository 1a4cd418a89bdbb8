// The control-file reader on arbitrary text.  Whatever the input, the reading
// ends with a code and bounded report lines, the model's tables stay within
// their limits, the work arrays are the size the dimension file gives, and
// nothing ends the program.  The reading runs in a scratch folder whose
// quorvane.dim keeps the work arrays small.
// Links: engine_control engine_refine engine_run orbelin
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/control/model.h"
#include "engine/control/read_pcr.h"
#include "orbelin/text/free_format.h"

using namespace engine::run;
using namespace engine::model;

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

const std::string& scratch_folder() {
  static const std::string folder = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "control_fuzz_XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    check(made != nullptr, "scratch folder");
    const std::string f = std::string(made) + "/";
    std::ofstream(f + "quorvane.dim") << "MaxPOINT = 200 !\nMaxREFLX = 100 !\nMaxPARAM = 40 !\n"
                                         "MaxOVERL = 20 !\n";
    std::ofstream(f + "phase.dat") << "10 0.02 120\n";
    std::ofstream(f + "inst.irf") << "resolution\n";
    unsetenv("QUORVANE");
    return f;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  Run_Context rc;
  std::ostringstream out;
  std::istringstream in;
  rc.Console_Out = &out;
  rc.Console_In = &in;
  rc.Work_Folder = scratch_folder();
  rc.Code = "fuzz";
  rc.Stop = [](int) { check(false, "the reader ended the program"); };
  engine::control::Read_PCR_Text(rc, std::string(reinterpret_cast<const char*>(data), size));

  const auto& st = orbelin::text::FreeFormat_Error;
  check(st.report_count >= 0 && st.report_count <= 5, "report count");
  for (const auto& r : st.report) check(r.size() <= 132, "report width");
  const PCR_Model& m = rc.Model;
  check(m.NPATT >= 0 && m.NPATT <= NPATT_Max, "NPATT");
  check(m.Patterns.size() <= static_cast<std::size_t>(NPATT_Max), "pattern table");
  check(m.Phases.size() <= static_cast<std::size_t>(NPHT), "phase table");
  check(m.Atoms.size() <= static_cast<std::size_t>(NATS), "atom table");
  for (const Pattern_Record& p : m.Patterns) {
    check(p.Bkg_Positions.size() <= static_cast<std::size_t>(IBACP), "background points");
    check(p.Excluded.size() <= static_cast<std::size_t>(IEXCL), "excluded regions");
    check(p.Scatt.size() <= static_cast<std::size_t>(N_SPE), "scattering factors");
  }
  for (const Phase_Record& ph : m.Phases) {
    check(ph.Commands.size() <= 20, "command lines");
    check(ph.Operators.size() <= static_cast<std::size_t>(N_EQ), "operators");
    check(ph.Distances.size() <= static_cast<std::size_t>(NCONST), "distances");
    check(ph.Angles.size() <= static_cast<std::size_t>(NCONST), "angles");
    check(ph.Moments.size() <= static_cast<std::size_t>(NCONST), "moments");
  }
  for (const Domain_Set& d : m.Domain_Sets) check(d.Domains.size() <= 24, "domains");
  check(m.Restraints.size() <= static_cast<std::size_t>(N_LINC), "linear restraints");
  check(m.SPR_Points.size() <= 200, "profile-intensity points");
  // The work arrays are those of the scratch folder's dimensions.
  if (rc.Arrays.RJAC.allocated) {
    check(rc.Arrays.RJAC.rows == 40 && rc.Arrays.TXV.rows == 201, "work array sizes");
    check(rc.Memory_Total < 100000000, "memory count");
  }
  return 0;
}
