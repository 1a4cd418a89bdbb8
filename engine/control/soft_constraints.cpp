// Soft distance, angle and moment constraints of a phase, with their atom
// labels resolved to the run-wide atom numbers of the phase.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "engine/control/reader_internal.h"

namespace engine::control::detail {

namespace {

// Blank-padded equality of a constraint label with an atom label.
bool same_label(const std::string& a, const std::string& b) { return Left(a) == Left(b); }

// A symmetry code (ITnum) indexes the 48 cubic or 24 hexagonal operators:
// one outside +-1 to +-36 is refused, naming the phase and the constraint
// (its kind, number and labels).
bool symmetry_code_ok(Reader& r, int code, int phase, const std::string& constraint) {
  if (code >= 1 && code <= 36) return true;
  if (code <= -1 && code >= -36) return true;
  r.fail(100, {" The symmetry code " + std::to_string(code) + " of the " + constraint + " of phase " +
               std::to_string(phase) + " is outside +-1 to +-36 -> line " + std::to_string(r.line())});
  return false;
}

std::string constraint_text(const char* kind, int k, std::initializer_list<const std::string*> labels) {
  std::string t = std::string("soft ") + kind + " constraint " + std::to_string(k) + " (";
  bool first = true;
  for (const std::string* l : labels) {
    if (!first) t += " - ";
    first = false;
    t += Left(*l);
  }
  return t + ")";
}

}  // namespace

void Read_Soft_Constraints(Reader& r, int phase) {
  PCR_Model& m = r.m;
  Phase_Record& ph = m.phase(phase);
  const int s = m.atoms_before(phase);
  const int nat = std::max(ph.Nat, 0);
  // Each constraint is read into its row of the phase's list; a line not
  // read or a value refused ends the reading without its constraint.
  const auto row = [&](std::size_t k) { return Line_Records{&m, nullptr, &ph, nullptr, k}; };
  Values v;
  const Control_Line& distance = tail_lines::Soft_Distance_Line;
  ph.Distances.clear();
  for (int k = 0; k < ph.Dis; ++k) {
    ph.Distances.emplace_back();
    if (!r.read_line(distance, row(ph.Distances.size() - 1), v)) return ph.Distances.pop_back();
    Soft_Distance& d = ph.Distances.back();
    const float sigma = Read_Value(v, distance, "sigma").f;
    d.Sigma = sigma < 1.0e-8f ? 1.0e-5f : sigma;
    if (!symmetry_code_ok(r, d.Symop, phase, constraint_text("distance", k + 1, {&d.Label1, &d.Label2})))
      return ph.Distances.pop_back();
  }
  if (ph.Dis != 0) {
    std::vector<std::array<bool, 2>> found(ph.Distances.size(), {false, false});
    for (int j = 1; j <= nat; ++j) {
      const std::string& label = m.atom(s + j).Label;
      for (std::size_t k = 0; k < ph.Distances.size(); ++k) {
        if (found[k][0] && found[k][1]) continue;
        Soft_Distance& d = ph.Distances[k];
        if (same_label(label, d.Label1)) {
          d.Atom1 = s + j;
          found[k][0] = true;
        }
        if (same_label(label, d.Label2)) {
          d.Atom2 = s + j;
          found[k][1] = true;
        }
      }
    }
  }
  const Control_Line& angle = tail_lines::Soft_Angle_Line;
  ph.Angles.clear();
  for (int k = 0; k < ph.Ang; ++k) {
    ph.Angles.emplace_back();
    if (!r.read_line(angle, row(ph.Angles.size() - 1), v)) return ph.Angles.pop_back();
    Soft_Angle& a = ph.Angles.back();
    const float sigma = Read_Value(v, angle, "sigma").f;
    a.Sigma = sigma < 1.0e-7f ? 1.0e-4f : sigma;
    const std::string which = constraint_text("angle", k + 1, {&a.Label1, &a.Label2, &a.Label3});
    if (!symmetry_code_ok(r, a.Symop1, phase, which) || !symmetry_code_ok(r, a.Symop2, phase, which))
      return ph.Angles.pop_back();
  }
  if (ph.Ang != 0) {
    std::vector<std::array<bool, 3>> found(ph.Angles.size(), {false, false, false});
    for (int j = 1; j <= nat; ++j) {
      const std::string& label = m.atom(s + j).Label;
      for (std::size_t k = 0; k < ph.Angles.size(); ++k) {
        if (found[k][0] && found[k][1] && found[k][2]) continue;
        Soft_Angle& a = ph.Angles[k];
        const std::string* labels[3] = {&a.Label1, &a.Label2, &a.Label3};
        int* atoms[3] = {&a.Atom1, &a.Atom2, &a.Atom3};
        for (int e = 0; e < 3; ++e)
          if (same_label(label, *labels[e])) {
            *atoms[e] = s + j;
            found[k][static_cast<std::size_t>(e)] = true;
          }
      }
    }
  }
  ph.Moments.clear();
  for (int k = 0; k < ph.Moment_Count; ++k) {
    ph.Moments.emplace_back();
    if (!r.read_line(tail_lines::Soft_Moment_Line, row(ph.Moments.size() - 1), v)) return ph.Moments.pop_back();
    if (ph.Moments.back().Sigma <= 0.0f) {
      r.fail(100, {" The sigma of a soft moment constraint must be above 0 -> line " +
                   std::to_string(r.line())});
      return ph.Moments.pop_back();
    }
  }
}

}  // namespace engine::control::detail
