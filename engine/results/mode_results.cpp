/*
 * Bounds the further parameters of a phase, such as TLS values or symmetry-mode amplitudes, and
 * reports them with their deviations. A title chosen by the phase type comes first; then each
 * parameter is read from its slot, limited, and written to the outputs asked for. Shifts and
 * deviations come from the shared cycle results, indexed by slot, so these must already be filled
 * for this phase. The limiting changes the model itself and takes place even when both outputs are
 * off.
 */
#include "engine/results/mode_results.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/results/shifts.h"
#include "engine/model/flag_codes.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::results {

namespace {

void put(run::Run_Context& rc, int channel, const std::string& line) {
  if (std::fstream* s = run::Channel_Stream(rc, channel)) *s << line << '\n';
}

// Fixes the name at 14 characters, cut or blank-filled, so the number columns line up.
std::string name14(const std::string& s) {
  std::string t = s.substr(0, std::min<std::size_t>(s.size(), 14));
  t.resize(14, ' ');
  return t;
}

}  // namespace

void Write_Further_Results(run::Run_Context& rc, int pattern, int phase, bool listing, bool summary) {
  model::PCR_Model& m = rc.Model;
  model::Phase_Record& ph = m.phase(phase);
  // Reported once per phase, in the call for pattern 1: a phase that is not
  // in pattern 1 has its further parameters neither bounded nor reported.
  if (ph.Furth <= 0 || pattern != 1) return;
  model::Phase_Pattern_Record& pp = m.phase_pattern(phase, pattern);
  Cycle_Results_State& st = Cycle_Results(rc);
  const int jbt = std::abs(ph.Jbt);
  using orbelin::text::Write_Formatted;
  if (jbt == model::jbt::Rigid_Body) {
    if (listing) {
      put(rc, run::Listing_Channel, "");
      put(rc, run::Listing_Channel, "");
      put(rc, run::Listing_Channel, " => TLS parameters ==>");
      put(rc, run::Listing_Channel, "     Name            Value         Shift         Sigma");
    }
    if (summary) {
      put(rc, run::Summary_Channel, "");
      put(rc, run::Summary_Channel, " => TLS parameters  ==>");
      put(rc, run::Summary_Channel, "        Name               Value         Sigma");
    }
  } else if (jbt == model::jbt::Symmetry_Modes) {
    if (listing) {
      put(rc, run::Listing_Channel, "");
      put(rc, run::Listing_Channel, "");
      put(rc, run::Listing_Channel, " => Amplitudes of symmetry modes ==>");
      put(rc, run::Listing_Channel, "        Name             Value         Shift         Sigma");
    }
    if (summary) {
      put(rc, run::Summary_Channel, "");
      put(rc, run::Summary_Channel, " => Amplitudes of symmetry modes  ==>");
      put(rc, run::Summary_Channel, "          Name            Value         Sigma");
    }
  }
  const int base = model::Slot_Number(model::Phase_Slot::Further);
  // Further parameters occupy consecutive slots from base. The second condition stops at the last
  // slot, MPAR, if Furth asks for more.
  for (int i = 1; i <= ph.Furth && base + i - 1 <= model::MPAR; ++i) {
    const int k = base + i - 1;
    model::Param_Slot& s = pp.slot_at(k);
    // s is a reference, so the limited value stays in the model. With a maximum of 0.5, -0.8
    // becomes -0.5.
    if (ph.Max_Amplitude_Given) s.value = std::min(ph.Max_Amplitude, std::max(-ph.Max_Amplitude, s.value));
    const float v = s.value;
    const auto K = static_cast<std::size_t>(k);
    // Slots beyond the stored results print a shift and deviation of 0.
    const float shift = K < st.Slot_Shift.size() ? st.Slot_Shift[K] : 0.0f;
    const float sigma = K < st.Slot_Sigma.size() ? st.Slot_Sigma[K] : 0.0f;
    std::string name;
    if (i <= static_cast<int>(ph.Further.size())) name = ph.Further[static_cast<std::size_t>(i - 1)].Name;
    // For symmetry modes the amplitude's own name replaces the general one when there is one.
    if (jbt == model::jbt::Symmetry_Modes && i <= static_cast<int>(ph.Amplitudes.size())) name = ph.Amplitudes[static_cast<std::size_t>(i - 1)].Name;
    if (listing) put(rc, run::Listing_Channel, "    " + name14(name) + Write_Formatted("(3F14.6)", {v, shift, sigma}));
    if (summary) {
      const float a = std::abs(v);
      // The mark appears when twice the deviation exceeds a small amplitude: 0.03 with deviation
      // 0.02 gives 1.33 and is marked, with 0.01 it gives 0.67 and is not. The lower limits skip
      // values that are practically zero or have no real deviation.
      const float r = a > 0.0001f && a < 0.07f && sigma > 0.0001f ? 2.0f * sigma / a : 0.0f;
      put(rc, run::Summary_Channel, "     " + name14(name) + Write_Formatted("(2F14.6)", {v, sigma}) +
                     (r > 1.0f ? " => Amplitude candidate to be nullified" : ""));
    }
    // The record file gets the run's results once, with the summary.
    if (summary && m.Rpa > 0) put(rc, run::Rpa_Channel, name14(name) + Write_Formatted("(2F14.6)", {v, sigma}));
  }
  if (summary) {
    put(rc, run::Summary_Channel, "");
    put(rc, run::Summary_Channel, " ");
  }
}

}  // namespace engine::results
