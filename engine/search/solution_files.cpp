/*
 * Writes one file per kept solution by loading each solution into the model in turn and printing
 * the phase sections from there. load_atoms sets the atom parameters and Apply_Solution_Flags the
 * indicators, while the agreement value stands in for the searched phase's R factor. The model is
 * the shared state, so all three must be in place before the text is made.
 */
#include "engine/search/solution_files.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <vector>

#include "engine/control/write_pcr.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "engine/search/solutions.h"

namespace engine::search {

namespace {

// The searched atom parameters of every phase at solution k (the leading
// slot of each number takes SOLUC(n, k), the others follow).
void load_atoms(run::Run_Context& rc, int k) {
  model::PCR_Model& m = rc.Model;
  auto& A = rc.Arrays;
  const std::size_t rows = A.SOLUC.rows;
  std::vector<char> handled(rows + 1, 0);
  std::vector<float> shift(rows + 1, 0.0f);
  for (model::Atom_Record& a : m.Atoms)
    for (model::Param_Slot& s : a.Par) {
      const int n = s.number;
      if (n < 1 || static_cast<std::size_t>(n) > rows || A.NUMPAR(n) == 0) continue;
      const auto N = static_cast<std::size_t>(n);
      if (!handled[N]) {
        const float v = A.SOLUC(N, static_cast<std::size_t>(k));
        shift[N] = v - s.value;
        s.value = v;
        handled[N] = 1;
      } else {
        // A linked slot moves by its code times the shift of the leading slot, so their relation
        // holds: a lead going from 0.25 to 0.30 takes a slot of code -1 from 0.75 to 0.70.
        s.value += s.code * shift[N];
      }
    }
}

}  // namespace

void Write_Solution_Files(run::Run_Context& rc, int pattern, int searched_phase) {
  model::PCR_Model& m = rc.Model;
  const int kept = Kept_Solutions(rc);
  if (kept > 9)
    for (int ch : {7, 8})
      if (std::fstream* s = run::Channel_Stream(rc, ch))
        *s << " => Solutions 10 and above are not written: the solution files hold solutions 1 to 9\n";
  float* rbragg = searched_phase >= 1 && searched_phase <= m.Nph
                      ? &m.phase_pattern(searched_phase, pattern).Current_RBragg
                      : nullptr;
  const float kept_rbragg = rbragg != nullptr ? *rbragg : 0.0f;
  for (int k = std::min(kept, 9); k >= 1; --k) {
    load_atoms(rc, k);
    Apply_Solution_Flags(rc, k);
    if (rbragg != nullptr) *rbragg = Solutions(rc).Best_RF2_List[static_cast<std::size_t>(k - 1)];
    const std::string name = rc.Code + ".so" + std::to_string(k);
    run::Output_File out(rc, name,
                         run::Output_Form{}
                             .said(" => Error writing file: " + name)
                             .with_reason()
                             .told_by(control::Phase_Blocks_Test()));
    if (!out.is_open()) continue;
    *out << control::Write_Phase_Blocks_Text(rc);
    out.close();
  }
  // Only the R factor goes back to its earlier value; the atoms stay at the last solution loaded.
  if (rbragg != nullptr) *rbragg = kept_rbragg;
}

}  // namespace engine::search
