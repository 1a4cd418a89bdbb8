// The atom-coordinate file (.atm) of a phase: the positions that the phase's
// operators generate from each atom of its asymmetric unit, one named
// position per line, in the setting of the phase's transformation, for
// |Jdi| 2 completed by the inversion and centring images.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/model/flag_codes.h"
#include "engine/search/cell_metric.h"
#include "engine/structure_factors/modulated_kernel.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/structurefactors/module_state.h"
#include "orbelin/symmetry/reference_rotations_data.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using search::Cell_Metric_B;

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

namespace {

using Mat3 = std::array<std::array<float, 3>, 3>;

Mat3 rotation_of(int code) {
  Mat3 d{};
  if (code == 0 || std::abs(code) > static_cast<int>(orbelin::symmetry::Reference_Rotations.size())) return d;
  const auto& r = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(code) - 1)];
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) d[i][j] = static_cast<float>((code < 0 ? -1 : 1) * r[i][j]);
  return d;
}

Vec3F times(const Mat3& M, const Vec3F& v) {
  Vec3F r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = M[i][0] * v[0] + M[i][1] * v[1] + M[i][2] * v[2];
  return r;
}

float dot(const Vec3F& a, const Vec3F& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// One operator of the file: rotation, translation and, for a magnetic
// phase, the matrix code and phase of each magnetic and displacive set.
struct File_Operator {
  Mat3 R{};
  Vec3F t{};
  std::vector<int> mag_codes, dep_codes;
  std::vector<float> mag_phases, dep_phases;
};

// Reduced into the cell as `reduced` does, with the whole cells moved.
Vec3F reduced_with(Vec3F x, Vec3F& n) {
  n = {0.0f, 0.0f, 0.0f};
  for (std::size_t c = 0; c < 3; ++c) {
    for (int guard = 0; guard < 1000; ++guard) {
      if (x[c] < 0.0f) {
        x[c] += 1.0f;
        n[c] += 1.0f;
      } else if (x[c] >= 0.99999f) {
        x[c] -= 1.0f;
        n[c] -= 1.0f;
      } else {
        break;
      }
    }
  }
  return x;
}

std::string f(float v, int w, int d) { return Write_F(v, w, d); }
std::string fields(const Vec3F& v, int w, int d) { return f(v[0], w, d) + f(v[1], w, d) + f(v[2], w, d); }
std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

}  // namespace

Vec3F Displacive_Modulation_Shift(const Run_Context& rc, int p, int i, int s, int l1, int l2, int l3) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(p);
  const model::Atom_Record& a = m.atom(i);
  Vec3F u{0.0f, 0.0f, 0.0f};
  if (a.Nki <= 0 || s < 1 || s > static_cast<int>(ph.Operators.size())) return u;
  const model::Phase_Operator& op = ph.Operators[static_cast<std::size_t>(s - 1)];
  const std::array<float, 6>& cell = m.phase_pattern(p, 1).Phase_Cell;
  constexpr float two_pi = 6.2831855f;
  for (int w = 1; w <= std::min(a.Nki, 6); ++w) {
    const int set = a.Dep[static_cast<std::size_t>(w - 1)], kv = a.Dvek[static_cast<std::size_t>(w - 1)];
    if (set < 1 || static_cast<std::size_t>(set) > op.Dep_Codes.size()) continue;
    const Mat3 M = rotation_of(op.Dep_Codes[static_cast<std::size_t>(set - 1)]);
    const float shift = static_cast<std::size_t>(set) <= op.Dep_Phases.size() ? op.Dep_Phases[static_cast<std::size_t>(set - 1)] : 0.0f;
    const Vec3F k = kv >= 1 && static_cast<std::size_t>(kv) <= ph.Vectors.size() ? ph.Vectors[static_cast<std::size_t>(kv - 1)].K
                                                                                 : Vec3F{0.0f, 0.0f, 0.0f};
    const int first = model::Slot_Number(model::Atom_Column::Mphas) + 7 * w;
    Vec3F C{}, S{};
    for (std::size_t c = 0; c < 3; ++c) {
      const float len = cell[c] != 0.0f ? cell[c] : 1.0f;
      C[c] = a.P_at(first + static_cast<int>(c)) / len;
      S[c] = a.P_at(first + 3 + static_cast<int>(c)) / len;
    }
    const float theta = two_pi * (k[0] * static_cast<float>(l1) + k[1] * static_cast<float>(l2) +
                                  k[2] * static_cast<float>(l3) + shift + a.P_at(first + 6));
    const Vec3F rc_ = times(M, C), rs = times(M, S);
    for (std::size_t c = 0; c < 3; ++c) u[c] += rc_[c] * std::cos(theta) + rs[c] * std::sin(theta);
  }
  return u;
}

