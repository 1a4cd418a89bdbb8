/*
 * Turns a list of ions and its neighbour table into bond-valence sums, polyhedron distortions and
 * global instability indices. A bond counts only between ions of opposite charge sign and within
 * the sum of their radii widened by the tolerance. Species_on_List, the filling of Table_d0 and
 * the neighbour search must come first; Mismatch checks their results before any sum is formed.
 * Compute_Sums does the full calculation, which Bond_Valence_Sums returns and Calc_BVS prints,
 * while the two cost routines share the shorter Cost_Bonds and write the coordination back into
 * the list. The sums and the report record failures in BVS_Error; the cost routines answer a
 * mismatch with zeros.
 */
#include "orbelin/bondvalence/bv_sums.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "orbelin/bondvalence/bv_fields.h"
#include "orbelin/bondvalence/bv_table.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::bondvalence {

namespace {

using detail::A;
using detail::F;
using detail::I;
using detail::Nint;

// Why the list, Table_d0 and the neighbour table cannot be used together;
// empty when they can.
std::string Mismatch(const BV_Atoms_List& list, const geometry::Neighbour_Table& table) {
  // An empty list passes before anything else is looked at, so it needs neither species nor
  // tables.
  if (list.natoms <= 0) return {};
  if (static_cast<int>(list.atom.size()) < list.natoms)
    return " The bond-valence list holds fewer atoms than natoms";
  if (static_cast<int>(list.species.size()) < list.nspecies ||
      static_cast<int>(list.radius.size()) < list.nspecies)
    return " The species of the bond-valence list are not set (run Species_on_List)";
  // Only the number of species is compared, so the caller has to build Table_d0 from the species
  // of this very list.
  if (Table_d0.order != list.nspecies)
    return " Table_d0 has not been built for the species of this list";
  if (static_cast<int>(table.Rows.size()) < list.natoms)
    return " The neighbour table was not filled for this atom list";
  // The later loops index species, radii, Table_d0 and neighbours without further checks; they
  // rely on the ranges established here: species numbers 1 to nspecies, neighbour indices 0 to
  // natoms - 1.
  for (int i = 0; i < list.natoms; ++i) {
    const auto& a = list.atom[static_cast<std::size_t>(i)];
    const int s = a.Int_Vars[Species_Slot];
    if (s < 1 || s > list.nspecies) return " The atom " + a.Label + " is not in the Species Table";
    for (const auto& e : table.Rows[static_cast<std::size_t>(i)])
      if (e.Atom < 0 || e.Atom >= list.natoms)
        return " The neighbour table was not filled for this atom list";
  }
  return {};
}

// Turns the tolerance in per cent into a factor on the sum of two radii: 35 gives 1.35. A
// tolerance of 0.1 per cent or less, negative values included, counts as not given and yields 1.2.
float Radius_Factor(float tol) {
  const float t = tol / 100.0f;
  return 1.0f + (t <= 0.001f ? 0.2f : t);
}

// A zero charge counts as positive; only the sign decides whether two ions can bond.
int Sign_Of(const crystal::Atom_Record& a) { return a.Charge < 0.0f ? -1 : 1; }
// Converts the 1-based species number to an index into species, radius and Table_d0; an atom
// without species (number 0) would give -1, which Mismatch rules out beforehand.
int Species_Index(const crystal::Atom_Record& a) { return a.Int_Vars[Species_Slot] - 1; }
float Occupancy(const crystal::Atom_Record& a) { return a.Free_Vars[Occupancy_Slot]; }

// Keeps the first error: a later message is dropped while the flag is up, so the order of the
// calls decides which one the user sees.
void Set_Once(const std::string& message) {
  if (!BVS_Error.flag) BVS_Error.set(message);
}

// The sums into `result`; the reason, with the result left empty, when the
// list and the tables do not belong together.  Leaves BVS_Error alone: the
// public routines set it.
std::optional<std::string> Compute_Sums(const BV_Atoms_List& list,
                                        const geometry::Neighbour_Table& table,
                                        BVS_Result& result) {
  // Emptied before the check, so that a refused call does not leave the values of an earlier one.
  result = BVS_Result{};
  if (std::string why = Mismatch(list, table); !why.empty()) return why;
  const int natoms = std::max(list.natoms, 0);
  // One entry per atom, bonded or not, so that results and list share the same index.
  result.atoms.resize(static_cast<std::size_t>(natoms));
  const float f = Radius_Factor(list.tol);
  // The first sum is unweighted, for the old index; the other three carry multiplicity x
  // occupancy, for the normalized ones.
  float sum_r1sq = 0.0f, sum_abs_w = 0.0f, sum_pct_w = 0.0f, sum_r1sq_w = 0.0f;
  for (int i = 0; i < natoms; ++i) {
    const auto& ai = list.atom[static_cast<std::size_t>(i)];
    BVS_Atom& out = result.atoms[static_cast<std::size_t>(i)];
    const auto a = static_cast<std::size_t>(Species_Index(ai));
    const int sign = Sign_Of(ai);
    float sd = 0.0f, ss2 = 0.0f, sv = 0.0f, ssv2 = 0.0f, ne = 0.0f;
    for (const auto& e : table.Rows[static_cast<std::size_t>(i)]) {
      const auto& aj = list.atom[static_cast<std::size_t>(e.Atom)];
      if (Sign_Of(aj) == sign) continue;
      const auto b = static_cast<std::size_t>(Species_Index(aj));
      // With radii 0.605 for TI+4 and 1.40 for O-2 and a tolerance of 20, neighbours up to 2.005 x
      // 1.2 = 2.406 are bonds.
      if (e.Dist > (list.radius[a] + list.radius[b]) * f) continue;
      const float d0 = Table_d0.d0(a, b), b0 = Table_d0.b0(a, b);
      float s = 0.0f, ss = 0.0f;
      Bond_Valence(d0, b0, e.Dist, e.Sigma, s, ss);
      // A partly occupied neighbour contributes its valence, and the uncertainty of it, in
      // proportion to its occupancy.
      const float o = Occupancy(aj);
      BVS_Bond bond{e.Atom, e.Dist, e.Sigma, o * s, o * ss};
      out.bonds.push_back(bond);
      ne += o;
      // Distances are summed without the occupancy, so their mean is over the entries. Four
      // neighbours at half occupancy count as N = 4 here but as ne = 2.
      sd += e.Dist;
      ss2 += e.Sigma * e.Sigma;
      sv += bond.v;
      ssv2 += bond.sigma_v * bond.sigma_v;
      // Overwritten by each bond, so the last one decides which parameters the predicted distance
      // uses; that distance is meaningful only when the neighbours are all of one species.
      out.last_species = static_cast<int>(b) + 1;
      // A d0 of exactly 0 marks a pair without parameters. Its bond still enters the sums; the
      // neighbour species is noted once per atom for the warnings in Calc_BVS.
      if (d0 == 0.0f &&
          std::find(out.missing.begin(), out.missing.end(), out.last_species) == out.missing.end())
        out.missing.push_back(out.last_species);
    }
    // An atom without bonds keeps its default values and adds nothing to the index sums, which
    // also avoids dividing by zero bonds. It still counts in natoms, the divisor of the old index.
    if (out.bonds.empty()) continue;
    const auto n = static_cast<float>(out.bonds.size());
    const float q = ai.Charge;
    out.ne = ne;
    out.d_mean = sd / n;
    // Uncertainty of a mean of independent distances: four bonds of 0.002 each give 0.004 / 4 =
    // 0.001.
    out.d_sigma = std::sqrt(ss2) / n;
    // ((sum d^2 / N) / <d>^2 - 1) and <v^2> - <v>^2 as sums of squared
    // deviations: the same values without the cancellation that leaves a
    // regular polyhedron a few units of 1e-7 off zero, or below it.
    const float vmean = sv / n;
    float dd2 = 0.0f, dv2 = 0.0f;
    for (const BVS_Bond& b : out.bonds) {
      dd2 += (b.d - out.d_mean) * (b.d - out.d_mean);
      dv2 += (b.v - vmean) * (b.v - vmean);
    }
    out.distortion = (dd2 / n) / (out.d_mean * out.d_mean) * 10000.0f;
    out.sum = sv;
    out.sum_sigma = std::sqrt(ssv2);
    // The sum is compared with |q| because bond valences are positive for anions too. For charge 4
    // and a sum of 3.8, r1 is -0.2 and the deviation 5 per cent.
    out.r1 = sv - std::fabs(q);
    out.percent = 100.0f * std::fabs(out.r1 / q);
    out.r2 = std::sqrt(dv2 / n);
    // The charge shared equally over the effective coordination: 4 over 6 gives 0.667.
    out.single = std::fabs(q) / ne;
    const auto bl = static_cast<std::size_t>(out.last_species - 1);
    // Inverts s = exp((d0 - d) / B0) to d = d0 - B0 ln s, so a single valence of 1 predicts d0
    // itself and a smaller one a longer bond.
    out.predicted = Table_d0.d0(a, bl) - Table_d0.b0(a, bl) * std::log(out.single);
    // The same product that Species_on_List adds up in totatoms, so the normalized indices below
    // are means over the atoms of the cell.
    const float w = static_cast<float>(ai.Mult) * Occupancy(ai);
    sum_r1sq += out.r1 * out.r1;
    sum_abs_w += std::fabs(out.r1) * w;
    sum_pct_w += out.percent * w;
    sum_r1sq_w += out.r1 * out.r1 * w;
  }
  // The root mean square over the atoms of the list, whatever their multiplicity: two atoms with
  // r1 of 0.1 and -0.1 give 100 x sqrt(0.02 / 2) = 10.
  result.gii = 100.0f * std::sqrt(sum_r1sq / static_cast<float>(natoms));
  result.gii_a = 100.0f * sum_abs_w / list.totatoms;
  result.gii_b = sum_pct_w / list.totatoms;
  result.gii_c = 100.0f * std::sqrt(sum_r1sq_w / list.totatoms);
  return std::nullopt;
}

}  // namespace

