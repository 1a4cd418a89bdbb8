/*
 * Loads the built-in bond-valence parameters into the global BV_Table and derives from them
 * Table_d0, the symmetric matrices of d0, B0 and reference number for the species of one atom
 * list. Set_Table_d0 loads the rows, copies the cation-anion pairs, lets external lines replace
 * them and then releases the rows. Set_External_d0 can also run by itself later, provided that
 * Table_d0 was built for the same number of species. Errors go to BVS_Error, and the first one
 * ends the call.
 */
#include "orbelin/bondvalence/bv_table.h"

#include <algorithm>
#include <cmath>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::bondvalence {

void Set_BV_Table() {
  // Emptied first, so that a repeated call does not append the rows a second time.
  BV_Table.clear();
  BV_Table.reserve(BV_Table_Rows);
  for (const auto& r : detail::BV_Table_Data) {
    BV_Table_Row row{r.code, {}, {}, {}};
    std::copy(std::begin(r.d0), std::end(r.d0), row.d0.begin());
    std::copy(std::begin(r.b0), std::end(r.b0), row.b0.begin());
    std::copy(std::begin(r.ref), std::end(r.ref), row.ref.begin());
    BV_Table.push_back(row);
  }
}

void Release_BV_Table() {
  BV_Table.clear();
  BV_Table.shrink_to_fit();
}

// Exact, case-sensitive match giving the 0-based row, or -1. After Release_BV_Table no code is
// found.
int BV_Table_Row_Of(std::string_view code) {
  for (std::size_t k = 0; k < BV_Table.size(); ++k)
    if (BV_Table[k].code == code) return static_cast<int>(k);
  return -1;
}

namespace {

// Writes both orders of the pair, so a lookup need not know which species is the cation. The
// indices are 0-based.
void Set_Pair(std::size_t i, std::size_t j, float d0, float b0, int ref) {
  Table_d0.d0(i, j) = Table_d0.d0(j, i) = d0;
  Table_d0.b0(i, j) = Table_d0.b0(j, i) = b0;
  Table_d0.ref(i, j) = Table_d0.ref(j, i) = ref;
}

// The species number (1-based) whose code equals the first four characters
// of the word in upper case; 0 when none does.
int Species_Of_Word(const BV_Atoms_List& list, const std::string& word) {
  // "fe+3" finds FE+3, and "O-2" finds O-2. Characters after the fourth are ignored.
  const std::string key(text::Trim_Right(text::Upper_Case(word.substr(0, 4))));
  for (int s = 0; s < list.nspecies && s < static_cast<int>(list.species.size()); ++s)
    if (list.species[static_cast<std::size_t>(s)] == key) return s + 1;
  return 0;
}

// A positive finite number, as the free reading of a word gives it, in
// single precision (0.3-268, 0.3E-268, underflows to 0 there).
bool Positive_Number(const std::string& word, float& value) {
  double v = 0.0;
  if (word.empty() || !text::Read_F(word, 0, v)) return false;
  const auto f = static_cast<float>(v);
  // Tested after the conversion to float: 1e39 is finite as a double but infinite here, and is
  // refused.
  if (!std::isfinite(f) || !(f > 0.0f)) return false;
  value = f;
  return true;
}

}  // namespace

