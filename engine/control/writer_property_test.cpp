// The round trip over generated models: a model drawn at random (layouts,
// one to three patterns and phases, every atom variant and N_t, the symmetry
// forms, the shift, size and strain sets, background models, run modes,
// limits, restraints and commands, values on the grid of their written
// field) is written as F; then M1 = read(F), T1 = write(M1), M2 = read(T1),
// T2 = write(M2) must give T2 = T1 and M2 = M1 but for the normalisations of
// the writing.  A failing seed is printed with its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/control/model_edit_test.h"
#include "engine/control/writer_test.h"
#include "engine/run/allocation.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/reflections/propagation_vectors.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/reference_rotations.h"

namespace engine::control {
namespace {

using namespace engine::run;
using namespace engine::model;
using testing::Reader_Context;

// The one source of randomness of a generated model. Each draw advances the same engine, so
// adding, removing or reordering a single call changes everything drawn after it, and a seed
// number then stands for another model. The standard fixes the output of mt19937 but not that of
// the distributions, so a seed may also give another model under another standard library.
struct Draw {
  std::mt19937 rng;
  explicit Draw(unsigned seed) : rng(seed) {}
  int in(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  bool coin(double p = 0.5) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p; }
  // A value of [lo, hi] on the grid of `decimals` decimals.
  float grid(double lo, double hi, int decimals) {
    // The draw is made among whole multiples of the unit, both ends included, so the value has no
    // digits beyond its written field. With grid(0.0, 2.0, 5) the multiples run from 0 to 200000,
    // and a draw of 123456 gives 1.23456. The range must not be reversed, since the distribution
    // needs a <= b.
    const double unit = std::pow(10.0, -decimals);
    // Rounding to the nearest multiple matters because the quotient can fall just short of a whole
    // number: 0.3 / 0.1 is 2.9999999999999996 in doubles, and truncation would make it 2.
    const long long a = std::llround(lo / unit), b = std::llround(hi / unit);
    const long long k = std::uniform_int_distribution<long long>(a, b)(rng);
    return static_cast<float>(static_cast<double>(k) * unit);
  }
  // A codeword written with `decimals` decimals: fixed, or 10 n + 1.
  float code(int decimals = 2) {
    // Six slots in ten stay fixed, which leaves a model with a mixture of fixed and refined values
    // on most of its lines.
    if (coin(0.6)) return 0.0f;
    // The tens carry a parameter number from 1 to 40 and the rest a multiplier, which is 1 four
    // times in five and 0.5 to 0.9 otherwise. Number 7 gives 71 or, with the multiplier 0.6, 70.6.
    // Numbers are drawn independently, so several slots may share one and others may be skipped.
    const float c = static_cast<float>(10 * in(1, 40)) + (coin(0.8) ? 1.0f : grid(0.5, 0.9, 1));
    (void)decimals;
    // The sign applies to the whole codeword: 71 becomes -71, the same number with a negative
    // multiplier.
    return coin(0.15) ? -c : c;
  }
  // Callers pass a braced list, from which T cannot be deduced, hence the explicit pick<int>. The
  // result refers into that temporary list and must be copied within the same statement. An entry
  // given twice is twice as likely: {0, 0, 1, 2, -1} yields 0 in two draws of five. The list must
  // not be empty.
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[static_cast<std::size_t>(in(0, static_cast<int>(v.size()) - 1))];
  }
};

// The operators of a space group as rotation codes and translations.
std::vector<Phase_Operator> Operators_Of(const std::string& symbol) {
  orbelin::symmetry::Spg_Record spg;
  orbelin::symmetry::Set_SpaceGroup(symbol, spg);
  std::vector<Phase_Operator> ops;
  // A Laue class whose text holds "6" or "-3" is searched among the reference rotations 25 to 36,
  // any other among 1 to 24. The symbols that symbol_for gives for Isy 1, the form that calls this
  // function, are triclinic to tetragonal and take the second range.
  const int first = spg.Laue_Class.find("6") != std::string::npos ||
                            spg.Laue_Class.find("-3") != std::string::npos
                        ? 25
                        : 1;
  for (int i = 0; i < spg.Num_Ops; ++i) {
    Phase_Operator op;
    op.Rot_Code = orbelin::symmetry::Search_Reference_Rotation(
        spg.Sym_Op[static_cast<std::size_t>(i)].Rot, first, first == 25 ? 36 : 24);
    op.Tr = spg.Sym_Op[static_cast<std::size_t>(i)].Tr;
    ops.push_back(op);
  }
  return ops;
}

// Fills the model of a context it does not own, so the context must outlive it. model() is the
// entry: it draws the patterns, then the phases in ascending order, then the lines that depend on
// them. The later steps read what the earlier ones drew, mainly to keep the combinations to ones
// the reader accepts.
struct Generator {
  Draw d;
  Run_Context& rc;
  PCR_Model& m;
  Generator(unsigned seed, Run_Context& context) : d(seed), rc(context), m(context.Model) {}

  // Sets the value and code and leaves the slot's other members alone, unlike the braced
  // assignments used for atoms, which replace the whole slot. Without a code nothing is drawn for
  // it, so the flag also shifts the random sequence.
  void slot(Param_Slot& s, float value, bool with_code = true) {
    s.value = value;
    s.code = with_code ? d.code() : 0.0f;
  }