// BVS_Error is not cleared on success, so an earlier error may still stand; the return value tells
// whether this call worked. On false the result is empty.
bool Bond_Valence_Sums(const BV_Atoms_List& list, const geometry::Neighbour_Table& table,
                       BVS_Result& result) {
  if (auto why = Compute_Sums(list, table, result)) {
    BVS_Error.set(*why);
    return false;
  }
  return true;
}

namespace {

// Shared by the report and the summary, so that both show the same four lines.
void Index_Lines(std::ostream& out, const BVS_Result& r) {
  out << " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) ="
      << F(r.gii, 7, 2) << " /100\n";
  out << " =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell ="
      << F(r.gii_a, 7, 2) << " /100\n";
  out << " =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell ="
      << F(r.gii_b, 7, 2) << " %\n";
  out << " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}="
      << F(r.gii_c, 7, 2) << " /100\n";
}

// Pads to twenty characters for the column layout; a longer label is kept whole.
std::string Label20(const std::string& label) {
  std::string s = label;
  if (s.size() < 20) s.resize(20, ' ');
  return s;
}

}  // namespace

namespace {

// The opening of the summary file: the routine and its version, then the
// title.
constexpr const char* Summary_Head = "  Subroutine Calc_BVS (XJQ-ZQJ, version: ";
// BVS_Summary_Test builds its patterns from this text and the one above, so a change of wording
// alters both what is written and what is recognised.
constexpr const char* Summary_Title = "  Title: Summary of Bond-Valence calculations";

}  // namespace

