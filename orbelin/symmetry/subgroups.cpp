#include "orbelin/symmetry/subgroups.h"

#include <algorithm>
#include <string>
#include <vector>

#include "orbelin/symmetry/construction.h"

namespace orbelin::symmetry {

namespace {

// Generator texts are kept in at most 30 characters.
constexpr std::size_t kGeneratorLength = 30;

std::string Generator_Text(const std::string& text) { return text.substr(0, kGeneratorLength); }

// Same operators: equal multiplicity and every text of a among those of b.
bool Same_Operators(const Spg_Record& a, const Spg_Record& b) {
  if (a.Multiplicity == 0 || a.Multiplicity != b.Multiplicity) return false;
  for (const std::string& t : a.Sym_Op_Text)
    if (std::find(b.Sym_Op_Text.begin(), b.Sym_Op_Text.end(), t) == b.Sym_Op_Text.end())
      return false;
  return true;
}

struct Enumeration {
  std::span<Spg_Record> out;
  int g = 0;
  bool full = false;
  std::string inversion;  // text of the group's inversion, when centric
  bool centric = false;
  bool built = false;  // a group was built
  Status last;         // how the last build ended

  // Builds the group of the list; returns true when it is new.
  bool Build(const std::vector<std::string>& list) {
    if (g >= static_cast<int>(out.size())) {
      full = true;
      return false;
    }
    Spg_Record& rec = out[g];
    last = detail::Set_SpaceGroup(" ", rec, list, static_cast<int>(list.size()), "gen");
    built = true;
    for (int j = 0; j < g; ++j) {
      if (Same_Operators(rec, out[j])) {
        rec = Spg_Record{};
        return false;
      }
    }
    ++g;
    return true;
  }

  // A candidate and, when new and the group is centric, its variant with the
  // inversion.
  void Candidate(std::vector<std::string> list) {
    if (full) return;
    if (!Build(list) || full || !centric) return;
    if (std::find(list.begin(), list.end(), inversion) != list.end()) return;
    list.push_back(inversion);
    Build(list);
  }
};

}  // namespace

void Subgroups_By_Generators(const Spg_Record& group, std::span<Spg_Record> subgroups, int& count) {
  for (Spg_Record& r : subgroups) r = Spg_Record{};
  count = 0;
  const int n_ops = group.Centre_Code == 1 ? group.Num_Ops : 2 * group.Num_Ops;
  if (group.Multiplicity == 0 || n_ops > static_cast<int>(group.Sym_Op_Text.size())) return;

  std::vector<std::string> base;
  for (int k = 2; k <= group.Num_Lattice; ++k) {
    const std::size_t at = static_cast<std::size_t>((k - 1) * n_ops);
    if (at < group.Sym_Op_Text.size()) base.push_back(Generator_Text(group.Sym_Op_Text[at]));
  }

  Enumeration e;
  e.out = subgroups;
  e.centric = group.Centre_Code != 1;
  if (e.centric) e.inversion = Generator_Text(group.Sym_Op_Text[static_cast<std::size_t>(group.Num_Ops)]);

  e.Candidate(base);
  for (int i = 2; i <= n_ops && !e.full; ++i) {
    std::vector<std::string> list = base;
    list.push_back(Generator_Text(group.Sym_Op_Text[static_cast<std::size_t>(i - 1)]));
    e.Candidate(list);
  }
  for (int i = 2; i <= n_ops - 1 && !e.full; ++i) {
    for (int j = i + 1; j <= n_ops && !e.full; ++j) {
      std::vector<std::string> list = base;
      list.push_back(Generator_Text(group.Sym_Op_Text[static_cast<std::size_t>(i - 1)]));
      list.push_back(Generator_Text(group.Sym_Op_Text[static_cast<std::size_t>(j - 1)]));
      e.Candidate(list);
    }
  }
  count = e.g;
  // The state says how the last build ended, unless the room ran out.
  if (e.built) Set_From(Symm_Error, e.last);
  if (e.full) Symm_Error.set(" Too many subgroups for the room given: the list is incomplete");
}

}  // namespace orbelin::symmetry