  void pattern(int n) {
    Pattern_Record& p = m.pattern(n);
    // The first pattern has the flag set without a draw; a later one has it four times in five.
    p.Flag = n == 1 || d.coin(0.8) ? 1 : 0;
    p.W_PAT = d.grid(0.1, 1.0, 3);
    // A nonzero Cry leads to Uni 0 in every case, since the Uni 2 branch asks for Cry 0. With Cry
    // 0 the shares are 40% for Uni 1, 9% for Uni 2 (0.6 times 0.15) and 51% for Uni 0. The ranges
    // and decimals drawn below follow from this choice.
    const bool cw = m.Cry != 0 || d.coin(0.6);
    p.Uni = cw ? (m.Cry == 0 && d.coin(0.15) ? 2 : 0) : 1;
    p.Job = m.Cry == 4 ? d.pick<int>({2, 3}) : d.pick<int>({0, 1, -1, 4, -4, 2, 3});
    p.Npr = p.Uni == 1 ? d.pick<int>({7, 9, 10, 13}) : d.pick<int>({5, 6, 7, 11, 12, 8, 4});
    // For the other run modes Nba, Nex and Nor keep what Reset_PCR_Model left in them.
    if (m.Cry == 0) {
      // Held with its sign for the moment; the sign moves to Nba_Sign further down. Values from 2
      // up and from -6 down ask for a list of background points, which is four of the twelve
      // entries here.
      p.Nba = d.pick<int>({0, 0, -1, -3, -4, -5, 1, 2, 3, -6, -7, -2});
      p.Nex = d.in(0, 2);
      p.Nor = d.pick<int>({0, 1, 2, 3});
    }
    p.Nsc = d.pick<int>({0, 0, 1, 2, -1});
    p.Iwg = d.pick<int>({0, 1, 3});
    p.Int = false;
    // Output flags.
    p.Ipr = m.Cry == 0 && d.coin(0.2) ? -2 : d.in(0, 2);
    // The name must match the sa_spr.spr that Generated_Folder puts in the scratch folder.
    if (p.Ipr == -2) p.SPR_File = "sa_spr";
    p.Ppl = d.in(0, 1);
    p.Ioc = d.in(0, 2);
    p.Ls1 = d.in(0, 1);
    p.Ls2 = d.pick<int>({0, 4, 1});
    p.Ls3 = d.in(0, 1);
    p.Prf = d.pick<int>({1, 3});
    p.Ins = 10;
    p.Hkl = d.in(0, 2);
    p.Fou = d.in(0, 1);
    p.Ana = d.in(0, 1);
    // Instrument.
    p.Lambda1 = d.grid(0.5, 2.5, 6);
    p.Lambda2 = d.grid(0.5, 2.5, 6);
    p.Ratio = d.grid(0.0, 1.0, 5);
    // Only a wavelength line carries a negative Ratio.
    p.Ratio_Negative = p.Ratio > 0.0f && m.Cry == 0 && p.Uni != 1 && p.Uni != 2 && d.coin(0.2);
    p.Bkpos = p.Uni == 1 ? d.grid(100.0, 9000.0, 3) : d.grid(1.0, 150.0, 3);
    p.Wdt = d.grid(3.0, 20.0, 2);
    p.Cthm = d.grid(0.0, 0.99, 4);
    p.muR = d.grid(0.0, 2.0, 4);
    p.Iabscor = p.muR > 0.0f && d.coin(0.3) ? 4 : (p.Uni == 1 ? d.in(0, 3) : 2);
    p.AsyLim = d.grid(0.0, 90.0, 2);
    p.Rpolarz = d.grid(0.0, 1.0, 4);
    p.muR2 = d.grid(0.0, 1.0, 4);
    if (d.coin(0.3)) {
      p.Vary_Given = true;
      p.Vary_Line =
          d.pick<std::string>({"VARY zero", "VARY backgd", "VARY back_3", "VARY Zt dtt1t"});
    }
    if (d.coin(0.2)) {
      p.Fix_Given = true;
      p.Fix_Line = d.pick<std::string>({"FIX sycos", "FIX Microabs", "FIX backgd"});
    }
    // Range.
    p.Thmin = p.Uni == 1 ? d.grid(1000.0, 3000.0, 4) : d.grid(1.0, 20.0, 4);
    p.Step = p.Uni == 1 ? d.grid(1.0, 10.0, 4) : d.grid(0.01, 0.05, 6);
    p.Thmax = p.Uni == 1 ? d.grid(9000.0, 20000.0, 4) : d.grid(100.0, 160.0, 4);
    p.PSD = d.grid(0.0, 10.0, 3);
    p.Sent0 = d.grid(0.0, 10.0, 3);
    // Background points and excluded regions.
    const int nba = p.Nba;
    if (nba >= 2 || nba <= -6) {
      p.Nba_Sign = nba < 0 ? -1 : 1;
      p.Nba = std::abs(nba);
      for (int j = 1; j <= p.Nba; ++j) {
        // Point j lies between 10 j and 10 j + 5, so the positions ascend with at least 5 between
        // neighbours: the first in 10 to 15, the second in 20 to 25.
        p.Bkg_Positions.push_back(static_cast<float>(10 * j) + d.grid(0.0, 5.0, 4));
        // A list given with a negative count gets codes of zero, one with a positive count gets
        // drawn ones.
        slot(p.background(j), d.grid(0.0, 500.0, 4), nba > 0);
      }
    } else {
      p.Nba_Sign = nba < 0 ? -1 : 1;
      p.Nba = std::abs(nba);
    }
    for (int j = 0; j < p.Nex; ++j) {
      // Region j starts between 30 j and 30 j + 10 and is at most 10 wide, so it ends by 30 j + 20
      // (rounding apart), before the next can start. The regions are thus in ascending order and
      // do not overlap.
      const float lo = static_cast<float>(30 * j) + d.grid(0.0, 10.0, 2);
      p.Excluded.push_back({lo, lo + d.grid(1.0, 10.0, 2)});
    }
    // Scattering factors.
    for (int e = 0; e < std::abs(p.Nsc); ++e) {
      Scattering_Factor_Entry s;
      s.Name = "sf" + std::to_string(e + 1);
      s.Value1 = d.grid(-1.0, 1.0, 5);
      s.Value2 = d.grid(-1.0, 1.0, 5);
      s.Kind = d.in(0, 2);
      // The sign of Nsc chooses the form of the entry while its absolute value is the count:
      // positive gives the coefficients, negative a table of one to four rows.
      if (p.Nsc > 0) {
        for (float& c : s.Coeff) c = d.grid(-5.0, 5.0, 5);
        // Keeps the third coefficient clear of zero; on the five-decimal grid this replaces draws
        // from -0.00009 to 0.00009.
        if (std::fabs(s.Coeff[2]) < 1.0e-4f) s.Coeff[2] = 1.5f;
      } else {
        // The number of rows is drawn once, in the initialiser, and then counted down.
        for (int t = d.in(1, 4); t > 0; --t)
          s.Table.push_back({d.grid(0.0, 2.0, 3), d.grid(0.0, 20.0, 5)});
      }
      p.Scatt.push_back(s);
    }
    if (p.Nsc > 0 && d.coin(0.3))
      p.Scatt_Pairs.push_back({d.grid(0.0, 2.0, 5), d.grid(0.0, 20.0, 5)});
    // Zero point, microabsorption, background coefficients.
    const int dec = p.Uni == 1 ? 3 : 5;
    slot(p.slot(model::Pattern_Slot::Zero), d.grid(-0.1, 0.1, dec));
    slot(p.slot(model::Pattern_Slot::SyCos), p.Uni == 1 ? d.grid(5000.0, 8000.0, 3) : d.grid(-0.1, 0.1, dec));
    slot(p.slot(model::Pattern_Slot::SySin), d.grid(-5.0, 5.0, p.Uni == 1 ? 3 : 5));
    if (p.Uni == 0) slot(p.slot(model::Pattern_Slot::Lambda), d.grid(0.0, 0.1, 6));
    p.Bank_Angle = d.grid(10.0, 170.0, 3);
    p.MORE = d.in(0, 3);
    for (int k = 0; k < 5; ++k) slot(p.slot(model::Pattern_Slot::Ztherm + k), d.grid(-10.0, 10.0, 4));
    for (int k = 0; k < 3; ++k) slot(p.slot(model::Pattern_Slot::P0_mabs + k), d.grid(0.0, 1.0, 4));
    if (p.MORE >= 2) {
      p.Add_Bkg_Count = d.in(0, 3);
      for (int i = 0; i < p.Add_Bkg_Count; ++i) {
        slot(p.slot(model::Pattern_Slot::Add_Bkg + i), d.grid(0.0, 10.0, 4));
        if (d.coin(0.5) || i > 0)
          p.Add_Bkg_Names[static_cast<std::size_t>(i)] = "bk" + std::to_string(i + 1);
      }
      if (!p.Add_Bkg_Names[0].empty())
        for (int i = 0; i < p.Add_Bkg_Count; ++i)
          p.Add_Bkg_Names[static_cast<std::size_t>(i)] = "bk" + std::to_string(i + 1);
    }
    // This is the form drawn as Nba -2. The test relies on the sign and the count having been
    // split already.
    if (p.Nba_Sign < 0 && p.Nba == 2) p.FWINDOW = d.grid(1.0, 100.0, 2);
    // All 24 slots are filled whichever of the remaining background forms was drawn. For Nba 1 the
    // first four are then drawn again on a finer grid of five decimals.
    if (!(nba >= 2 || nba <= -6)) {
      for (int j = 1; j <= 24; ++j) slot(p.background(j), d.grid(0.001, 100.0, 3));
      if (nba == 1)
        for (int j = 1; j <= 4; ++j) slot(p.background(j), d.grid(0.1, 10.0, 5));
    }
    Weighting_Record& w = rc.Arrays.WGHT(n);
    for (float& x : w.Values) x = d.grid(0.0, 1.0, 4);
    w.Refined = d.coin();
    // Gives gen1.dat to gen3.dat, the files Generated_Folder creates. Allowing more than three
    // patterns in model() would need more files there.
    rc.Data_File[static_cast<std::size_t>(n - 1)] = "gen" + std::to_string(n);
    rc.Data_Ext[static_cast<std::size_t>(n - 1)] = ".dat";
  }

  // The symbols used for each symmetry form.
  std::string symbol_for(int isy) {
    // The forms that spell out their operators use these four groups, which have primitive
    // lattices. The other list adds centred ones. For Isy 2, and for Jbt 1 or -1 with Isy 0,
    // symmetry() replaces the symbol returned here.
    if (isy == 1 || isy == -1 || isy == -2)
      return d.pick<std::string>({"P m m m", "P 1 21/c 1", "P -1", "P 4/m m m"});
    return d.pick<std::string>(
        {"P m m m", "P 21/c", "I 4/m m m", "F m -3 m", "R -3 m", "P 63/m m c", "C m m m", "P 1"});
  }

