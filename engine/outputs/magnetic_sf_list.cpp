// The magnetic structure-factor lists of a phase at the end of the run.
#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <string>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/run/boxes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using orbelin::text::Write_Formatted;

namespace {

struct List_Context {
  Run_Context& rc;
  const model::Phase_Record& ph;
  int p, phase;
  std::size_t U;
  int L;  // reflection slots of the pattern
  orbelin::Vec3F k_of(int n) const {
    if (n < 1 || n > static_cast<int>(ph.Vectors.size())) return {};
    return ph.Vectors[static_cast<std::size_t>(n - 1)].K;
  }
  run::Reflection_Code code(int r) const {
    return run::Reflection_Code::Decode(rc.Arrays.IREFS(static_cast<std::size_t>(r), U));
  }
  float refs(int r, model::Refs_Column c) const { return rc.Arrays.REFS(static_cast<std::size_t>(r), c, U); }
  float ff(int r) const { return rc.Arrays.FF(static_cast<std::size_t>(r), U); }
};

// The first line of the magnetic structure-factor file.
constexpr const char* Mstf_Title = "   Magnetic structure factor and Magnetic Interaction vector from Quorvane  ";

// code_phN.mstf: M(h) and its interaction vector for every reflection of
// the phase (a file of the user's under its name kept first: one an earlier
// run wrote opens with the title, whole).
void write_mstf(const List_Context& c) {
  const std::string name = orbelin::text::Remove_Blanks(std::string(orbelin::text::Trim_Right(c.rc.Code)) + "_ph" +
                                                        std::to_string(c.phase) + ".mstf");
  run::Output_File file(c.rc, name, run::Output_Form{}.told_by(orbelin::text::Whole_Lines_Test({Mstf_Title}, 1)));
  if (!file.is_open()) return;
  std::ostream& out = *file;
  const auto& cell = c.rc.Model.phase_pattern(c.phase, c.p).Phase_Cell;
  orbelin::crystal::Cell_Type ct;
  orbelin::crystal::Build_Crystal_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ct);
  out << Mstf_Title << '\n'
      << "   They are calculated per a volume corresponding to the conventional crystallographic cell\n\n"
      << std::string(50, ' ')
      << "Real-Magnetic Structure Factor      Imag-Magnetic Structure Factor       Real-Magnetic Interaction Vector    "
         "Imag-Magnetic Interaction Vector\n"
      << "   h   k   l   n      Qx       Qy       Qz        MRx         MRy         MRz         MIx         MIy         "
         "MIz           MpRx        MpRy        MpRz        MpIx        MpIy        MpIz        d-spacing\n";
  const auto& Mhv = c.rc.Arrays.Mhv;
  for (int r = 1; r <= c.L; ++r) {
    const run::Reflection_Code rcode = c.code(r);
    if (rcode.phase != c.phase) continue;
    const int n = c.ph.Nvk != 0 ? c.rc.Arrays.IHKL(static_cast<std::size_t>(r), c.U) : 0;
    const orbelin::Vec3F k = c.k_of(n);
    const double H[3] = {rcode.h + k[0], rcode.k + k[1], rcode.l + k[2]};
    const double d = c.refs(r, model::Refs_Column::Spacing);
    std::complex<double> M[3]{}, Mp[3]{};
    if (static_cast<std::size_t>(r) <= Mhv.cols)
      for (std::size_t i = 0; i < 3; ++i) M[i] = Mhv(i + 1, static_cast<std::size_t>(r));
    // e = d H on the reciprocal axes: P = M.e, c_i = len_i (GR e)_i.
    double u[3], ce[3];
    std::complex<double> P{};
    for (std::size_t j = 0; j < 3; ++j) {
      u[j] = d * H[j];
      P += M[j] / static_cast<double>(cell[j]) * u[j];
    }
    for (std::size_t i = 0; i < 3; ++i) {
      double s = 0.0;
      for (std::size_t j = 0; j < 3; ++j) s += ct.GR[i][j] * u[j];
      ce[i] = cell[i] * s;
      Mp[i] = M[i] - P * ce[i];
    }
    out << Write_Formatted("(4I4,2X,3F9.4,6F12.5,2X,6F12.5,2X,F12.5)",
                           {rcode.h, rcode.k, rcode.l, n, H[0], H[1], H[2], M[0].real(), M[1].real(), M[2].real(),
                            M[0].imag(), M[1].imag(), M[2].imag(), Mp[0].real(), Mp[1].real(), Mp[2].real(),
                            Mp[0].imag(), Mp[1].imag(), Mp[2].imag(), d})
        << '\n';
  }
  file.close();
}

}  // namespace

