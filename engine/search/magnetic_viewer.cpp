// The magnetic block of a structure-viewer file: lattice, propagation
// vectors, the operator pairs of positions and moments, and per magnetic
// atom a MATOM line with the Fourier components of its moment on SKP lines,
// from any of the control file's moment descriptions.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "engine/model/flag_codes.h"
#include "engine/run/run_context.h"
#include "engine/run/run_files.h"
#include "engine/search/cell_metric.h"
#include "engine/search/viewer_file.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::search {

using orbelin::text::Trim_Right;
using orbelin::text::Upper_Case;
using orbelin::text::Write_F;
using orbelin::text::Write_I;
using model::Phase_Record;
using run::Run_Context;

namespace {

constexpr double deg = 0.017453292519943295;
using V3 = std::array<double, 3>;

std::string padded_to(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, std::min(s.size(), n)));
  t.resize(n, ' ');
  return t;
}

std::string triple(const V3& v) {
  return Write_F(v[0], 9, 5) + Write_F(v[1], 9, 5) + Write_F(v[2], 9, 5);
}

// Crystal components L_i (Orth_Cr v)_i of a Cartesian vector.
V3 crystal_components(const Phase_Record& ph, const V3& v) {
  V3 out{};
  for (std::size_t i = 0; i < 3; ++i) {
    double s = 0.0;
    for (std::size_t j = 0; j < 3; ++j) s += static_cast<double>(ph.Cell.Orth_Cr_cel[i][j]) * v[j];
    out[i] = ph.Cell.Lengths[i] * s;
  }
  return out;
}

V3 spherical(const Phase_Record& ph, double m, double phi, double theta) {
  const orbelin::Vec3F v = Cell_Metric_B(static_cast<float>(m), static_cast<float>(phi), static_cast<float>(theta),
                                         ph.Cell.Orth_Cr_cel, ph.Cell.Lengths);
  return {v[0], v[1], v[2]};
}

// The rotation of a signed reference-rotation number (0: the identity).
orbelin::Mat3I rotation_of(int code) {
  if (code == 0 || std::abs(code) > 36) return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  orbelin::Mat3I r = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(code) - 1)];
  if (code < 0)
    for (auto& row : r)
      for (int& v : row) v = -v;
  return r;
}

// The SKP line: vector and site numbers, real and imaginary parts, phase and
// the display text.
std::string skp_line(int vector, int site, const V3& re, const V3& im, double phase, const std::string& text,
                     bool with_text = true) {
  std::string s = "SKP         " + Write_I(vector, 3) + Write_I(site, 3) + triple(re) + "  " + triple(im) + "  " +
                  Write_F(phase, 9, 5);
  if (with_text) s += "  " + std::string(Trim_Right(text));
  return s;
}

// The action of the operator R with time-reversal sign t on an axial vector:
// (sign R) as an operator text with x, y, z read as u, v, w, the sign t for a
// proper and -t for an improper rotation.
std::string magop_text(const orbelin::Mat3I& R, int t) {
  const int det = R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) - R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
                  R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
  const int s = det >= 0 ? t : -t;
  orbelin::Mat3I m = R;
  for (auto& row : m)
    for (int& v : row) v *= s;
  std::string text(Trim_Right(orbelin::symmetry::SymOp_To_Text(m, orbelin::Vec3F{})));
  for (char& c : text) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
  return text;
}