  void atom_common(Atom_Record& a, int i, int label_length) {
    a.Label = (label_length >= 4 ? "At" : "A") + std::to_string(i);
    for (int k = 1; k <= 3; ++k)
      a.slot_at(k) = {d.grid(0.0, 0.99, 5), d.code(), 0};
    a.slot(model::Atom_Column::Biso) = {d.grid(0.0, 2.0, 5), d.code(), 0};
    a.slot(model::Atom_Column::Occ) = {d.grid(0.0, 1.0, 5), d.code(), 0};
    if (d.coin(0.3)) a.Comment = "# atom " + std::to_string(i);
  }

  // Fills count consecutive slots starting with first: (13, 6) covers 13 to 18 and (19, 14) covers
  // 19 to 32. Each slot is replaced whole, so a run drawn over an earlier one leaves nothing of
  // it.
  void run_of(Atom_Record& a, int first, int count, double lo, double hi, int dec) {
    for (int k = first; k < first + count; ++k)
      a.slot_at(k) = {d.grid(lo, hi, dec), d.code(), 0};
  }

  // Appends one table per call. Nothing set on the atom names its table, so the order of the
  // calls, atom by atom and phase by phase, is what ties the two together.
  void sash_table() {
    Form_Factor_Table_Record t;
    t.Key = d.coin() ? "ylmp" : "klj";
    t.N = d.in(0, 3);
    // Zero entries is a valid draw and leaves a table with its matrix alone. The third index is
    // drawn for "ylmp" and is 0 for "klj".
    for (int j = 0; j < t.N; ++j)
      t.Index[static_cast<std::size_t>(j)] = {d.in(0, 4), d.in(0, 4),
                                              t.Key == "ylmp" ? d.in(0, 4) : 0};
    t.Matrix = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    // One element off the diagonal makes the matrix differ from the identity in nearly every draw,
    // so that losing it in the round trip would show.
    t.Matrix[1] = d.grid(-0.5, 0.5, 4);
    m.Form_Factor_Tables.push_back(t);
  }

  // Appended in atom order like the form factor tables. A frame given by atoms keeps its text with
  // a zero angle and the axis 0 0 1; otherwise the angle and the axis are drawn, the third
  // component staying 1 so that the axis cannot be a null vector.
  void local_frame(int exponents) {
    Local_Frame_Record f;
    f.By_Atoms = d.coin();
    if (f.By_Atoms) f.Frame_Text = "  1  2 O1 Co Co Co";
    f.Angle = f.By_Atoms ? 0.0f : d.grid(-90.0, 90.0, 4);
    f.Axis = f.By_Atoms ? Vec3F{0.0f, 0.0f, 1.0f} : Vec3F{d.grid(-1, 1, 4), d.grid(-1, 1, 4), 1.0f};
    for (int i = 0; i < exponents; ++i) f.Exponents[static_cast<std::size_t>(i)] = d.in(0, 6);
    m.Local_Frames.push_back(f);
  }

  void atoms(int k, Phase_Record& ph) {
    const int jbt = std::abs(ph.Jbt);
    // The atoms of all phases lie in one array, numbered from 1. If phase 1 has two atoms and
    // phase 2 three, phase 2 starts at atom 3 and the array grows to 5. This needs the phases
    // drawn in ascending order with Nat already set. The resize can move the array, so references
    // to atoms are taken after it.
    const int first = m.atoms_before(k) + 1;
    m.Atoms.resize(static_cast<std::size_t>(first - 1 + ph.Nat));
    bool group_open = false;
    for (int i = 0; i < ph.Nat; ++i) {
      Atom_Record& a = m.atom(first + i);
      if (jbt == 0 || jbt == 2 || jbt == 6) {
        atom_common(a, i + 1, 6);
        a.Typ = d.pick<std::string>({"FE", "O", "CU", "SASH"});
        a.N_t = d.pick<int>({0, 0, 2, -2, 4, -4, 5, -5});
        a.Spc = d.in(0, 3);
        if (a.N_t == 2 || a.N_t == 5) run_of(a, 13, 6, 0.0, 0.05, 5);
        if (std::abs(a.N_t) == 4 || std::abs(a.N_t) == 5) {
          run_of(a, 19, 14, -5.0, 5.0, 4);
          if (a.Typ == "SASH") sash_table();
        }
      } else if (jbt == 15) {
        atom_common(a, i + 1, 4);
        a.Typ = "MFE3";
        a.Mag = d.in(0, 1);
        a.Vek = d.in(0, ph.Nvk);
        a.N_t = d.in(0, 5);
        a.Nki = d.in(0, 2);
        if (a.N_t == 4 || a.N_t == 5) a.Nki = 0;  // an object atom carries no waves
        if (a.N_t == 2 || a.N_t == 5) run_of(a, 13, 6, 0.0, 0.05, 5);
        if (a.N_t == 4 || a.N_t == 5) run_of(a, 19, 14, -5.0, 5.0, 5);
        if (a.N_t == 1 || a.N_t == 3) run_of(a, 6, 7, -5.0, 5.0, 5);
        // Wave j takes seven slots from 7 j + 12: 19 to 25 for the first, 26 to 32 for the second.
        // These are the slots an object atom fills with its 14 coefficients, so an atom cannot
        // have both.
        for (int j = 1; j <= a.Nki; ++j) {
          run_of(a, 7 * j + 12, 7, -2.0, 2.0, 5);
          a.Dep[static_cast<std::size_t>(j - 1)] = d.in(0, 1);
          a.Dvek[static_cast<std::size_t>(j - 1)] = d.in(0, ph.Nvk);
        }
      } else if (jbt == 10) {
        atom_common(a, i + 1, 4);
        a.Typ =
            d.pick<std::string>({"MCO2", "MULT", "DIPO", "QUAD", "HXAP", "DISP", "SASH", "OTHR"});
        a.Mag = d.in(0, 1);
        a.Vek = ph.Nvk > 0 ? d.in(0, ph.Nvk) : 0;
        a.N_t = d.pick<int>({0, 1, 2, 3, 4, 5, -5});
        a.Spc = 0;
        if (a.N_t == 1 || a.N_t == 3) run_of(a, 6, 7, -5.0, 5.0, 5);
        if (a.N_t == 2 || a.N_t == 3 || a.N_t == 5) run_of(a, 13, 6, 0.0, 0.05, 5);
        if (a.N_t == 4 || a.N_t == 5 || a.N_t == -5) {
          // The last slot used by each type, counted from 19. MULT therefore fills 32 slots (19 to
          // 50), HXAP 15, QUAD 11, DISP 10 and the others 14. The companion records drawn next
          // must go with the same types.
          const int last = a.Typ == "MULT"   ? 50
                           : a.Typ == "HXAP" ? 33
                           : a.Typ == "QUAD" ? 29
                           : a.Typ == "DISP" ? 28
                                             : 32;
          run_of(a, 19, last - 18, -5.0, 5.0, 5);
          if (a.Typ == "SASH") sash_table();
          if (a.Typ == "MULT") local_frame(6);
          if (a.Typ == "DIPO" || a.Typ == "QUAD" || a.Typ == "HXAP") local_frame(2);
          if (a.Typ == "DISP") local_frame(3);
        }
      } else if (jbt == 4) {
        // A free atom, a group's first atom, or a further atom of the group.
        const int kind = !group_open || d.coin(0.3) ? (d.coin(0.3) ? 0 : 1) : 2;
        a.Typ = "C";
        if (kind == 0) {
          a.Label = "O";
          for (int c = 1; c <= 5; ++c)
            a.slot_at(c) = {d.grid(0.0, 0.99, 5), d.code(), 0};
          a.N_t = d.pick<int>({0, 2, 4, 5});
          // The slot Rx repeats N_t as a real for a free atom; for the atoms of a group the same
          // slot takes other values.
          a.P(model::Atom_Column::Rx) = static_cast<float>(a.N_t);
          if (a.N_t == 2 || a.N_t == 5) run_of(a, 13, 6, 0.0, 0.05, 5);
          if (a.N_t >= 4) run_of(a, 19, 14, -5.0, 5.0, 4);
        } else if (kind == 1) {
          a.Label = "C1";
          group_open = true;
          a.Vek = d.in(0, 1);  // DEG
          a.Mag = d.in(0, 3);  // KIND
          const bool deg = a.Vek > 0;
          for (int c = 1; c <= 16; ++c) {
            // With DEG set some slots hold angles, drawn from 0 to 90 with three decimals instead
            // of 0 to 0.99 with five. Slots 7, 8, 15 and 16 always do, slot 10 unless KIND is 1,
            // slot 11 for KIND 0 or 3. So KIND 2 widens 10 but not 11. Slot 16 gets no code.
            const bool wide =
                deg && (c == 7 || c == 8 || c == 15 || c == 16 || (c == 10 && a.Mag != 1) ||
                        (c == 11 && (a.Mag == 0 || a.Mag == 3)));
            a.slot_at(c) = {
                wide ? d.grid(0.0, 90.0, 3) : d.grid(0.0, 0.99, 5), c <= 15 ? d.code() : 0.0f, 0};
          }
          a.P(model::Atom_Column::Rx) = d.grid(0.0, 3.0, 5);
        } else {
          a.Label = "C" + std::to_string(d.in(2, 5));
          // Looks back for the nearest "C1" of this phase, whose DEG and KIND the further atom
          // shares. The pointer cannot stay null: this branch needs group_open, which is set where
          // an atom gets that label. Free atoms ("O") and further ones (C2 to C5) do not match and
          // are passed over.
          const Atom_Record* head = nullptr;
          for (int b = first + i - 1; b >= first; --b)
            if (m.atom(b).Label == "C1") {
              head = &m.atom(b);
              break;
            }
          a.Vek = head->Vek;
          a.Mag = head->Mag;
          for (int c = 1; c <= 5; ++c)
            a.slot_at(c) = {d.grid(0.0, 0.99, 5), d.code(), 0};
          for (int k = 0; k < 3; ++k) a.P(model::Atom_Column::Rx + k) = static_cast<float>(d.in(0, 3));
          const bool deg = a.Vek > 0;
          for (int c = 9; c <= 11; ++c) {
            // The same rule for degrees as for the group's first atom, for the two slots among 9
            // to 11 that it concerns. Change both together.
            const bool wide =
                deg && ((c == 10 && a.Mag != 1) || (c == 11 && (a.Mag == 0 || a.Mag == 3)));
            a.slot_at(c) = {
                wide ? d.grid(0.0, 90.0, 3) : d.grid(0.0, 0.99, 5), d.code(), 0};
          }
        }
        a.Spc = d.in(0, 3);
      } else {
        // Four rows.
        atom_common(a, i + 1, 4);
        a.Typ = "MFE3";
        a.Mag = d.in(0, 1);
        a.Vek = ph.Nvk > 0 ? d.in(0, ph.Nvk) : 0;
        a.N_t = 1;
        a.P(model::Atom_Column::Biso) = d.grid(0.0, 2.0, 5);
        for (int c = 6; c <= 15; ++c) {
          a.slot_at(c) = {
              c == 12 ? d.grid(-1.0, 1.0, 5) : d.grid(-5.0, 5.0, 3), d.code(), 0};
          // With basis functions only C1..C(N_Bas) may be refined.
          const int coefficient = c < 12 ? c - 5 : c - 6;
          if (ph.Isy == -2 && c != 12 && coefficient > ph.N_Bas) a.slot_at(c).code = 0.0f;
        }
      }
    }
  }

