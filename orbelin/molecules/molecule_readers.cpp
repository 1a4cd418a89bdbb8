/*
 * Parses one molecule from text lines: a header, a placement block when the header says MOLEX,
 * then the announced atoms, each with an optional line of codes. Reader does the work over a
 * Line_Source, so a stream and a span of strings share one parser. The header has to be read
 * first, since it sets the number of atoms, the coordinate type and whether a placement follows.
 * The first failure sets Molecule_Error and stops, leaving the record as filled so far.
 */
#include "orbelin/molecules/molecule_readers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <istream>
#include <string_view>

#include "orbelin/molecules/block_lines.h"
#include "orbelin/molecules/orientation.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::molecules {

namespace {

using detail::Drop_Comment;
using detail::Line_Source;

// Room for ten words or numbers a line, and one more to tell that a line
// holds more than ten.
constexpr std::size_t room = 11;
// Applies to the words after the label and type of an atom line.
constexpr int most_words = 10;
// The record grows as its atom lines come, so a header that announces more
// atoms than the input holds costs no memory.
constexpr int first_size = 64;

using Words = std::array<std::string, room>;

using Numbers = detail::Line_Numbers<room>;

int split(std::string_view line, Words& words) {
  int n = 0;
  text::Split_Words(line, words, n);
  return n;
}

std::string upper(std::string_view s) { return text::Upper_Case(s); }

// Four characters in any case decide, so "MOLE", "MOLEX" and "molecule" all match. It finds the
// start of a molecule and also notices a new one among the atoms.
bool is_header(std::string_view line) { return upper(line.substr(0, 4)) == "MOLE"; }

// (-180, 180]: the range in which the Z-matrix placement takes a torsion as
// the rotation it names.
float reduce_torsion(float t) {
  // fmod keeps the sign and leaves a value strictly between -360 and 360, so one correction is
  // enough: 270 becomes -90, -190 becomes 170 and -180 becomes 180.
  t = std::fmod(t, 360.0f);
  if (t > 180.0f) t -= 360.0f;
  if (t <= -180.0f) t += 360.0f;
  return t;
}

// Atom number i (from 1) may refer only to atoms before it; atom 3 needs N1
// and N2, every later atom all three.
bool connectivity_ok(int i, const Vec3I& n) {
  // For atom 1 only zeros pass; atom 2 may name atom 1 or nothing.
  for (int r : n)
    if (r < 0 || r >= i) return false;
  if (i == 3 && (n[0] == 0 || n[1] == 0)) return false;
  if (i >= 4 && (n[0] == 0 || n[1] == 0 || n[2] == 0)) return false;
  return true;
}

// Fills the caller's record in place through references, so the source and the record must outlive
// the Reader.
class Reader {
 public:
  Reader(Line_Source& source, Molecule_Type& mol, bool from_file)
      : source_(source), mol_(mol), from_file_(from_file) {}

  bool read() {
    // Resetting before the search means that a missing header leaves an empty record, not the
    // previous molecule.
    Init_Molecule(mol_);
    Init_Err_Molecule();
    if (!header()) return false;
    if (extended_ && !placement()) return false;
    // Assumed true until atom() meets references that do not hold; nothing sets it back
    // afterwards. It comes after header(), which resets the record again.
    mol_.Conn_Set = true;
    for (int i = 1; i <= expected_; ++i)
      if (!atom(i)) return false;
    return true;
  }

 private:
  Line_Source& source_;
  Molecule_Type& mol_;
  bool from_file_;
  bool extended_ = false;
  int expected_ = 0;

  bool fail(std::string_view message) {
    Molecule_Error.set(message);
    return false;
  }
  std::string name() const { return mol_.Name; }

  // The next line that is not a comment, its end-of-line comment dropped.
  bool fetch(std::string& line) {
    // A blank line is not skipped but returned, and each caller decides what it means.
    do {
      if (!source_.next(line)) return false;
    } while (!line.empty() && line[0] == '!');
    line = Drop_Comment(line);
    return true;
  }

  // A line of exactly N numbers.
  template <std::size_t N>
  bool numbers_line(std::array<float, N>& values, std::string_view message) {
    std::string line;
    if (!fetch(line)) return fail("Error reading Molecule information! ");
    const Numbers num(line);
    // Too few and too many numbers both fail, and values is written only when the count is right.
    if (num.count != static_cast<int>(N)) return fail(std::string(message) + name());
    std::copy_n(num.reals.begin(), N, values.begin());
    return true;
  }
  bool matrix_line(Mat3F& m, std::string_view message) {
    std::array<float, 9> v{};
    if (!numbers_line(v, message)) return false;
    // The nine numbers come row by row: k = 5 goes to row 1, column 2.
    for (int k = 0; k < 9; ++k) m[k / 3][k % 3] = v[static_cast<std::size_t>(k)];
    return true;
  }

