// The magnetic CIF of a commensurate magnetic phase in P1: the magnetic
// cell (the nuclear cell times small multipliers from the propagation
// vectors), every atom of it with its moment along the crystal axes, and
// the identity as the only operator.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "engine/search/cell_metric.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/work_directory.h"

namespace engine::outputs {

using search::Cell_Metric_B;

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using model::Phase_Record;

namespace {

using V3 = std::array<double, 3>;

struct Generated_Atom {
  std::string label, typ;
  V3 x{}, m{};
};

int nearest(double v) { return static_cast<int>(v < 0.0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

std::vector<V3> centring_of(char letter) {
  switch (letter) {
    case 'A': return {{0.0, 0.5, 0.5}};
    case 'B': return {{0.5, 0.0, 0.5}};
    case 'C': return {{0.5, 0.5, 0.0}};
    case 'I': return {{0.5, 0.5, 0.5}};
    case 'R': return {{2.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0}, {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0}};
    case 'F': return {{0.5, 0.5, 0.0}, {0.5, 0.0, 0.5}, {0.0, 0.5, 0.5}};
    default: return {};
  }
}

orbelin::Mat3I rotation_of(int code) {
  if (code == 0 || std::abs(code) > 36) return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  orbelin::Mat3I r = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(code) - 1)];
  if (code < 0)
    for (auto& row : r)
      for (int& v : row) v = -v;
  return r;
}

V3 turned(const orbelin::Mat3I& R, const V3& v) {
  V3 out{};
  for (std::size_t i = 0; i < 3; ++i) out[i] = R[i][0] * v[0] + R[i][1] * v[1] + R[i][2] * v[2];
  return out;
}

// The label of every kept atom: its label without blanks, "_" and the copy
// number of that label over the whole cell; a number whose label is taken
// already moves on to the next free one.
std::vector<std::string> unique_labels(const std::vector<Generated_Atom>& atoms, const std::vector<char>& keep) {
  std::vector<std::string> labels(atoms.size());
  std::map<std::string, int> copies_of;
  std::set<std::string> taken;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (keep[i] == 0) continue;
    std::string base(Trim_Right(atoms[i].label));
    base.erase(std::remove(base.begin(), base.end(), ' '), base.end());
    int& counter = copies_of[base];
    for (;;) {
      std::string l = base + "_" + std::to_string(++counter);
      if (taken.insert(l).second) {
        labels[i] = std::move(l);
        break;
      }
    }
  }
  return labels;
}

void listing_note(run::Run_Context& rc, const std::string& text) {
  if (std::fstream* s = run::Channel_Stream(rc, run::Listing_Channel)) *s << text << '\n';
}

}  // namespace

std::string MCIF_P1_Name(const run::Run_Context& rc, int n) {
  std::string name = std::string(Trim_Right(rc.Code)) + std::to_string(n) + ".mcif";
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return name;
}

