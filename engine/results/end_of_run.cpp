/*
 * Turns the finished model and parameter arrays into closing messages: a warning about atoms left
 * with a negative Biso and the table of final parameter values. A reflection total per pattern and
 * access to the end-of-run tables are given to callers as well. The functions here only read the
 * model, and none calls another.
 */
#include "engine/results/end_of_run.h"

#include <fstream>
#include <ostream>
#include <string>

#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::results {

using orbelin::text::Trim_Right;
using orbelin::text::Write_Formatted;
using model::PCR_Model;

End_Of_Run_State& End_Of_Run(Run_Context& rc) { return rc.State<End_Of_Run_State>(); }

int Pattern_Reflection_Count(const Run_Context& rc, int u) {
  const PCR_Model& m = rc.Model;
  int n = 0;
  for (int p = 1; p <= m.Nph; ++p)
    if (!m.phase(p).Phase_Inactive) n += m.phase_pattern(p, u).Reflection_Count;
  return n;
}

void Say_Negative_Displacements(Run_Context& rc) {
  const PCR_Model& m = rc.Model;
  std::string atoms;
  int count = 0;
  for (int p = 1; p <= m.Nph; ++p) {
    if (m.phase(p).Phase_Inactive) continue;
    // Atoms of all phases share one 1-based sequence, so j is offset by the atoms of the phases
    // before p.
    for (int j = 1; j <= m.phase(p).Nat; ++j) {
      const model::Atom_Record& a = m.atom(m.atoms_before(p) + j);
      const float B = a.P(model::Atom_Column::Biso);
      // Written as a negated test so that a NaN is skipped along with zero and positive values.
      if (!(B < 0.0f)) continue;
      atoms += std::string(count++ == 0 ? "" : ", ") + "Biso(" + std::string(Trim_Right(a.Label)) + ", phase " +
               std::to_string(p) + ") = " + std::string(orbelin::text::Trim(orbelin::text::Write_F(B, 10, 4)));
    }
  }
  if (count == 0) return;
  const std::string line = " => Warning: the run ends with " +
                           std::string(count == 1 ? "a negative isotropic displacement: " : "negative isotropic displacements: ") +
                           atoms + "; no motion gives a negative B: look for what the model misses (the wavelength of "
                           "each reflection, absorption, extinction, the weights)";
  run::Write_Msg(rc, line);
  if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << line << '\n';
}

void Write_Final_Parameter_List(Run_Context& rc, std::ostream& out) {
  const PCR_Model& m = rc.Model;
  const bool annealing = m.Cry == model::cry::Annealing;
  // The rule is as long as the title it frames, leading blank included, so a changed title needs a
  // new length.
  const std::string rule(annealing ? 87 : 65, '-');
  out << "\n     " << rule << '\n';
  out << "     "
      << (annealing ? " SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:"
                    : " SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:")
      << '\n';
  out << "     " << rule << "\n\n";
  const run::Work_Arrays& a = rc.Arrays;
  for (int d = 1; d <= m.NPARAM; ++d) {
    std::string name(Trim_Right(a.NAMPAR(d)));
    // Pads short names with blanks and cuts longer ones to 20 characters, which keeps the value
    // columns aligned.
    name.resize(20, ' ');
    out << Write_Formatted("(5x,a,i4,a,a,g18.8,a,g18.8,a)",
                           {" ->  Parameter number ", d, " : ", std::string_view(name), a.VALX(d),
                            "( +/-", a.SVALX(d), " )"})
        << '\n';
  }
}

}  // namespace engine::results