  void modes(Phase_Record& ph) {
    ph.NV = d.in(1, 2);
    for (int b = 1; b <= ph.NV; ++b)
      ph.Mode_Vectors.push_back({b,
                                 "A1",
                                 "GM4-",
                                 d.grid(0.0, 1.0, 6),
                                 {d.grid(-1, 1, 6), d.grid(-1, 1, 6), d.grid(-1, 1, 6)}});
    ph.NA = d.in(1, 4);
    ph.Furth = ph.NA;
    std::vector<int> flags(830, 0);
    // One form is chosen for all amplitudes: all 1, a mixture of 0 and 1, a mixture of -1, 0 and
    // 1, or all 2.
    const int form = d.in(0, 3);
    for (int j = 0; j < ph.NA; ++j)
      flags[static_cast<std::size_t>(j)] = form == 0   ? 1
                                           : form == 1 ? d.in(0, 1)
                                           : form == 2 ? d.in(-1, 1)
                                                       : 2;
    // The mixed forms can come out as all zeros; the first flag is then set so that at least one
    // amplitude is active.
    if (std::all_of(flags.begin(), flags.end(), [](int x) { return x == 0; })) flags[0] = 1;
    ph.Amplitude_Flags = flags;
    ph.Max_Amplitude_Given = d.coin();
    ph.Max_Amplitude = d.grid(0.5, 3.0, 4);
    for (int j = 1; j <= ph.NA; ++j)
      ph.Amplitudes.push_back(
          {"A" + std::to_string(j) + "_GM4-", {d.grid(-1.0, 1.0, 6), d.code(), 0}});
    // Furth equals NA here, so both members come to the same number: with three amplitudes, two
    // above the first Further slot.
    ph.Further_Base = ph.NA + model::Slot_Number(model::Phase_Slot::Further) - 1;
    ph.Further_Slot_End = model::Slot_Number(model::Phase_Slot::Further) - 1 + ph.Furth;
  }

  // Draws the values of phase k in pattern n, for contributing patterns only. Integrated data and
  // powder data fill different sets of slots. It reads Irf, Nsp_Ref and N_Domains, so
  // phase_patterns must have settled them first.
  void profile(int k, int n, Phase_Record& ph) {
    Phase_Pattern_Record& pp = m.phase_pattern(k, n);
    const Pattern_Record& p = m.pattern(n);
    const bool sx = std::abs(pp.Irf) == 4 || m.Cry == 4;
    if (sx) {
      for (const int s : model::Integrated_Scale_Numbers) slot(pp.slot_at(s), d.grid(0.1, 0.9, 4));
      for (int k = 0; k < 7; ++k) slot(pp.slot(model::Phase_Slot::Ext1 + k), d.grid(0.1, 0.9, 4));
      for (int k = 0; k < 5; ++k) slot(pp.slot(model::Phase_Slot::X_Lambda2 + k), d.grid(0.0, 1.0, 5));
      // The number of scale factors is drawn only for a phase without domains, which is why
      // N_Domains must have its final value by now.
      if (ph.N_Domains == 0) pp.Num_ScaleFact = d.in(0, 8);
      ph.Ext_Model = d.in(1, 3);
    } else {
      slot(pp.slot(model::Phase_Slot::Scale), d.grid(0.1, 9.9999, 4));
      slot(pp.slot(model::Phase_Slot::Bov), d.grid(-1.0, 1.0, p.Uni == 1 ? 4 : 5));
      slot(pp.slot(model::Phase_Slot::Shape1), d.grid(0.01, 1.0, p.Uni == 1 ? 4 : 5));
      using S = model::Phase_Slot;
      // The 15 strain coefficients and LorStr after them.
      for (int k = 0; k < 16; ++k) slot(pp.slot(S::Strain + k), d.grid(-1.0, 1.0, 4));
      for (const S s : {S::U, S::V, S::W, S::X, S::Y, S::GauSiz}) slot(pp.slot(s), d.grid(0.001, 1.0, 3));
      for (int k = 0; k < 9; ++k) slot(pp.slot(S::Size + k), d.grid(0.001, 1.0, 3));
      for (int k = 0; k < 5; ++k) slot(pp.slot(S::Ur + k), d.grid(0.0, 1.0, 3));
      for (const S s : {S::Pref1, S::Pref2, S::Asy1, S::Asy2, S::Asy3, S::Asy4, S::S_L, S::D_L})
        slot(pp.slot(s), d.grid(0.1, 1.0, 5));
      for (int k = 0; k < 4; ++k) slot(pp.slot(S::Alph0t + k), d.grid(0.0, 1.0, 6));
      for (int k = 0; k < 3; ++k) slot(pp.slot(S::Zero_ph + k), d.grid(-0.1, 0.1, 6));
      // The code member of these three slots takes a real from 0 to 0.9 with six decimals, not a
      // codeword from d.code().
      for (int k = 0; k < 3; ++k) pp.slot(S::U2 + k) = {d.grid(0.0, 0.1, 6), d.grid(0.0, 0.9, 6), 0};
      for (int k = 0; k < 3; ++k) slot(pp.slot(S::Shift1 + k), d.grid(-1.0, 1.0, 5));
      for (int k = 0; k < 17; ++k) slot(pp.slot(S::Shf + k), d.grid(-1.0, 1.0, 5));
      if (p.Nor == 2 || p.Nor == 3) {
        pp.naxes = d.in(1, 2);
        pp.N_Int_steps = d.in(1, 30);
        for (int i = 1; i <= pp.naxes; ++i) {
          // The third component is fixed at 1 so that the axis has a length. Axis i owns two
          // neighbouring slots, its value at offset 2 (i - 1) and the second one right after:
          // offsets 0 and 1 for the first axis, 2 and 3 for the second.
          pp.PO_Axes.push_back({{static_cast<float>(d.in(0, 1)), 0.0f, 1.0f, 0.0f}});
          slot(pp.slot(model::Phase_Slot::PO_Axes + 2 * (i - 1)), d.grid(0.5, 1.5, 4));
          slot(pp.slot(model::Phase_Slot::PO_Axes + (2 * (i - 1) + 1)), d.grid(0.1, 1.0, 4));
        }
      }
    }
    // The cell is drawn without regard to the space group, so a tetragonal symbol may come with
    // three different edges. Only the text round trip is tested, not the crystallography.
    const std::array<float, 6> cell = {d.grid(3.0, 12.0, 6),   d.grid(3.0, 12.0, 6),
                                       d.grid(3.0, 12.0, 6),   90.0f,
                                       d.grid(90.0, 110.0, 6), 90.0f};
    pp.Phase_Cell = cell;
    // Only the codes go to the slots; the cell's values were put in Phase_Cell.
    for (int i = 0; i < 6; ++i) pp.slot(model::Phase_Slot::Cell_A + i).code = d.code();
    if (ph.Furth > 0 && std::abs(ph.Jbt) == 4)
      for (int i = 1; i <= ph.Furth; ++i) slot(pp.slot(model::Phase_Slot::Further + (i - 1)), d.grid(-1.0, 1.0, 6));
    if (pp.Nsp_Ref > 0) {
      for (int r = 1; r <= pp.Nsp_Ref; ++r) {
        pp.Special.push_back({d.in(-3, 3), d.in(-3, 3), d.in(0, 3), 0});
        for (int t = 0; t < model::Special_Term_Count; ++t)
          slot(pp.special(m.special_first(k, n, r), static_cast<model::Special_Term>(t)), d.grid(0.1, 0.9, 3));
      }
    }
  }

