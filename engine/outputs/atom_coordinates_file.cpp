// The atom-coordinate file (.atm) of a phase: the positions that the phase's
// operators generate from each atom of its asymmetric unit, one named
// position per line, in the setting of the phase's transformation, for
// |Jdi| 2 completed by the inversion and centring images.
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using orbelin::Mat3F;
using orbelin::Vec3F;
using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

namespace {

constexpr float kSame = 2.0e-4f;

// Into the unit cell: below 0 up by one, from 0.99999 down by one, until
// nothing changes.
Vec3F reduced(Vec3F x) {
  for (float& c : x) {
    for (int guard = 0; guard < 1000; ++guard) {
      if (c < 0.0f)
        c += 1.0f;
      else if (c >= 0.99999f)
        c -= 1.0f;
      else
        break;
    }
  }
  return x;
}

bool same(const Vec3F& a, const Vec3F& b) {
  for (std::size_t c = 0; c < 3; ++c)
    if (!(std::abs(a[c] - b[c]) <= kSame)) return false;
  return true;
}

// A duplicate of a stored position, or of one shifted by a centring vector
// with each component's sign chosen apart.
bool duplicate(const std::vector<Vec3F>& list, const Vec3F& q, const std::vector<Vec3F>& centring) {
  for (const Vec3F& s : list) {
    if (same(s, q)) return true;
    for (std::size_t t = 1; t < centring.size(); ++t) {
      bool all = true;
      for (std::size_t c = 0; c < 3 && all; ++c) {
        const float d = s[c] - q[c];
        all = std::abs(d + centring[t][c]) <= kSame || std::abs(d - centring[t][c]) <= kSame;
      }
      if (all) return true;
    }
  }
  return false;
}

std::string position_line(const std::string& name, const Vec3F& q) {
  return name + " " + Write_F(q[0], 8, 5) + Write_F(q[1], 8, 5) + Write_F(q[2], 8, 5);
}

}  // namespace

std::string Atom_Position_Name(std::string_view label, int n) {
  std::string name = std::string(Trim_Right(label)) + "_" + std::to_string(n);
  // The name's field holds eight characters; a longer name keeps every
  // character, so that the numbers of one atom stay apart.
  if (name.size() < 8) name.resize(8, ' ');
  return name;
}

bool Atom_Coordinates_Written(const run::Phase_Record& ph) {
  const int j = std::abs(ph.Jbt);
  return ph.Jdi != 0 && j != 1 && j != 5 && j != 10 && j != 15;
}