  bool header();
  bool placement();
  bool atom(int i);
};

bool Reader::header() {
  std::string line;
  do {
    if (!source_.next(line))
      return fail(from_file_ ? "Molecule not found in file! " : "Not found Molecule");
  } while (!is_header(line));
  // The fifth character decides: "MOLEX" announces a placement block, "MOLECULE" does not.
  extended_ = upper(line.substr(0, 5)) == "MOLEX";
  line = Drop_Comment(line);
  Words w;
  if (split(line, w) != 4) {
    return fail(
        from_file_
            ? "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! "
            : "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ");
  }
  long long n = 0;
  // The upper limit keeps the conversion to int below from overflowing.
  if (!text::Read_I(w[1], n) || n < 1 || n > INT_MAX) {
    return fail("Error reading the number of atoms in a molecule: " +
                std::string(text::Trim_Right(line)));
  }
  expected_ = static_cast<int>(n);
  // This resets the whole record, so the name and coordinate type are stored after it.
  Init_Molecule(mol_, std::min(expected_, first_size));
  mol_.Name = w[2].substr(0, Molecule_Name_Length);
  // Only the first letter counts, so "Cartesian" is taken as 'C'.
  const std::string type = upper(w[3].substr(0, 1));
  if (type.empty() || std::string_view("CFSZ").find(type[0]) == std::string_view::npos)
    return fail("Coordinates Type for Molecule Unknown! ");
  mol_.Coor_Type = type[0];
  return true;
}

// Reads a line of eight words (three for the centre, three angles, the rotation code, the tensor
// letters), a line of six codes, then a line of values and a line of codes for each tensor given.
bool Reader::placement() {
  const std::string message = "Error reading the position and angles of the molecule: ";
  std::string line;
  if (!fetch(line)) return fail("Error reading Molecule information! ");
  Words w;
  if (split(line, w) != 8) return fail(message + name());
  // Each of the three words must be one number.
  auto triple = [&](int k, Vec3F& v) {
    const std::string joined = std::string(text::Trim_Right(w[k])) + "   " +
                               std::string(text::Trim_Right(w[k + 1])) + "   " +
                               std::string(text::Trim_Right(w[k + 2]));
    const Numbers num(joined);
    if (num.count != 3) return false;
    v = {num.reals[0], num.reals[1], num.reals[2]};
    return true;
  };
  if (!triple(0, mol_.Centre) || !triple(3, mol_.Orient)) return fail(message + name());
  const char rot = upper(w[6])[0];
  std::string therm = upper(w[7]).substr(0, 3);
  // Padding makes the three positions tested below exist for a shorter word: "TL" becomes "TL "
  // and reads T and L but no S.
  therm.resize(3, ' ');
  mol_.Therm_Type = therm;

  std::array<float, 6> codes{};
  if (!numbers_line(codes, message)) return false;
  mol_.Centre_Vary = {codes[0], codes[1], codes[2]};
  mol_.Orient_Vary = {codes[3], codes[4], codes[5]};
  mol_.In_Crystal = true;
  mol_.Rot_Code = rot == 'E' ? 'E' : 'P';
  // The matrix is computed from the code just normalised to 'E' or 'P' and the angles just read,
  // which is what Matrix_Set promises.
  mol_.Orient_Matrix = Get_Orient_Matrix(mol_.Rot_Code, mol_.Orient);
  mol_.Matrix_Set = true;

  // The order of the tests is the order of the input: T before L before S, and values before
  // codes. "TLS" therefore takes six more lines.
  if (therm[0] == 'T' &&
      (!numbers_line(mol_.T_Tensor, "Error reading the tensor T of the molecule: ") ||
       !numbers_line(mol_.T_Vary, "Error reading the codes of tensor T of the molecule: ")))
    return false;
  if (therm[1] == 'L' &&
      (!numbers_line(mol_.L_Tensor, "Error reading the tensor L of the molecule: ") ||
       !numbers_line(mol_.L_Vary, "Error reading the codes of the tensor L of the molecule: ")))
    return false;
  if (therm[2] == 'S' &&
      (!matrix_line(mol_.S_Tensor, "Error reading the tensor S of the molecule: ") ||
       !matrix_line(mol_.S_Vary, "Error reading the code of tensor S of the molecule: ")))
    return false;
  return true;
}

// Reads atom i, counted from 1, into entry i - 1. Label and type are cut off first, then a closing
// VARY, and what remains is up to eight numbers: three coordinates, three references, Biso and
// Occ.
bool Reader::atom(int i) {
  const std::string atoms_message = "Error reading the atoms in the molecule: ";
  std::string line;
  if (!fetch(line)) return fail("Error reading Molecule information! ");
  // Both cases mean that fewer atoms came than announced. Without the header test, the start of
  // another molecule would be read as an atom.
  if (text::Trim_Right(line).empty() || is_header(line)) {
    return fail(atoms_message + name() + ": " + std::to_string(expected_) + " atoms announced, " +
                std::to_string(i - 1) + " given");
  }
  // The arrays double but never pass the announced number: with 100 announced they go from 64 to
  // 100 at atom 65. Natoms therefore equals the announced number after a success, but after a
  // failure it may include atoms not read. The product is taken in long long so that it cannot
  // overflow an int.
  if (i > mol_.Natoms)
    detail::Resize_Atoms(mol_, static_cast<int>(std::min<long long>(expected_, 2LL * mol_.Natoms)));
  const auto k = static_cast<std::size_t>(i - 1);

  std::string rest = line;
  mol_.Atom_Label[k] = text::Cut_First_Word(rest).substr(0, Atom_Label_Length);
  mol_.Atom_Type[k] = text::Cut_First_Word(rest).substr(0, Atom_Type_Length);
  Words w;
  const int nw = split(rest, w);
  if (nw > most_words) return fail(atoms_message + name());
  bool vary = false;
  if (nw >= 1 &&
      upper(text::Adjust_Left(w[static_cast<std::size_t>(nw - 1)])).starts_with("VARY")) {
    // Trailing blanks go first so that the last blank is the one before the mark: "0.1 0.2 0.3
    // VARY" is cut to "0.1 0.2 0.3".
    rest = std::string(text::Trim_Right(rest));
    const std::size_t blank = rest.find_last_of(' ');
    if (blank == std::string::npos) return fail("Error reading Molecule information (II)! ");
    rest.resize(blank);
    vary = true;
  }
  rest = std::string(text::Trim_Right(rest));

  const Numbers num(rest);
  if (num.count > 8) return fail(atoms_message + name());
  const int n = num.count;
  Vec3F c{};
  Vec3I refs{};
  // Numbers not given stay 0. Five numbers, "1.5 109 0 2 1", give three coordinates and the
  // references 2, 1, 0. Unlike in Read_Free_Atoms, one or two coordinates are kept.
  for (int j = 0; j < 3; ++j) {
    if (n > j) c[j] = num.reals[static_cast<std::size_t>(j)];
    if (n > j + 3) refs[j] = num.integers[static_cast<std::size_t>(j + 3)];
  }
  // Seven numbers give Biso and leave Occ at 1; the default Biso is 0.5 here, against 0 for free
  // atoms.
  mol_.Biso[k] = n >= 7 ? num.reals[6] : 0.5f;
  mol_.Occ[k] = n >= 8 ? num.reals[7] : 1.0f;
  mol_.Conn[k] = refs;
  if (mol_.Coor_Type == 'Z') {
    // The second atom can only be placed from the first, so missing references are filled in. The
    // check below still sees the zeros in refs, which it accepts for atom 2.
    if (i == 2 && refs == Vec3I{0, 0, 0}) mol_.Conn[k] = {1, 0, 0};
    c[2] = reduce_torsion(c[2]);
    if (!connectivity_ok(i, refs)) return fail("The Z-matrix connectivity is wrong: " + rest);
  } else if (!connectivity_ok(i, refs)) {
    // Outside the Z-matrix description the references are not needed to place an atom, so a gap
    // costs only the flag. A fourth atom given by three coordinates alone is enough to clear it.
    mol_.Conn_Set = false;
  }
  mol_.Coor[k] = c;
  mol_.Coor_Vary[k] = {};
  mol_.Biso_Vary[k] = 0.0f;
  mol_.Occ_Vary[k] = 0.0f;

  if (vary) {
    const std::string codes_message =
        "Error reading the refinement codes of atoms in the molecule: " + name();
    if (!fetch(line)) return fail(codes_message);
    const Numbers codes(line);
    if (codes.count != 3 && codes.count != 5) return fail(codes_message);
    mol_.Coor_Vary[k] = {codes.reals[0], codes.reals[1], codes.reals[2]};
    // With three codes, Biso_Vary and Occ_Vary keep the zeros set above.
    if (codes.count == 5) {
      mol_.Biso_Vary[k] = codes.reals[3];
      mol_.Occ_Vary[k] = codes.reals[4];
    }
  }
  return true;
}

}  // namespace

// The flag true selects the messages that mention a file.
bool Read_Molecule_File(std::istream& in, Molecule_Type& molecule) {
  detail::Stream_Lines source(in);
  return Reader(source, molecule, true).read();
}

// Same parsing as for a stream; the flag false selects the messages that do not mention a file.
bool Read_Molecule_Lines(std::span<const std::string> lines, int& index, int last,
                         Molecule_Type& molecule) {
  detail::Span_Lines source(lines, index, last);
  return Reader(source, molecule, false).read();
}

}  // namespace orbelin::molecules
