/*
 * Reads the molecule blocks of one phase into the crystal and places those followed by an
 * XYZ_FRAME line. Read_QRL_Molecules counts the statements first, sizes the list, then walks the
 * lines once with a single index that the block reader and the frame search both move forward.
 * Format_Error is not cleared here, so a failure from an earlier step stays. The crystal's cell
 * must be set beforehand, because Place_By_Frame uses it.
 */
#include "orbelin/formats/qrl_molecules.h"

#include <algorithm>

#include "orbelin/formats/format_error.h"
#include "orbelin/formats/qrl_reader.h"
#include "orbelin/formats/statements.h"
#include "orbelin/geometry/orientation.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/molecules/molecule_readers.h"
#include "orbelin/molecules/orientation.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

bool Is_Molecule_Statement(std::string_view line) {
  return !Is_Comment_Or_Blank(line) && Starts_Statement(line, "MOLE");
}

bool Is_Frame_Line(std::string_view line) {
  return text::Upper_Case(text::Adjust_Left(line)).compare(0, 9, "XYZ_FRAME") == 0;
}

// Places the molecule by the three points of an XYZ_FRAME line; false when
// the line does not hold nine numbers (nothing is changed then).
void Place_By_Frame(const std::string& line, int index, const crystal::Cell_Type& cell,
                    molecules::Molecule_Type& mol) {
  // Cutting nine characters relies on Is_Frame_Line having matched; on a shorter line substr would
  // throw.
  std::string numbers = text::Adjust_Left(line).substr(9);
  std::replace(numbers.begin(), numbers.end(), ',', ' ');
  std::array<float, 10> v{};
  std::array<int, 10> iv{};
  int n = 0;
  (void)text::detail::GETNUM(numbers, v, iv, n);
  if (n < 9) return;
  const Vec3F p1{v[0], v[1], v[2]}, p2{v[3], v[4], v[5]}, p3{v[6], v[7], v[8]};
  // Cleared first so that an older geometry failure is not taken for one of these three points.
  geometry::Reset_Geometry_Error();
  float phi = 0.0f, theta = 0.0f, chi = 0.0f;
  geometry::Frame_Orientation_Angles(p1, p2, p3, cell.Cr_Orth_cel, phi, theta, chi, nullptr, "D");
  if (geometry::Geometry_Error.flag) {
    Keep_First_Format_Error(" => The XYZ_FRAME points of molecule " + mol.Name +
                                " define no frame: " + geometry::Geometry_Error.message,
                            index, "XYZ_FRAME");
    return;
  }
  mol.Orient = molecules::Orient_From_Polar(mol.Rot_Code, {phi, theta, chi});
  mol.Centre = p3;
  // Built from the angles just stored, so Orient has to be set before this. The flags follow last,
  // when centre, angles and matrix agree.
  mol.Orient_Matrix = molecules::Get_Orient_Matrix(mol.Rot_Code, mol.Orient);
  mol.Matrix_Set = true;
  mol.In_Crystal = true;
}

}  // namespace

void Read_QRL_Molecules(std::span<const std::string> lines, molecules::Molecular_Crystal& crystal,
                        std::optional<int> phase) {
  const std::vector<Line_Range> blocks = QRL_Phase_Blocks(lines);
  const int p = phase.value_or(1);
  if (p < 1 || p > static_cast<int>(blocks.size())) {
    Keep_First_Format_Error(" => Phase number " + std::to_string(p) + " is not in this text of " +
                            std::to_string(blocks.size()) + " phase(s)");
    return;
  }
  const int first = blocks[static_cast<std::size_t>(p - 1)].first;
  // The clamp keeps every index below within the text, whatever end the block gives.
  const int last =
      std::min(blocks[static_cast<std::size_t>(p - 1)].last, static_cast<int>(lines.size()) - 1);

  int count = 0;
  for (int i = std::max(first, 0); i <= last; ++i)
    if (Is_Molecule_Statement(lines[i])) ++count;
  if (count == 0) return;
  // Replaces the molecules the crystal held; N_Mol and the size of Mol are kept equal, here and on
  // failure.
  crystal.Mol.assign(static_cast<std::size_t>(count), molecules::Molecule_Type{});
  crystal.N_Mol = count;

  int j = first;
  for (int k = 0; k < count; ++k) {
    molecules::Molecule_Type& mol = crystal.Mol[static_cast<std::size_t>(k)];
    int at = j;
    while (at <= last && !Is_Molecule_Statement(lines[at])) ++at;
    if (at > last) break;  // no statement left: the molecule keeps its default
    j = at;
    if (!molecules::Read_Molecule_Lines(lines, j, last, mol)) {
      // The reader may have moved j past the block, hence the min. The word reported comes from
      // the statement line that opened the molecule.
      Keep_First_Format_Error(molecules::Molecule_Error.message, std::min(j, last),
                              First_Word(lines[static_cast<std::size_t>(at)]));
      // Drops this molecule and those after it: if the second of three fails, k is 1 and one
      // molecule stays.
      crystal.N_Mol = k;
      crystal.Mol.resize(static_cast<std::size_t>(k));
      return;
    }
    // The writer spells the blanks of a thermal code as "-" (the placement
    // line needs its eight words): they are blanks.
    std::replace(mol.Therm_Type.begin(), mol.Therm_Type.end(), '-', ' ');
    // The molecule's XYZ_FRAME line, before the next molecule statement.
    for (++j; j <= last; ++j) {
      if (Is_Frame_Line(lines[j])) {
        Place_By_Frame(lines[j], j, crystal.Cell, mol);
        // Steps past the frame line, so a further XYZ_FRAME before the next statement is not
        // applied.
        ++j;
        break;
      }
      // Leaves j on the statement, where the next pass begins its search.
      if (Is_Molecule_Statement(lines[j])) break;
    }
  }
}

}  // namespace orbelin::formats
