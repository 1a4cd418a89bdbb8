#pragma once
// The control model: the engine's in-memory form of one control file.  The
// control-file reader fills it, every engine subsystem reads and changes it
// during a run, and the writer writes it back.  Fields carry the names of the
// control file's comment headers (Job, Npr, Nph, Jbt, Irf, ...).
//
// Conventions (see engine/README.md):
// - records per pattern, per phase, per phase and pattern and per atom, in
//   0-based containers; the accessors take the numbers that the files use
//   (pattern 1..NPATT, phase 1..Nph, atom 1..830, slot 1..300 or 1..1800,
//   atom column 1..64);
// - texts without trailing blanks (blank is empty); reals are float;
// - a refinable place is a Param_Slot: value, codeword as read, and the
//   parameter number that the codeword decoding gives it; the places are
//   named by Pattern_Slot, Phase_Slot and Atom_Column (slots.h).
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/model/records.h"

namespace engine::model {

// The current global chi-square that the reader leaves when the control file
// holds no "! Current global Chi2 (Bragg contrib.) = " line.
inline constexpr float No_Chi2_Line = 1.0e8f;

struct PCR_Model {
  // Run level.
  std::string Title;  // 150
  float Current_Global_Chi2 = 0.0f;
  // The sum over the flagged patterns of the W_PAT values as read, which the
  // reader divided them by; the writer multiplies by it, so that the weights
  // are written as the user gave them and read back to the same values.
  float W_PAT_Sum = 1.0f;
  int Nph = 0, Dum = 0, Ias = 0, Nre = 0, Cry = 0;
  bool Opt = false, Aut = false;
  int Mat = 0, Pcr = 0, NLI = 0, Rpa = 0, Sym = 0, Sho = 0;
  int NCY = 0;
  float Eps = 0.0f, R_at = 0.0f, R_an = 0.0f, R_pr = 0.0f, R_gl = 0.0f;
  int NPATT = 0;
  bool Single_Pattern_Form = false;
  int Pattern_To_Plot = 0;
  int NPARAM = 0;  // number of refined parameters (the count line)
  int Maximum_Lcode = 0;
  bool Codewords_Decoded = false;
  bool Soft_Constraints_Present = false, Integrated_Present = false, Domains_Present = false;
  bool Symmetry_Modes = false;
  bool Extinction_Flag = false;
  int Shift_Test_Flag = 0;
  // Monte Carlo (Cry 2) and simulated annealing (Cry 3).
  int Nconfg = 0, Nsolu = 0, Num_Ref = 0, Nscalef = 0;
  float T_ini = 0.0f, Anneal = 0.0f, Accept = 0.0f;
  int NumTemps = 0, NumThCyc = 0, InitConf = 0, Seed_Random = 0;
  std::array<int, 8> Seeds{};
  bool Accept_Negative = false;
  int NCyclM = 0, NAlgor = 0, ISwap = 0, Var_Real_Imag = 0;
  std::vector<int> Real_Imag_Switch;  // at most 12
  // Single-crystal calculation (Cry 4).
  float SX_Lambda = 0.0f, Polarp = 0.0f, Polarm = 0.0f;
  int iNuc = 0;  // the last intensity file's nuclear-structure-factor switch
  // Linear restraints (NLI entries).
  std::vector<Linear_Restraint> Restraints;
  // Unit-cell content (one list for the run) and magnetic-domain sets.
  std::vector<Content_Entry> Content;  // at most 16
  std::array<Domain_Set, 3> Domain_Sets{};
  // Tables.
  std::vector<Pattern_Record> Patterns;
  std::vector<Phase_Record> Phases;
  std::vector<Phase_Pattern_Record> Phase_Patterns;  // phase-major: (k-1)*NPATT + (n-1)
  std::vector<Atom_Record> Atoms;
  std::vector<Form_Factor_Table_Record> Form_Factor_Tables;
  std::vector<Local_Frame_Record> Local_Frames;
  // Profile-intensity (.spr) points.
  int Npoi = 0;
  float Sum_Yobs = 0.0f, Mean_Sigma2 = 0.0f;
  std::vector<SPR_Point> SPR_Points;
  // The control-file line of the "! Current global Chi2" comment that gave
  // Current_Global_Chi2; 0 when the file holds none.
  int Chi2_Line = 0;
  // The control-file line each codeword was read from, by its place (the
  // key of places.h: Place_Key), and the line of the count of refined
  // parameters (0: not read); for the messages that name a codeword.
  std::map<std::array<int, 6>, int> Code_Lines;
  int Refined_Count_Line = 0;

  Pattern_Record& pattern(int n) { return Patterns[n - 1]; }
  const Pattern_Record& pattern(int n) const { return Patterns[n - 1]; }
  Phase_Record& phase(int k) { return Phases[k - 1]; }
  const Phase_Record& phase(int k) const { return Phases[k - 1]; }
  Phase_Pattern_Record& phase_pattern(int k, int n) {
    return Phase_Patterns[static_cast<std::size_t>(k - 1) * Patterns.size() + (n - 1)];
  }
  const Phase_Pattern_Record& phase_pattern(int k, int n) const {
    return Phase_Patterns[static_cast<std::size_t>(k - 1) * Patterns.size() + (n - 1)];
  }
  Atom_Record& atom(int i) { return Atoms[i - 1]; }
  const Atom_Record& atom(int i) const { return Atoms[i - 1]; }
  // Number of atoms of the phases before phase k.
  int atoms_before(int k) const {
    int s = 0;
    for (int p = 1; p < k; ++p) s += Phases[p - 1].Nat;
    return s;
  }
  // The pattern whose further slots hold the mode amplitudes (or TLS
  // parameters) of phase k: the first pattern the phase contributes to, 1
  // when it contributes to none.
  int further_home(int k) const {
    for (int n = 1; n <= NPATT && n <= static_cast<int>(Patterns.size()); ++n)
      if (phase_pattern(k, n).Contribution != 0) return n;
    return 1;
  }
  // The first place of the k-th special reflection of phase j in pattern p:
  // after the phase's further parameters come those of the patterns before
  // p, then p's own, Special_Term_Count places each.
  int special_first(int j, int p, int k) const {
    int before = 0;
    for (int n = 1; n < p; ++n) before += std::max(phase_pattern(j, n).Nsp_Ref, 0);
    return phase(j).Further_Slot_End + Special_Term_Count * (before + k - 1) + 1;
  }
};

}  // namespace engine::model