  // The kind of the phase: Jbt, counts, models and the More line.
  void phase_kind(int k, Phase_Record& ph) {
    ph.Name = "Phase " + std::to_string(k);
    std::vector<int> jbts = {0, 0, 2, -2, 3, 4, 1, -1, 5, 10, -10, 15, -15};
    // Jbt 6 is offered to the first phase alone, and the next line takes it away again when Cry is
    // not 0.
    if (k == 1) jbts.push_back(6);
    if (m.Cry != 0) jbts = {0, 0, 1, 10};
    ph.Jbt = d.pick(jbts);
    const int jbt = std::abs(ph.Jbt);
    const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15;
    ph.Nat = jbt == 3 ? 0 : (jbt == 2 ? d.in(0, 1) : d.in(1, 3));
    // Isy is drawn freely and then corrected, so the corrections below must stay after it. Jbt 2,
    // 3, 4 and 6 take the plain symbol; Jbt -1 turns positive with basis functions; Jbt 15 has the
    // forms 2 and -2 replaced by 1 and -1.
    ph.Isy = magnetic ? d.pick<int>({0, 1, -1, 2, -2}) : d.pick<int>({0, 0, 1, -1});
    if (jbt == 6 || jbt == 4 || jbt == 2 || jbt == 3) ph.Isy = 0;
    if (ph.Isy == -2 && ph.Jbt == -1) ph.Jbt = 1;
    if (jbt == 15 && ph.Isy == 2) ph.Isy = 1;
    if (jbt == 15 && ph.Isy == -2) ph.Isy = -1;
    ph.Str = d.pick<int>({0, 0, 1, -1, 2, 3, 4});
    ph.Strain_Model = ph.Str == 0 ? d.pick<int>({0, 0, 7, 9})
                                  : d.pick<int>({0, 1, 2, -2, 3, 4, 6, 8, 13, 14, -1});
    // Strain model -1 is not combined with Str 4 and is replaced by 5.
    if (ph.Str == 4 && ph.Strain_Model == -1) ph.Strain_Model = 5;
    ph.Size_Model = d.pick<int>({0, 0, 1, -1, -2, -3, 15, 16, 17, -18, 19, 20, 21, 22, 30, 25});
    ph.ATZ = d.grid(0.0, 999.0, 3);
    ph.Nvk = magnetic ? d.in(1, 2) : 0;
    ph.Minus_K = magnetic && d.coin(0.3) ? 'Y' : 'N';
    ph.More = d.coin(0.5) ? 1 : 0;
    if (ph.More) {
      ph.Jvi = d.in(0, 2);
      ph.Jdi = d.pick<int>({0, 2, -2, 3, 4});
      ph.Hel = magnetic ? d.in(0, 2) : 0;
      ph.Sol = d.in(0, 1);
      ph.Mom = d.in(0, 1);
      ph.Ter = d.in(0, 1);
      ph.N_Domains = d.coin(0.3) ? d.in(1, 9) : 0;
    }
    if (jbt == 4) ph.Furth = d.in(0, 2);
    for (int i = 1; i <= ph.Furth; ++i) ph.Further.push_back({"TLS" + std::to_string(i)});
    // The last slot taken by further parameters: with Furth 2 it is one above the first Further
    // slot, and with none it is one below it, an empty range. For Jbt 6 modes() sets it again.
    ph.Further_Slot_End = model::Slot_Number(model::Phase_Slot::Further) - 1 + (jbt == 4 ? ph.Furth : 0);
  }

  // Soft constraints.
  void soft_constraints(Phase_Record& ph) {
    const int jbt = std::abs(ph.Jbt);
    const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15;
    ph.Dis = ph.Nat > 0 ? d.in(0, 1) : 0;
    for (int i = 0; i < ph.Dis; ++i)
      ph.Distances.push_back({"A1",
                              "A1",
                              d.in(1, 4),
                              {d.grid(-1, 1, 5), 0.0f, 0.0f},
                              d.grid(1.0, 3.0, 5),
                              d.grid(0.01, 0.1, 5),
                              0,
                              0});
    // Phases with Jbt 1 or 5 get restraints on moments, and the others get angles in their place.
    // A phase without atoms has neither distances nor angles.
    const int moments = magnetic && (jbt == 1 || jbt == 5) ? d.in(0, 1) : 0;
    if (jbt == 1 || jbt == 5) {
      ph.Moment_Count = moments;
      for (int i = 0; i < moments; ++i)
        ph.Moments.push_back({"A1", d.grid(0.0, 5.0, 3), d.grid(0.01, 0.5, 5)});
    } else {
      ph.Ang = ph.Nat > 0 ? d.in(0, 1) : 0;
      for (int i = 0; i < ph.Ang; ++i)
        ph.Angles.push_back({"A1",
                             "A1",
                             "A1",
                             1,
                             2,
                             {0.0f, 0.0f, 0.0f},
                             {d.grid(-1, 1, 4), 0.0f, 0.0f},
                             d.grid(60.0, 180.0, 2),
                             d.grid(0.01, 0.5, 2),
                             0,
                             0,
                             0});
    }
  }