namespace {

// The cell multipliers from the listed vectors, or a note on the listing
// and nothing when the file cannot describe the phase: a helix, a
// multiplier above 4, or a 2k off the reciprocal lattice (the copies' signs
// follow the first vector, which describes them only when 2k is a
// reciprocal-lattice vector).
std::optional<std::array<int, 3>> cell_multipliers(run::Run_Context& rc, const Phase_Record& ph,
                                                   const std::string& phase_text) {
  if (ph.Hel == 2) {
    listing_note(rc, phase_text + "helices are not described by this file");
    return std::nullopt;
  }
  std::array<int, 3> N{1, 1, 1};
  for (const model::Propagation_Vector& v : ph.Vectors)
    for (std::size_t i = 0; i < 3; ++i)
      if (std::abs(v.K[i]) > 1.0e-5f) N[i] = std::max(N[i], nearest(1.0 / v.K[i]));
  if (N[0] > 4 || N[1] > 4 || N[2] > 4) {
    listing_note(rc, phase_text + "a propagation vector needs a cell multiplier above 4");
    return std::nullopt;
  }
  for (const model::Propagation_Vector& v : ph.Vectors)
    for (std::size_t i = 0; i < 3; ++i)
      if (std::abs(2.0 * v.K[i] - std::round(2.0 * v.K[i])) > 1.0e-4) {
        listing_note(rc, phase_text + "2k is not a reciprocal-lattice vector, so the moments of the copies are "
                                      "not signs of the given ones");
        return std::nullopt;
      }
  return N;
}

// The translation list: the multiple cell's lattice points and their
// centred copies.
std::vector<V3> cell_translations(const Phase_Record& ph, const std::array<int, 3>& N) {
  const char letter = ph.Symbol.empty() ? 'P' : ph.Symbol[0];
  const std::vector<V3> centring = centring_of(letter);
  std::vector<V3> translations;
  for (int i = 0; i < N[0]; ++i)
    for (int j = 0; j < N[1]; ++j)
      for (int l = 0; l < N[2]; ++l) {
        const V3 T{static_cast<double>(i), static_cast<double>(j), static_cast<double>(l)};
        translations.push_back(T);
        for (const V3& t : centring) translations.push_back({T[0] + t[0], T[1] + t[1], T[2] + t[2]});
      }
  return translations;
}

// The moment operator op (none: the identity) gives atom a of moment mom:
// for Isy -2 the sum of its basis functions, else mom turned by the
// operator's magnetic matrix of the atom's set.
V3 operator_moment(const Phase_Record& ph, const model::Atom_Record& a, const model::Phase_Operator* op, const V3& mom) {
  V3 M{};
  if (ph.Isy == model::isy::Basis_Functions) {
    const int set = a.Mag - 1;
    const int slots[9] = {6, 7, 8, 9, 10, 11, 13, 14, 15};
    for (int b = 0; op != nullptr && b < std::min(ph.N_Bas, 9); ++b) {
      if (set < 0 || set >= static_cast<int>(op->Basis_Real.size()) ||
          b >= static_cast<int>(op->Basis_Real[static_cast<std::size_t>(set)].size()))
        continue;
      const bool imaginary = b < static_cast<int>(ph.Basis_Imag_Flags.size()) &&
                             ph.Basis_Imag_Flags[static_cast<std::size_t>(b)] == 1;
      const bool has_im = set < static_cast<int>(op->Basis_Imag.size()) &&
                          b < static_cast<int>(op->Basis_Imag[static_cast<std::size_t>(set)].size());
      const double cb = a.P_at(slots[b]);
      for (std::size_t q = 0; q < 3; ++q) {
        // Re(C S): c Re S for a real coefficient, -c Im S for an imaginary one.
        const double im = has_im ? op->Basis_Imag[static_cast<std::size_t>(set)][static_cast<std::size_t>(b)][q] : 0.0;
        M[q] += imaginary ? -cb * im : cb * op->Basis_Real[static_cast<std::size_t>(set)][static_cast<std::size_t>(b)][q];
      }
    }
  } else if (a.Mag == 0 || op == nullptr) {
    M = mom;
  } else {
    const int r = a.Mag - 1 < static_cast<int>(op->Mag_Codes.size()) ? op->Mag_Codes[static_cast<std::size_t>(a.Mag - 1)] : 0;
    if (r != 0) M = turned(rotation_of(r), mom);
  }
  return M;
}

// The atoms of the magnetic cell: every operator's image of every atom of
// the phase (its inverse too for a centrosymmetric phase), moved by every
// translation with the sign the first vector gives it.
std::vector<Generated_Atom> magnetic_cell_atoms(const model::PCR_Model& m, const Phase_Record& ph, int atom_offset,
                                                const std::array<int, 3>& N, const std::vector<V3>& translations) {
  const V3 k0 = ph.Vectors.empty() ? V3{} : V3{ph.Vectors[0].K[0], ph.Vectors[0].K[1], ph.Vectors[0].K[2]};
  const orbelin::Mat3F& C = ph.Cell.Orth_Cr_cel;
  std::vector<Generated_Atom> atoms;
  const int nsym = std::min(ph.Nsym, static_cast<int>(ph.Operators.size()));
  for (int i = atom_offset + 1; i <= atom_offset + ph.Nat; ++i) {
    const model::Atom_Record& a = m.atom(i);
    if (ph.Isy == model::isy::Basis_Functions && (a.N_t == 0 || a.N_t == 2)) continue;
    const V3 x{a.P(model::Atom_Column::X), a.P(model::Atom_Column::Y), a.P(model::Atom_Column::Z)};
    V3 mom{a.P_at(6), a.P_at(7), a.P_at(8)};
    if (ph.Jbt == model::jbt::Magnetic_Spherical) {
      const orbelin::Vec3F v = Cell_Metric_B(a.P_at(6), a.P_at(7), a.P_at(8), C, ph.Cell.Lengths);
      mom = {v[0], v[1], v[2]};
    }
    for (int s = 0; s < std::max(nsym, 1); ++s) {
      const model::Phase_Operator* op = s < nsym ? &ph.Operators[static_cast<std::size_t>(s)] : nullptr;
      const orbelin::Mat3I R = (op == nullptr || s == 0) ? rotation_of(0) : rotation_of(op->Rot_Code);
      V3 p = turned(R, x);
      if (op != nullptr && s != 0)
        for (std::size_t q = 0; q < 3; ++q) p[q] += op->Tr[q];
      const V3 M = operator_moment(ph, a, op, mom);
      std::vector<std::pair<V3, double>> copies{{p, 1.0}};
      if (ph.Cen == 2) copies.push_back({{-p[0], -p[1], -p[2]}, 1.0});
      const std::size_t base = copies.size();
      for (std::size_t t = 1; t < translations.size(); ++t) {
        const V3& T = translations[t];
        const int q = nearest(2.0 * (k0[0] * T[0] + k0[1] * T[1] + k0[2] * T[2]));
        const double f = q % 2 == 0 ? 1.0 : -1.0;
        for (std::size_t b = 0; b < base; ++b)
          copies.push_back({{copies[b].first[0] + T[0], copies[b].first[1] + T[1], copies[b].first[2] + T[2]}, f});
      }
      for (const auto& [pos, f] : copies) {
        Generated_Atom g{a.Label, a.Typ, {}, {f * M[0], f * M[1], f * M[2]}};
        for (std::size_t q = 0; q < 3; ++q) {
          const double v = pos[q] / N[q] + 10.0;
          g.x[q] = v - std::floor(v);
        }
        atoms.push_back(g);
      }
    }
  }
  return atoms;
}

// The atoms kept: of coincident atoms, compared modulo whole cells, the
// first stays.
std::vector<char> distinct_atoms(const std::vector<Generated_Atom>& atoms) {
  std::vector<char> keep(atoms.size(), 1);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (keep[i] == 0) continue;
    for (std::size_t j = i + 1; j < atoms.size(); ++j) {
      if (keep[j] == 0) continue;
      double d = 0.0;
      for (std::size_t q = 0; q < 3; ++q) {
        const double e = atoms[j].x[q] - atoms[i].x[q];
        d += std::abs(e - std::round(e));
      }
      if (d <= 0.001) keep[j] = 0;
    }
  }
  return keep;
}