void Set_Table_d0(const BV_Atoms_List& list, std::optional<std::span<const std::string>> lines) {
  if (list.nspecies <= 0) {
    BVS_Error.set(" The number of different species was zero on Table_d0");
    return;
  }
  const auto n = static_cast<std::size_t>(list.nspecies);
  Table_d0.order = list.nspecies;
  // A pair that nothing sets keeps d0 = 0, the mark of a missing parameter, while its B0 stays
  // usable as a divisor.
  Table_d0.d0 = Matrix<float>(n, n, 0.0f);
  Table_d0.b0 = Matrix<float>(n, n, Default_B0);
  Table_d0.ref = Matrix<int>(n, n, 0);
  Set_BV_Table();

  // Every cation from its row first; the external lines afterwards, so that
  // a line replaces the table's value of its pair whatever the cation order.
  for (int c = 0; c < list.ncations; ++c) {
    const std::string& code = list.species[static_cast<std::size_t>(c)];
    const int row = BV_Table_Row_Of(code);
    if (row < 0) {
      // With external lines an unknown cation is no error, since a line may still supply its
      // pairs.
      if (!lines) {
        BVS_Error.set(" Cation not found on the internal list: " + code);
        return;
      }
      continue;
    }
    const BV_Table_Row& r = BV_Table[static_cast<std::size_t>(row)];
    for (int k = 0; k < list.nanions; ++k) {
      // Species are numbered with the cations first: with two cations the first anion has index 2.
      const int a = list.ncations + k;
      const std::string& anion = list.species[static_cast<std::size_t>(a)];
      const int j = BV_Anion_Index(anion);
      if (j < 0) {
        BVS_Error.set(" Anion not found on the internal list: " + anion);
        return;
      }
      const auto jj = static_cast<std::size_t>(j);
      Set_Pair(static_cast<std::size_t>(c), static_cast<std::size_t>(a), r.d0[jj], r.b0[jj],
               r.ref[jj]);
    }
  }
  if (lines) {
    Set_External_d0(list, static_cast<int>(lines->size()), *lines);
    if (BVS_Error.flag) return;
  }
  Release_BV_Table();
}

void Set_External_d0(const BV_Atoms_List& list, int n, std::span<const std::string> lines) {
  if (n < 1) return;
  // A count larger than the number of lines is cut down to it.
  const int count = std::min(n, static_cast<int>(lines.size()));
  for (int l = 0; l < count; ++l) {
    const std::string& line = lines[static_cast<std::size_t>(l)];
    std::array<std::string, 5> words;
    int nw = 0;
    text::Split_Words(line, words, nw, 10);
    if (nw <= 0) continue;
    if (nw < 3) {
      BVS_Error.set("Cation-Anion d0 and B0 parameters must be provided");
      return;
    }
    if (list.nspecies < 1) {
      BVS_Error.set("The given Cation or Anion cannot be found in the atom list");
      return;
    }
    // The species numbers index the matrices below, so their order must match the list.
    if (Table_d0.order != list.nspecies) {
      BVS_Error.set(" Table_d0 has not been built for the species of this list");
      return;
    }
    const int s1 = Species_Of_Word(list, words[0]);
    const int s2 = Species_Of_Word(list, words[1]);
    if (s1 == 0 || s2 == 0) {
      BVS_Error.set("The given Cation or Anion cannot be found in the atom list");
      return;
    }
    // The two words may come in either order, since the cation has the smaller number. If even
    // that lies beyond ncations, both are anions.
    const int lo = std::min(s1, s2), hi = std::max(s1, s2);
    if (lo > list.ncations) {
      BVS_Error.set("A given cation is not found in the atom list");
      return;
    }
    float d0 = 0.0f, b0 = Default_B0;
    const auto bad = [&](const std::string& word, const char* what) {
      BVS_Error.set("Bond-valence line " + std::to_string(l + 1) + " (" +
                    std::string(text::Trim_Right(line)).substr(0, 60) + "): the " + what + " \"" +
                    word + "\" is not a positive number");
    };
    if (!Positive_Number(words[2], d0)) return bad(words[2], "d0");
    if (nw >= 4 && !Positive_Number(words[3], b0)) return bad(words[3], "B0");
    // Reference 0 replaces that of the built-in value. Lines accepted before a faulty one stay in
    // effect.
    Set_Pair(static_cast<std::size_t>(lo - 1), static_cast<std::size_t>(hi - 1), d0, b0, 0);
  }
}

void Bond_Valence(float d0, float b0, float d, float sd, float& s, float& ss) {
  s = std::exp((d0 - d) / b0);
  // First-order propagation of sd, with d0 and b0 taken as exact. For d0 1.759, b0 0.37, d 2.0 and
  // sd 0.01, s is about 0.521 and ss about 0.014. b0 must not be zero.
  ss = s * sd / b0;
}

}  // namespace orbelin::bondvalence