// Clears the error state, takes over external parameters, computes, writes the report and last the
// summary. When the list and tables do not fit together it returns before a line of either is
// written. The summary goes to the given stream, or to a file when there is none.
void Calc_BVS(const BV_Atoms_List& list, const geometry::Neighbour_Table& table,
              std::ostream& report, std::optional<int> external_count,
              std::optional<std::span<const std::string>> external_lines,
              std::optional<std::string_view> code, std::ostream* summary) {
  Init_Err_BVS();
  // Must precede Compute_Sums, which reads d0 and B0 from Table_d0. Both the count and the lines
  // are needed for the external values to be taken.
  if (external_count && external_lines) Set_External_d0(list, *external_count, *external_lines);
  BVS_Result r;
  if (auto why = Compute_Sums(list, table, r)) {
    Set_Once(*why);
    return;
  }
  std::ostream& out = report;
  const std::string rule(48, '-');
  out << "\n  " << rule << "\n  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}\n  " << rule
      << "\n\n";
  out << " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}\n";
  out << (external_count ? "   (read from external conditions)\n"
                         : "   (data read from internal table)\n");
  out << "\n";
  // Species hold the cations first and then the anions, so the two loops visit each cation-anion
  // pair once; the printed type numbers are the 1-based species numbers.
  for (int c = 0; c < list.ncations; ++c) {
    for (int a = list.ncations; a < list.ncations + list.nanions; ++a) {
      const auto cc = static_cast<std::size_t>(c), aa = static_cast<std::size_t>(a);
      // A reference number outside BV_References is printed as Unknown instead of being used as an
      // index.
      const int ref = Table_d0.ref(cc, aa);
      const std::string_view ref_text = ref >= 0 && ref < BV_Reference_Count
                                            ? BV_References[static_cast<std::size_t>(ref)]
                                            : std::string_view("Unknown");
      out << "   Type" << I(c + 1, 3) << ": " << A(list.species[cc], 4) << " with type"
          << I(a + 1, 3) << ": " << A(list.species[aa], 4) << " d0=" << F(Table_d0.d0(cc, aa), 6, 3)
          << "    B0=" << F(Table_d0.b0(cc, aa), 6, 3)
          << "   => Reference: " << text::Trim_Right(ref_text) << "\n";
      out << "   Cation (Eff. radius): " << A(list.species[cc], 4) << "("
          << F(list.radius[cc], 6, 3) << ")   "
          << "   Anion  (Eff. radius): " << A(list.species[aa], 4) << "("
          << F(list.radius[aa], 6, 3) << ")\n\n";
    }
  }

  // The summary file.
  const std::string stem = code ? std::string(text::Trim_Right(*code)) : std::string();
  // A code of "abc" gives abc_sum.bvs; without a code the name is summary.bvs.
  const std::string path = code ? stem + "_sum.bvs" : std::string("summary.bvs");
  // Written as a whole once complete: an earlier summary stays until then.
  std::ostringstream sum;
  sum << Summary_Head << orbelin::text::Release_Date("-") << ")\n";
  if (code)
    sum << Summary_Title << " for file: " << stem << ".qrl\n";
  else
    sum << Summary_Title << " \n";
  sum << "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)\n";

  const std::string atom_rule = "    " + std::string(67, '-');
  // Holds only the first pair without parameters, for the error state; the report warns about each
  // pair at each atom concerned.
  std::string missing_message;
  for (int i = 0; i < list.natoms; ++i) {
    const auto& ai = list.atom[static_cast<std::size_t>(i)];
    const BVS_Atom& v = r.atoms[static_cast<std::size_t>(i)];
    const std::string l4 = A(ai.Label, 4);
    out << "\n\n"
        << atom_rule << "\n => Bond-valence and coordination of atom: " << l4
        << " occupancy: " << F(ai.Free_Vars[Occupancy_Slot], 6, 3) << "("
        << Nint(ai.Free_Vars[Occupancy_Sigma_Slot] * 1000.0f, 3) << ")\n"
        << atom_rule << "\n\n";
    // The uncertainty in brackets is in units of the last printed decimal, hence the factor 10000
    // for distances with four decimals and 1000 for valences with three: 0.002 on a distance
    // prints as 20.
    for (const BVS_Bond& b : v.bonds)
      out << " (" << l4 << ")-(" << A(list.atom[static_cast<std::size_t>(b.neighbour)].Label, 4)
          << ") :" << F(b.d, 8, 4) << "(" << Nint(b.sigma * 10000.0f, 4) << ")  " << F(b.v, 6, 3)
          << "(" << Nint(b.sigma_v * 1000.0f, 3) << ")\n";
    const std::string& own = list.species[static_cast<std::size_t>(Species_Index(ai))];
    for (const int s : v.missing) {
      const std::string pair = own + "-" + list.species[static_cast<std::size_t>(s - 1)];
      out << " => Warning!! no bond-valence parameters for the pair " << pair
          << ": its bonds are computed with d0 = 0\n";
      if (missing_message.empty())
        missing_message = " No bond-valence parameters (d0 = 0) for the bonded pair " + pair +
                          " (atom " + ai.Label + ")";
    }
    // Skips the statistics, which were not computed for such an atom, and with them its line in
    // the summary.
    if (v.bonds.empty()) {
      out << "  => Warning!! atom: " << Label20(ai.Label) << " is non-coordinated\n";
      out << "     Increase the tolerance factor for ionic radii\n";
      continue;
    }
    out << "\n";
    out << " Coordination number: " << I(static_cast<long long>(v.bonds.size()), 5)
        << "      Eff.Coor. number: " << F(v.ne, 5, 2) << "  for atom: " << l4 << "\n";
    out << " Average distance  :" << F(v.d_mean, 8, 4) << "(" << Nint(v.d_sigma * 10000.0f, 4)
        << ")  Distortion:  " << F(v.distortion, 8, 3) << " xE-04\n";
    out << " Predicted distance:" << F(v.predicted, 8, 4)
        << "        Single bond-valence S=" << F(v.single, 6, 3) << "\n";
    out << "                                      Valence: " << F(ai.Charge, 8, 3) << "\n";
    out << "                                         Sums: " << F(v.sum, 8, 3) << "("
        << Nint(v.sum_sigma * 1000.0f, 3) << ")\n";
    out << " Deviation from the Valence Sum Rule (r1,%dev):" << F(v.r1, 8, 3) << F(v.percent, 8, 3)
        << "\n";
    out << " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} \n";
    out << " Deviation from the Equal Valence Rule    (r2):" << F(v.r2, 8, 3) << "\n";
    out << " {r2=<sij-<sij>>rms}\n";
    sum << "    " << l4 << "    " << F(v.ne, 6, 2) << F(v.d_mean, 8, 4) << "("
        << Nint(v.d_sigma * 10000.0f, 4) << ")" << F(v.distortion, 14, 3) << F(ai.Charge, 12, 3)
        << F(v.sum, 12, 3) << "(" << Nint(v.sum_sigma * 1000.0f, 3) << ")\n";
  }

  out << "\n => Lines concerning predicted average distances and single\n"
         "    bond-valence values, as well as the deviations from the\n"
         "    Equal Valence Rule,  apply only to those central atoms\n"
         "    having N coordination-atoms of the same chemical species. \n"
         "    (The term 'single bond-valence' refers to the valence value\n"
         "    of a single bond for a regular polyhedron, so S=Valence/N)\n\n";
  out << "\n => The Old Global Instability Index (GII) is calculated with the atoms of the "
         "asymetric unit (Num_Atoms).\n"
         "    The normalized GII(a,b,c) below are calculated using the sum over asymmetric unit "
         "but multiplying \n"
         "    differences by the multiplicity of the site. N_Atoms_UCell is the total number of "
         "atoms in the \n"
         "    conventional unit cell. In all cases the result of the different expressions is "
         "multiplied by 100.0\n\n";
  Index_Lines(out, r);
  Index_Lines(sum, r);
  // With a stream given no file is touched, and the only message left to record is that of the
  // missing parameters.
  if (summary != nullptr) {
    *summary << sum.str();
    if (!missing_message.empty()) Set_Once(missing_message);
    return;
  }
  std::string reason;
  // The finished text is handed over in one piece; a failure to open and a failure to write get
  // different messages, both with the reason filled in by this call.
  const text::Replace_Outcome outcome = text::Replace_File(path, sum.str(), reason);
  if (outcome == text::Replace_Outcome::Open_Failed)
    Set_Once(" The summary file " + path + " cannot be created: " + reason);
  else if (outcome != text::Replace_Outcome::Done)
    Set_Once(" The summary file " + path + " could not be written: " + reason);
  // Comes after the file errors on purpose of order: through Set_Once a failed summary file takes
  // precedence over missing parameters.
  if (!missing_message.empty()) Set_Once(missing_message);
}

