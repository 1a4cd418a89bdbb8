/*
 * Builds the default state of the control model in a new object and moves it over the old one, so
 * only what is copied across first survives. Reset_Model drives the rest: it sizes and fills the
 * patterns, then has the phase tables sized from that pattern count, with each phase filled in
 * turn.
 */
#include <algorithm>

#include "engine/model/reset.h"

namespace engine::model {

void Reset_Phase(Phase_Record& ph, int npatt) {
  ph.Max_Amplitude = 2.0f;
  ph.BV_Max_Dist = 2.5f;
  // The end lies one before the first further place, 98 - 1 = 97, so the run of further parameters
  // starts empty.
  ph.Further_Slot_End = Slot_Number(Phase_Slot::Further) - 1;
  ph.Reflection_Files.assign(static_cast<std::size_t>(std::max(npatt, 0)), std::string());
}

void Size_Phase_Tables(PCR_Model& m, int nph) {
  nph = std::clamp(nph, 1, NPHT);
  const int npatt = static_cast<int>(m.Patterns.size());
  m.Phases.assign(static_cast<std::size_t>(nph), Phase_Record{});
  m.Phase_Patterns.assign(static_cast<std::size_t>(nph) * static_cast<std::size_t>(npatt),
                          Phase_Pattern_Record{});
  for (Phase_Record& ph : m.Phases) Reset_Phase(ph, npatt);
  // Only the first phase in the first pattern gets starting values; other pairs stay as
  // constructed.
  if (npatt >= 1) {
    Phase_Pattern_Record& pp = m.phase_pattern(1, 1);
    pp.Jtyp = 2;
    pp.slot(Phase_Slot::Scale).value = 0.001f;     // Scale
    pp.slot(Phase_Slot::U).value = 0.004133f;  // U
    pp.slot(Phase_Slot::V).value = -0.007618f;  // V
    pp.slot(Phase_Slot::W).value = 0.006255f;  // W
    pp.slot(Phase_Slot::X).value = 0.018961f;  // X
  }
}

void Reset_Pattern(Pattern_Record& p) {
  p.Ioc = 1;
  p.Job = 2;
  p.Npr = 7;
  p.Prf = 1;
  p.Iabscor = 2;
  p.Thmin = 1.0f;
  p.Step = 0.02f;
  p.Thmax = 150.0f;
  p.Cthm = 0.91f;
  p.Bkpos = 40.0f;
  p.Wdt = 8.0f;
  p.Cnorm = 1.0f;
}

void Reset_Model(PCR_Model& old) {
  const int npatt = std::clamp(old.NPATT, 1, NPATT_Max);
  PCR_Model m;
  m.Title = std::move(old.Title);
  m.Current_Global_Chi2 = old.Current_Global_Chi2;
  m.Chi2_Line = old.Chi2_Line;
  m.W_PAT_Sum = old.W_PAT_Sum;
  m.NPATT = old.NPATT;
  m.Single_Pattern_Form = old.Single_Pattern_Form;
  m.Patterns.assign(static_cast<std::size_t>(npatt), Pattern_Record{});
  for (int n = 1; n <= npatt; ++n) {
    Pattern_Record& p = m.pattern(n);
    if (n <= static_cast<int>(old.Patterns.size())) {
      p.Flag = old.pattern(n).Flag;
      p.W_PAT = old.pattern(n).W_PAT;
    }
    Reset_Pattern(p);
  }
  Pattern_Record& p1 = m.pattern(1);
  p1.Set_Wavelengths(1.54056f, 1.54439f, 0.5f);
  m.Nph = 1;
  m.NCY = 1;
  m.Pcr = 1;
  m.Eps = 0.1f;
  m.R_at = m.R_an = m.R_pr = m.R_gl = 1.0f;
  m.Pattern_To_Plot = 1;
  // Needs m.Patterns at its final size, because the phase-by-pattern table is sized from it: 1
  // phase and 3 patterns give 3 records.
  Size_Phase_Tables(m, 1);
  old = std::move(m);
}

}  // namespace engine::model
