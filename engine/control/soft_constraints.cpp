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

// The soft-constraint lines, as the written file names their fields; the
// sigma of a distance or an angle may be left out (a small one is taken).
constexpr Layout soft_distance{"the soft distance", "atom1 atom2 symop t1 t2 t3 distance sigma", 7};
constexpr Layout soft_angle{"the soft angle", "atom1 atom2 atom3 symop1 symop2 t1 t2 t3 t1' t2' t3' angle sigma", 12};
constexpr Layout soft_moment{"the soft moment", "atom moment sigma"};

void Read_Soft_Constraints(Reader& r, int phase) {
  PCR_Model& m = r.m;
  Phase_Record& ph = m.phase(phase);
  const int s = m.atoms_before(phase);
  const int nat = std::max(ph.Nat, 0);
  Values v;
  ph.Distances.clear();
  for (int k = 0; k < ph.Dis; ++k) {
    if (!r.data("44ifffff", v, soft_distance)) return;
    Soft_Distance d;
    d.Label1 = v[0].s;
    d.Label2 = v[1].s;
    d.Symop = v[2].i;
    d.Translation = {v[3].f, v[4].f, v[5].f};
    d.Distance = v[6].f;
    d.Sigma = v[7].f < 1.0e-8f ? 1.0e-5f : v[7].f;
    if (!symmetry_code_ok(r, d.Symop, phase, constraint_text("distance", k + 1, {&d.Label1, &d.Label2}))) return;
    ph.Distances.push_back(d);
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
  ph.Angles.clear();
  for (int k = 0; k < ph.Ang; ++k) {
    if (!r.data("444iiffffffff", v, soft_angle)) return;
    Soft_Angle a;
    a.Label1 = v[0].s;
    a.Label2 = v[1].s;
    a.Label3 = v[2].s;
    a.Symop1 = v[3].i;
    a.Symop2 = v[4].i;
    a.Translation1 = {v[5].f, v[6].f, v[7].f};
    a.Translation2 = {v[8].f, v[9].f, v[10].f};
    a.Angle = v[11].f;
    a.Sigma = v[12].f < 1.0e-7f ? 1.0e-4f : v[12].f;
    const std::string which = constraint_text("angle", k + 1, {&a.Label1, &a.Label2, &a.Label3});
    if (!symmetry_code_ok(r, a.Symop1, phase, which) || !symmetry_code_ok(r, a.Symop2, phase, which)) return;
    ph.Angles.push_back(a);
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
    if (!r.data("2ff", v, soft_moment)) return;
    Soft_Moment mo;
    mo.Label = v[0].s;
    mo.Moment = v[1].f;
    mo.Sigma = v[2].f;
    if (mo.Sigma <= 0.0f) {
      r.fail(100, {" The sigma of a soft moment constraint must be above 0 -> line " +
                   std::to_string(r.line())});
      return;
    }
    ph.Moments.push_back(mo);
  }
}

}  // namespace engine::control::detail