namespace {

// The bonds of atom i as the cost forms count them: Ne and V, and the
// like-charged entries handed to `like` with their species and distance.
template <class Like>
void Cost_Bonds(const BV_Atoms_List& list, const geometry::Neighbour_Table& table, int i, float f,
                float& ne, float& v, int& n, Like like) {
  const auto& ai = list.atom[static_cast<std::size_t>(i)];
  const auto a = static_cast<std::size_t>(Species_Index(ai));
  const int sign = Sign_Of(ai);
  // Reset here, so the caller's starting values do not matter.
  ne = v = 0.0f;
  n = 0;
  for (const auto& e : table.Rows[static_cast<std::size_t>(i)]) {
    const auto& aj = list.atom[static_cast<std::size_t>(e.Atom)];
    const auto b = static_cast<std::size_t>(Species_Index(aj));
    // Like-charged entries are passed on before the distance cut, so the callback receives each
    // one in the row, however far away.
    if (Sign_Of(aj) == sign) {
      like(aj, list.radius[a] + list.radius[b], e.Dist);
      continue;
    }
    if (e.Dist > (list.radius[a] + list.radius[b]) * f) continue;
    const float o = Occupancy(aj);
    ne += o;
    // The valence formula written out directly, since the cost forms need no uncertainties or
    // per-bond records.
    v += o * std::exp((Table_d0.d0(a, b) - e.Dist) / Table_d0.b0(a, b));
    ++n;
  }
}

}  // namespace