// The heading of the file of phase n: the title, the data block and the
// items left for the user, the parent group.
void write_heading(std::ostream& out, const run::Run_Context& rc, const Phase_Record& ph, int n) {
  const std::string dashes = "#  " + std::string(45, '-');
  std::string date;
  orbelin::text::Write_Date_Time(nullptr, &date, 40);
  out << dashes << "\n#  Magnetic CIF file generated by Quorvane in P1\n" << dashes << '\n'
      << "# This is a simple mCIF in P1 in the magnetic unit cell\n"
      << "# This is valid only for simple commensurate structures\n"
      << "# (waiting for a more appropriate tool in the future...)\n"
      << "# MagCIF file for: " << Trim_Right(ph.Name) << '\n'
      << Trim_Right(date) << "\n \n"
      << "data_";
  std::string block = std::string(Trim_Right(rc.Code)) + "_phase" + std::to_string(n);
  std::replace(block.begin(), block.end(), ' ', '_');
  out << block << '\n';
  out << "_citation_journal_abbrev ?\n_citation_journal_volume ?\n_citation_page_first     ?\n"
         "_citation_page_last      ?\n_citation_article_id     ?\n_citation_year           ?\n"
         "loop_\n_citation_author_name\n?\n\n"
         "_atomic_positions_source_database_code_ICSD  ?\n_atomic_positions_source_other    .  \n\n"
         "_Neel_temperature  ?\n_magn_diffrn_temperature  ?\n"
         "_exptl_crystal_magnetic_properties_details\n;\n;\n_active_magnetic_irreps_details\n;\n;\n \n"
         "_magnetic_space_group_standard_setting  'no'\n"
      << "_parent_space_group.name_H-M  \"" << Trim_Right(ph.Symbol) << "\"\n\n"
      << "_space_group.magn_number_BNS  ?\n_space_group.magn_name_BNS    ?\n"
         "_space_group.magn_number_OG   ?\n_space_group.magn_name_OG     ?\n\n"
         "loop_\n_irrep_id\n_irrep_dimension\n_small_irrep_dimension\n_irrep_direction_type\n_irrep_action\n"
         "_irrep_modes_number\n ?  ?  ?  ?  ?  ?\n\n";
}

