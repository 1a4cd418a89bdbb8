/*
 * Keeps the ranked table of a search's best configurations and moves parameter values between it
 * and the model. Insert_Solution copies the phase's current values into SOLUC, Apply_Best_Solution
 * puts column 1 back and Random_Configuration draws new values. The first slot visited for a
 * number counts as its leading slot both when storing and when setting, so the visiting order
 * matters. Cost, values and indicators of a solution share one position and must shift together.
 */
#include "engine/search/solutions.h"

#include <algorithm>
#include <vector>

namespace engine::search {

Solution_Table& Solutions(run::Run_Context& rc) { return rc.State<Solution_Table>(); }

int Kept_Solutions(const run::Run_Context& rc) { return std::clamp(rc.Model.Nsolu, 0, model::NSOL); }

// The shift leaves 24 bits of a 32-bit draw, which a float holds exactly, so the top result is
// 16777215/16777216 and not 1.
float Uniform_01(run::Run_Context& rc) {
  return static_cast<float>(rc.Random() >> 8) * (1.0f / 16777216.0f);
}

float Uniform_Open(run::Run_Context& rc) {
  return (static_cast<float>(rc.Random() >> 8) + 0.5f) * (1.0f / 16777216.0f);
}

namespace {

bool searched(const run::Run_Context& rc, int n) {
  const auto& A = rc.Arrays;
  return n >= 1 && n <= static_cast<int>(A.NUMPAR.data.size()) && A.NUMPAR(n) != 0;
}

// The leading slot of each searched number takes value_of(n); linked
// slots follow by their multipliers.
template <class Value>
void set_leading(run::Run_Context& rc, const Phase_Frame& f, bool with_domains, Value value_of) {
  const std::size_t size = rc.Arrays.NUMPAR.data.size() + 1;
  std::vector<char> handled(size, 0);
  std::vector<float> shift(size, 0.0f);
  Visit_Phase_Slots(rc, f, with_domains, [&](const Slot_Ref& s) {
    if (!searched(rc, s.number)) return;
    const auto n = static_cast<std::size_t>(s.number);
    if (!handled[n]) {
      const float v = value_of(s.number);
      // The shift is taken before the slot is overwritten, since the linked slots need the
      // distance moved and not the new value.
      shift[n] = v - *s.value;
      *s.value = v;
      handled[n] = 1;
    } else {
      *s.value += s.multiplier * shift[n];
    }
  });
}

}  // namespace

void Insert_Solution(run::Run_Context& rc, const Phase_Frame& f, int position, float value) {
  const int kept = Kept_Solutions(rc);
  if (position < 1 || position > kept) return;
  Solution_Table& t = Solutions(rc);
  auto& S = rc.Arrays.SOLUC;
  const std::size_t rows = S.rows;
  // Copying starts at the last place, so no solution is overwritten before it has moved: with 5
  // kept and position 2, 4 goes to 5, 3 to 4, then 2 to 3.
  for (int r = kept; r > position; --r) {
    t.Best_RF2_List[static_cast<std::size_t>(r - 1)] = t.Best_RF2_List[static_cast<std::size_t>(r - 2)];
    for (std::size_t n = 1; n <= rows; ++n) S(n, static_cast<std::size_t>(r)) = S(n, static_cast<std::size_t>(r - 1));
  }
  for (int r = kept; r > position; --r)
    t.Imag_Flags[static_cast<std::size_t>(r - 1)] = t.Imag_Flags[static_cast<std::size_t>(r - 2)];
  t.Imag_Flags[static_cast<std::size_t>(position - 1)] = rc.Model.phase(f.phase).Basis_Imag_Flags;
  t.Flags_Phase = f.phase;
  t.Best_RF2_List[static_cast<std::size_t>(position - 1)] = value;
  std::vector<char> handled(rows + 1, 0);
  Visit_Phase_Slots(rc, f, true, [&](const Slot_Ref& s) {
    if (!searched(rc, s.number) || static_cast<std::size_t>(s.number) > rows) return;
    const auto n = static_cast<std::size_t>(s.number);
    // Without this test a linked slot would replace the leading value with its own.
    if (handled[n]) return;
    handled[n] = 1;
    S(n, static_cast<std::size_t>(position)) = *s.value;
  });
}

void Apply_Best_Solution(run::Run_Context& rc, const Phase_Frame& f) {
  auto& S = rc.Arrays.SOLUC;
  set_leading(rc, f, true, [&](int n) { return S(static_cast<std::size_t>(n), 1); });
  if (Solutions(rc).Flags_Phase == f.phase) Apply_Solution_Flags(rc, 1);
}

void Apply_Solution_Flags(run::Run_Context& rc, int k) {
  const Solution_Table& t = Solutions(rc);
  if (t.Flags_Phase < 1 || t.Flags_Phase > rc.Model.Nph || k < 1 || k > model::NSOL) return;
  const std::vector<int>& flags = t.Imag_Flags[static_cast<std::size_t>(k - 1)];
  std::vector<int>& into = rc.Model.phase(t.Flags_Phase).Basis_Imag_Flags;
  // Indicators of another length, such as a set never filled, leave the phase as it is.
  if (flags.size() == into.size()) into = flags;
}

void Random_Configuration(run::Run_Context& rc, const Phase_Frame& f) {
  const auto& A = rc.Arrays;
  set_leading(rc, f, false, [&](int n) {
    const float L = A.VLIM1(n), U = A.VLIM2(n);
    return L + (U - L) * Uniform_01(rc);
  });
}

}  // namespace engine::search