// The operator pairs of a phase given by its space-group symbol and a
// time-reversal sign per operator: the reduced operators, then, for a
// centric group (its centre at the origin or off it), their products with
// the centre with the sign of the centre times the operator's own.
void time_reversal_lines(const Phase_Record& ph, std::ostream& out) {
  const orbelin::symmetry::Spg_Record& g = ph.Spg;
  const int N = std::min<int>(g.Num_Ops, static_cast<int>(g.Sym_Op.size()));
  const auto sign = [&](int i) {
    return i < static_cast<int>(ph.Time_Reversal.size()) ? ph.Time_Reversal[static_cast<std::size_t>(i)] : 1;
  };
  const auto pair = [&](int op, int t) {
    const std::string text = op < static_cast<int>(g.Sym_Op_Text.size())
                                 ? g.Sym_Op_Text[static_cast<std::size_t>(op)]
                                 : orbelin::symmetry::SymOp_To_Text(g.Sym_Op[static_cast<std::size_t>(op)]);
    out << "SYMM " << padded_to(text, 50) << '\n';
    out << "MSYM " << magop_text(g.Sym_Op[static_cast<std::size_t>(op)].Rot, t) << ",0.0\n";
  };
  for (int s = 0; s < N; ++s) pair(s, sign(s));
  if (g.Centre_Code != 1)
    for (int s = 0; s < N && N + s < static_cast<int>(g.Sym_Op.size()); ++s) pair(N + s, sign(N) * sign(s));
}

// The writer of one magnetic block: the phase, the moment description it
// takes (a cone, basis functions, or moments and their Fourier components)
// and the state of the atom lines (the envelope text the last display text
// named, the axes of a cone).
struct Magnetic_Block {
  const model::PCR_Model& m;
  const Phase_Record& ph;
  std::ostream& out;
  const int mode;
  const Viewer_Domain* domain;
  const bool cone, basis;
  const int irf1, first, last;
  const bool poly_ends;
  std::string env = " ";
  V3 e1{}, e2{}, e3{};

  Magnetic_Block(const model::PCR_Model& m_, int n, int atom_offset, std::ostream& out_, int mode_,
                 const Viewer_Domain* domain_)
      : m(m_), ph(m_.phase(n)), out(out_), mode(domain_ != nullptr ? -1 : mode_), domain(domain_),
        cone(domain_ == nullptr && std::abs(ph.Jbt) == model::jbt::Cone), basis(!cone && ph.Isy == model::isy::Basis_Functions),
        irf1(m_.NPATT >= 1 ? m_.phase_pattern(n, 1).Irf : 1), first(atom_offset + 1), last(atom_offset + ph.Nat),
        poly_ends(domain_ == nullptr && (mode > 0 || (mode == -10 && basis))) {}

  void write() {
    out << " \n{\n";
    out << "LATTICE " << (ph.Symbol.empty() ? std::string(" ") : ph.Symbol.substr(0, 1)) << '\n';
    vectors();
    symmetry();
    for (int i = first; i <= last; ++i) {
      const model::Atom_Record& a = m.atom(i);
      const V3 x = moved({a.P(model::Atom_Column::X), a.P(model::Atom_Column::Y), a.P(model::Atom_Column::Z)});
      if (cone)
        cone_atom(i, a, x);
      else if (basis)
        basis_atom(a, x);
      else
        moment_atom(i, a, x);
    }
    out << "}\n";
  }

  // Propagation vectors: those the control file lists.
  void vectors() {
    const auto kline = [&](const orbelin::Vec3F& k) {
      out << "K  " << Write_F(k[0], 10, 5) << Write_F(k[1], 10, 5) << Write_F(k[2], 10, 5) << '\n';
    };
    if (cone) {
      if (irf1 == 0) out << "K     0.00000   0.00000   0.00000\n";
      kline(ph.Vectors.empty() ? orbelin::Vec3F{} : ph.Vectors[0].K);
    } else if (ph.Vectors.empty()) {
      out << "K     0.00000   0.00000   0.00000\n";
    } else {
      for (const model::Propagation_Vector& v : ph.Vectors) kline(v.K);
    }
  }