// The magnetic cell (the nuclear cell's lengths times the multipliers N),
// the propagation vectors and the identity operator.
void write_cell_and_symmetry(std::ostream& out, const Phase_Record& ph, const std::array<int, 3>& N) {
  const auto& L = ph.Cell.Lengths;
  const auto& LS = ph.Cell.Lengths_Sigma;
  const auto& A = ph.Cell.Angles;
  const auto& AS = ph.Cell.Angles_Sigma;
  const char* names[6] = {"_cell_length_a    ", "_cell_length_b    ", "_cell_length_c    ",
                          "_cell_angle_alpha ", "_cell_angle_beta  ", "_cell_angle_gamma "};
  for (std::size_t i = 0; i < 3; ++i)
    out << names[i] << Trim_Right(orbelin::text::Value_Sigma_Text(N[i] * L[i], N[i] * LS[i], 50)) << '\n';
  for (std::size_t i = 0; i < 3; ++i)
    out << names[3 + i] << Trim_Right(orbelin::text::Value_Sigma_Text(A[i], AS[i], 50)) << '\n';
  out << "\nloop_\n_magnetic_propagation_vector_seq_id\n_magnetic_propagation_vector_kxkykz\n";
  auto fraction = [](const orbelin::Vec3F& v) {
    std::string t(Trim_Right(orbelin::text::Vector_Fraction_Text10(v)));
    t.erase(0, t.find_first_not_of(' '));
    if (!t.empty() && t.front() == '(') t.erase(0, 1);
    if (!t.empty() && t.back() == ')') t.pop_back();
    return t;
  };
  const std::size_t c = ph.Vectors.size();
  if (c == 0)
    out << "GM  '" << fraction(orbelin::Vec3F{}) << "'\n";
  for (std::size_t j = 0; j < c; ++j) out << "Kv_" << j + 1 << "  '" << fraction(ph.Vectors[j].K) << "'\n";
  out << "\nloop_\n_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n"
         "_space_group_symop.magn_operation_mxmymz\n1   x,y,z,+1  mx,my,mz\n\n";
}

// The kept atoms: their positions, then their moments along the crystal
// axes.
void write_atom_sites(std::ostream& out, const std::vector<Generated_Atom>& atoms, const std::vector<char>& keep,
                      const std::vector<std::string>& labels) {
  auto label_field = [](const std::string& l) { return l.size() >= 8 ? l + " " : l + std::string(8 - l.size(), ' '); };
  out << "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n_atom_site_occupancy\n";
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (keep[i] == 0) continue;
    std::string typ = atoms[i].typ.substr(0, 4);
    typ.resize(4, ' ');
    out << label_field(labels[i]) << "  " << typ << Write_F(atoms[i].x[0], 14, 5) << Write_F(atoms[i].x[1], 14, 5)
        << Write_F(atoms[i].x[2], 14, 5) << Write_F(1.0, 8, 4) << '\n';
  }
  out << "\nloop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n_atom_site_moment_crystalaxis_y\n"
         "_atom_site_moment_crystalaxis_z\n";
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (keep[i] == 0) continue;
    out << label_field(labels[i]) << Write_F(atoms[i].m[0], 14, 5) << Write_F(atoms[i].m[1], 14, 5)
        << Write_F(atoms[i].m[2], 14, 5) << '\n';
  }
  out << '\n';
}

}  // namespace

bool Write_MCIF_P1(run::Run_Context& rc, int n, int atom_offset) {
  const Phase_Record& ph = rc.Model.phase(n);
  const std::string phase_text = " => Magnetic CIF in P1 of phase " + std::to_string(n) + " not written: ";
  const std::optional<std::array<int, 3>> N = cell_multipliers(rc, ph, phase_text);
  if (!N) return false;
  const std::vector<Generated_Atom> atoms =
      magnetic_cell_atoms(rc.Model, ph, atom_offset, *N, cell_translations(ph, *N));
  const std::vector<char> keep = distinct_atoms(atoms);
  // Labels unique over the cell (two atoms of one label, "Mn 1" beside
  // "Mn1").
  const std::vector<std::string> labels = unique_labels(atoms, keep);

  // An earlier run's file opens with the heading's title, whole.
  run::Output_File file(
      rc, MCIF_P1_Name(rc, n),
      run::Output_Form{}.told_by(orbelin::text::Whole_Lines_Test({"#  " + std::string(45, '-'), "#  Magnetic CIF file generated by Quorvane in P1"}, 2)));
  if (!file.is_open()) {
    listing_note(rc, phase_text + "the file " + MCIF_P1_Name(rc, n) + " cannot be opened");
    return false;
  }
  std::ostream& out = *file;
  write_heading(out, rc, ph, n);
  write_cell_and_symmetry(out, ph, *N);
  write_atom_sites(out, atoms, keep, labels);
  return file.close();
}

}  // namespace engine::outputs
