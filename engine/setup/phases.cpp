// The phase loop of the set-up: for every phase its banner and per-pattern
// model lines, its symmetry, its atoms with composition and density, the
// input fixes of its profile parameters, the Laue-class line and cell
// matrices, and per pattern its reflection list and scattering coefficients;
// then the second decoding of the codewords.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/data/intensity_lists.h"
#include "engine/data/reflection_lists.h"
#include "engine/intensities/integrated_lsq.h"
#include "engine/intensities/laue.h"
#include "engine/intensities/laue_reader.h"
#include "engine/refine/codewords.h"
#include "engine/rigid_bodies/groups.h"
#include "engine/model/flag_codes.h"
#include "engine/run/index.h"
#include "engine/setup/setup.h"
#include "engine/setup/setup_internal.h"
#include "engine/structure_factors/species.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/axial_asymmetry.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/element_symbols.h"
#include "orbelin/symmetry/group_report.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/symmetry/reference_rotations_data.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"

namespace engine::setup {

using detail::both;
using detail::bothf;
using detail::contributes;
using detail::listing;
using detail::Combined_Atom_Listing;
using detail::Magnetic_Domain_Header;
using detail::Magnetic_Atom_Listing;
using detail::Magnetic_Phase_Listed;
using detail::Multiple_Cell_Matrix;
using detail::put;
using detail::putf;
using detail::stop;
using detail::summary;
using orbelin::text::Edit_Value;
using orbelin::text::Write_Formatted;
using model::Atom_Record;
using model::Phase_Record;
using run::Run_Context;

namespace {

using run::U;

// Lengthens only: a text already at or beyond the width comes back whole, so a caller that needs
// an exact column cuts it as well, as Phase_Header does with the phase name. padded("Fe", 4) gives
// "Fe" and two blanks.
std::string padded(std::string s, std::size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

// The stream of an open channel, or a sink.
std::ostream& stream_of(Run_Context& rc, int channel) {
  // The function returns a reference, so the fallback stream has to outlive the call; static
  // storage gives that, and one sink per thread keeps threads from writing into each other's.
  static thread_local std::ostringstream sink;
  if (std::fstream* s = run::Channel_Stream(rc, channel)) return *s;
  // Emptied on each fallback, so text sent to a closed channel is dropped at the next request and
  // does not pile up over the phases.
  sink.str({});
  return sink;
}

// The comments on a conical magnetic structure (|Jbt| 5).
void Conical_Structure_Comments(Run_Context& rc, int k) {
  putf(rc, listing, "(A,I3)", {" ==> Comments on Magnetic Refinement of phase:", k});
  for (const char* t :
       {"    Magnetic structure factor calculated for a conical", "    structure following the reference:", " ",
        "    T. Nagamiya, Solid State Physics 20, 305 (1967)", " ",
        "  -> P6 is the magnetic moment of the atom (in Bohr magnetons)",
        "  -> P7 is the half-angle cone of the atom (degrees)", "  -> P8 is the magnetic phase of the atom ",
        "  -> P9    of the first atom correspond to Phi", "  -> P10   of the first atom correspond to Theta",
        "  (Phi,Theta) are the spherical angles(degrees) of the cone axis", " ",
        "   It is recommended to generate the reflections using L-1 as ",
        "   Space group symbol and use for conical structures the value",
        "   IRF=0 (Generates satellites+ fundamentals). For a pure helix",
        "   IFR=-1 (only satellites are generated)",
        "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)", " ", ""})
    put(rc, listing, t);
}

// The lines that announce the phase's model in pattern p, each test on its
// own and in this order.
void Model_Lines(Run_Context& rc, int k, int p) {
  // Taken as a non-const reference because this routine also changes the phase: Str is cleared
  // below for integrated intensities.
  Phase_Record& ph = rc.Model.phase(k);
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(k, p);
  const int jbt = ph.Jbt;
  // The listing line stands under the phase's banner and needs no number; the summary has no such
  // banner here, so its line carries k.
  auto both_with_phase = [&](const char* listed, const std::string& summed) {
    put(rc, listing, listed);
    putf(rc, summary, "(A,I2)", {summed, k});
  };
  // Either sign of the Integrated code counts. Str belongs to the phase and not to the pattern, so
  // a single contributing pattern with integrated intensities clears it for the whole phase.
  if (std::abs(pp.Irf) == model::irf::Integrated) {
    ph.Str = 0;
    bothf(rc, "(A,I2)",
          {" => Integrated intensities or Flipping Ratios as observations for phase: ", k});
    if (pp.Irf == model::irf::Integrated_Stored) both(rc, "    Partial Structure Factors, Fp=A+iB, read from file");
  }
  if (jbt == model::jbt::Nuclear) both_with_phase(" => Crystal Structure Refinement", " => Crystal Structure Refinement for phase:");
  // Layer_Kind is 1, 2 or 3 for the axes a, b, c, and other values mean no layers; 2 takes
  // axis[1], "b: y". The text only announces the change: the coordinates are divided later, in
  // Phase_Atoms.
  if (ph.Layer_Kind >= 1 && ph.Layer_Kind <= 3) {
    static constexpr const char* axis[3] = {"a: x", "b: y", "c: z"};
    const std::string text = std::string(" => Layered structure along ") + axis[ph.Layer_Kind - 1] +
                             "-coordinates in Angstroms trasformed to fractional ";
    put(rc, listing, text);
    putf(rc, summary, "(A,A,I2)", {text, "for phase:", k});
  }
  // Rigid_Body is matched on the size of Jbt, while the Nuclear test above compares the signed
  // value. Keep that difference when a test is moved, since the sign of Jbt selects variants of a
  // model.
  if (std::abs(jbt) == model::jbt::Rigid_Body) {
    both_with_phase(" => Structural model: Rigid-Body refinement", " => Rigid-Body refinement for phase:");
    putf(rc, listing, "(/,/,A,I2)", {" ==>  Rigid Body constraints for phase ", k});
    putf(rc, listing, "(A,/,5X,A,/,A,/,A,/)",
         {" => Rigid groups are placed by their centre (Xo,Yo,Zo) and orientation angles (Theta,Phi,Chi)",
          "and their atoms by spherical, Cartesian or Z-matrix internal coordinates;",
          " => TLS: T (translations), L (librations) and S (screw correlations) tensors give the",
          "    anisotropic displacement factors of the atoms of each group"});
  }
  if (std::abs(jbt) == model::jbt::Symmetry_Modes)
    both_with_phase(" => Structural model: Structure refinement in terms of amplitudes of symmetry modes",
                    " => Structure refinement in terms of amplitudes of symmetry modes for phase:");
  if (jbt == model::jbt::Magnetic) both_with_phase(" => Magnetic Structure Refinement", " => Magnetic Structure Refinement for phase:");
  // A signed comparison again: Magnetic and Magnetic_Spherical have texts of their own here, so
  // taking the absolute value of jbt in these two tests would mix them.
  if (jbt == model::jbt::Magnetic_Spherical) {
    put(rc, listing, " => Magnetic Structure Refinement (Spherical)");
    putf(rc, summary, "(A,A,I2)", {" => Magnetic Structure Refinement (Spherical)", " for phase:", k});
  }
  // The sign of Jbt chooses between the plain and the spherical text, and both cases share it. A
  // modulated phase gets one more line ahead of it, in the listing alone.
  if (std::abs(jbt) == model::jbt::Nuclear_Magnetic || std::abs(jbt) == model::jbt::Modulated) {
    if (std::abs(jbt) == model::jbt::Modulated) put(rc, listing, " => Modulated structure description");
    const char* t = jbt >= 0 ? " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement"
                             : " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement";
    put(rc, listing, t);
    putf(rc, summary, "(A,A,I2)", {t, " for phase:", k});
  }
  // Hel is independent of the Jbt tests, so these lines come in addition to the model line above.
  // Values other than 1 and 2 print nothing.
  if (ph.Hel == 1) {
    put(rc, listing, " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0");
    put(rc, listing, "    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )");
    putf(rc, summary, "(A,I2)", {" => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0", k});
  } else if (ph.Hel == 2) {
    for (const char* t :
         {" => Multi Helical structure described in real space",
          "    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be refined "
          "simultaneously)",
          "    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}",
          "    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame "
          "(u,v,w)",
          "    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix"})
      put(rc, listing, t);
    putf(rc, summary, "(A,I2)",
         {" => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase ",
          k});
  }
  if (std::abs(jbt) == model::jbt::Cone) {
    both_with_phase(" => Magnetic model provided by user", " => Magnetic model provided by user for phase:");
    Conical_Structure_Comments(rc, k);
  }
}

// Profile matching: the lines and the check of Jbt against Irf.
void Profile_Matching_Lines(Run_Context& rc, int k, int p) {
  const Phase_Record& ph = rc.Model.phase(k);
  const int jbt = ph.Jbt;
  if (std::abs(jbt) == model::jbt::Profile_Matching) {
    put(rc, listing, " => Profile Matching (fixed scale)");
    putf(rc, summary, "(A,I2)", {" => Profile Matching (fixed scale) for phase:", k});
    rc.Model.Shift_Test_Flag = 0;  // the cycles end without the convergence test
  } else if (std::abs(jbt) == model::jbt::Profile_Matching_Scaled) {
    put(rc, listing, " => Profile Matching (variable scale)");
    putf(rc, summary, "(A,I2)", {" => Profile Matching (variable scale) for phase:", k});
  } else {
    // Phases of other kinds leave here, so the line on the input data and the check of Irf below
    // concern profile matching alone.
    return;
  }
  // The sign of Jbt tells what the input values are: positive for integrated intensities,
  // otherwise F(H)^2.
  put(rc, listing,
      jbt > 0 ? " => Input data if irf=2: Integrated Intensities"
              : " => Input data if irf=2: F(H)^2");
  // Irf is compared with its sign: a negative Intensity_List code, which Reflection_Source accepts
  // for other phases, is refused here. The constant-scale kind of profile matching is not
  // restricted.
  if (std::abs(jbt) == model::jbt::Profile_Matching_Scaled && rc.Model.phase_pattern(k, p).Irf != model::irf::Intensity_List) {
    run::Write_Msg_Num(rc, "  Illegal JBT and IRF for phase:", k, 0.0f, 1);
    run::Write_Msg(rc, "  If ABS(JBT)=3 then IRF must be = 2");
    stop(rc, " Illegal JBT and IRF ");
  }
}

// Runs first for each phase, before its atoms are listed. It is not pure output: through
// Model_Lines it can clear Str, through Profile_Matching_Lines it can clear Shift_Test_Flag or
// stop the run, and through Write_Phase_Symmetry it sets the Laue index and centre code of the
// phase.
void Phase_Header(Run_Context& rc, int k) {
  model::PCR_Model& m = rc.Model;
  Phase_Record& ph = m.phase(k);
  const std::string dashes = " " + std::string(80, '-');
  put(rc, listing, dashes);
  putf(rc, listing, "(A,I2,/,A,A)",
       {" => Phase  No.", k, "      ", padded(ph.Name, 70).substr(0, 70)});
  put(rc, listing, dashes);
  // Jvi is looked at only when More is set. The cluster output is recognised under either sign of
  // 11 and 12, the other two codes only when positive; for a value without a text nothing is
  // written.
  if (ph.More != 0) {
    std::string text;
    if (ph.Jvi == 1)
      text = " => Schakal File (*.sch) is output for phase:";
    else if (ph.Jvi == 2)
      text = " => STRUPLO File (*.sch) is output for phase:";
    else if (std::abs(ph.Jvi) == 11 || std::abs(ph.Jvi) == 12)
      text = " => Clusters of overlapped reflections is output for phase:";
    if (!text.empty()) bothf(rc, "(A,I2)", {text, k});
  }
  // Pattern numbers run from 1. Patterns to which the phase does not contribute are passed over,
  // so the lines below can appear several times for one phase, once under each pattern heading.
  for (int i = 1; i <= m.NPATT; ++i) {
    if (!contributes(m, k, i)) continue;
    const model::Pattern_Record& p = m.pattern(i);
    const model::Phase_Pattern_Record& pp = m.phase_pattern(k, i);
    bothf(rc, "(A,I3)", {" =>-------> Pattern#", i});
    // The kind of radiation is named only where the phase departs from its pattern. A Jtyp without
    // a case below still gets the "Different job" line but no description.
    if (pp.Jtyp != p.Job) {
      bothf(rc, "(A,I2)", {" => Different job for phase: ", k});
      switch (pp.Jtyp) {
        case 0:
          both(rc, "    X-ray diffraction data");
          break;
        case 1:
          both(rc, "    Neutron diffraction data");
          break;
        case -1:
          both(rc, "    Neutron T.O.F. diffraction data");
          break;
        case 4:
          both(rc, "    Electron diffraction data");
          break;
        default:
          break;
      }
    }
    // Called inside the pattern loop because part of the text depends on Irf, which is held per
    // phase and pattern.
    Model_Lines(rc, k, i);
    if (!ph.Time_Reversal.empty())
      put(rc, listing, " => Time reversal operations used to describe magnetic symmetry");
    // Domain_Set is a number counted from 1, with other values meaning no domains; set 2 is read
    // from Domain_Sets[1].
    if (ph.Domain_Set >= 1 && ph.Domain_Set <= 3) {
      const model::Domain_Set& ds = m.Domain_Sets[U(ph.Domain_Set - 1)];
      bothf(rc, "(A,I2)", {" => Magnetic Domains read for phase:", k});
      if (ds.Chirality) put(rc, listing, "    Chirality domains are included for this phase");
      int d = 0;
      for (const model::Domain_Entry& e : ds.Domains) {
        ++d;
        // With chirality each domain has two populations and two codes, one for each hand; without
        // it the first of each pair is the one in use, and the second is not printed.
        if (ds.Chirality)
          putf(rc, listing, "(A,I2,2(A,2F12.4))",
               {"      Matrix of Magnetic Domain #:", d, " -> Populations: ", e.Population[0],
                e.Population[1], "  Codes:", e.Code[0], e.Code[1]});
        else
          putf(rc, listing, "(A,I2,2(A,F12.4))",
               {"      Matrix of Magnetic Domain #:", d, " -> Population: ", e.Population[0],
                "  Code:", e.Code[0]});
        for (const auto& row : e.Rot)
          putf(rc, listing, "(A,3I4)", {std::string(20, ' '), row[0], row[1], row[2]});
      }
      if (p.Hkl == 10) Magnetic_Domain_Header(rc, k);
    }
    // For a pattern of integrated intensities the rest does not apply: neither the check of Jbt
    // against Irf, nor the profile function, nor the preferred orientation vector is handled.
    if (p.Int) continue;
    Profile_Matching_Lines(rc, k, i);
    if (pp.Irf == model::irf::Structure_Factor_List)
      put(rc, listing, " => Reflection list & partial structure factors read from file");
    // The profile function is reported only when it differs from the pattern's own, and not for
    // integrated intensities or a single-crystal calculation, where no profile is computed from
    // it.
    if (pp.Npr != p.Npr && std::abs(pp.Irf) != model::irf::Integrated && m.Cry != model::cry::Single_Crystal_Calculation) {
      bothf(rc, "(A,I4,A,I2)",
            {" => The ", pp.Npr, "th profile function was selected for phase no. ", k});
      // These two profile functions need the integration tables. The flag is shared by the whole
      // program, so a second phase with such a function finds the tables ready and does not build
      // them again.
      if ((pp.Npr == model::npr::TCH_Pseudo_Voigt || pp.Npr == model::npr::Axial_Pseudo_Voigt) && !orbelin::math::Gauss_Legendre_Set)
        orbelin::math::Set_Gauss_Legendre_Tables();
    }
    putf(rc, listing, "(A,3F8.4)", {" => Preferred orientation vector: ", pp.Pr1, pp.Pr2, pp.Pr3});
  }
  putf(rc, listing, "(/,A,I2)", {" =>-------> Data for PHASE:", k});
  // Magnetic and conical phases count moment constraints in the place where the other phases count
  // angle constraints; the layout of three lines stays the same.
  if (std::abs(ph.Jbt) == model::jbt::Magnetic || std::abs(ph.Jbt) == model::jbt::Cone)
    putf(rc, listing, "(A,I4,/,A,I4,/,A,I4)",
         {" => Number of atoms: ", ph.Nat, " => Number   of   distance    constraints: ", ph.Dis,
          " => Number of magnetic moment constraints: ", ph.Moment_Count});
  else
    putf(rc, listing, "(A,I4,/,A,I4,/,A,I4)",
         {" => Number of atoms: ", ph.Nat, " => Number of distance  constraints: ", ph.Dis,
          " => Number of angle     constraints: ", ph.Ang});
  // Besides writing, this call fills ph.Laue and ph.Cen for a phase defined by a space group
  // symbol, and the shared lattice and hexagonal settings. Dropping it as mere printing would
  // leave them unset.
  Write_Phase_Symmetry(rc, k, stream_of(rc, listing));
  orbelin::symmetry::Report_SpaceGroup(ph.Spg, stream_of(rc, listing));
  // The symmetry file repeats both reports and then opens the heading for the site symmetry. The
  // atoms under that heading come later, from Write_Site_Information while Phase_Atoms runs, so
  // the heading has to be written here first.
  if (m.Sym == 1) {
    std::ostream& s = stream_of(rc, detail::sym_file);
    s << "\n            --------------------------------\n";
    s << Write_Formatted("(A,I2)", {"            SYMMETRY INFORMATION ON PHASE:", k}) << '\n';
    s << "            --------------------------------\n\n";
    Write_Phase_Symmetry(rc, k, s);
    orbelin::symmetry::Report_SpaceGroup(ph.Spg, s, true);
    s << "\n       -------------------------------------------------\n";
    s << Write_Formatted("(A,I2)", {"       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE:", k})
      << '\n';
    s << "       -------------------------------------------------\n\n";
  }
}

// The initial parameters of a rigid-body phase: the sixteen parameters of
// every atom with their codewords, the site multiplicities and occupancy
// ratios; then the angles given in degrees (DEG > 0) go to radians, with the
// limits and steps of the refined ones, once.
void Rigid_Atom_Listing(Run_Context& rc, int k) {
  model::PCR_Model& m = rc.Model;
  Phase_Record& ph = m.phase(k);
  Setup_State& st = Setup_Data(rc);
  // Atoms of all phases share one table numbered from 1. With 12 atoms in the phases before it,
  // this phase starts at atom 13.
  const int first = m.atoms_before(k) + 1;
  // Limits the count to what the table holds from `first` on: a table of 20 atoms with first = 13
  // gives at most 8, whatever Nat says.
  const int nat = std::min(ph.Nat, static_cast<int>(m.Atoms.size()) - first + 1);
  // The general multiplicity divides below, so a value of 0 is raised to 1.
  const int general = std::max(ph.Spg.Multiplicity, 1);
  for (const char* line :
       {"", " => Initial parameters ==>", "", " => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters",
        "    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB",
        "    (r/xc/rho),(theta/yc/phi),(phi/zc/zeta), Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, P16:indicator   OR",
        "     dist,       Bond-Angle,  Torsion-angle, Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, CONNECTIVITY", "",
        " Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult ",
        "                               P9       P10       P11       P12       P13       P14       P15       P16", ""})
    put(rc, listing, line);
  constexpr double to_radians = 0.017453292519943295;
  auto& arr = rc.Arrays;
  for (int j = 0; j < nat; ++j) {
    Atom_Record& at = m.atom(first + j);
    const int mult = orbelin::symmetry::Written_Site_Multiplicity(
        {at.P(model::Atom_Column::X), at.P(model::Atom_Column::Y), at.P(model::Atom_Column::Z)}, ph.Spg);
    // Two different indexings: Atom_Mult goes by the atom's number in the whole table,
    // Occupancy_Ratio by its place within the phase. For first = 13 and j = 2 these are elements
    // 14 and 2.
    st.Atom_Mult[U(first + j - 1)] = mult;
    at.Site_Mult = mult;
    st.Occupancy_Ratio[U(j)] =
        mult > 0 ? at.P(model::Atom_Column::Occ) / (static_cast<float>(mult) / static_cast<float>(general)) : 0.0f;
    // DEG tells whether the angles of this atom are given in degrees, KIND which sort of internal
    // coordinates it has; the latter decides which slots hold angles.
    const int deg = at.DEG(), kind = at.KIND();
    auto P = [&](int i) { return at.P_at(i); };
    auto C = [&](int i) { return at.C_at(i); };
    // With angles in degrees, P7 and P8 are printed with three decimals in place of five. The
    // values shown are those of the input, since the conversion comes after the printing.
    putf(rc, listing, deg == 0 ? "(1X,A,1X,A,12X,8F10.5,2I5)" : "(1X,A,1X,A,12X,6F10.5,2F10.3,2I5)",
         {padded(at.Label, 6), padded(at.Typ, 4), P(1), P(2), P(3), P(4), P(5), P(6), P(7), P(8), at.Spc, mult});
    putf(rc, listing, "(17X,A,8F10.2)", {"Codes: ", C(1), C(2), C(3), C(4), C(5), C(6), C(7), C(8)});
    // The same choice for the second line: P10, P11, P15 and P16 get three decimals when DEG is
    // not 0. The codes that follow stop at P15, because P16 is an indicator and not a refinable
    // parameter.
    putf(rc, listing, deg == 0 ? "(17X,A,8F10.5)" : "(17X,A,F10.5,2F10.3,3F10.5,2F10.3)",
         {" P9--> ", P(9), P(10), P(11), P(12), P(13), P(14), P(15), P(16)});
    putf(rc, listing, "(17X,A,7F10.2)", {"Codes: ", C(9), C(10), C(11), C(12), C(13), C(14), C(15)});
    if (deg <= 0) continue;
    // Values, limits and steps go to radians together, once: a refined
    // angle keeps its limits in the same unit as its value.
    auto convert = [&](int slot) {
      // The product is formed in double precision and rounded once to float. An angle of 90
      // becomes 1.5707964. The model itself is changed, so a second pass over the same atom would
      // scale the angle again.
      at.P_at(slot) = static_cast<float>(static_cast<double>(at.P_at(slot)) * to_radians);
      const int q = at.slot_at(slot).number;
      // Number 0 means the angle is not refined and has no limits to convert. The arrays are
      // tested first because a run without limits may not have allocated them; the value itself
      // has already been converted.
      if (q == 0 || m.Nre <= 0 || !arr.ILI.allocated || !arr.VL_Ch.allocated) return;
      for (int e = 1; e <= m.Nre; ++e) {
        // ILI(e) gives the parameter number to which entry e belongs, and VL_Ch(e) marks the entry
        // as converted. Several atoms may share one refined angle: the first converts its limits
        // and the mark keeps the others from scaling them again.
        if (arr.ILI(e) != q || arr.VL_Ch(e) != 0) continue;
        arr.VL_Ch(e) = 1;
        // The limits are indexed by the parameter number q, the step DVX by the entry number e;
        // the two indices are not interchangeable.
        arr.VLIM1(q) = static_cast<float>(static_cast<double>(arr.VLIM1(q)) * to_radians);
        arr.VLIM2(q) = static_cast<float>(static_cast<double>(arr.VLIM2(q)) * to_radians);
        arr.DVX(e) = static_cast<float>(static_cast<double>(arr.DVX(e)) * to_radians);
        put(rc, listing, "               WARNING! (Angular parameters changed internally to radians: ");
        putf(rc, listing, "(15X,A,A,3F10.4)",
             {"Limits and step for Simulated Annealing: ", std::string(orbelin::text::Trim_Right(arr.NAMPAR(q))),
              arr.VLIM1(q), arr.VLIM2(q), arr.DVX(e)});
      }
    };
    std::string symbol;
    int number = 0;
    rigid_bodies::Split_Atom_Label(at.Label, symbol, number);
    // Slots 7, 8 and 15 are the orientation angles Theta, Phi and Chi of the group. They are
    // converted on the atom whose label carries the number 1, and stay as given on the other
    // atoms.
    if (number == 1)
      for (int slot : {7, 8, 15}) convert(slot);
    // The angles among the internal coordinates depend on KIND: two of them, slots 10 and 11, for
    // kinds 0 and 3; slot 10 alone for kind 2, whose slot 11 is a length; none for other kinds,
    // which are left untouched.
    if (kind == 0 || kind == 3) {
      convert(10);
      convert(11);
    } else if (kind == 2) {
      convert(10);
    }
    // Records the unit for the phase as soon as one atom had its angles in degrees.
    ph.Rigid_Angles_Radians = true;
  }
}

// The atom table of a phase of independent atoms; it keeps each atom's
// site multiplicity and the occupancy ratios.
void ordinary_atom_table(Run_Context& rc, int k, int general) {
  model::PCR_Model& m = rc.Model;
  const Phase_Record& ph = m.phase(k);
  Setup_State& st = Setup_Data(rc);
  // Number in the common atom table, counted from 1, of the first atom of the phase; the count
  // below is cut to what the table holds.
  const int first = m.atoms_before(k) + 1;
  const int nat = std::min(ph.Nat, static_cast<int>(m.Atoms.size()) - first + 1);
  putf(rc, listing, "(/,A,/,A,/,A)",
       {" => Initial parameters ==>",
        " Atom    Ntyp                  X         Y         Z         B         occ.         in  "
        "fin  Spc  Mult",
        "                             B11       B22       B33       B12       B13       B23"});
  for (int j = 0; j < nat; ++j) {
    Atom_Record& at = m.atom(first + j);
    // The multiplicity depends on the tolerance in force, which Phase_Atoms sets before calling
    // this function. Special positions written with few decimals rely on it.
    const int mult = orbelin::symmetry::Written_Site_Multiplicity(
        {at.P(model::Atom_Column::X), at.P(model::Atom_Column::Y), at.P(model::Atom_Column::Z)}, ph.Spg);
    st.Atom_Mult[U(first + j - 1)] = mult;
    at.Site_Mult = mult;  // the column Mult of the cycle's summary
    // Goes to the symmetry file, under the site symmetry heading that Phase_Header wrote for this
    // phase.
    if (m.Sym == 1) detail::Write_Site_Information(rc, ph.Spg, at, mult);
    // Occ divided by m/M is the share of the site that is filled. With M = 8 and m = 4, an Occ of
    // 0.5 gives 1 and an Occ of 0.25 gives 0.5. A multiplicity of 0 gives 0 and no division.
    st.Occupancy_Ratio[U(j)] =
        mult > 0 ? at.P(model::Atom_Column::Occ) / (static_cast<float>(mult) / static_cast<float>(general)) : 0.0f;
    putf(rc, listing, "(1X,A,1X,A,12X,5F10.5,7X,4I5)",
         {padded(at.Label, 6), padded(at.Typ, 4), at.P(model::Atom_Column::X), at.P(model::Atom_Column::Y), at.P(model::Atom_Column::Z), at.P(model::Atom_Column::Biso), at.P(model::Atom_Column::Occ),
          at.In, at.Fin, at.Spc, mult});
    putf(rc, listing, "(17X,A,5F10.5)", {"Codes: ", at.C(model::Atom_Column::X), at.C(model::Atom_Column::Y), at.C(model::Atom_Column::Z), at.C(model::Atom_Column::Biso), at.C(model::Atom_Column::Occ)});
    detail::Atom_Extra_Lines(rc, at);
  }
}

// The largest share of a site that an occupancy written with few decimals
// gives a site it fills (0.0833 for 1/12 is 0.9996 of it, 0.084 1.008).
constexpr float Site_Share_Margin = 1.01f;

// The scale by which the structure CIF divides the occupancies of phase k
// once they are fractions of their sites (Occ / (m/M)).  `ratio` holds each
// atom's Occ / (m/M) as given and F that of the first site.  Occupancies
// that are fractions already (none above 1 within the rounding of a written
// value) are kept: a first site that is not full stays so.  Others (given
// per formula unit, or scaled by a site's multiplicity) are taken to fill
// the first site, which a run writing the CIF says.
void Set_Cif_Occupancy_Scale(Run_Context& rc, int k, const std::vector<float>& ratio, float F) {
  Phase_Setup& ps = Setup_Data(rc).phase(k);
  // A phase without ratios counts as 0 and so passes as given in fractions.
  const float largest = ratio.empty() ? 0.0f : *std::max_element(ratio.begin(), ratio.end());
  const bool fractions = largest <= Site_Share_Margin;
  // The first site is full when F lies between about 0.990 and 1.01, the same margin downwards as
  // upwards.
  const bool full = F >= 1.0f / Site_Share_Margin && F <= Site_Share_Margin;
  // Ratios 0.5 and 1 with F = 0.5 are fractions with a first site that is not full, and the scale
  // is 1. Ratios 2 and 2 with F = 2 are no fractions, and the scale is 2. A full first site also
  // takes F, so that a rounded 0.9996 is divided out.
  ps.Cif_Occupancy_Scale = fractions && !full ? 1.0f : F;
  // The message is for the case where the first site is assumed full against the given numbers,
  // and only when Rpa is -1. The scale has been stored by then in either case.
  if (fractions || full || rc.Model.Rpa != -1) return;
  auto fixed = [](float v) { return std::string(orbelin::text::Trim(orbelin::text::Write_F(v, 14, 4))); };
  const std::string text = " => The occupancies of phase " + std::to_string(k) +
                           " are not fractions of their sites (the largest Occ/(m/M) is " + fixed(largest) +
                           "): its CIF divides them by " + fixed(F) + ", the Occ/(m/M) of its first site (atom " +
                           std::string(orbelin::text::Trim_Right(rc.Model.atom(rc.Model.atoms_before(k) + 1).Label)) +
                           "), taken as full";
  run::Write_Msg(rc, text);
  put(rc, listing, text);
}

// The atoms of phase k whose occupancy gives their site more atoms than it
// holds, said on the screen and in the listing.  `ratio` is each atom's
// share of its site once divided by the first site's factor F: above 1
// both so and as given (an atom after a partly occupied first site, or
// every occupancy scaled by F, is not over-full), the site is over-full.
// A special position taken for a site of more images (a 3-fold axis
// missed), or an occupancy given per formula unit, shows so.
void Say_Overfull_Sites(Run_Context& rc, int k, const std::vector<float>& ratio, float F) {
  const model::PCR_Model& m = rc.Model;
  const Phase_Record& ph = m.phase(k);
  const Setup_State& st = Setup_Data(rc);
  const int first = m.atoms_before(k) + 1;
  const int general = std::max(ph.Spg.Multiplicity, 1);
  constexpr float margin = Site_Share_Margin;
  for (std::size_t j = 0; j < ratio.size(); ++j) {
    // Both tests are needed. With F = 0.5, a second atom that fills its site has a share of 2
    // after the division, but 2 * 0.5 = 1 as given, and is not reported. With all occupancies
    // scaled by 4, the value as given is 4 but the share is 1, again no report. The negated form
    // also passes over a share that is not a number.
    if (!(ratio[j] > margin && ratio[j] * F > margin)) continue;
    const Atom_Record& at = m.atom(first + static_cast<int>(j));
    const int mult = st.Atom_Mult[U(first + static_cast<int>(j) - 1)];
    // The full occupation in the scale of the input. For m = 4, M = 8 and F = 1 it is 0.5, and for
    // F = 4 it is 2. With F below 1 the maximum keeps it at 0.5, since a partly filled first site
    // does not lower what another site holds.
    const float full = std::max(F, 1.0f) * static_cast<float>(mult) / static_cast<float>(general);
    auto fixed = [](float v, int d) { return std::string(orbelin::text::Trim(orbelin::text::Write_F(v, 14, d))); };
    const std::string text = " => Warning: the occupancy " + fixed(at.P(model::Atom_Column::Occ), 5) + " of atom " +
                             std::string(orbelin::text::Trim_Right(at.Label)) + " of phase " + std::to_string(k) +
                             " exceeds " + fixed(full, 5) + ", the full occupation of its site (multiplicity " +
                             std::to_string(mult) + " of " + std::to_string(general) +
                             "): more atoms on the site than it holds (" + fixed(ratio[j], 4) +
                             " times); the content of the cell and the density count them all";
    run::Write_Msg(rc, text);
    put(rc, listing, text);
  }
}

// The atoms of phase k that carry both a Biso and anisotropic betas (given
// or refined), said on the screen and in the listing: the structure factor
// applies both, the isotropic factor exp(-Biso s^2) on top of the betas'
// (files written so rely on it), which a model that gives each atom one of
// them (as from a structure report) does not mean.
void Say_Biso_Beside_Betas(Run_Context& rc, int k) {
  const model::PCR_Model& m = rc.Model;
  const int first = m.atoms_before(k) + 1;
  const int nat = std::min(m.phase(k).Nat, static_cast<int>(m.Atoms.size()) - first + 1);
  std::string labels;
  int count = 0;
  for (int a = first; a < first + nat; ++a) {
    const Atom_Record& at = m.atom(a);
    // A parameter counts as carried when it has a value or a refinement number, so a beta that
    // starts from 0 but is refined is found too.
    const auto carried = [&](model::Atom_Column c) { return at.P(c) != 0.0f || at.slot(c).number != 0; };
    bool betas = false;
    // Relies on the six betas following Beta11 without a gap in the column order.
    for (int b = 0; b < 6; ++b) betas = betas || carried(model::Atom_Column::Beta11 + b);
    if (!betas || !carried(model::Atom_Column::Biso)) continue;
    // The count is raised inside the expression: it is still 0 for the first label, which
    // therefore gets no comma before it. The atoms are gathered this way into one message per
    // phase.
    labels += (count++ == 0 ? "" : ", ") + std::string(orbelin::text::Trim_Right(at.Label));
  }
  if (count == 0) return;
  const std::string text = " => " + std::string(count == 1 ? "Atom " : "Atoms ") + labels + " of phase " +
                           std::to_string(k) + (count == 1 ? " carries" : " carry") +
                           " both a Biso and anisotropic betas: both are applied, exp(-Biso s^2) on top of the"
                           " betas' factor; a Biso of 0 leaves the betas alone";
  run::Write_Msg(rc, text);
  put(rc, listing, text);
}

// Atom listing, first site, composition, ATZ and density of a structural phase.
void Phase_Atoms(Run_Context& rc, int k) {
  model::PCR_Model& m = rc.Model;
  Phase_Record& ph = m.phase(k);
  Setup_State& st = Setup_Data(rc);
  Phase_Setup& ps = st.phase(k);
  const int first = m.atoms_before(k) + 1;
  const int nat = std::min(ph.Nat, static_cast<int>(m.Atoms.size()) - first + 1);
  // Done ahead of the branch for magnetic phases, so that they get their radii too. For N_t 1, 4
  // and 5 the search key is the start of the label, since Typ is not used as the element name for
  // them; otherwise it is Typ.
  for (int a = first; a < first + nat; ++a) {
    Atom_Record& at = m.atom(a);
    std::string key = (at.N_t == 1 || at.N_t == 4 || at.N_t == 5) ? at.Label.substr(0, 6) : at.Typ;
    orbelin::tables::Covalent_Radius_Of(key, st.Covalent_Radius[U(a - 1)]);
  }
  // A magnetic phase ends here with its own listing: no first site factor, composition, ATZ or
  // density is worked out for it. The tolerance has not been changed yet, so this return has
  // nothing to restore.
  if (Magnetic_Phase_Listed(ph)) {
    Magnetic_Atom_Listing(rc, k);
    Multiple_Cell_Matrix(rc, k);
    return;
  }
  // Widened or not, this tolerance has to be in force before a listing below works out site
  // multiplicities. The later returns of this function put the default back.
  orbelin::math::Set_Tolerance(orbelin::symmetry::Written_Site_Tolerance);
  // The listings write the ratios by index, so the vector gets its full length first; it also
  // drops the values left by the phase before.
  st.Occupancy_Ratio.assign(U(std::max(nat, 0)), 0.0f);
  const int general = std::max(ph.Spg.Multiplicity, 1);
  const int ajbt = std::abs(ph.Jbt);
  if (ajbt == model::jbt::Rigid_Body) {
    Rigid_Atom_Listing(rc, k);
  } else if (ajbt == model::jbt::Nuclear_Magnetic || ajbt == model::jbt::Modulated) {
    Combined_Atom_Listing(rc, k);
  } else {
    ordinary_atom_table(rc, k, general);
  }
  // A rigid-body atom uses its later parameters for the centre and angles of its group, so the
  // test for betas would misread them.
  if (ajbt != model::jbt::Rigid_Body) Say_Biso_Beside_Betas(rc, k);
  if (std::abs(ph.Jbt) == model::jbt::Symmetry_Modes) detail::Symmetry_Mode_Listing(rc, k);
  Multiple_Cell_Matrix(rc, k);
  // First site and occupation.
  auto& ratio = st.Occupancy_Ratio;
  // Everything below divides by the number of atoms or by the first ratio, so a phase without
  // atoms leaves here, with the default tolerance restored.
  if (nat < 1) {
    orbelin::math::Set_Default_Tolerance();
    return;
  }
  // F is the occupation ratio of the first site as given. It becomes the unit in which the other
  // sites are measured.
  float F = ratio[0];
  if (nat >= 2) {
    const Atom_Record& a1 = m.atom(first);
    const Atom_Record& a2 = m.atom(first + 1);
    // Two atoms written at the same coordinates share the site: ratios 0.6 and 0.4 give F = 1. The
    // coordinates are compared as written, not through symmetry, and the second atom is the only
    // one considered, so the order of the atoms in the input matters.
    if (std::abs(a1.P(model::Atom_Column::X) - a2.P(model::Atom_Column::X)) + std::abs(a1.P(model::Atom_Column::Y) - a2.P(model::Atom_Column::Y)) + std::abs(a1.P(model::Atom_Column::Z) - a2.P(model::Atom_Column::Z)) <
        0.001f)
      F += ratio[1];
  }
  // F is a divisor further on. The negated comparison also catches an F that is not a number,
  // which a test for F <= 0 would let through.
  if (!(F > 0.0f)) {
    run::Write_Msg(rc, " => The first site of phase " + std::to_string(k) + " (atom " +
                           m.atom(first).Label +
                           ") has no occupation: the content of the cell cannot be scaled");
    stop(rc, " First site with zero occupancy ");
  }
  ps.First_Site_Factor = F;
  // Has to come before the loop that divides the ratios by F, because it judges the occupancies as
  // they were given.
  Set_Cif_Occupancy_Scale(rc, k, ratio, F);
  // The mean of the ratios as given, not yet divided by F; it only chooses between the two remarks
  // below. Ratios of 1 and 0.5 give 0.75 and the remark on partly occupied sites.
  float mean = 0.0f;
  for (float r : ratio) mean += r;
  mean /= static_cast<float>(nat);
  putf(rc, listing, "(/,A,/,A,/,A)",
       {" => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ",
        "    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION",
        "  (If this is not the case, change the order of atoms to obtain correct values for the "
        "content of the unit cell)"});
  if (mean < 0.99999988f)
    put(rc, listing, "    The phase contains sites partially occupied");
  else if (mean >= 1.0f)
    putf(rc, listing, "(A,F8.4)",
         {"    The given occupation factors have been obtained mutiplying m/M by ", F});
  // Layer coordinates come in Angstroms: z = 2.5 on an axis of length 10 becomes 0.25. The atoms
  // in the model are overwritten, so this may run once only for a phase; Layer_Length keeps the
  // divisor. An axis length of 0 leaves the coordinates alone.
  if (ph.Layer_Kind >= 1 && ph.Layer_Kind <= 3) {
    const int axis = ph.Layer_Kind;
    const float len = ph.Cell.Lengths[U(axis - 1)];
    if (len > 0.0f) {
      for (int j = 0; j < nat; ++j) m.atom(first + j).P(model::Atom_Column::X + (axis - 1)) /= len;
      ph.Layer_Length = len;
    }
  }
  // Composition, ATZ and density.
  double S = 0.0;
  for (int j = 0; j < nat; ++j) {
    const Atom_Record& at = m.atom(first + j);
    // Where the element symbol is found depends on N_t: for 1 it follows the first letter of Typ,
    // so "MFE3" gives "FE"; for 4 it is the start of the label; otherwise it is the start of Typ.
    // A Typ of one character gives an empty symbol for N_t 1.
    std::string src = at.N_t == 1   ? (at.Typ.size() > 1 ? at.Typ.substr(1, 2) : std::string())
                      : at.N_t == 4 ? at.Label.substr(0, 2)
                                    : at.Typ.substr(0, 2);
    std::string sym = padded(orbelin::text::Upper_Case(src), 2);
    // A digit, sign or other character in second place does not belong to the symbol: "O1" becomes
    // "O" and a blank, which is trimmed off before the weight is looked up.
    if (sym[1] < 'A' || sym[1] > 'Z') sym[1] = ' ';
    // The weight of an object of N atoms of the species (shells, spheres
    // and harmonic shells keep N in their second form-factor parameter);
    // the finite bodies, ANOM and density models count one formula unit,
    // their second parameter being a size, a dispersion term or a
    // coefficient.
    const std::string utyp = orbelin::text::Upper_Case(at.Typ);
    const bool counted = utyp == "SPHS" || utyp == "SPHE" || utyp == "SASH";
    const float w = (at.N_t == 4 && counted) ? at.P(model::Atom_Column::FF + 1) : 1.0f;
    // From here on the ratios are shares relative to the first site and no longer the values as
    // given. Say_Overfull_Sites and the two composition lines below rely on the divided form.
    ratio[U(j)] /= F;
    float weight = 0.0f;
    orbelin::tables::Atomic_Weight_Of(std::string(orbelin::text::Trim_Right(sym)), weight);
    const float mass = w * weight;
    // Mass of the cell content in atomic mass units: atoms per cell times their mass. A full site
    // of multiplicity 4 with mass 22.99 adds 91.96.
    S += st.Atom_Mult[U(first + j - 1)] * static_cast<double>(ratio[U(j)]) * mass;
    putf(rc, listing, "(5A,F10.4)",
         {"      -> Atom: ", padded(at.Typ, 4), ",  Chemical element: ", sym,
          "  Atomic Mass: ", mass});
  }
  // Placed after the loop because it expects shares already divided by F, and takes F along to
  // recover the values as given.
  Say_Overfull_Sites(rc, k, ratio, F);
  // F enters squared, so the figure follows the scale of the occupancies as intensities do. With S
  // = 200, F = 1 gives 200 and F = 0.5 gives 50.
  const float content = static_cast<float>(F * F * S);
  // An ATZ of 2 or more is taken as given by the user and kept, with the calculated value printed
  // beside it. A smaller one, such as 0, is replaced in the model by the calculated value.
  if (ph.ATZ >= 2.0f) {
    putf(rc, listing, "(2(A,F14.2))",
         {" => The given value of ATZ is", ph.ATZ, " the program has calculated: ", content});
    put(rc, listing,
        "    The value of ATZ given in the input PCR file will be used for quantitative analysis");
  } else {
    ph.ATZ = content;
    putf(rc, listing, "(A,F10.2)", {" => The suggested value of ATZ is", ph.ATZ});
    put(rc, listing,
        "    This value will be used for quantitative analysis and ouput to the PCR/NEW file");
  }
  put(rc, listing, " => The chemical content of the unit cell is: ");
  // The edit values below hold views into these strings. Both vectors are therefore filled
  // completely before the first view is taken, since growth would move the strings, and they must
  // live until Write_Formatted has run.
  std::vector<std::string> typs, labels;
  for (int j = 0; j < nat; ++j) {
    typs.push_back(padded(m.atom(first + j).Typ, 4));
    labels.push_back(padded(m.atom(first + j).Label, 6));
  }
  std::vector<Edit_Value> v1, v2;
  for (int j = 0; j < nat; ++j) {
    const bool last = j == nat - 1;
    // Atoms of this entry in the cell: multiplicity 8 with a share of 0.5 prints 4.0000. The line
    // after it gives the same share in percent, 50.0000.
    v1.emplace_back(static_cast<float>(st.Atom_Mult[U(first + j - 1)]) * ratio[U(j)]);
    v1.emplace_back(" ");
    v1.emplace_back(std::string_view(typs[U(j)]));
    v1.emplace_back(last ? "   " : " + ");
    v2.emplace_back(100.0f * ratio[U(j)]);
    v2.emplace_back(" ");
    v2.emplace_back(std::string_view(labels[U(j)]));
    v2.emplace_back(last ? "   " : " : ");
  }
  // Each atom supplies four values, matching the group F8.4,A,A,A. The format puts ten atoms on a
  // line, so a change to the values pushed per atom needs the same change here.
  put(rc, listing, Write_Formatted("(20(5X,10(F8.4,A,A,A),/))", v1));
  put(rc, listing, " => The normalized site occupation numbers in % are: ");
  put(rc, listing, Write_Formatted("(20(10(5X,F8.4,A,A,A),/))", v2));
  const float V = ph.Cell.Volume;
  // The factor turns atomic mass units per cubic Angstrom into g/cm3. For rock salt, S = 233.76
  // and V = 179.4 give about 2.16. A volume that is not positive gives a density of 0 and no
  // division.
  const float rho = V > 0.0f ? static_cast<float>(1.66058 * S / V) : 0.0f;
  putf(rc, listing, "(A,F8.3,A)",
       {" => The density (volumic mass) of the compound is: ", rho, " g/cm3"});
  putf(rc, summary, "(A,I2,A,F8.3,A)",
       {" => The density (volumic mass) of phase", k, " is: ", rho, " g/cm3"});
  // Counterpart of the tolerance set before the atoms were listed; later comparisons of positions
  // expect the default.
  orbelin::math::Set_Default_Tolerance();
}

// The profile section of the phase in pattern p (with the fixes of its
// profile parameters), then the Laue-class line, the metric report (once)
// and the cell matrices.
void Phase_Profile_Step(Run_Context& rc, int k, int p) {
  model::PCR_Model& m = rc.Model;
  Phase_Record& ph = m.phase(k);
  Phase_Setup& ps = Setup_Data(rc).phase(k);
  detail::Profile_Parameter_Report(rc, k, p);
  put(rc, listing, "");
  put(rc, listing, " => Cell constraints according to Laue symmetry: " + ph.Spg.Laue_Class);
  // The function runs for each pattern, but the metric and the local frames belong to the phase.
  // The flag keeps these two reports to the first contributing pattern.
  if (!ps.Frames_Done) {
    orbelin::crystal::Report_Cell_Metric(ph.Cell, stream_of(rc, listing));
    detail::Local_Frame_Report(rc, k);
    ps.Frames_Done = true;
  }
  // The matrices are copied from the cell on each call, outside the test above. The transpose is
  // stored beside them, element [0][1] taken from [1][0].
  ps.Cr_Orth = ph.Cell.Cr_Orth_cel;
  ps.Orth_Cr = ph.Cell.Orth_Cr_cel;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ps.Orth_Cr_T[U(i)][U(j)] = ph.Cell.Orth_Cr_cel[U(j)][U(i)];
}

// The reflection list of the phase in pattern p.
void Reflection_Source(Run_Context& rc, int k, int p) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Pattern_Record& pp = m.phase_pattern(k, p);
  const model::Pattern_Record& pat = m.pattern(p);
  const int capacity = rc.Dims.MaxREFLX;
  // A single-crystal calculation has no use for Irf: its reflections are generated for the phase
  // directly, and the function returns before Irf is examined.
  if (m.Cry == model::cry::Single_Crystal_Calculation) {
    const model::Pattern_Record& p1 = m.pattern(1);
    const Phase_Record& ph = m.phase(k);
    // The orientation matrix of the phase has precedence, then the one of pattern 1, whatever p
    // is; without either, the generator is told that there is none.
    const orbelin::Mat3F* ub = ph.UB_Given_Flag ? &ph.Phase_UB : (p1.UB_Given ? &p1.UB : nullptr);
    data::Generate_Reflections_Int(rc, capacity, k, ub ? std::optional<orbelin::Mat3F>(*ub) : std::nullopt);
    return;
  }
  const int irf = pp.Irf;
  // For both generated and read lists, a pattern whose Flag is not 1 leaves without making a list
  // and without a message.
  if (irf == model::irf::Generate || irf == model::irf::Satellites_Only) {
    if (pat.Flag != 1) return;
    run::Write_Msg_Num(rc, " => Generating reflections for pattern: ", p, 0.0f, 1);
    run::Write_Msg_Num(rc, "                          Phase number: ", k, 0.0f, 1);
    // Reflection_List is accepted with its own sign only, the intensity and structure factor lists
    // with either sign.
    data::Generate_Reflections_Laue(rc, p, capacity, k);
  } else if (irf == model::irf::Reflection_List || std::abs(irf) == model::irf::Intensity_List || std::abs(irf) == model::irf::Structure_Factor_List) {
    if (pat.Flag != 1) return;
    run::Write_Msg_Num(rc, " => Reading reflections for pattern: ", p, 0.0f, 1);
    run::Write_Msg_Num(rc, "                       Phase number: ", k, 0.0f, 1);
    data::Generate_Reflections(rc, p, capacity, k);
  } else if (std::abs(irf) == model::irf::Integrated) {
    if (pat.Uni == model::uni::Laue) {
      intensities::Read_Laue_Data(rc, p, k);
    } else {
      data::Read_Intensity_File(rc, p, k);
    }
    intensities::Share_Scale_Of_Unscaled_Codes(rc, p, k);
    intensities::Start_Mosaic_Extinction(rc, p, k);
  } else {
    // Reached for an Irf outside the groups above; there would be no reflections to work with.
    stop(rc, " Illegal IRF value ");
  }
}

// A profile-matching phase with atoms takes the first intensities of the
// reflections it generates from its atoms: their scattering coefficients
// must be set before the reflections are made.
bool scattering_first(const Phase_Record& ph) { return std::abs(ph.Jbt) == model::jbt::Profile_Matching && ph.Nat != 0; }

// The scattering coefficients of the phase's atoms in pattern p (none for a
// profile-matching phase without atoms) and their initial magnetic form
// factors.
void Phase_Scattering_Setup(Run_Context& rc, int k, int p) {
  const model::PCR_Model& m = rc.Model;
  const model::Pattern_Record& pat = m.pattern(p);
  const Phase_Record& ph = m.phase(k);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(k, p);
  // Only the size of Jtyp matters for the coefficients: constant-wavelength neutrons (1) and
  // time-of-flight neutrons (-1) are treated alike.
  const int jtyp = std::abs(pp.Jtyp);
  int column = Setup_Data(rc).pattern(p).Anode_Index;
  // A wavelength is passed on only for patterns measured in two-theta; other patterns give 0.
  float lambda = pat.Uni == model::uni::Two_Theta ? pat.Lambda1 : 0.0f;
  // A phase of integrated intensities can have been measured at a wavelength other than the
  // pattern's. For job types 0, 2 and 4 both the table column and the wavelength then follow
  // Int_Lambda; job type 1 keeps the pattern's values.
  if ((jtyp == 0 || jtyp == 2 || jtyp == 4) && std::abs(pp.Irf) == model::irf::Integrated) {
    column = Anode_Column(pp.Int_Lambda);
    lambda = pp.Int_Lambda;
  }
  column = std::min(column, 5);
  const int jbt = std::abs(ph.Jbt);
  // The same phases that Phase_Loop passes over when it lists atoms: scaled profile matching, and
  // profile matching without atoms. They have no atoms whose coefficients could be set.
  if (jbt != model::jbt::Profile_Matching_Scaled && !(jbt == model::jbt::Profile_Matching && ph.Nat == 0)) {
    structure_factors::Set_Scattering_Coefficients(rc, p, k, ph.Nat, std::abs(pat.Nsc), column, jtyp, lambda);
    detail::Initial_Density_Form_Factors(rc, k, p);
  }
}

// Plot range, scattering coefficients and the reflection list of the phase
// in pattern p.
void Phase_Pattern_Setup(Run_Context& rc, int k, int p) {
  model::PCR_Model& m = rc.Model;
  model::Pattern_Record& pat = m.pattern(p);
  const Phase_Record& ph = m.phase(k);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(k, p);
  float start = pat.Thmin, end = pat.Thmax;
  // An excluded region that covers an end of the scan moves that end inwards. With Thmin = 5 and a
  // first region from 0 to 10, start is 10; with Thmax = 120 and a last region from 110 to 130,
  // end is 110. Only the first and last regions are examined, so they are expected in ascending
  // order.
  if (pat.Nex > 0 && !pat.Excluded.empty()) {
    const auto& f = pat.Excluded.front();
    const auto& l = pat.Excluded.back();
    if (f[1] > pat.Thmin && pat.Thmin >= f[0]) start = f[1];
    if (pat.Thmax > l[0] && l[1] >= pat.Thmax) end = l[0];
  }
  // A plot range narrower than one hundredth of Thmax counts as not given: both limits at 0 with
  // Thmax = 120 fall under 1.2 and are replaced by the usable range.
  if (pat.Plot_2Th2 - pat.Plot_2Th1 < 0.01f * pat.Thmax) {
    pat.Plot_2Th1 = start;
    pat.Plot_2Th2 = end;
  }
  // A given range is drawn in to the usable one, each end on its own. This repeats for each phase
  // of the pattern without further effect, since the limits then already lie inside.
  if (pat.Plot_2Th1 <= 0.0f || pat.Plot_2Th1 < start) pat.Plot_2Th1 = start;
  if (pat.Plot_2Th2 <= 0.0f || pat.Plot_2Th2 > end) pat.Plot_2Th2 = end;
  // The opposite of the test in Phase_Loop, which makes this call before the reflections for the
  // phases concerned. Together the two tests give one call per phase and contributing pattern;
  // change them as a pair.
  if (!scattering_first(ph)) Phase_Scattering_Setup(rc, k, p);
  // The reflections of the phase: after those of the phases before it.
  int first = 1;
  // The reflections of a pattern lie in one block of rows, phase after phase. Counts of 100 and 50
  // for the first two phases put the third at row 151. This needs the counts of the earlier phases
  // to be final, which the order of Phase_Loop provides.
  for (int j = 1; j < k; ++j) first += m.phase_pattern(j, p).Reflection_Count;
  // A phase without reflections gets last = first - 1, and both loops below do nothing.
  const int last = first + pp.Reflection_Count - 1;
  auto& w = rc.Arrays;
  if (w.REFS_data.empty() || w.refs_rows == 0) return;
  const int rows = static_cast<int>(w.refs_rows);
  if (pat.Ls1 == 1) {
    const bool tch = pp.Npr == model::npr::TCH_Pseudo_Voigt, vk = ph.Nvk != 0;
    const char* header =
        !tch
            ? (!vk ? "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    "
                     "d-spacing      TOF_alpha      TOF_Beta"
                   : "(1No.  Code    H   K   L  IVK    Mult      Hw      2theta/TOF       L-factor "
                     "   d-spacing      TOF_alpha      TOF_Beta")
            : (!vk ? "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       "
                     "HWL       HWG     ETA "
                   : "1No.  Code    H   K   L  IVK    Mult     Hw     2theta/TOF       L-factor    "
                     "   HwL       HwG     ETA ");
    const char* format =
        !tch ? (!vk ? "(1X,2I4,3X,3I4,I6,2F12.3,4F14.4)" : "(1X,2I4,3X,3I4,I6,I5,2F12.3,4F14.4)")
             : (!vk ? "(1X,2I4,3X,3I4,I6,2F12.3,F14.4,3F8.3)"
                    : "(1X,2I4,3X,3I4,I5,I6,2F12.3,F14.4,3F8.3)");
    // The row count of the array caps the loop, in case the phase's count goes beyond what was
    // stored.
    for (int r = first; r <= std::min(last, rows); ++r) {
      // r is the row within the pattern, not within the phase, so the header falls on rows 1, 61,
      // 121 and so on.
      if ((r - 1) % 60 == 0) put(rc, listing, header);
      // The indices and the wavelength number are packed into a single integer per reflection and
      // are unpacked here for printing.
      const run::Reflection_Code rcode = run::Reflection_Code::Decode(w.IREFS(U(r), U(p)));
      const int h = rcode.h, kk = rcode.k, l = rcode.l;
      const int c = rcode.wavelength;
      auto R = [&](model::Refs_Column col) { return w.REFS(U(r), col, U(p)); };
      using enum model::Refs_Column;
      // A phase with propagation vectors has one more integer column, IHKL, which the header calls
      // IVK. The values, the header and the format must change together.
      if (vk)
        putf(rc, listing, format,
             {r, c, h, kk, l, w.IHKL(U(r), U(p)), w.MLT(U(r), U(p)), R(Width), R(Position), R(Factor),
              R(Spacing), R(Alpha), R(Beta)});
      else
        putf(rc, listing, format,
             {r, c, h, kk, l, w.MLT(U(r), U(p)), R(Width), R(Position), R(Factor), R(Spacing), R(Alpha),
              R(Beta)});
    }
  }
  // The stored factor takes in the multiplicity only now, so the listing above shows it without.
  // The loop multiplies in place and runs whether or not the listing was asked for; a second pass
  // would count the multiplicity twice.
  for (int r = first; r <= std::min(last, rows); ++r)
    w.REFS(U(r), model::Refs_Column::Factor, U(p)) *= static_cast<float>(w.MLT(U(r), U(p)));
}

// Tests the size of Jbt, so the negative variants are included. Its result decides whether
// magnetic matrices or basis vectors are printed with the operators.
bool magnetic_phase(const Phase_Record& ph) {
  const int a = std::abs(ph.Jbt);
  return a == 1 || a == 5 || a == 10 || a == 15;
}

// Operators given with the basis functions of irreducible representations.
bool basis_mode(const Phase_Record& ph) { return ph.Isy == model::isy::Basis_Functions && magnetic_phase(ph); }

// The moment text of a magnetic (or, with D for M, a second-vector) matrix
// code: 19 characters on hexagonal axes, else the first 13.
std::string matrix_text(int code, bool hexagonal, char letter) {
  // The notation table has the proper rotations in 1 to 24 and those with a negative code after
  // them: code 3 takes entry 3, code -3 entry 27. On hexagonal axes, codes 25 to 36 take entries
  // 49 to 60 and their negatives 61 to 72, so -25 gives 48 + 13 = 61.
  const int a = std::abs(code);
  int idx = code > 0 ? a : 24 + a;
  if (hexagonal && a >= 24) idx = code > 0 ? 48 + (a - 24) : 48 + (a - 12);
  std::string text;
  if (idx >= 1 && idx <= 48)
    text = std::string(orbelin::symmetry::Cubic_Operation_Notations[U(idx - 1)].Moment);
  else if (idx >= 49 && idx <= 72)
    text = std::string(orbelin::symmetry::Hexagonal_Operation_Notations[U(idx - 49)].Moment);
  // Brought to 19 characters first, so that an index outside both tables gives blanks and the cut
  // to 13 below has enough text to work on.
  text.resize(19, ' ');
  if (letter != 'M') std::replace(text.begin(), text.end(), 'M', letter);
  return hexagonal ? text : text.substr(0, 13);
}

// What the control file attaches to one operator: the basis vectors of each
// representation, or the second-vector matrices (|Jbt| 15) and the magnetic
// matrices with their phases.
template <class Line>
void Operator_Magnetic_Lines(const Phase_Record& ph, const model::Phase_Operator& op, bool hexagonal, Line& line) {
  if (basis_mode(ph)) {
    auto vectors = [&](const char* label, const std::vector<orbelin::Vec3F>& v) {
      std::string text = std::string(" ") + label;
      // Six vectors go on a line and the rest continue under an indent. The test i < N_Bas avoids
      // an empty continuation when the number is a multiple of six. Vectors that were not supplied
      // print as zeros.
      for (int i = 1; i <= ph.N_Bas; ++i) {
        const orbelin::Vec3F b = i <= static_cast<int>(v.size()) ? v[U(i - 1)] : orbelin::Vec3F{};
        text += "(" + Write_Formatted("(3F8.4)", {b[0], b[1], b[2]}) + ") ";
        if (i % 6 == 0 && i < ph.N_Bas) {
          line(text);
          text = std::string(26, ' ');
        }
      }
      line(text);
    };
    // The size of Ireps is the number of representations; a negative sign says that each has
    // imaginary parts as well, printed after the real ones.
    for (int o = 0; o < std::abs(ph.Ireps); ++o) {
      vectors("  Basis Vectors (Real) : ", o < static_cast<int>(op.Basis_Real.size()) ? op.Basis_Real[U(o)]
                                                                                      : std::vector<orbelin::Vec3F>{});
      if (ph.Ireps < 0)
        vectors("  Basis Vectors (Imag) : ", o < static_cast<int>(op.Basis_Imag.size()) ? op.Basis_Imag[U(o)]
                                                                                        : std::vector<orbelin::Vec3F>{});
    }
    return;
  }
  auto matrices = [&](const std::vector<int>& codes, const std::vector<float>& phases, int count, char letter,
                      const char* label) {
    // Stops at the announced count or at the codes that are stored, whichever comes first; a code
    // without a phase prints 0.
    for (int i = 1; i <= count && i <= static_cast<int>(codes.size()); ++i) {
      const float phase = i <= static_cast<int>(phases.size()) ? phases[U(i - 1)] : 0.0f;
      line(Write_Formatted("(A,I2,A,A,A,F12.4)", {"      (", i, "): ", matrix_text(codes[U(i - 1)], hexagonal, letter),
                                                  label, phase}));
    }
  };
  // For a modulated phase the second-vector matrices come first and the magnetic ones follow,
  // since both tests hold for it.
  if (std::abs(ph.Jbt) == model::jbt::Modulated) matrices(op.Dep_Codes, op.Dep_Phases, ph.DepMat, 'D', " DPhas: ");
  if (magnetic_phase(ph)) matrices(op.Mag_Codes, op.Mag_Phases, ph.MagMat, 'M', " MPhas: ");
}

}  // namespace

// Writes the operators of the phase to `out` and also leaves results behind: for a space group
// symbol the Laue index, the centre code and the current lattice, and in both branches the shared
// hexagonal setting. Phase_Header calls it for the listing and again for the symmetry file; the
// settings are assigned afresh from the same data each time.
void Write_Phase_Symmetry(Run_Context& rc, int k, std::ostream& out) {
  Phase_Record& ph = rc.Model.phase(k);
  const orbelin::symmetry::Spg_Record& spg = ph.Spg;
  const std::string symbol = ph.Symbol.substr(0, std::min<std::size_t>(ph.Symbol.size(), 20));
  auto line = [&](const std::string& t) { out << t << '\n'; };
  bool hexagonal = false;
  const std::string header =
      "  No.  IT   Symmetry symbol    Rotation part     Associated Translation";
  if (ph.Isy != model::isy::Space_Group) {
    line("");
    line(" => Symmetry operators read from file");
    line("");
    line(Write_Formatted("(A,I3,A,I3)", {"  => NUMSPG:", ph.Laue, " NMAGR:", basis_mode(ph) ? ph.Ireps : ph.MagMat}));
    line("");
    line(Write_Formatted("(A,I4)", {" -> The multiplicity of the general position is:", ph.Nsym}));
    line(" -> The structure is treated as" +
         Write_Formatted("(A20)", {ph.Cen == 1 ? " non-centrosymmetric" : " centrosymmetric"}));
    line("");
    line(header);
    // With operators read from the file there is no space group record to ask, so the hexagonal
    // axes follow from the Laue index, 8 to 12.
    hexagonal = ph.Laue >= 8 && ph.Laue <= 12;
  } else {
    ph.Laue = orbelin::symmetry::Laue_Symbol_Index(spg.Laue_Class);
    // A phase that sums the products with the centre is acentric to the
    // kernels, wherever the centre lies.
    ph.Cen = ph.Sums_Centre_Products() ? 1 : std::max(spg.Centre_Code, 1);
    line("");
    line(" => Symmetry information on space group: " + symbol);
    // Number 0 means that the symbol was not recognised; the run is stopped before the lattice and
    // the operators are taken from such a record.
    if (spg.Number == 0)
      stop(rc, " Space Group Symbol " + std::string(orbelin::text::Trim_Right(symbol)) +
                   " is illegal: reflections cannot be generated!");
    // Fills the shared Current_Lattice from the symbol, which the next line reads; the two cannot
    // be exchanged.
    orbelin::symmetry::Lattice_Centring_Vectors(symbol);
    const int kind = orbelin::symmetry::Current_Lattice.Kind;
    line(Write_Formatted("(A,I4)",
                         {" -> The multiplicity of the general position is:", spg.Multiplicity}));
    line(" -> The space group is " +
         spg.Centrosymmetry.substr(0, std::min<std::size_t>(25, spg.Centrosymmetry.size())));
    line(" -> Lattice type" +
         std::string(kind >= 1 && kind <= 8
                         ? orbelin::symmetry::Lattice_Description_Texts[U(kind - 1)]
                         : std::string_view()));
    if (ph.Sums_Centre_Products())
      line(" -> Symmetry operators summed: the reduced set (1 to " + std::to_string(spg.Num_Ops) +
           ") and its products with the centre (" + std::to_string(spg.Num_Ops + 1) + " to " +
           std::to_string(ph.Nsym) + "):");
    else
      line(" -> Reduced set of symmetry operators:");
    line("");
    line(header);
    hexagonal = spg.Hexagonal_Axes;
  }
  // Kept in step with the choice made above, as the setting is shared by the symmetry routines and
  // would otherwise still be that of an earlier phase.
  orbelin::symmetry::Current_Hexagonal = hexagonal;
  for (int f = 1; f <= ph.Nsym; ++f) {
    int c = 0;
    orbelin::Vec3F t{};
    // An operator stored with the phase and having a rotation code is used as it is. Otherwise the
    // rotation of the space group operator is looked up among the reference rotations: 25 to 36 on
    // hexagonal axes, 1 to 24 on the others.
    if (f <= static_cast<int>(ph.Operators.size()) && ph.Operators[U(f - 1)].Rot_Code != 0) {
      c = ph.Operators[U(f - 1)].Rot_Code;
      t = ph.Operators[U(f - 1)].Tr;
    } else if (f <= static_cast<int>(spg.Sym_Op.size())) {
      const auto& op = spg.Sym_Op[U(f - 1)];
      c = hexagonal ? orbelin::symmetry::Search_Reference_Rotation(op.Rot, 25, 36)
                    : orbelin::symmetry::Search_Reference_Rotation(op.Rot, 1, 24);
      t = op.Tr;
    }
    std::string element(14, ' '), rotation(14, ' ');
    int idx = 0;
    if (!hexagonal) {
      // Position in the cubic notation table, where negative codes follow the 24 positive ones: 3
      // stays 3 and -3 becomes 27.
      idx = c > 0 ? c : 24 - c;
      if (idx >= 1 && idx <= 48) {
        const auto& n = orbelin::symmetry::Cubic_Operation_Notations[U(idx - 1)];
        element = std::string(n.Element);
        rotation = Write_Formatted("(A14)", {n.Operator});
      }
    } else {
      // The hexagonal table starts again from 1: code 25 gives 1, code 36 gives 12, -25 gives 13
      // and -36 gives 24.
      idx = c > 0 ? c - 24 : -c - 12;
      if (idx >= 1 && idx <= 24) {
        const auto& n = orbelin::symmetry::Hexagonal_Operation_Notations[U(idx - 1)];
        element = std::string(n.Element);
        rotation = std::string(n.Operator);
      }
    }
    line(Write_Formatted(
        "(I4,A,I2,A,A14,A,A14,A,3F8.4,A)",
        {f, ": (", idx, ") ", element, " --> ", rotation, " + {", t[0], t[1], t[2], "}"}));
    // The magnetic data are stored with the phase's operators, so an operator taken from the space
    // group record alone has no such lines.
    if (f <= static_cast<int>(ph.Operators.size()))
      Operator_Magnetic_Lines(ph, ph.Operators[U(f - 1)], hexagonal, line);
  }
  if (basis_mode(ph)) {
    line("");
    line(" => Real(0)-Imaginary(1) indicators of basis functions coefficients");
    std::string text = "    ";
    for (int i = 1; i <= ph.N_Bas; ++i) {
      // An indicator that was not supplied is shown as 0, a real coefficient. Nine go on a line.
      const int flag = i <= static_cast<int>(ph.Basis_Imag_Flags.size()) ? ph.Basis_Imag_Flags[U(i - 1)] : 0;
      text += "  C" + std::to_string(i) + ":" + std::to_string(flag) + (hexagonal ? "  " : ",");
      if (i % 9 == 0 && i < ph.N_Bas) {
        line(text);
        text.clear();
      }
    }
    line(text);
  }
  // The sign of the centre follows those of the reduced operators.
  const int reduced = ph.Reduced_Operators();
  // With 8 reduced operators, entry 8 counted from 0 is the ninth, the one of the centre. A
  // shorter list has no sign for the centre and nothing is said; nor is it for a sign other than 1
  // and -1.
  if (static_cast<int>(ph.Time_Reversal.size()) > reduced && reduced >= 0) {
    const int tr = ph.Time_Reversal[U(reduced)];
    if (tr == -1) {
      line("");
      line(" => The magnetic structure is non-centrosymmetric");
      line("");
    } else if (tr == 1) {
      line("");
      line(" => The magnetic structure is centrosymmetric");
      line("");
    }
  }
}

namespace detail {

// The site information of an atom for the symmetry file: its position and
// multiplicity, the operators of its site group with their symmetry
// elements (and, with automatic constraints, the codewords they gave), and
// its orbit with the operator producing each position.
void Write_Site_Information(Run_Context& rc, const orbelin::symmetry::Spg_Record& spg,
                            const Atom_Record& at, int mult) {
  using model::Atom_Column;
  std::ostream& s = stream_of(rc, detail::sym_file);
  const orbelin::Vec3F x{at.P(Atom_Column::X), at.P(Atom_Column::Y), at.P(Atom_Column::Z)};
  int n_orbit = 0, n_site = 0;
  std::vector<orbelin::Vec3F> orbit, shifts;
  std::vector<int> producer, site;
  // The producer list runs parallel to the orbit and gives, for each position, the number of the
  // operator that generated it; it supplies the last column of the orbit table below.
  orbelin::symmetry::Equivalent_Positions(x, spg, n_orbit, orbit, &producer);
  orbelin::symmetry::Site_Symmetry_Ops(x, spg, n_site, site, shifts);
  const std::string label = padded(at.Label, 6);
  s << '\n'
    << Write_Formatted("(A,A,A,3F10.5,A,I3)", {"  -> Information on Atom: ", label, " at position: ", x[0], x[1],
                                               x[2], "  Multiplicity: ", mult})
    << '\n';
  // Prefers the text stored with the space group and builds one from the matrix where that is
  // blank. Operator numbers count from 1; a number outside the list gives an empty text, and 0
  // does too, because the unsigned subtraction wraps to a huge index.
  auto op_text = [&](int number) {
    const std::size_t o = static_cast<std::size_t>(number - 1);
    if (o < spg.Sym_Op_Text.size() && !orbelin::text::Trim_Right(spg.Sym_Op_Text[o]).empty())
      return std::string(orbelin::text::Trim_Right(spg.Sym_Op_Text[o]));
    return o < spg.Sym_Op.size() ? std::string(orbelin::text::Trim_Right(orbelin::symmetry::SymOp_To_Text(spg.Sym_Op[o])))
                                 : std::string();
  };
  // The first operator of the site group is the identity, so a group of one operator is a general
  // position, and the list starts from the second.
  if (n_site >= 2) {
    s << "     List of symmetry operators and symmetry elements of the site point group:\n";
    for (int i = 2; i <= n_site; ++i) {
      const std::size_t e = static_cast<std::size_t>(i - 1);
      const auto& op = spg.Sym_Op[static_cast<std::size_t>(site[e] - 1)];
      orbelin::Vec3F t = op.Tr;
      // The shift brings the image back onto the atom itself, so the symbol names the element
      // passing through this atom and not an equivalent one. For -x,-y,-z and an atom at (1/2,0,0)
      // the shift along x is 1, which puts the centre at 1/2,0,0.
      for (int c = 0; c < 3; ++c) t[c] += shifts[e][c];
      const std::string text = orbelin::symmetry::SymOp_To_Text(op.Rot, t);
      const std::string symbol = orbelin::symmetry::SymOp_Text_To_Symbol(text);
      s << Write_Formatted("(A,I2,A,T20,A,T50,A)", {"     Operator ", i, ": ", padded(text, 40),
                                                    std::string(orbelin::text::Trim_Right(symbol))})
        << '\n';
    }
    // Prints the codewords as they stand on the atom, which shows the constraints only because
    // these were applied before the phase loop reached it.
    if (rc.Model.Aut) {
      s << "     Codes for atom coordinates  (Automatic Constraints):"
        << Write_Formatted("(3F10.4)", {at.C(Atom_Column::X), at.C(Atom_Column::Y), at.C(Atom_Column::Z)}) << '\n';
      s << "     Codes for anisotropic betas (Automatic Constraints):"
        << Write_Formatted("(6F10.4)", {at.C_at(13), at.C_at(14), at.C_at(15), at.C_at(16), at.C_at(17), at.C_at(18)})
        << '\n';
    }
  } else {
    s << "     The above atom is in a general position (no constraints in atom positions)\n";
  }
  s << "\n     --> Complete orbit of the atom: " << label << "\n\n";
  const std::string trimmed(orbelin::text::Trim_Right(at.Label));
  for (int j = 1; j <= n_orbit; ++j) {
    const std::size_t o = static_cast<std::size_t>(j - 1);
    s << Write_Formatted("(9X,A,I3,A,T20,3F9.5,4X,A)",
                         {trimmed + "(", j, ")", orbit[o][0], orbit[o][1], orbit[o][2], op_text(producer[o])})
      << '\n';
  }
}

// Takes each phase through its steps in a fixed order: header and symmetry, atoms, cell matrices
// and profile for the contributing patterns, vectors and constraints, then the reflections. Later
// steps read what earlier ones stored, and the reflection rows of a phase start after those of the
// phases before it, so phases must be handled in ascending order.
void Phase_Loop(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  for (int k = 1; k <= m.Nph; ++k) {
    Phase_Record& ph = m.phase(k);
    Phase_Header(rc, k);
    const int jbt = std::abs(ph.Jbt);
    // One entry per propagation vector, set to 0 before the report on the vectors runs.
    Setup_Data(rc).phase(k).Kvec_Magnetic.assign(ph.Vectors.size(), 0);
    // Scaled profile matching, and profile matching without atoms, have no structure to list;
    // Phase_Scattering_Setup leaves out the same phases.
    if (!(jbt == model::jbt::Profile_Matching_Scaled || (jbt == model::jbt::Profile_Matching && ph.Nat == 0))) Phase_Atoms(rc, k);
    // Phase_Atoms works with its own tolerance; setting the default again here makes the following
    // steps independent of the way it returned.
    orbelin::math::Set_Default_Tolerance();
    // A loop of its own, finished before the reflections are made: the cell matrices and profile
    // data of the phase are then in place for its patterns.
    for (int p = 1; p <= m.NPATT; ++p)
      if (contributes(m, k, p)) Phase_Profile_Step(rc, k, p);
    Vector_And_Constraint_Report(rc, k);
    for (int p = 1; p <= m.NPATT; ++p) {
      if (!contributes(m, k, p)) continue;
      // A profile-matching phase with atoms computes its first intensities while its reflections
      // are made and needs the coefficients by then. The other phases get them inside
      // Phase_Pattern_Setup.
      if (scattering_first(ph)) Phase_Scattering_Setup(rc, k, p);
      Reflection_Source(rc, k, p);
      // Follows Reflection_Source because it reads the reflection count of this phase to find and
      // scale its rows.
      Phase_Pattern_Setup(rc, k, p);
    }
  }
}

// Runs once, after the phase loop. The result is false when decoding the codewords left an error
// behind, so the caller has to look at it before going on.
bool End_Of_Phase_Loop(Run_Context& rc) {
  const model::PCR_Model& m = rc.Model;
  bool laue = false;
  // A single pattern in Laue units is enough for the spectrum to be set up, and this is done ahead
  // of the decoding.
  for (const model::Pattern_Record& p : m.Patterns) laue = laue || p.Uni == model::uni::Laue;
  if (laue) intensities::Setup_Laue_Spectrum(rc);
  refine::Decode_Codewords(rc);
  // The error state is shared by the free-format readers, so it is tested directly after the
  // decoding, before another reading could change it.
  if (orbelin::text::FreeFormat_Error.error_code > 0) {
    run::Write_Msg(rc, " => W A R N I N G : error after modifying codes! ");
    return false;
  }
  return true;
}

}  // namespace detail
}  // namespace engine::setup