void Write_Magnetic_SF_List(Run_Context& rc, int p, int phase) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(phase);
  model::Pattern_Record& pat = m.pattern(p);
  auto& w = rc.Arrays;
  const auto U = static_cast<std::size_t>(p);
  int L = 0;
  for (int k = 1; k <= m.Nph; ++k) L += m.phase_pattern(k, p).Reflection_Count;
  L = std::min(L, static_cast<int>(w.IREFS.rows));
  const List_Context c{rc, ph, p, phase, U, L};
  if (ph.Save_Mag_Strf && p == 1) write_mstf(c);

  run::Open_Run_File(rc, 10, p, phase);
  if (rc.Engine_Error.flag) {
    run::Stop_Warning_Box(rc, rc.Engine_Error.message, 1);
    return;
  }
  std::fstream* out = run::Channel_Stream(rc, run::Phase_Hkl_Channel);
  if (out == nullptr) return;
  std::string title = ph.Name.substr(0, 30);
  title.resize(30, ' ');
  *out << Write_Formatted("(A,I3,1X,A30)", {"! Phase No: ", phase, title}) << '\n';

  // The listed reflections, in blocks of one position, each ordered by F^2
  // descending.
  std::vector<int> list;
  for (int r = 1; r <= L; ++r)
    if (c.code(r).phase == phase && c.ff(r) >= 0.001f) list.push_back(r);
  const auto position = [&](int r) { return c.refs(r, model::Refs_Column::Position); };
  for (std::size_t first = 0; first < list.size();) {
    std::size_t last = first;
    const float U0 = position(list[first]);
    while (last + 1 < list.size() && std::abs(position(list[last + 1]) - U0) <= 0.001f) ++last;
    for (std::size_t i = first; i < last; ++i)
      for (std::size_t j = i + 1; j <= last; ++j)
        if (c.ff(list[i]) < c.ff(list[j])) std::swap(list[i], list[j]);
    first = last + 1;
  }

  // Groups of reflections at one position whose F^2 agree within 0.1 %: one
  // row, its Mult the sum of the members' multiplicities and its F^2 that of
  // one member (their mean), so that a reflection has the same F^2 and the
  // row the same Mult whether the phase's group gives equivalents as one
  // reflection (P m m m) or as several (P -1 with the operators listed), and
  // whatever the multiplicities of reflections that fall together ((430)
  // and (500) of a tetragonal cell).
  struct Group {
    int rep = 0, mult = 0;
    double calc = 0.0, obs = 0.0;
    bool excluded = false;
  };
  std::vector<Group> groups;
  const float zero = pat.slot(model::Pattern_Slot::Zero).value;
  double num = 0.0, den = 0.0, fc = 0.0, fo = 0.0;
  int members = 1, mult = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int A = list[i];
    const std::size_t a = static_cast<std::size_t>(A);
    fc += c.ff(A);
    fo += w.BSFA(a, U);
    mult += w.MLT(a, U);
    if (i + 1 < list.size()) {
      const int W = list[i + 1];
      const double fa = c.ff(A), fw = c.ff(W);
      if (position(W) - position(A) < 0.001f && std::abs(fa - fw) * 200.0 / (fa + fw) < 0.1) {
        ++members;
        continue;
      }
    }
    Group g;
    g.rep = A;
    g.calc = fc / members;
    g.obs = fo / members;
    g.mult = mult;
    const float B = zero + position(A);
    g.excluded = B >= pat.Thmax || B <= pat.Thmin;
    for (const auto& e : pat.Excluded)
      if (e[0] <= B && B <= e[1]) g.excluded = true;
    if (!g.excluded) {
      num += std::abs(g.calc - g.obs);
      den += g.obs;
    }
    groups.push_back(g);
    fc = fo = 0.0;
    members = 1;
    mult = 0;
  }
  if (den < 1.0e-20) den = 1.0;
  const double rf2 = 100.0 * num / den;
  *out << Write_Formatted("(2I8,F8.2,A,F6.2)", {static_cast<int>(groups.size()), pat.Numor, pat.Tsamp,
                                                " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = ", rf2})
       << '\n';
  const bool vectors = ph.Nvk != 0;
  if (vectors) {
    *out << Write_Formatted("(A,I3)", {" Number of propagation vectors:", ph.Nvk}) << '\n'
         << "          Kx        Ky        Kz \n";
    for (int i = 1; i <= ph.Nvk; ++i) {
      const orbelin::Vec3F k = c.k_of(i);
      *out << Write_Formatted("(I3,2X,3F10.5)", {i, k[0], k[1], k[2]}) << '\n';
    }
    *out << "   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing\n";
  } else {
    *out << "   h   k   l  Mult       F2(obs)      F2(calc)     d-spacing\n";
  }
  for (const Group& g : groups) {
    const run::Reflection_Code rcode = c.code(g.rep);
    const double d = c.refs(g.rep, model::Refs_Column::Spacing);
    const std::string mark = g.excluded ? "Excluded from RF2" : std::string(17, ' ');
    if (vectors) {
      const int n = w.IHKL(static_cast<std::size_t>(g.rep), U);
      const orbelin::Vec3F k = c.k_of(n);
      *out << Write_Formatted("(4I4,I5,2F14.3,2X,3F8.4,F12.5,3X,A)",
                              {rcode.h, rcode.k, rcode.l, n, g.mult, g.obs, g.calc, rcode.h + k[0],
                               rcode.k + k[1], rcode.l + k[2], d, mark})
           << '\n';
    } else {
      *out << Write_Formatted("(3I4,I5,2F14.3,F12.5,3X,A)",
                              {rcode.h, rcode.k, rcode.l, g.mult, g.obs, g.calc, d, mark})
           << '\n';
    }
  }
  run::Close_Channel(rc, run::Phase_Hkl_Channel);
}

}  // namespace engine::outputs
