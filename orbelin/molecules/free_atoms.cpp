/*
 * Scans a stream for the count line, then fills a caller's vector with one record per atom line.
 * Each pass of the loop cuts label and symbol off a copy of the line, parses the rest as numbers
 * and, for a marked atom, reads one more line of codes. Failures inside the loop pass through both
 * fail, which sets Molecule_Error, and done, which settles the size of the vector.
 */
#include "orbelin/molecules/free_atoms.h"

#include <array>
#include <istream>
#include <string>

#include "orbelin/molecules/block_lines.h"
#include "orbelin/molecules/molecule.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::molecules {

namespace {

// Room for five numbers a line and one more to tell a line that holds more.
constexpr std::size_t room = 6;

using Numbers = detail::Line_Numbers<room>;

bool fail(std::string_view message) {
  Molecule_Error.set(message);
  return false;
}

}  // namespace

bool Read_Free_Atoms(std::istream& in, std::vector<crystal::Atom_Record>& atoms, int& count) {
  Init_Err_Molecule();
  count = 0;
  detail::Stream_Lines source(in);
  std::string line;
  do {
    if (!source.next(line)) return fail("Atoms Information not found in file! ");
  } while (text::Upper_Case(line.substr(0, 4)) != "ATOM");
  // The keyword goes first so that only the count is left to parse: "ATOM 3 atoms follow" yields
  // the single number 3.
  text::Cut_First_Word(line);
  const Numbers n(line);
  // Zero is accepted: the loop is then never entered and the vector ends up empty.
  if (n.count != 1 || n.integers[0] < 0) return fail("Number of Free atoms not found in file! ");
  const int wanted = n.integers[0];

  // The array grows with the atoms read, so that a count larger than the
  // file costs nothing; after a success it holds the atoms read.
  auto done = [&](bool ok) {
    // Only success trims the vector. After a failure it may be longer than count, so count tells
    // which records were read in full.
    if (ok) atoms.resize(static_cast<std::size_t>(count));
    return ok;
  };
  for (int i = 0; i < wanted; ++i) {
    do {
      // The blank test comes first, so line[0] is looked at only on a line that has text.
      if (!source.next(line) || text::Trim_Right(line).empty())
        return done(fail("Free atoms Information was incomplete "));
    } while (line[0] == '!');
    std::string rest = line;
    const std::string label = text::Cut_First_Word(rest).substr(0, 6);
    const std::string symbol = text::Cut_First_Word(rest).substr(0, 4);
    // Label and symbol are already cut off and keep their case; upper case here lets "vary" match
    // too. The text from the mark on is dropped before the numbers are parsed.
    rest = text::Upper_Case(rest);
    const std::size_t vary = rest.find("VARY");
    if (vary != std::string::npos) rest.resize(vary);
    const Numbers num(rest);
    if (num.count > 5)
      return done(fail("Free atoms: more than five numbers on the line of atom " + label));

    // Only records added here are cleared. One the caller already had keeps its other fields, such
    // as Sfac_Symbol.
    if (atoms.size() <= static_cast<std::size_t>(i)) {
      atoms.resize(static_cast<std::size_t>(i) + 1);
      crystal::Clear_Atom_Record(atoms[static_cast<std::size_t>(i)]);
    }
    crystal::Atom_Record& a = atoms[static_cast<std::size_t>(i)];
    a.Label = label;
    a.Chem_Symbol = symbol.substr(0, 2);
    a.X = num.count >= 3 ? Vec3F{num.reals[0], num.reals[1], num.reals[2]} : Vec3F{};
    // With "0.1 0.2 0.3 0.8" the count is 4, so Biso becomes 0.8 and Occ stays at 1.
    a.Biso = num.count >= 4 ? num.reals[3] : 0.0f;
    a.Occ = num.count >= 5 ? num.reals[4] : 1.0f;
    if (vary != std::string::npos) {
      do {
        if (!source.next(line))
          return done(fail("Error reading the refinement codes of free atoms "));
      } while (!line.empty() && line[0] == '!');
      const Numbers codes(line);
      if (codes.count != 3 && codes.count != 5)
        return done(fail("Error reading the refinement codes of free atoms  "));
      a.X_Mult = {codes.reals[0], codes.reals[1], codes.reals[2]};
      // Three codes leave Biso_Mult and Occ_Mult as the record had them.
      if (codes.count == 5) {
        a.Biso_Mult = codes.reals[3];
        a.Occ_Mult = codes.reals[4];
      }
    }
    // Counted only once its codes are in, so an atom whose code line fails is not included.
    ++count;
  }
  return done(true);
}

}  // namespace orbelin::molecules