namespace {

using model::Atom_Column;

// One atom of the asymmetric unit with what all its positions share.
struct Atom_Source {
  const model::Atom_Record& a;
  int i = 0;                // the atom's number in the model
  Vec3F x0{};               // its coordinates
  float B = 0.0f;           // its Biso
  int vprime = 1;           // the vector number of its MK_P lines
  Vec3F R{}, I{}, K0{};     // its moment: real and imaginary parts, axial part of a helix
  Vec3F kv{};               // its propagation vector
};

// One generated position: in the cell (r) and in the setting (q), the whole
// cells the reduction moved (n), the supercell (c) with its displacive
// shift, the moment and phase the operator gives, its number N.
struct Position {
  Vec3F r{}, q{}, n{}, shift{};
  std::array<int, 3> c{};
  Vec3F Rp{}, Ip{};
  float phase = 0.0f;
  int N = 0;
};

std::string mk_p(int v, const Vec3F& re, const Vec3F& im, float phase) {
  return "MK_P " + Write_I(v, 3) + " " + fields(re, 9, 3) + fields(im, 9, 3) + f(phase, 9, 5);
}

// The writer of the atom-coordinate file of phase p, whose atoms follow
// the first offset atoms of the model.
struct Coordinates_Writer {
  Run_Context& rc;
  std::ostream& out;
  const int p, offset;
  const model::PCR_Model& m;
  const model::Phase_Record& ph;
  const int ajbt, irf;
  const bool j15, helix, mag, spherical;
  const std::array<float, 6> cell;
  int nk = 0;                        // the propagation vectors written
  Mat3F M{}, A{};                    // the setting and its inverse
  std::array<int, 3> cells{1, 1, 1};  // the supercell of a modulated phase
  std::vector<File_Operator> ops;
  std::vector<Vec3F> centring;
  const std::vector<Vec3F> no_centring{{0.0f, 0.0f, 0.0f}};
  Vec3F hu{}, hv{}, hw{};  // the helix frame, from the phase's first atom

  Coordinates_Writer(Run_Context& rc_, std::ostream& out_, int p_, int offset_)
      : rc(rc_), out(out_), p(p_), offset(offset_), m(rc_.Model), ph(m.phase(p_)),
        ajbt(std::abs(ph.Jbt)), irf(m.phase_pattern(p_, 1).Irf), j15(ajbt == model::jbt::Modulated), helix(ajbt == model::jbt::Cone),
        mag(ajbt == model::jbt::Magnetic || ajbt == model::jbt::Cone || ajbt == model::jbt::Nuclear_Magnetic || (j15 && ph.Jdi != 2)),
        spherical(ph.Jbt == model::jbt::Magnetic_Spherical || ph.Jbt == model::jbt::Nuclear_Magnetic_Spherical || ph.Jbt == model::jbt::Modulated_Spherical), cell(m.phase_pattern(p_, 1).Phase_Cell) {}

