// The correlation listing of the end of a run: the pairs of refined
// parameters whose correlation exceeds +50 %, and with Mat 3 the inverted
// normal matrix with the last cycle's shifts.
#include <cmath>
#include <ostream>

#include "engine/results/end_of_run.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::results {

using orbelin::text::Write_G;
using orbelin::text::Write_I;

namespace {

std::string name20(const Run_Context& rc, int k) {
  std::string s(orbelin::text::Trim_Right(rc.Arrays.NAMPAR(k)));
  s.resize(20, ' ');
  return s;
}

}  // namespace

void Write_Correlation_Listing(Run_Context& rc, std::ostream& out) {
  const int n = rc.Model.NPARAM;
  if (n < 2 || rc.Model.Mat == 0) return;
  const run::Work_Arrays& a = rc.Arrays;
  auto J = [&](int i, int j) {
    return static_cast<double>(a.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j)));
  };
  if (rc.Model.Mat == 3) {
    out << "\n ==> Inverse of the LSQ matrix and final list of shifts:\n\n";
    // Column numbers, 50 to a line.
    for (int j = 1; j <= n; ++j) {
      if ((j - 1) % 50 == 0) out << (j == 1 ? "    " : "\n    ");
      out << Write_I(j, 11);
    }
    out << '\n';
    // One line per row: its number, the row and the row's shift.
    for (int i = 1; i <= n; ++i) {
      out << Write_I(i, 4);
      for (int j = 1; j <= n; ++j) out << Write_G(J(i, j), 11, 3);
      out << Write_G(a.VX(i), 14, 3) << '\n';
    }
  }
  out << "\n\n => Parameters with Correlation greater that 50% ==>\n";
  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const double p = J(j, j) * J(i, i);
      const double s = p < 0.0 ? -1.0 : 1.0;
      // A zero diagonal product (a parameter without information) has no
      // correlation to show.
      if (p == 0.0) continue;
      const double c = 100.0 * J(i, j) * s / std::sqrt(std::fabs(p));
      if (!std::isfinite(c)) continue;
      const double k = c >= 0.0 ? std::trunc(c + 0.5) : std::trunc(c - 0.5);
      if (k > 50.0)
        out << " -> Correlation of parameter: " << name20(rc, i) << "      with: " << name20(rc, j)
            << "  -> " << Write_I(static_cast<long long>(k), 4) << "%\n";
    }
  }
}

}  // namespace engine::results