// Sums |V - |q|| over the atoms for use as a cost, with the repulsion of like charges on request.
// On a mismatch both outputs stay 0 and BVS_Error is not set, so the caller has to make sure
// beforehand that the tables fit.
void Calc_GII_Cost(BV_Atoms_List& list, const geometry::Neighbour_Table& table, float& index,
                   float* repulsion, bool rms) {
  index = 0.0f;
  if (repulsion) *repulsion = 0.0f;
  if (!Mismatch(list, table).empty()) return;
  const float f = Radius_Factor(list.tol);
  float rep = 0.0f, sum_abs_w = 0.0f, sum_sq_w = 0.0f;
  for (int i = 0; i < list.natoms; ++i) {
    auto& ai = list.atom[static_cast<std::size_t>(i)];
    // An excluded atom is left out only as a centre: its coordination value is not rewritten and
    // its row adds no repulsion, but it still serves as a neighbour of the others and totatoms
    // still includes it.
    if (ai.Free_Vars[Exclusion_Slot] > 0.01f) continue;
    float ne = 0.0f, v = 0.0f;
    int n = 0;
    Cost_Bonds(list, table, i, f, ne, v, n, [&](const crystal::Atom_Record&, float rr, float d) {
      // A steep wall around 0.8 of the radius sum: the term is 1 at that distance, about 0.018 at
      // the full sum, and grows quickly below.
      rep += std::pow(0.8f * rr / d, 18.0f);
    });
    ai.Free_Vars[Coordination_Slot] = ne;
    // The coordination is stored as 0 first; an atom without bonds then adds nothing to the index,
    // as in Compute_Sums.
    if (n == 0) continue;
    const float r1 = v - std::fabs(ai.Charge);
    const float w = static_cast<float>(ai.Mult) * Occupancy(ai);
    sum_abs_w += std::fabs(r1) * w;
    sum_sq_w += r1 * r1 * w;
  }
  // The rms form matches GII(c) and the other GII(a), both on a scale of 100.
  index = rms ? 100.0f * std::sqrt(sum_sq_w / list.totatoms) : 100.0f * sum_abs_w / list.totatoms;
  if (repulsion) *repulsion = rep;
}

