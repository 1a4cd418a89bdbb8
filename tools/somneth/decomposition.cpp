/*
 * Projects the characters of a site onto the irreps of G_k: for each irrep the products of its
 * conjugate character with the site's character are summed over the operators and divided by their
 * number. The characters come from run.Site, so the site analysis must have run first; the counts
 * go back into N_Mag and N_Perm and the text into the report. Count_Of makes an integer of each
 * quotient, and Sum_Text turns a list of counts into a formula.
 */
#include "tools/somneth/decomposition.h"

#include <cmath>
#include <complex>
#include <ostream>

#include "orbelin/math/tolerance.h"
#include "tools/somneth/layout.h"

namespace tools::somneth {

namespace {

using Cd = std::complex<double>;

// The count nearest to N, with the console warnings of a count that is not
// an integer or not real.
int Count_Of(Somneth_Run& run, Cd n, const std::string& tag, const std::string& tail = {}) {
  if (!orbelin::math::Integral_Value(static_cast<float>(n.real())))
    run.console() << " => Warning! Non-integer N_nu" << tag << "!" << tail << " ->" << F(n.real(), 8, 5) << "\n";
  // The two tests are independent, so one count can raise both warnings. Neither stops the run:
  // 1.9 is reported and then returned as 2.
  if (std::fabs(n.imag()) > static_cast<double>(0.0002f))
    run.console() << " => Warning! Imaginary N_nu" << tag << "!" << tail << " ->" << F(n.imag(), 8, 5) << "\n";
  return orbelin::math::Nint(n.real());
}

// Ten blanks and then 9 columns per operator (1 + 4 + 4) match Heading, whose labels are 10 wide
// and whose "    G( 1)" is 9 wide.
std::string Character_Row(const std::vector<float>& re, const std::vector<float>& im) {
  std::string s(10, ' ');
  for (std::size_t g = 0; g < re.size(); ++g) s += " " + F(re[g], 4, 1) + F(im[g], 4, 1);
  return s;
}

std::string Heading(const std::string& label, int n) {
  std::string s = label;
  for (int g = 0; g < n; ++g) s += "    G(" + I(g + 1, 2) + ")";
  return s;
}

}  // namespace

std::string Sum_Text(const std::vector<int>& counts) {
  std::string t;
  for (std::size_t nu = 0; nu < counts.size(); ++nu)
    if (counts[nu] != 0) t += " +" + I(counts[nu], 2) + " Irep_k(" + I(static_cast<long long>(nu + 1), 2) + ")";
  // Position 1 holds the plus sign of the first term, so " + 1 Irep_k( 1)" becomes "   1 Irep_k(
  // 1)". When all counts are zero the text is empty and stays so, which the caller tests for.
  if (t.size() >= 2) t[1] = ' ';
  return Trim_Right_String(t);
}

void Decompose_Representations(Somneth_Run& run) {
  Tolerance_Scope tolerance(0.001f);
  const Gk_Irreps& gk = run.Gk;
  Site_Analysis& sa = run.Site;
  const int n = gk.N_Gk_Ops;
  const bool axial = run.Model.Polar_Vectors == 0;
  auto chi = [&](int nu, int g) {
    return Cd(gk.Char_Re[static_cast<std::size_t>(nu)][static_cast<std::size_t>(g)],
              gk.Char_Im[static_cast<std::size_t>(nu)][static_cast<std::size_t>(g)]);
  };
  auto chi_p = [&](int g) {
    return Cd(sa.Chi_Perm_Re[static_cast<std::size_t>(g)], sa.Chi_Perm_Im[static_cast<std::size_t>(g)]);
  };
  auto chi_v = [&](int g) { return static_cast<double>(sa.Chi_Vector[static_cast<std::size_t>(g)]); };
  for (int nu = 0; nu < gk.N_Irreps; ++nu) {
    // The two sums differ by the factor chi_v alone. For one atom on an inversion centre chi_p is
    // 1, 1 and an axial chi_v is 3, 3: the even irrep gets (3 + 3) / 2 = 3 and the odd one (3 - 3)
    // / 2 = 0, while the permutation sum gives 1 and 0.
    Cd s_mag = 0.0, s_perm = 0.0;
    for (int g = 0; g < n; ++g) {
      s_mag += std::conj(chi(nu, g)) * chi_p(g) * chi_v(g);
      s_perm += std::conj(chi(nu, g)) * chi_p(g);
    }
    // The counts are stored by index, so both vectors must already hold an entry for every irrep.
    sa.N_Mag[static_cast<std::size_t>(nu)] = Count_Of(run, s_mag / static_cast<double>(n), "");
    sa.N_Perm[static_cast<std::size_t>(nu)] = Count_Of(run, s_perm / static_cast<double>(n), "(Perm)");
  }

  std::ostream& out = run.report();
  out << "\n => Decomposition of the Magnetic/Mechanic representation:\n\n";
  out << " -> Characters of GAMMA and IRreps:\n\n";
  out << Heading("  GAMMA   ", n) << "\n";
  std::vector<float> re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n));
  for (std::size_t g = 0; g < re.size(); ++g) {
    re[g] = sa.Chi_Vector[g] * sa.Chi_Perm_Re[g];
    im[g] = sa.Chi_Vector[g] * sa.Chi_Perm_Im[g];
  }
  out << Character_Row(re, im) << "\n";
  for (int nu = 0; nu < gk.N_Irreps; ++nu) {
    out << "\n" << Heading("Irep_k(" + I(nu + 1, 2) + ")", n) << "\n";
    out << Character_Row(gk.Char_Re[static_cast<std::size_t>(nu)], gk.Char_Im[static_cast<std::size_t>(nu)]) << "\n";
  }
  out << "\n" << (axial ? " -> GAMMA(Magnetic):" : " -> GAMMA(Mechanic):") << Sum_Text(sa.N_Mag) << "\n";
  out << "  \n" << Rule('-', 80) << "\n";
  out << "\n => Decomposition of the Permutational Representation:\n";
  out << "\n -> GAMMA(Permutation):" << Sum_Text(sa.N_Perm) << "\n";
  if (axial) {
    out << "\n => Exchange multiplets: \n";
    bool written = false;
    for (int nu = 0; nu < gk.N_Irreps; ++nu) {
      // An irrep absent from the permutation representation has no multiplet to list.
      if (sa.N_Perm[static_cast<std::size_t>(nu)] == 0) continue;
      std::vector<int> counts(static_cast<std::size_t>(gk.N_Irreps), 0);
      for (int mu = 0; mu < gk.N_Irreps; ++mu) {
        Cd m = 0.0;
        // Here irrep nu takes the place of the permutation character, so the sum reduces its
        // product with the axial vector. With the characters 3, 3 of the inversion example the
        // even irrep yields itself three times.
        for (int g = 0; g < n; ++g) m += chi_v(g) * std::conj(chi(mu, g)) * chi(nu, g);
        counts[static_cast<std::size_t>(mu)] = Count_Of(run, m / static_cast<double>(n), "", " (In exchange Multiplets)");
      }
      const std::string text = Sum_Text(counts);
      if (text.empty()) continue;
      out << "\n    Representation Irep_k(" << I(nu + 1, 2) << ") x Axial:" << text << "\n";
      written = true;
    }
    if (!written) out << "    No mixing of representations allowed for isotropic exchange   \n";
  }
  out << "  \n" << Rule('-', 80) << "\n";
}

}  // namespace tools::somneth