  // Symmetry: the stored lines (with their inversion images for Cen 2,
  // each operator (R, t) taken to (-R, -t)), the operators of a combined
  // phase's group with their time-reversal signs, or the identity.
  void symmetry() {
    if (!cone && !ph.Symmetry_Lines.empty() && !basis) {
      for (const std::string& line : ph.Symmetry_Lines) out << Trim_Right(line) << '\n';
      if (ph.Cen == 2 && domain == nullptr)
        for (const std::string& stored : ph.Symmetry_Lines) {
          const std::string line = Upper_Case(padded_to(orbelin::text::Adjust_Left(stored), 132));
          if (line.rfind("SYMM", 0) == 0) {
            orbelin::symmetry::Sym_Operator op;
            orbelin::symmetry::Parse_SymOp_Text(std::string_view(line).substr(4), op, false);
            for (auto& row : op.Rot)
              for (int& v : row) v = -v;
            for (float& t : op.Tr) t = -t;
            out << "SYMM " << Trim_Right(orbelin::symmetry::SymOp_To_Text(op)) << '\n';
          } else {
            out << Trim_Right(line) << '\n';
          }
        }
    } else if (!cone && mode == -10 && !ph.Time_Reversal.empty() && ph.Time_Reversal[0] == 1) {
      time_reversal_lines(ph, out);
    } else {
      out << "SYMM  x,y,z\nMSYM  u,v,w,0.0\n";
    }
  }

  // The display text of an atom's comment; a comment naming an envelope
  // sets the group text of the MATOM lines that follow instead.
  std::string display(const model::Atom_Record& a) {
    const std::string T = padded_to(a.Comment, 80);
    const std::size_t e = Upper_Case(T).find("ENVELOP");
    if (e != std::string::npos) {
      env = T.substr(e);
      return std::string();
    }
    return Viewer_Display_Text(a.Comment, poly_ends);
  }
  static std::string species(const model::Atom_Record& a) {
    std::string s = padded_to(a.Typ, 4).substr(1, 2);
    if (std::isdigit(static_cast<unsigned char>(s[1]))) s.resize(1);
    return padded_to(s, 4);
  }
  void matom(const std::string& name, const std::string& sp, const V3& x) {
    out << "MATOM " << name << "  " << sp << "  " << triple(x) << "  SCALE 1.0 GROUP " << Trim_Right(env) << '\n';
  }
  // A domain: positions moved by its operation, moments turned by R.
  V3 moved(V3 x) const {
    if (domain == nullptr || !domain->translate) return x;
    const auto& R = domain->R;
    V3 y{};
    for (std::size_t r = 0; r < 3; ++r) y[r] = R[r][0] * x[0] + R[r][1] * x[1] + R[r][2] * x[2] + domain->t[r];
    return y;
  }
  V3 turned_moment(const V3& v) const {
    if (domain == nullptr) return v;
    const auto& R = domain->R;
    V3 y{};
    for (std::size_t r = 0; r < 3; ++r) y[r] = R[r][0] * v[0] + R[r][1] * v[1] + R[r][2] * v[2];
    return y;
  }

  // A cone (|Jbt| 5): the axes from the first atom's angles, the rotating
  // and the constant parts of each atom's moment.
  void cone_atom(int i, const model::Atom_Record& a, const V3& x) {
    const double magph = a.P(model::Atom_Column::Mphas);
    auto P = [&](int k) { return static_cast<double>(a.P_at(k)); };
    if (i == first) {
      const double f = P(9) * deg, t = P(10) * deg;
      e1 = {std::cos(f) * std::cos(t), std::sin(f) * std::cos(t), -std::sin(t)};
      e2 = {-std::sin(f), std::cos(f), 0.0};
      e3 = {std::cos(f) * std::sin(t), std::sin(f) * std::sin(t), std::cos(t)};
    }
    const double mo = P(6), g = P(7) * deg;
    auto scaled = [](const V3& v, double s) { return V3{v[0] * s, v[1] * s, v[2] * s}; };
    const V3 re = crystal_components(ph, scaled(e1, mo * std::sin(g)));
    const V3 im = crystal_components(ph, scaled(e2, mo * std::sin(g)));
    const orbelin::Vec3F k = ph.Vectors.empty() ? orbelin::Vec3F{} : ph.Vectors[0].K;
    const double phase = k[0] * x[0] + k[1] * x[1] + k[2] * x[2] + P(8) + magph;
    const std::string D = display(a);
    matom(padded_to(a.Label, 6), species(a), x);
    if (irf1 == 0) {
      out << skp_line(1, 1, crystal_components(ph, scaled(e3, mo * std::cos(g))), V3{}, 0.0, D) << '\n';
      out << skp_line(2, 1, re, im, phase, D, mode > 0) << '\n';
    } else {
      out << skp_line(1, 1, re, im, phase, D) << '\n';
    }
  }