void Write_Atom_Coordinates_File(Run_Context& rc, std::ostream& out, int p, int offset) {
  const run::PCR_Model& m = rc.Model;
  const run::Phase_Record& ph = m.phase(p);
  const std::array<float, 6> cell = m.phase_pattern(p, 1).Phase_Cell;
  out << "TITLE  Atom coordinates of phase no:" << Write_I(p, 3) << '\n';
  out << "CELL ";
  for (float v : cell) out << Write_F(v, 11, 6);
  out << '\n';
  std::string symbol = ph.Symbol;
  symbol.resize(20, ' ');
  out << "SPGR " << symbol << '\n';
  // The setting: M (transposed for Jdi -2), A its inverse; positions go to
  // A^T (q - o).
  Mat3F M = ph.Cell_Transform;
  if (ph.Jdi == -2)
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = i + 1; j < 3; ++j) std::swap(M[i][j], M[j][i]);
  Mat3F A{};
  int fail = 0;
  orbelin::math::Invert_Matrix3(M, A, fail);
  if (fail != 0) A = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  auto setting = [&](const Vec3F& q) {
    Vec3F d{}, r{};
    for (std::size_t c = 0; c < 3; ++c) d[c] = q[c] - ph.Origin_Shift[c];
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) r[i] += A[j][i] * d[j];
    return r;
  };
  // The operators of a local copy: the phase's record is left as it is.
  std::vector<orbelin::symmetry::Sym_Operator> ops(ph.Spg.Sym_Op.begin(),
                                                   ph.Spg.Sym_Op.begin() +
                                                       std::min<std::ptrdiff_t>(ph.Spg.Num_Ops, ph.Spg.Sym_Op.size()));
  if (ops.empty()) ops.push_back({{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.0f}});
  const int nops = static_cast<int>(ops.size());
  std::vector<Vec3F> centring = ph.Spg.Centring_Vectors;
  if (centring.empty()) centring.push_back({0.0f, 0.0f, 0.0f});
  for (int k = 1; k <= ph.Nat; ++k) {
    const run::Atom_Record& a = m.atom(offset + k);
    const Vec3F x0{a.P(run::Atom_Column::X), a.P(run::Atom_Column::Y), a.P(run::Atom_Column::Z)};
    std::vector<int> sequence;
    if (a.In != 0 && a.Fin != 0) {
      if (a.Fin >= a.In) {
        sequence.push_back(1);
        for (int s = std::max(a.In, 2); s <= a.Fin; ++s) sequence.push_back(s);
      }
    } else {
      for (int s = 1; s <= nops; ++s) sequence.push_back(s);
    }
    std::vector<Vec3F> list;
    for (int s : sequence) {
      if (s < 1 || s > nops) continue;
      const auto& op = ops[static_cast<std::size_t>(s - 1)];
      Vec3F image{};
      for (std::size_t i = 0; i < 3; ++i) {
        image[i] = op.Tr[i];
        for (std::size_t j = 0; j < 3; ++j) image[i] += static_cast<float>(op.Rot[i][j]) * x0[j];
      }
      const Vec3F q = reduced(setting(image));
      if (s > 1 && duplicate(list, q, centring)) continue;
      list.push_back(q);
      out << position_line(Atom_Position_Name(a.Label, static_cast<int>(list.size())), q) << '\n';
    }
    if (std::abs(ph.Jdi) != 2) continue;
    // The inversion and centring images.
    auto once = [](Vec3F q) {
      for (float& c : q) {
        if (c >= 0.99999f) c -= 1.0f;
        if (c < 0.0f) c += 1.0f;
      }
      return q;
    };
    auto add = [&](const Vec3F& q) {
      for (const Vec3F& s : list)
        if (same(s, q)) return;
      list.push_back(q);
      out << position_line(Atom_Position_Name(a.Label, static_cast<int>(list.size())), q) << '\n';
    };
    if (ph.Cen == 2) {
      const std::size_t d = list.size();
      for (std::size_t j = 0; j < d; ++j) add(once({-list[j][0], -list[j][1], -list[j][2]}));
    }
    const std::size_t d = list.size();
    for (std::size_t t = 1; t < centring.size(); ++t)
      for (std::size_t j = 0; j < d; ++j)
        add(once({list[j][0] + centring[t][0], list[j][1] + centring[t][1], list[j][2] + centring[t][2]}));
  }
}

void Write_Atom_Coordinates_File(Run_Context& rc, int p, int offset) {
  const run::Phase_Record& ph = rc.Model.phase(p);
  if (!Atom_Coordinates_Written(ph)) {
    if (ph.Jdi != 0)
      if (std::fstream* s = run::Channel_Stream(rc, 7))
        *s << " => The atom-coordinate file of the magnetic phase" << Write_I(p, 3) << " is not written\n";
    return;
  }
  run::Open_Run_File(rc, 18, 0, p);
  if (rc.Engine_Error.flag) {
    run::Write_Msg(rc, rc.Engine_Error.message);
    rc.Engine_Error.flag = false;
    return;
  }
  if (std::fstream* out = run::Channel_Stream(rc, 22)) Write_Atom_Coordinates_File(rc, *out, p, offset);
  run::Close_Channel(rc, 22);
}

}  // namespace engine::outputs