  // Commands and magnetic domains.
  void commands_and_domains(int k, Phase_Record& ph) {
    const int jbt = std::abs(ph.Jbt);
    const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15;
    if (d.coin(0.3))
      ph.Commands.push_back(d.pick<std::string>({"EFF_MOMENT", "MAG_MERGE", "SAVE_MAG_STRF"}));
    if (magnetic && k <= 3 && d.coin(0.4)) {
      // Takes the number after the last set given to an earlier phase: if phase 1 has set 1 and
      // phase 2 none, phase 3 gets set 2. This again needs the phases drawn in order. Sets are
      // kept in an array from 0, so set 1 is element 0.
      int set = 1;
      for (int q = 1; q < k; ++q)
        if (m.phase(q).Domain_Set != 0) set = m.phase(q).Domain_Set + 1;
      if (set <= 3) {
        Domain_Set& ds = m.Domain_Sets[static_cast<std::size_t>(set - 1)];
        ph.Domain_Set = set;
        ds.Pairs = d.coin();
        ds.Twin = d.coin();
        const int count = d.in(1, 3);
        for (int i = 0; i < count; ++i) {
          Domain_Entry e;
          e.Population = {d.grid(0.0, 1.0, 5), d.grid(0.0, 1.0, 5)};
          e.Code = {d.code(), d.code()};
          ds.Domains.push_back(e);
          // Each domain adds an entry to the set and a MAGDOM command to the phase, in the same
          // order, so the two lists stay matched. The command ends in zeros; the drawn populations
          // and codes are those of the entry.
          ph.Commands.push_back(std::string("MAGDOM ") + (i % 2 ? "-u,v,-w" : "u,v,w") +
                                (ds.Pairs ? ",1" : "") + ": 0.0 0.0 0.0 0.0");
        }
      }
    }
  }