  // Basis functions (Isy -2): one MATOM a symmetry operator, its moment the
  // sum of the coefficients times the operator's basis vectors.
  void basis_atom(const model::Atom_Record& a, const V3& x) {
    if (a.N_t == 0 || a.N_t == 2) return;
    const double magph = a.P(model::Atom_Column::Mphas);
    const std::string D = display(a);
    for (int g = 0; g < ph.Nsym && g < static_cast<int>(ph.Operators.size()); ++g) {
      const model::Phase_Operator& op = ph.Operators[static_cast<std::size_t>(g)];
      const orbelin::Mat3I R = g == 0 ? rotation_of(0) : rotation_of(op.Rot_Code);
      V3 p{};
      for (std::size_t r = 0; r < 3; ++r)
        p[r] = R[r][0] * x[0] + R[r][1] * x[1] + R[r][2] * x[2] + (g == 0 ? 0.0 : op.Tr[r]);
      std::string name = std::string(Trim_Right(a.Label)) + "_" + Write_I(g + 1, 3);
      name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
      V3 re{}, im{};
      basis_moment(a, op, re, im);
      matom(padded_to(name, 10), species(a), p);
      out << skp_line(std::max(std::abs(a.Vek), 1), 1, turned_moment(re), turned_moment(im), magph, D) << '\n';
    }
  }
  // The moment of an atom under one operator from its basis-function
  // coefficients (a coefficient flagged imaginary is i times its value).
  void basis_moment(const model::Atom_Record& a, const model::Phase_Operator& op, V3& re, V3& im) const {
    const int s = a.Mag - 1;
    const int slots[9] = {6, 7, 8, 9, 10, 11, 13, 14, 15};
    for (int b = 0; b < std::min(ph.N_Bas, 9); ++b) {
      if (s < 0 || s >= static_cast<int>(op.Basis_Real.size()) ||
          b >= static_cast<int>(op.Basis_Real[static_cast<std::size_t>(s)].size()))
        continue;
      const auto& br = op.Basis_Real[static_cast<std::size_t>(s)][static_cast<std::size_t>(b)];
      const bool has_im = s < static_cast<int>(op.Basis_Imag.size()) &&
                          b < static_cast<int>(op.Basis_Imag[static_cast<std::size_t>(s)].size());
      const bool imaginary = b < static_cast<int>(ph.Basis_Imag_Flags.size()) &&
                             ph.Basis_Imag_Flags[static_cast<std::size_t>(b)] == 1;
      const double c = static_cast<double>(a.P_at(slots[b]));
      for (std::size_t q = 0; q < 3; ++q) {
        const double vr = br[q];
        const double vi = has_im ? op.Basis_Imag[static_cast<std::size_t>(s)][static_cast<std::size_t>(b)][q] : 0.0;
        // C (vr + i vi), C = c or i c.
        if (imaginary) {
          re[q] -= c * vi;
          im[q] += c * vr;
        } else {
          re[q] += c * vr;
          im[q] += c * vi;
        }
      }
    }
  }

