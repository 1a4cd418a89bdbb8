// Set_SpaceGroup in every mode.  The first byte of the input chooses the
// mode (no mode, HMS, ITC, HAL, GEN, FIX, no mode with the texts given);
// the first line of the rest is the symbol and every further line one
// operator text.  A group that is built must be consistent (its counts
// match its arrays, its operators and centring vectors reduced, its
// operator list closed), and its Hall symbol, derived again from its
// operators, must name it or say that it cannot.
// Links: orbelin_symmetry
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/hall_writer.h"
#include "orbelin/symmetry/seitz.h"

using namespace orbelin;
using namespace orbelin::symmetry;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Rotation and translation in 24ths: the key of an operator modulo 1.
long long Key(const Mat3I& r, const Vec3F& t) {
  long long k = 0;
  for (const auto& row : r)
    for (int v : row) k = k * 8 + (v & 7);
  for (int c : Nearest_24ths(t)) k = k * 24 + c;
  return k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  static const char* modes[] = {"", "HMS", "ITC", "HAL", "GEN", "FIX", ""};
  const int choice = data[0] % 7;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> lines;
  std::size_t p = 0;
  while (p <= input.size()) {
    const std::size_t e = input.find('\n', p);
    lines.push_back(input.substr(p, e == std::string::npos ? std::string::npos : e - p));
    if (e == std::string::npos) break;
    p = e + 1;
  }
  const std::string symbol = lines.empty() ? std::string() : lines[0];
  std::vector<std::string> texts(lines.begin() + (lines.empty() ? 0 : 1), lines.end());
  const bool with_texts = choice >= 4;
  Spg_Record spg;
  Set_SpaceGroup(symbol, spg, texts, with_texts ? static_cast<int>(texts.size()) : -1,
                 modes[choice]);
  if (Symm_Error) return 0;

  Check(spg.Multiplicity == static_cast<int>(spg.Sym_Op.size()));
  Check(spg.Multiplicity == static_cast<int>(spg.Sym_Op_Text.size()));
  Check(spg.Num_Lattice == static_cast<int>(spg.Centring_Vectors.size()));
  Check(spg.Num_Ops >= 1 && spg.Num_Ops <= spg.Multiplicity);
  Check(spg.Num_Wyckoff >= 0 && spg.Num_Wyckoff <= Spg_Record::max_wyckoff);
  if (std::string(modes[choice]) == "FIX") return 0;  // a fixed list is used as given

  // Every translation reduced into [0, 1), and the list closed modulo 1
  // (every product with the first 48 operators, which generate the group).
  std::vector<long long> keys;
  for (const Sym_Operator& op : spg.Sym_Op) {
    for (float t : op.Tr) Check(t >= 0.0f && t < 1.0f);
    keys.push_back(Key(op.Rot, op.Tr));
  }
  std::sort(keys.begin(), keys.end());
  Check(std::adjacent_find(keys.begin(), keys.end()) == keys.end());
  const std::size_t generators = std::min<std::size_t>(spg.Sym_Op.size(), 48);
  for (const Sym_Operator& a : spg.Sym_Op)
    for (std::size_t g = 0; g < generators; ++g) {
      const Sym_Operator& b = spg.Sym_Op[g];
      Mat3I r{};
      Vec3F t{};
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
          for (int k = 0; k < 3; ++k) r[i][j] += a.Rot[i][k] * b.Rot[k][j];
        t[i] = a.Tr[i];
        for (int k = 0; k < 3; ++k) t[i] += static_cast<float>(a.Rot[i][k]) * b.Tr[k];
      }
      Check(std::binary_search(keys.begin(), keys.end(), Key(r, t)));
    }

  // The Hall writer reads its own result back: a symbol it gives builds the
  // same operators.
  Spg_Record named = spg;
  Hall_Symbol_From_Operators(named);
  if (Symm_Error || named.Hall_Symbol == "Unknown") return 0;
  Spg_Record again;
  Set_SpaceGroup(named.Hall_Symbol, again, {}, -1, "HAL");
  Check(!Symm_Error);
  std::vector<long long> again_keys;
  for (const Sym_Operator& op : again.Sym_Op) again_keys.push_back(Key(op.Rot, op.Tr));
  std::sort(again_keys.begin(), again_keys.end());
  Check(again_keys == keys);
  return 0;
}