  // The title, cell, group and the propagation vectors, each labelled by
  // what its atoms do with it.
  void header() {
    out << "TITLE  Atom coordinates of phase no:" << Write_I(p, 3) << '\n';
    out << "CELL ";
    for (float v : cell) out << Write_F(v, 11, 6);
    out << '\n';
    out << "SPGR " << padded(ph.Symbol, 20) << '\n';
    nk = std::abs(ph.Nvk);
    if (ph.Minus_K == 'Y') nk /= 2;
    nk = std::min(nk, static_cast<int>(ph.Vectors.size()));
    auto used = [](const std::vector<int>& v, int j) { return j < static_cast<int>(v.size()) && v[static_cast<std::size_t>(j)] != 0; };
    if (!mag && !j15) return;
    out << "JBTV   1\n";
    if (helix && irf == model::irf::Generate) {
      out << "VECK " << Write_I(nk + 1, 3) << '\n';
      out << "Vk_1 " << fields({0.0f, 0.0f, 0.0f}, 9, 5) << '\n';
      out << "Vk_2 " << fields(nk > 0 ? ph.Vectors[0].K : Vec3F{}, 9, 5) << '\n';
      return;
    }
    out << "VECK " << Write_I(nk, 3) << '\n';
    for (int j = 1; j <= nk; ++j) {
      const bool dep = used(ph.Dvek_Used, j), mg = used(ph.Vek_Used, j);
      const char* label = dep ? (mg ? "DEP MAG" : "  DEP") : (mg ? "  MAG" : " MAG");
      out << "Vk_" << Write_I(j, 1) << ' ' << fields(ph.Vectors[static_cast<std::size_t>(j - 1)].K, 9, 5) << "   "
          << padded(label, 16) << '\n';
    }
  }

  // The setting: M (transposed for Jdi -2), A its inverse; for a modulated
  // phase the supercell and the setting's lines.
  void setting() {
    M = ph.Cell_Transform;
    if (ph.Jdi == -2)
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = i + 1; j < 3; ++j) std::swap(M[i][j], M[j][i]);
    int fail = 0;
    orbelin::math::Invert_Matrix3(M, A, fail);
    if (fail != 0) A = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    if (!j15) return;
    cells = structure_factors::Modulation_Supercell(ph);
    out << "M_CEL" << Write_I(cells[0], 4) << Write_I(cells[1], 4) << Write_I(cells[2], 4) << '\n';
    for (std::size_t i = 0; i < 3; ++i)
      out << "CELL_T" << f(M[i][0], 6, 1) << f(M[i][1], 6, 1) << f(M[i][2], 6, 1) << f(ph.Origin_Shift[i], 8, 3) << '\n';
  }