  // Bond valence and the cell transformation.
  void bond_valence_and_setting(Phase_Record& ph) {
    // Jdi is drawn only with a More line, so bond valence and the cell transformation appear only
    // in phases that have one. The ion lists are filled for the keyword BVS alone, with counts
    // equal to their lengths.
    if (ph.Jdi == 3 || ph.Jdi == 4) {
      ph.BV_Max_Dist = d.grid(1.0, 4.0, 4);
      ph.BV_Max_Angle = d.grid(1.0, 4.0, 4);
      ph.BV_Keyword = d.coin() ? "BVS" : "NOB";
      if (ph.BV_Keyword == "BVS") {
        ph.N_cations = d.in(1, 2);
        ph.N_anions = d.in(1, 2);
        ph.BV_Tolerance = d.grid(0.0, 50.0, 2);
        for (int i = 0; i < ph.N_cations; ++i) ph.Cations.push_back("FE+" + std::to_string(i + 2));
        for (int i = 0; i < ph.N_anions; ++i) ph.Anions.push_back("O-2");
      }
    }
    if (std::abs(ph.Jdi) == 2) {
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          ph.Cell_Transform[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
              d.grid(-2.0, 2.0, 1);
      ph.Origin_Shift = {d.grid(0, 1, 4), d.grid(0, 1, 4), d.grid(0, 1, 4)};
    }
  }

  // Symmetry.
  void symmetry(Phase_Record& ph) {
    const int jbt = std::abs(ph.Jbt);
    const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15;
    ph.Symbol = symbol_for(ph.Isy);
    // k and -k are equivalent in the primitive lattices.
    if (jbt == 1 && ph.Isy == 0) ph.Symbol = d.pick<std::string>({"P m m m", "P 21/c", "P 1"});
    if (ph.Isy == 1) {
      ph.Operators = Operators_Of(ph.Symbol);
      ph.Nsym = static_cast<int>(ph.Operators.size());
      ph.Cen = d.in(1, 2);
      ph.Laue = 3;
      if (magnetic) ph.MagMat = d.in(1, 2);
      if (jbt == 15) ph.DepMat = d.in(0, 1);
      for (Phase_Operator& op : ph.Operators) {
        for (int i = 0; i < ph.MagMat; ++i) {
          // The magnetic matrix is the operator's own rotation or its negative, so every code
          // refers to a reference rotation.
          op.Mag_Codes.push_back(d.coin() ? op.Rot_Code : -op.Rot_Code);
          op.Mag_Phases.push_back(d.grid(0.0, 0.5, 6));
        }
        for (int i = 0; i < ph.DepMat; ++i) {
          op.Dep_Codes.push_back(op.Rot_Code);
          op.Dep_Phases.push_back(0.0f);
        }
      }
    } else if (ph.Isy == 2) {
      // The reader takes no k as equivalent to -k in the lattice "X".
      ph.Symbol = d.coin() || jbt == 1 ? "P m m m" : "X 1";
      if (ph.Symbol == "X 1")
        ph.Centring = {{{0, 0, 0}, 1.0f}, {{0.5f, 0.5f, 0.0f}, d.coin() ? 1.0f : -1.0f}};
      ph.Cen = 1;
      ph.Laue = 3;
      for (const char* t : {"x,y,z,+1", "-x,-y,z,-1"})
        ph.Symmetry_Lines.push_back(std::string("SHUB ") + t);
    } else if (ph.Isy == -1) {
      ph.Cen = 1;
      ph.Laue = 1;
      ph.MagMat = magnetic ? 1 : 0;
      if (jbt == 15) ph.DepMat = 1;
      // Each SYMM line is followed by its DSYM lines and then its MSYM lines, as many as DepMat
      // and MagMat say. Their counts and the lines must change together.
      for (const char* t : {"x,y,z", "-x,-y,-z"}) {
        ph.Symmetry_Lines.push_back(std::string("SYMM ") + t);
        for (int i = 0; i < ph.DepMat; ++i) ph.Symmetry_Lines.push_back("DSYM u,v,w,0.0");
        for (int i = 0; i < ph.MagMat; ++i)
          ph.Symmetry_Lines.push_back(d.coin() ? "MSYM u,v,w,0.0" : "MSYM -u,-v,-w,0.5");
      }
    } else if (ph.Isy == -2) {
      ph.Cen = 1;
      ph.Laue = 1;
      ph.Ireps = d.coin() ? 1 : -1;
      ph.N_Bas = d.in(1, 2);
      for (int i = 0; i < ph.N_Bas; ++i) ph.Basis_Imag_Flags.push_back(d.in(0, 1));
      for (const char* t : {"x,y,z", "-x,-y,-z"}) {
        ph.Symmetry_Lines.push_back(std::string("SYMM ") + t);
        // A positive Ireps gives each operator a BASR line only, a negative one adds a BASI line.
        // Each line holds three whole numbers per basis function, so six for N_Bas 2.
        for (int kind = 0; kind < (ph.Ireps < 0 ? 2 : 1); ++kind) {
          std::string b = kind == 0 ? "BASR" : "BASI";
          for (int i = 0; i < 3 * ph.N_Bas; ++i) b += " " + std::to_string(d.in(-1, 1));
          ph.Symmetry_Lines.push_back(b);
        }
      }
    } else if ((jbt == 10 || jbt == 15) && d.coin(0.5)) {
      ph.Mag_Symmetry_Below = true;
      orbelin::symmetry::Spg_Record spg;
      orbelin::symmetry::Set_SpaceGroup(ph.Symbol, spg);
      // One sign for each operator, and one more when the group has a centre code other than 1; a
      // code of 0 counts as 1. Four operators with centre code 2 thus need five signs. The symbol
      // must be final before this.
      const int count = std::max(spg.Centre_Code, 1) != 1 ? spg.Num_Ops + 1 : spg.Num_Ops;
      for (int i = 0; i < count; ++i) ph.Time_Reversal.push_back(d.coin() ? 1 : -1);
    }
  }

  // Propagation vectors: k equivalent to -k unless the chirality lines follow.
  void propagation_vectors(Phase_Record& ph) {
    const int jbt = std::abs(ph.Jbt);
    for (int i = 0; i < ph.Nvk; ++i) {
      Propagation_Vector v;
      // With components of 0 or one half, 2k is whole: (0.5, 0, 0.5) doubles to (1, 0, 1), a
      // reciprocal lattice vector, which makes k and -k the same.
      v.K = {0.5f, 0.0f, d.coin() ? 0.5f : 0.0f};
      for (float& c : v.Code) c = d.code();
      ph.Vectors.push_back(v);
    }
    if (jbt == 1 && ph.Nvk >= 1 && (ph.Nvk > 1 || ph.Minus_K == 'Y') && d.coin(0.4)) {
      // The component 0.1 makes k differ from -k, which is what the chirality lines need.
      ph.Vectors[0].K = {0.1f, d.grid(0.0, 0.3, 7), 0.0f};
      ph.Chiral_Flag = -1;
    }
  }

  // The phase in each pattern.
  void phase_patterns(int k, Phase_Record& ph) {
    const int jbt = std::abs(ph.Jbt);
    const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15;
    int contributions = 0;
    for (int n = 1; n <= m.NPATT; ++n) {
      Phase_Pattern_Record& pp = m.phase_pattern(k, n);
      // If no earlier pattern took the phase, the last one must, so every phase contributes
      // somewhere. With one pattern this holds without a draw.
      pp.Contribution = n == m.NPATT && contributions == 0 ? 1 : d.in(0, 1);
      contributions += pp.Contribution;
      pp.Npr = m.pattern(n).Npr;
      // Integrated data on the first of several patterns often, so that
      // powder patterns of the same phase follow it.
      const bool sx_allowed = !magnetic && jbt != 2 && jbt != 3 && jbt != 6 && m.Cry == 0 &&
                              d.coin(n == 1 && m.NPATT > 1 ? 0.5 : 0.15);
      pp.Irf = sx_allowed ? 4
                          : (jbt == 2 ? (m.pattern(n).Job >= 2 ? 2 : d.pick<int>({0, 2}))
                                      : d.pick<int>({0, 1, 2}));
      // Comes after the draw so that it also overrides the magnetic phases, which are not given
      // integrated data when Cry is 0.
      if (m.Cry != 0) pp.Irf = 4;
      pp.Jtyp = m.pattern(n).Job;
      // The compact layout carries these on the phase's More line only.
      const bool carried = !Testing_Compact() || ph.More != 0;
      pp.Nsp_Ref = carried && d.coin(0.2) ? d.in(1, 2) : 0;
      pp.Ph_Shift = carried && d.coin(0.2) ? 1 : 0;
      const int dec = Testing_Compact() ? 1 : 3;
      pp.Pr1 = d.grid(0.0, 1.0, dec);
      pp.Pr2 = d.grid(0.0, 1.0, dec);
      pp.Pr3 = d.grid(0.1, 1.0, dec);
      pp.Brind = d.grid(0.1, 1.0, Testing_Compact() ? 4 : 3);
      pp.Rmua = d.grid(0.1, 1.0, Testing_Compact() ? 4 : 3);
      pp.Rmub = d.grid(0.0, 1.0, Testing_Compact() ? 4 : 3);
      pp.Rmuc = d.grid(0.0, 1.0, Testing_Compact() ? 4 : 3);
      slot(pp.slot(model::Phase_Slot::Shift2), d.grid(0.0, 1.0, 5));
    }
    // Clears the domains when no pattern of the phase has integrated data. This must happen before
    // the profiles are drawn, since profile() reads the count.
    if (ph.N_Domains > 0) {
      // Domains go with integrated data.
      bool any = false;
      for (int n = 1; n <= m.NPATT; ++n) any = any || std::abs(m.phase_pattern(k, n).Irf) == 4;
      if (!any) ph.N_Domains = 0;
    }
  }

  // Shift and size conditions, then the profiles, atoms and modes.
  void conditions_and_profiles(int k, Phase_Record& ph) {
    const int jbt = std::abs(ph.Jbt);
    // The reader clears Sol for a phase with integrated data.
    for (int n = 1; n <= m.NPATT; ++n)
      if (std::abs(m.phase_pattern(k, n).Irf) == 4 || m.Cry == 4) ph.Sol = 0;
    if (ph.Sol == 1)
      ph.ModS = d.pick<int>({0, 1, -1, -2, -3, 101, 102, -102, 103, 104, 106, 108, 113, 114, 100});
    ph.Shift_Axis = {1.0f, 0.0f, d.grid(0, 1, 4), 0.0f};
    ph.Size_Axis = {0.0f, 1.0f, d.grid(0, 1, 4), 0.0f};
    ph.Strain_Axis = {0.0f, 0.0f, 1.0f, 0.0f};
    // Ten conditions of each kind are drawn whatever the models are, then the lists are cut to
    // size. The number of draws therefore does not depend on the models.
    for (int i = 0; i < 10; ++i) {
      Shift_Condition c;
      for (int& x : c.N) x = d.in(-2, 2);
      ph.Shift_Conditions.push_back(c);
      Size_Condition s;
      for (int& x : s.I) x = d.in(0, 2);
      for (float& x : s.R) x = d.grid(0.0, 2.0, 2);
      ph.Size_Conditions.push_back(s);
    }
    // A shift model from -10 to -2 carries as many conditions as its absolute value, so -3 keeps
    // three; any other carries none.
    if (ph.ModS > -2 || ph.ModS < -10)
      ph.Shift_Conditions.clear();
    else
      ph.Shift_Conditions.resize(static_cast<std::size_t>(-ph.ModS));
    // The same for the size model, over -9 to -2: -3 keeps three, while -18 lies outside and keeps
    // none.
    if (ph.Size_Model > -2 || ph.Size_Model < -9)
      ph.Size_Conditions.clear();
    else
      ph.Size_Conditions.resize(static_cast<std::size_t>(-ph.Size_Model));
    for (int n = 1; n <= m.NPATT; ++n) {
      Phase_Pattern_Record& pp = m.phase_pattern(k, n);
      for (std::size_t i = 0; i < ph.Shift_Conditions.size(); ++i)
        slot(pp.slot(model::Phase_Slot::Shf + static_cast<int>(i)), d.grid(-1, 1, 5));
      if (pp.Contribution) profile(k, n, ph);
    }
    if (ph.Nat > 0 || (jbt != 3 && !(jbt == 2 && ph.Nat == 0))) atoms(k, ph);
    if (jbt == 6) modes(ph);
  }

  void phase(int k) {
    // The order of these steps is fixed by what they read. phase_kind sets the Jbt, Isy, Nat and
    // Nvk the others branch on, symmetry sets the N_Bas the atoms need, and phase_patterns sets
    // the Irf, Nsp_Ref and N_Domains the profiles need. Phases with lower numbers must be
    // complete.
    Phase_Record& ph = m.phase(k);
    phase_kind(k, ph);
    soft_constraints(ph);
    commands_and_domains(k, ph);
    bond_valence_and_setting(ph);
    symmetry(ph);
    propagation_vectors(ph);
    phase_patterns(k, ph);
    conditions_and_profiles(k, ph);
  }

  // Set in model() before any phase is drawn; phase_patterns reads it for the decimals of the
  // compact layout and for the values it carries on the More line only.
  bool compact_ = false;
  bool Testing_Compact() const { return compact_; }

  void model() {
    const int cry = d.pick<int>({0, 0, 0, 0, 0, 2, 3, 4});
    const int npatt = cry == 0 ? d.in(1, 3) : 1;
    // The number of patterns is set before the arrays are allocated, and the rest of the model is
    // drawn after the reset so that the reset cannot undo it. Run modes other than Cry 0 have a
    // single pattern.
    m.NPATT = npatt;
    Allocate_Refinement_Arrays(rc);
    Reset_PCR_Model(rc);
    m.Cry = cry;
    compact_ = npatt == 1 && d.coin(0.4);
    m.Single_Pattern_Form = compact_;
    // The writer chooses the compact layout at the end of a run by a title beginning with "COMM",
    // so the title has to agree with compact_. Otherwise values would be drawn on the grid of the
    // wrong layout.
    m.Title = compact_ ? "COMM generated model" : "Generated model";
    m.Current_Global_Chi2 = d.coin(0.8) ? d.grid(1.0, 99.99, 2) : 0.0f;
    m.Nph = m.Cry == 4 ? 1 : d.in(1, 3);
    // Makes room for the phases, so it comes before the first use of m.phase(k).
    model::Size_Phase_Tables(m, m.Nph);
    m.Opt = d.coin();
    m.Aut = d.coin();
    m.NCY = d.in(1, 20);
    m.Eps = d.grid(0.01, 0.5, 2);
    m.R_at = d.grid(0.0, 1.0, 2);
    m.R_an = d.grid(0.0, 1.0, 2);
    m.R_pr = d.grid(0.0, 1.0, 2);
    m.R_gl = d.grid(0.0, 1.0, 2);
    m.Dum = d.in(0, 2);
    m.Ias = d.in(0, 1);
    m.Mat = d.in(0, 1);
    m.Pcr = d.in(1, 2);
    m.Rpa = d.pick<int>({-3, -2, -1, 0, 1, 2});
    m.Sym = d.in(0, 1);
    m.Sho = d.in(0, 1);
    m.NPARAM = d.in(0, 30);
    // Patterns come before phases because the phases read Uni, Npr, Job and Nor from them.
    for (int n = 1; n <= npatt; ++n) pattern(n);
    if (cry == 4) {
      m.pattern(1).Int = true;
      m.pattern(1).Uni = 0;
    }
    // Must follow pattern(), which sets Int to false and draws Ipr.
    if (cry != 0) {
      m.pattern(1).Ipr = 0;
      m.pattern(1).Int = true;
    }
    for (int k = 1; k <= m.Nph; ++k) phase(k);
    // Limits.
    m.Nre = cry == 4 ? 0 : d.in(0, 3);
    for (int j = 1; j <= m.Nre; ++j) {
      // Restraint j takes parameter 2 j or 2 j + 1, so the numbers are distinct and ascending: 2
      // or 3, then 4 or 5, then 6 or 7. The limits and the name are stored under the parameter
      // number q, the other arrays under j.
      const int q = 2 * j + d.in(0, 1);
      rc.Arrays.ILI(j) = q;
      rc.Arrays.VLIM1(q) = d.grid(-1.0, 0.0, 4);
      rc.Arrays.VLIM2(q) = d.grid(0.0, 10.0, 4);
      rc.Arrays.DVX(j) = d.grid(0.001, 1.0, 4);
      rc.Arrays.VX(j) = d.coin(0.3) ? 1.0f : 0.0f;
      rc.Arrays.JPOUT(j) = d.in(0, 1);
      rc.Arrays.NAMPAR(q) = "Par_" + std::to_string(q);
    }
    // The lines of each run mode. They follow the phases because the simulated annealing branch
    // looks at the Isy of phase 1: the switches between real and imaginary parts are drawn only
    // when it uses basis functions.
    if (cry == 2) {
      m.Nconfg = d.in(1, 1000);
      m.Nsolu = d.in(1, 5);
      m.Num_Ref = d.in(1, 100);
      m.Nscalef = d.in(0, 1);
    } else if (cry == 3) {
      m.T_ini = d.grid(0.1, 10.0, 3);
      m.Anneal = d.grid(0.1, 0.99, 3);
      m.Accept = d.grid(0.1, 0.9, 3);
      m.Accept_Negative = d.coin();
      m.NumTemps = d.in(1, 100);
      m.NumThCyc = d.in(1, 100);
      m.InitConf = d.in(0, 1);
      m.Seed_Random = d.coin() ? d.in(1, 99999) : 0;
      m.NCyclM = d.in(1, 100);
      m.Nsolu = d.in(1, 5);
      m.Num_Ref = d.in(1, 100);
      m.Nscalef = d.in(0, 1);
      m.NAlgor = d.in(0, 1);
      m.ISwap = d.in(0, 1);
      m.Var_Real_Imag = m.phase(1).Isy == -2 ? d.in(0, 3) : 0;
      for (int i = 0; i < m.Var_Real_Imag; ++i) m.Real_Imag_Switch.push_back(d.in(0, 1));
    } else if (cry == 4) {
      m.SX_Lambda = d.grid(0.5, 2.0, 4);
      m.pattern(1).itypd = d.in(0, 2);
      m.pattern(1).ipow = d.in(0, 2);
      m.Polarp = d.grid(0.0, 1.0, 5);
      m.Polarm = d.grid(0.0, 1.0, 5);
      m.pattern(1).UB_Given = d.coin();
      for (auto& row : m.pattern(1).UB)
        for (float& x : row) x = d.grid(-0.5, 0.5, 6);
    }
    // Linear restraints.
    m.NLI = d.in(0, 2);
    for (int i = 1; i <= m.NLI; ++i) {
      Linear_Restraint r;
      r.Id = "Res" + std::to_string(i);
      // One to three terms; the coefficient and parameter number of a term share an index, and
      // elements from N on are left as constructed.
      r.N = d.in(1, 3);
      r.Value = d.grid(0.0, 2.0, 6);
      r.Sigma = d.grid(0.001, 0.1, 6);
      for (int t = 0; t < r.N; ++t) {
        r.Coeff[static_cast<std::size_t>(t)] = d.grid(-2.0, 2.0, 4);
        r.Param[static_cast<std::size_t>(t)] = d.in(1, 20);
      }
      m.Restraints.push_back(r);
    }
    m.Pattern_To_Plot = d.in(1, npatt);
    // The two ranges do not overlap, so the plot's lower limit lies below its upper one.
    m.pattern(m.Pattern_To_Plot).Plot_2Th1 = d.grid(1.0, 50.0, 3);
    m.pattern(m.Pattern_To_Plot).Plot_2Th2 = d.grid(60.0, 150.0, 3);
  }
};

// A folder holding the files the generated models name.
struct Generated_Folder {
  run::testing::Scratch_Folder folder;
  Generated_Folder() {
    for (const char* name : {"gen1.dat", "gen2.dat", "gen3.dat"}) folder.write(name, "");
    folder.write("sa_spr.spr", testing::Read_Text(testing::Testdata("sa_spr.spr")));
  }
};

// The drawn model is only a source of text and is never compared itself: the comparison starts
// from what the reader makes of F. A drawn value that the chosen layout does not write therefore
// does no harm.
TEST(Generated_Models, ReadBackToTheSameModel) {
  Generated_Folder g;
  for (unsigned seed = 1; seed <= 150; ++seed) {
    Reader_Context gen(g.folder.folder());
    gen.rc.Code = "gen";
    Generator generator(seed, gen.rc);
    generator.model();
    const std::string f = Write_PCR_Text(gen.rc);
    // Gives a context the code and the first data file's name before reading. The round trip gets
    // the same function for its second context, so that both readings start alike and a difference
    // can come only from the text.
    auto settle = [&](Reader_Context& c) {
      c.rc.Code = "gen";
      c.rc.Data_File[0] = "gen1";
      c.rc.Data_Ext[0] = ".dat";
    };
    Reader_Context first(g.folder.folder());
    settle(first);
    Read_PCR_Text(first.rc, f);
    // A file the reader refuses ends the test at once, as there is no model to go on with; the
    // message carries the seed and the text needed to repeat it.
    ASSERT_EQ(first.code(), 0) << "seed " << seed << "\n" << first.messages() << f;
    // Every line written holds the values of its layout.
    EXPECT_EQ(first.out.str().find(" => Warning: file"), std::string::npos) << "seed " << seed << "\n"
                                                                            << first.out.str() << f;
    // Writes and reads the model again. Equal texts alone would not show a value that both
    // writings lose, so the models are compared too; differences holds what the normalisations of
    // the writing do not explain.
    const testing::Round_Trip r = testing::Run_Round_Trip(first, settle);
    ASSERT_EQ(r.read2, 0) << "seed " << seed << "\n" << r.messages2 << r.t1;
    EXPECT_EQ(r.t2, r.t1) << "seed " << seed;
    EXPECT_TRUE(r.differences.empty()) << "seed " << seed << "\n"
                                       << r.differences << "explained:\n"
                                       << r.explained << r.t1;
    // Failed expectations do not end the loop by themselves. Stopping here keeps the output to the
    // first failing seed and its file.
    if (HasFailure()) break;
  }
}

// The pattern and phase operations on generated models: what stays keeps
// its fields under its new numbers, the work arrays' columns move whole, and
// a copy taken away again gives the model back.
TEST(Generated_Models, PatternAndPhaseEditsKeepWhatStays) {
  Generated_Folder g;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    // Adds the seed to every failure reported from inside Check_Every_Edit, which is not told it.
    SCOPED_TRACE("seed " + std::to_string(seed));
    Reader_Context gen(g.folder.folder());
    gen.rc.Code = "gen";
    Generator generator(seed, gen.rc);
    generator.model();
    const std::string f = Write_PCR_Text(gen.rc);
    Reader_Context first(g.folder.folder());
    first.rc.Code = "gen";
    first.rc.Data_File[0] = "gen1";
    first.rc.Data_Ext[0] = ".dat";
    // The edits are tried on a model that came through the reader, not on the drawn one, so its
    // fields are in the state the reader leaves them in.
    Read_PCR_Text(first.rc, f);
    ASSERT_EQ(first.code(), 0) << first.messages() << f;
    testing::Check_Every_Edit(first.rc);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace engine::control