// Differs from Calc_GII_Cost in taking each atom as a centre without reading the exclusion value,
// and in returning an energy for the like-charged pairs. A mismatch likewise gives zeros without
// an error.
void Calc_GII_Coulomb_Cost(BV_Atoms_List& list, const geometry::Neighbour_Table& table,
                           float& index, float& energy) {
  index = 0.0f;
  energy = 0.0f;
  if (!Mismatch(list, table).empty()) return;
  const float f = Radius_Factor(list.tol);
  float sum_abs_w = 0.0f;
  for (int i = 0; i < list.natoms; ++i) {
    auto& ai = list.atom[static_cast<std::size_t>(i)];
    float ne = 0.0f, v = 0.0f;
    int n = 0;
    Cost_Bonds(list, table, i, f, ne, v, n, [&](const crystal::Atom_Record& aj, float rr, float d) {
      // Only like-charged pairs arrive here, so the Coulomb term is never negative. It is plain
      // charge product over distance, with no unit conversion; the repulsive term has no 0.8 and
      // so reaches 1 at the full radius sum.
      energy += ai.Charge * aj.Charge / d + std::pow(rr / d, 18.0f);
    });
    ai.Free_Vars[Coordination_Slot] = ne;
    const float w = static_cast<float>(ai.Mult) * Occupancy(ai);
    // An atom without bonds is not skipped here: with v = 0 it adds its whole |q| x weight, so
    // charge 2 and weight 4 add 8.
    sum_abs_w += std::fabs(v - std::fabs(ai.Charge)) * w;
  }
  index = 100.0f * sum_abs_w / list.totatoms;
}

// Describes how a summary written by Calc_BVS begins, from the same constants that write it; the
// open ends stand for the release date and the optional file name.
text::Own_Output_Test BVS_Summary_Test() {
  return text::Line_By_Line_Test(
      {{text::Layout_Literal(Summary_Head) + "{*})"}, {text::Layout_Literal(Summary_Title) + "{*}"}});
}

}  // namespace orbelin::bondvalence
