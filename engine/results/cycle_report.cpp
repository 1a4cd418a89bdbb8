// The sections of a cycle's results that are not tied to a phase's profile:
// the cycle and summary headers, the phase headers and atom lines, the
// global parameters of every pattern and the chi-square lines.
#include <fstream>
#include <string>

#include "engine/results/report_internal.h"
#include "engine/results/shifts.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::results {

using orbelin::text::Write_G;
using orbelin::text::Write_I;
using run::Run_Context;

namespace {

std::fstream* listing(Run_Context& rc) {
  return Cycle_Results(rc).Listing ? run::Channel_Stream(rc, 7) : nullptr;
}
std::fstream* summary(Run_Context& rc) {
  return Cycle_Results(rc).Summary ? run::Channel_Stream(rc, 8) : nullptr;
}

}  // namespace

void Write_Cycle_Header(Run_Context& rc, int cycle) {
  if (std::fstream* out = listing(rc))
    *out << ' ' << std::string(120, '+') << "\n\n => CYCLE No.: " << Write_I(cycle, 4) << '\n';
}

void Write_Summary_Header(Run_Context& rc) {
  if (std::fstream* out = summary(rc))
    *out << "\n ==> RESULTS OF REFINEMENT:\n\n\n => No. of fitted parameters: "
         << Write_I(rc.Model.NPARAM, 4) << "\n\n";
}

void Write_Phase_Header(Run_Context&, int) {}
void Write_Atom_Lines(Run_Context&, int, int) {}
void Write_Pattern_Head(Run_Context&, int) {}
void Write_Microabsorption(Run_Context&, int) {}
void Write_Pattern_Tail(Run_Context&, int) {}

void Write_Chi2_Lines(Run_Context& rc, float chi2) {
  const std::string line = "\n => Global user-weigthed Chi2 (Bragg contrib.): " + Write_G(chi2, 10, 3) + '\n';
  if (std::fstream* out = listing(rc)) *out << line;
  if (std::fstream* out = summary(rc)) *out << line;
}

void Write_Profile_Header(Run_Context&, int, int, bool, bool) {}
void Write_Profile_Report(Run_Context&, int, int, bool, bool) {}

}  // namespace engine::results
