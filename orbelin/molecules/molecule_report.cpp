/*
 * Lays out a molecule record as lines of fixed-width fields, which get their spacing from padding
 * alone. Coor_Type picks the description and the column titles, while In_Crystal adds the
 * placement, the announced tensors, the Biso and Occ columns and the lines of codes. One pass over
 * the atoms both prints them and gathers the sum from which the centre is taken afterwards. The
 * record is only read; all output goes to the given stream.
 */
#include "orbelin/molecules/molecule_report.h"

#include <cmath>
#include <ostream>
#include <string>
#include <string_view>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::molecules {

namespace {

using text::Write_F;

// The text cut or blank-padded to n characters, as a fixed-length field.
std::string field(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, n));
  t.resize(n, ' ');
  return t;
}

// Works for any range of floats, be it a vector, a tensor or a matrix row. No separator is
// written, so the gaps come from the width: 0.25 with width 11 and 5 decimals gives four blanks
// and 0.25000.
template <class Values>
std::string reals(const Values& values, int width, int decimals) {
  std::string s;
  for (float v : values) s += Write_F(v, width, decimals);
  return s;
}

struct Description {
  const char* line;
  const char* columns;
};

// Both members point to string literals, so the result stays valid after the return. A blank or
// unlisted letter gets the UNKNOWN titles.
Description description_of(char type) {
  switch (type) {
    case 'C':
    case 'c':
      return {"            Type of Molecular description: CARTESIAN COORDINATES",
              "Atom    Type        XC          YC          ZC    N1  N2  N3 "};
    case 'F':
    case 'f':
      return {"            Type of Molecular description: FRACTIONAL COORDINATES",
              "Atom    Type        X           Y           Z     N1  N2  N3 "};
    case 'S':
    case 's':
      return {"            Type of Molecular description: SPHERICAL COORDINATES",
              "Atom    Type    distance      Theta       Phi     N1  N2  N3 "};
    case 'Z':
    case 'z':
      return {"            Type of Molecular description: Z-MATRIX",
              "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 "};
    default:
      return {"            Type of Molecular description: UNKNOWN ",
              "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 "};
  }
}

}  // namespace

void Write_Molecule_Info(const Molecule_Type& m, std::ostream& out) {
  const std::string name(text::Trim_Right(m.Name));
  const Description d = description_of(m.Coor_Type);
  const std::string margin(28, ' ');
  const std::string codes_text = "                         Refinement codes: ";
  out << "\n\n =>  MOLECULE of name :  " << name << '\n';
  out << d.line << '\n';
  out << "                          Number of atoms: " << text::Write_I(m.Natoms, 3) << '\n';
  // Outside a crystal the column titles come at once; inside one they wait until the placement
  // lines are out and gain two columns.
  if (!m.In_Crystal) {
    out << margin << d.columns << '\n';
  } else {
    out << "         Fractional coordinates of centre: " << reals(m.Centre, 11, 5) << '\n';
    out << codes_text << reals(m.Centre_Vary, 11, 5) << '\n';
    // Only the upper-case E is Euler here, as in Get_Orient_Matrix, so 'e' is reported as polar.
    out << (m.Rot_Code == 'E' ? "   Orientation EULER angles (alp,bet,gam): "
                              : "   Orientation POLAR angles (PHI,THE,CHI): ")
        << reals(m.Orient, 11, 5) << " (radians:";
    // The record holds degrees, and the factor turns them into radians: 30 prints as 0.52360.
    for (float a : m.Orient) out << Write_F(a * 0.017453292519943295, 9, 5);
    out << ")\n";
    out << codes_text << reals(m.Orient_Vary, 11, 5) << '\n';
    // Padding to three characters makes the three index tests below valid for a shorter
    // Therm_Type. Each position is tested by itself, so "T S" prints T and S and skips L.
    const std::string therm = field(m.Therm_Type, 3);
    if (therm[0] == 'T') {
      out << "       T-tensor (T11,T22,T33,T12,T13,T23): " << reals(m.T_Tensor, 11, 5) << '\n';
      out << codes_text << reals(m.T_Vary, 11, 5) << '\n';
    }
    if (therm[1] == 'L') {
      out << "       L-tensor (L11,L22,L33,L12,L13,L23): " << reals(m.L_Tensor, 11, 5) << '\n';
      out << codes_text << reals(m.L_Vary, 11, 5) << '\n';
    }
    if (therm[2] == 'S') {
      // Each row carries three tensor values, five blanks and the three codes of those values, so
      // S needs no separate line of codes.
      const char* rows[] = {"       S-tensor             (S11,S12,S13): ",
                            "     + Refinement codes     (S21,S22,S23): ",
                            "                            (S31,S32,S33): "};
      for (int i = 0; i < 3; ++i)
        out << rows[i] << reals(m.S_Tensor[i], 11, 5) << "     " << reals(m.S_Vary[i], 11, 5)
            << '\n';
    }
    out << margin << d.columns << "     Biso        Occ " << '\n';
  }

  // The centre leaves out the dummy atoms (DU outside a crystal, the zero
  // scatterer ZE inside one) and divides by the atoms it sums.
  const std::string_view left_out = m.In_Crystal ? "ZE" : "DU";
  Vec3F sum{};
  int summed = 0;
  // A record whose arrays do not hold its atoms lists none of them.
  const int listed = detail::Atom_Arrays_Consistent(m) ? m.Natoms : 0;
  for (int i = 0; i < listed; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Vec3F& x = m.Coor[k];
    std::string line =
        margin + field(m.Atom_Label[k], 20) + "  " + field(m.Atom_Type[k], 4) + reals(x, 12, 5);
    for (int n : m.Conn[k]) line += text::Write_I(n, 4);
    if (m.In_Crystal) line += Write_F(m.Biso[k], 12, 5) + Write_F(m.Occ[k], 12, 5);
    out << line << '\n';
    if (m.In_Crystal) {
      // Codes count by absolute value, so -0.5 brings out the line as 0.5 would. One code above
      // the threshold is enough, and then all five are printed.
      bool coded = std::fabs(m.Biso_Vary[k]) > 0.00001f || std::fabs(m.Occ_Vary[k]) > 0.00001f;
      for (float c : m.Coor_Vary[k]) coded = coded || std::fabs(c) > 0.00001f;
      if (coded)
        out << std::string(40, ' ') << reals(m.Coor_Vary[k], 12, 5) << std::string(12, ' ')
            << Write_F(m.Biso_Vary[k], 12, 5) << Write_F(m.Occ_Vary[k], 12, 5) << '\n';
    }
    // Tested after the line is written, so a dummy atom is listed but neither summed nor counted.
    // Trailing blanks in the type do not matter, but its case does.
    if (text::Trim_Right(m.Atom_Type[k]) == left_out) continue;
    for (int j = 0; j < 3; ++j) sum[j] += x[j];
    ++summed;
  }

  // The triplets of spherical and Z-matrix descriptions mix distances and angles, whose mean is no
  // point in space. The test on summed also prevents a division by zero when there are only dummy
  // atoms or none.
  const char t = m.Coor_Type;
  if ((t == 'C' || t == 'c' || t == 'F' || t == 'f') && summed > 0) {
    out << "\n\n  => Geometrical centre of molecule ( " << name << " ):";
    for (float s : sum) out << Write_F(s / static_cast<float>(summed), 10, 5);
    out << '\n';
  }
  out << "\n  => Euler Matrix of molecule ( " << name << " ):\n";
  for (const auto& row : m.Orient_Matrix) out << margin << reals(row, 10, 5) << '\n';
}

}  // namespace orbelin::molecules