  // A position in the setting: A^T (q - o).
  Vec3F in_setting(const Vec3F& q) const {
    Vec3F d{}, r{};
    for (std::size_t c = 0; c < 3; ++c) d[c] = q[c] - ph.Origin_Shift[c];
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) r[i] += A[j][i] * d[j];
    return r;
  }

  // The operators, on a local copy: those of the group record, or for the
  // magnetic and supercell forms those read with their magnetic and
  // displacive matrices; a centrosymmetric magnetic phase adds the inverted
  // operators with the same magnetic matrices.  The centring vectors.
  void operators() {
    if ((mag || j15) && !ph.Operators.empty()) {
      for (const model::Phase_Operator& o : ph.Operators) {
        File_Operator x;
        x.R = rotation_of(o.Rot_Code == 0 ? 1 : o.Rot_Code);
        x.t = o.Tr;
        x.mag_codes = o.Mag_Codes;
        x.mag_phases = o.Mag_Phases;
        x.dep_codes = o.Dep_Codes;
        x.dep_phases = o.Dep_Phases;
        ops.push_back(x);
      }
    } else {
      // The reduced operators, and for a centre off the origin their
      // products with it (a centre at the origin adds its images below).
      const std::size_t n = orbelin::structurefactors::Summed_Operators(ph.Spg).size();
      for (std::size_t k = 0; k < n; ++k) {
        File_Operator x;
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j) x.R[i][j] = static_cast<float>(ph.Spg.Sym_Op[k].Rot[i][j]);
        x.t = ph.Spg.Sym_Op[k].Tr;
        ops.push_back(x);
      }
    }
    if (mag && ph.Cen == 2) {
      const std::size_t n = ops.size();
      for (std::size_t k = 0; k < n; ++k) {
        File_Operator x = ops[k];
        for (auto& row : x.R)
          for (float& v : row) v = -v;
        for (float& v : x.t) v = -v;
        std::fill(x.mag_phases.begin(), x.mag_phases.end(), 0.0f);
        ops.push_back(x);
      }
    }
    if (ph.Jbt == model::jbt::Cone || ops.empty()) {
      if (ops.empty()) ops.push_back({});
      ops.resize(1);
      ops[0].R = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
      ops[0].t = {0.0f, 0.0f, 0.0f};
    }
    centring = ph.Spg.Centring_Vectors;
    if (centring.empty()) centring.push_back({0.0f, 0.0f, 0.0f});
  }

  // Atom k of the phase: its coordinates, moment and propagation vector
  // (the first atom of a helix sets the helix frame).
  Atom_Source source(int k) {
    Atom_Source at{m.atom(offset + k)};
    const model::Atom_Record& a = at.a;
    at.i = offset + k;
    at.x0 = {a.P(Atom_Column::X), a.P(Atom_Column::Y), a.P(Atom_Column::Z)};
    const Mat3F& to_crystal = ph.Cell.Orth_Cr_cel;
    if (helix) {
      const float mom = a.P_at(6), phic = a.P_at(7);
      if (k == 1) {
        const float phi = a.P_at(9), theta = a.P_at(10);
        using orbelin::math::Cos_Deg;
        using orbelin::math::Sin_Deg;
        hu = {cell[0] * Cos_Deg(phi) * Cos_Deg(theta), cell[1] * Sin_Deg(phi) * Cos_Deg(theta), -cell[2] * Sin_Deg(theta)};
        hv = {-cell[0] * Sin_Deg(phi), cell[1] * Cos_Deg(phi), 0.0f};
        hw = {cell[0] * Cos_Deg(phi) * Sin_Deg(theta), cell[1] * Sin_Deg(phi) * Sin_Deg(theta), cell[2] * Cos_Deg(theta)};
      }
      auto crystal = [&](const Vec3F& v, float factor) {
        Vec3F r{};
        for (std::size_t q = 0; q < 3; ++q)
          r[q] = factor * (to_crystal[q][0] * v[0] + to_crystal[q][1] * v[1] + to_crystal[q][2] * v[2]);
        return r;
      };
      at.R = crystal(hu, mom * orbelin::math::Sin_Deg(phic));
      at.I = crystal(hv, mom * orbelin::math::Sin_Deg(phic));
      if (irf == model::irf::Generate) at.K0 = crystal(hw, mom * orbelin::math::Cos_Deg(phic));
    } else if (mag) {
      at.R = {a.P_at(6), a.P_at(7), a.P_at(8)};
      at.I = {a.P_at(9), a.P_at(10), a.P_at(11)};
      if (spherical) {
        const Vec3F lengths{cell[0], cell[1], cell[2]};
        at.R = Cell_Metric_B(at.R[0], at.R[1], at.R[2], to_crystal, lengths);
        at.I = Cell_Metric_B(at.I[0], at.I[1], at.I[2], to_crystal, lengths);
      }
    }
    int iv = a.Vek > 0 ? a.Vek : a.Vek == 0 ? 1 : ph.Minus_K == 'Y' ? nk + std::abs(a.Vek) : std::abs(a.Vek) + 1;
    if (helix) iv = 1;
    if (iv > 384) iv = 1;
    at.kv = iv >= 1 && static_cast<std::size_t>(iv) <= ph.Vectors.size() ? ph.Vectors[static_cast<std::size_t>(iv - 1)].K
                                                                          : Vec3F{0.0f, 0.0f, 0.0f};
    at.B = a.P(Atom_Column::Biso);
    at.vprime = std::max(std::abs(a.Vek), 1);
    return at;
  }

  // The operators that generate the atom's positions: its own range
  // In..Fin (with the identity first), else all.
  std::vector<int> sequence(const model::Atom_Record& a) const {
    std::vector<int> s;
    if (!mag && a.In != 0 && a.Fin != 0) {
      if (a.Fin >= a.In) {
        s.push_back(1);
        for (int k = std::max(a.In, 2); k <= a.Fin; ++k) s.push_back(k);
      }
    } else {
      for (int k = 1; k <= static_cast<int>(ops.size()); ++k) s.push_back(k);
    }
    return s;
  }

  // The moment and phase operator op gives position x of the atom.
  void moment_at(const Atom_Source& at, const File_Operator& op, Position& x) const {
    if (!mag) return;
    const model::Atom_Record& a = at.a;
    x.phase = (nk > 0 ? dot(at.kv, x.n) : 0.0f) + a.P(Atom_Column::Mphas);
    if (helix) {
      x.phase += a.P_at(8) - dot(at.kv, x.r);
      x.Rp = at.R;
      x.Ip = at.I;
    } else if (a.Mag == 0) {
      x.Rp = at.R;
      x.Ip = at.I;
    } else {
      const auto set = static_cast<std::size_t>(a.Mag - 1);
      const Mat3 rot = set < op.mag_codes.size() ? rotation_of(op.mag_codes[set]) : Mat3{};
      if (set < op.mag_phases.size()) x.phase += op.mag_phases[set];
      x.Rp = times(rot, at.R);
      x.Ip = times(rot, at.I);
    }
  }

  // The lines of one position: the ATOM and MK_P lines (Jdi -1), the
  // magnetic atom's lines, the modulated atom's lines, else the named
  // position.
  void position_lines(const Atom_Source& at, const Position& x) const {
    const model::Atom_Record& a = at.a;
    const float B = at.B;
    auto atom_line = [&] {
      return "ATOM " + padded(a.Label, 6) + " " + fields(x.r, 9, 5) + f(B, 9, 5) + f(1.0f, 9, 5) + "     " +
             padded(a.Typ, 4);
    };
    if (ph.Jdi == -1 && helix) {
      out << atom_line() << '\n';
      if (irf != model::irf::Generate) {
        out << mk_p(at.vprime, x.Rp, x.Ip, x.phase) << '\n';
      } else {
        out << mk_p(1, at.K0, {0.0f, 0.0f, 0.0f}, 0.0f) << '\n' << mk_p(2, x.Rp, x.Ip, x.phase) << '\n';
      }
    } else if (ph.Jdi == -1 && std::abs(a.Vek) <= 1) {
      out << atom_line() << '\n' << mk_p(at.vprime, x.Rp, x.Ip, x.phase) << '\n';
    } else if (ph.Jdi == -1) {
      out << mk_p(at.vprime, x.Rp, x.Ip, x.phase) << '\n';
    } else if (mag) {
      out << padded(a.Label, 6) << ' ' << padded(a.Typ, 4) << Write_I(a.Mag, 3) << ' ' << Write_I(a.Vek, 2) << ' '
          << fields(x.r, 8, 5) << f(B, 8, 5) << f(1.0f, 8, 5) << fields(x.Rp, 8, 3) << '\n';
      out << std::string(16, ' ');
      for (int c : {1, 2, 3, 4, 5, 6, 7, 8}) out << f(a.C_at(c), 8, 2);
      out << '\n' << fields(x.Ip, 8, 3) << f(a.P_at(13), 8, 3) << f(a.P_at(14), 8, 3) << f(a.P_at(15), 8, 3)
          << f(x.phase, 8, 5) << '\n';
      for (int c : {9, 10, 11, 13, 14, 15, 12}) out << f(a.C_at(c), 8, 2);
      out << '\n';
    } else if (j15) {
      out << padded(a.Label, 6) << ' ' << padded(a.Typ, 4) << Write_I(a.Mag, 3) << ' ' << Write_I(a.Vek, 2) << ' '
          << fields(x.q, 8, 5) << f(B, 8, 5) << f(1.0f, 8, 5) << Write_I(0, 5) << Write_I(0, 5) << "   "
          << fields(x.r, 10, 5) << f(static_cast<float>(x.c[0]), 4, 1) << f(static_cast<float>(x.c[1]), 4, 1)
          << f(static_cast<float>(x.c[2]), 4, 1) << '\n';
      out << std::string(16, ' ');
      for (int c : {1, 2, 3, 4, 5}) out << f(a.C_at(c), 8, 2);
      out << std::string(13, ' ') << fields(x.shift, 10, 5) << '\n';
    } else {
      out << position_line(Atom_Position_Name(a.Label, x.N), x.q) << '\n';
    }
  }

  // For |Jdi| 2: the inversion and centring images of the atom's
  // positions, each new one named after the last.
  void completion(const Atom_Source& at, std::vector<Vec3F>& list) const {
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
      out << position_line(Atom_Position_Name(at.a.Label, static_cast<int>(list.size())), q) << '\n';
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

  // The positions of atom k: every operator of its sequence in every cell
  // of the supercell, until an operator gives a position already written.
  void atom(int k) {
    const model::Atom_Record& a = m.atom(offset + k);
    if ((ajbt == model::jbt::Nuclear_Magnetic || j15) && std::abs(ph.Jdi) == 1 && a.N_t != 1 && a.N_t != 3) return;
    const Atom_Source at = source(k);
    const int nops = static_cast<int>(ops.size());
    std::vector<Vec3F> list;
    for (int s : sequence(a)) {
      if (s < 1 || s > nops) continue;
      const File_Operator& op = ops[static_cast<std::size_t>(s - 1)];
      bool abandoned = false;
      for (int c1 = 0; c1 < cells[0] && !abandoned; ++c1)
        for (int c2 = 0; c2 < cells[1] && !abandoned; ++c2)
          for (int c3 = 0; c3 < cells[2] && !abandoned; ++c3) {
            Position x;
            x.c = {c1, c2, c3};
            Vec3F image = at.x0;
            if (!helix) {
              image = times(op.R, at.x0);
              for (std::size_t c = 0; c < 3; ++c) image[c] += op.t[c];
            }
            x.r = reduced_with(image, x.n);
            Vec3F q = image;
            if (j15) {
              x.shift = Displacive_Modulation_Shift(rc, p, at.i, s, c1, c2, c3);
              q[0] += static_cast<float>(c1) + x.shift[0];
              q[1] += static_cast<float>(c2) + x.shift[1];
              q[2] += static_cast<float>(c3) + x.shift[2];
            }
            x.q = reduced(in_setting(q));
            if (s > 1 && duplicate(list, x.q, mag ? no_centring : centring)) {
              abandoned = true;
              break;
            }
            list.push_back(x.q);
            x.N = static_cast<int>(list.size());
            moment_at(at, op, x);
            position_lines(at, x);
          }
    }
    if (std::abs(ph.Jdi) != 2 || mag) return;
    completion(at, list);
  }
};

}  // namespace

void Write_Atom_Coordinates_File(Run_Context& rc, std::ostream& out, int p, int offset) {
  Coordinates_Writer w(rc, out, p, offset);
  w.header();
  w.setting();
  w.operators();
  for (int k = 1; k <= w.ph.Nat; ++k) w.atom(k);
}

void Write_Atom_Coordinates_File(Run_Context& rc, int p, int offset) {
  run::Open_Run_File(rc, 18, 0, p);
  if (rc.Engine_Error.flag) {
    run::Output_Not_Written(rc, rc.Engine_Error.message);
    rc.Engine_Error.flag = false;
    return;
  }
  if (std::fstream* out = run::Channel_Stream(rc, run::Atom_Channel)) Write_Atom_Coordinates_File(rc, *out, p, offset);
  run::Close_Channel(rc, run::Atom_Channel);
}

}  // namespace engine::outputs