  // Moments (or their Fourier components) by axis, in spherical form or as
  // a helix; an atom on the site of an earlier one adds its SKP line alone.
  void moment_atom(int i, const model::Atom_Record& a, const V3& x) {
    if (mode == -10 && a.N_t != 1 && a.N_t != 3) return;
    const double magph = a.P(model::Atom_Column::Mphas);
    auto P = [&](int k) { return static_cast<double>(a.P_at(k)); };
    V3 re{}, im{};
    if (ph.Hel == 2) {
      const double f = P(9) * deg, t = P(10) * deg, c = P(8) * deg;
      const V3 u{std::cos(f) * std::cos(t) * std::cos(c) - std::sin(f) * std::sin(c),
                 std::sin(f) * std::cos(t) * std::cos(c) + std::cos(f) * std::sin(c), -std::sin(t) * std::cos(c)};
      const V3 w{-std::cos(f) * std::cos(t) * std::sin(c) - std::sin(f) * std::cos(c),
                 std::cos(f) * std::cos(c) - std::sin(f) * std::cos(t) * std::sin(c), std::sin(t) * std::sin(c)};
      re = crystal_components(ph, {P(6) * u[0], P(6) * u[1], P(6) * u[2]});
      im = crystal_components(ph, {P(7) * w[0], P(7) * w[1], P(7) * w[2]});
    } else if (ph.Jbt == model::jbt::Magnetic_Spherical || ph.Jbt == model::jbt::Nuclear_Magnetic_Spherical) {
      re = spherical(ph, P(6), P(7), P(8));
      im = spherical(ph, P(9), P(10), P(11));
    } else {
      re = {P(6), P(7), P(8)};
      im = {P(9), P(10), P(11)};
    }
    const std::string D = display(a);
    bool coincident = false;
    for (int j = first; j < i && !coincident && domain == nullptr; ++j) {
      const model::Atom_Record& b = m.atom(j);
      coincident = std::abs(b.P(model::Atom_Column::X) - x[0]) + std::abs(b.P(model::Atom_Column::Y) - x[1]) +
                       std::abs(b.P(model::Atom_Column::Z) - x[2]) <
                   0.001;
    }
    if (!coincident) matom(padded_to(a.Label, 6), species(a), x);
    out << skp_line(std::max(std::abs(a.Vek), 1), a.Mag, turned_moment(re), turned_moment(im), magph, D) << '\n';
  }
};

}  // namespace

void Write_Magnetic_Viewer_Block(run::Run_Context& rc, int n, int atom_offset, std::ostream& out, int mode) {
  Write_Magnetic_Viewer_Block(rc, n, atom_offset, out, mode, nullptr);
}

void Write_Magnetic_Viewer_Block(run::Run_Context& rc, int n, int atom_offset, std::ostream& out, int mode,
                                 const Viewer_Domain* domain) {
  Magnetic_Block(rc.Model, n, atom_offset, out, mode, domain).write();
}

std::string Magnetic_Domain_Viewer_Name(const Run_Context& rc, int n, int d) {
  return std::string(Trim_Right(rc.Code)) + "_ph" + std::to_string(n) + "_dom" + std::to_string(d) + ".jqz";
}

void Write_Magnetic_Domain_Viewer(Run_Context& rc, int n) {
  const model::PCR_Model& m = rc.Model;
  const Phase_Record& ph = m.phase(n);
  if (ph.Domain_Set < 1 || ph.Domain_Set > static_cast<int>(m.Domain_Sets.size())) return;
  const model::Domain_Set& set = m.Domain_Sets[static_cast<std::size_t>(ph.Domain_Set - 1)];
  if (set.Twin) return;
  int d = 0;
  for (const model::Domain_Entry& e : set.Domains) {
    ++d;
    const std::string name = Magnetic_Domain_Viewer_Name(rc, n, d);
    run::Output_File file(rc, name, run::Output_Form{}.told_by(Viewer_File_Test()));
    if (!file.is_open()) {
      if (std::fstream* listing = run::Channel_Stream(rc, run::Listing_Channel)) *listing << " => Error opening file: " << name << '\n';
      continue;
    }
    std::ostream& out = *file;
    out << Domain_Viewer_Banner << Write_I(d, 2) << '\n';
    out << "!Title: " << padded_to(ph.Name, 164) << '\n';
    out << "SPACEG " << padded_to(ph.Symbol, 20) << '\n';
    Viewer_Cell_Lines(rc, n, out, true);
    const Viewer_Domain domain{e.Rot, e.Tr, set.MagdomT};
    Write_Magnetic_Viewer_Block(rc, n, m.atoms_before(n), out, -1, &domain);
    file.close();
  }
}

}  // namespace engine::search
