// Checks the include graph of the source tree against the groups CMake
// declares.  Reads the group list written at configure time (one line a
// group: "group <target> <folder> deps <t>... testdeps <t>...", or
// "aggregate <target> <member>..."), scans every source of every group
// folder for its #include "..." lines and fails (exit status 1) when
//  - the units of one group (x.h with x.cpp, x_test.cpp, ...) include each
//    other in a cycle,
//  - a file includes a header of a group outside its group's dependencies
//    (the test files: its dependencies and its test-only dependencies), or of
//    a folder that is no group,
//  - a library file includes a test-only header (x_test.h, x_test_support.h
//    or a header under testing/),
//  - the declared group dependencies form a cycle,
//  - a file outside the home of the named slots (given by --slots-home as a
//    folder: the files in it) calls slot_at with a number, where the slot's
//    name belongs,
//  - a file of a folder that reaches another tree only through some of its
//    folders (--only-through <folder>=<folder or header>,...: the editor and
//    engine/model, engine/control) includes a header of that tree outside
//    them; its test files may also include the tree's test-only headers.
// Declared dependencies that no library file of the group includes are
// listed as notes.  The faults of the groups named after --pending (a
// comma-separated list: groups whose restructuring is under way) are listed
// as well but do not fail the check.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Group {
  std::string folder;  // relative to the source root, '/'-separated
  std::vector<std::string> deps;
  std::vector<std::string> test_deps;
};

struct Include {
  std::string from;  // file, relative to the source root
  int line = 0;
  std::string path;  // as written
};

std::map<std::string, Group> groups;
std::map<std::string, std::vector<std::string>> aggregates;
std::set<std::string> pending;
std::string slots_home;  // e.g. engine/model

// A folder whose files reach a tree (the first component of the folders
// named) only through the folders named.
struct Only_Through {
  std::string client;               // editor
  std::string tree;                 // engine
  std::vector<std::string> allowed;  // engine/model, engine/control, or one header
};
std::vector<Only_Through> only_through;

bool Under(const std::string& path, const std::string& folder) {
  return path == folder || path.rfind(folder + "/", 0) == 0;
}
int failures = 0;
int pending_faults = 0;

void Fail(const std::string& group, const std::string& text) {
  if (pending.count(group)) {
    std::cout << "pending (" << group << "): " << text << '\n';
    ++pending_faults;
    return;
  }
  std::cout << "error: " << text << '\n';
  ++failures;
}

std::string Stem(const std::string& path);

// Test-only files: x_test.cpp, x_test.h, x_test_support.h, testing/...
bool Is_Test_File(const std::string& path) {
  const std::string stem = Stem(path);
  auto ends_with = [&](const std::string& tail) {
    return stem.size() >= tail.size() && stem.compare(stem.size() - tail.size(), tail.size(), tail) == 0;
  };
  return ends_with("_test") || ends_with("_test_support") ||
         path.rfind("testing/", 0) == 0 || path.find("/testing/") != std::string::npos;
}

std::string Stem(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  auto dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Groups a target stands for: itself, or the members of an aggregate.
std::vector<std::string> Expand(const std::string& target) {
  auto a = aggregates.find(target);
  if (a == aggregates.end()) return {target};
  std::vector<std::string> out;
  for (const auto& m : a->second) {
    auto sub = Expand(m);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

std::set<std::string> Closure(const std::vector<std::string>& roots) {
  std::set<std::string> seen;
  std::vector<std::string> todo;
  for (const auto& r : roots)
    for (const auto& g : Expand(r)) todo.push_back(g);
  while (!todo.empty()) {
    std::string g = todo.back();
    todo.pop_back();
    if (!seen.insert(g).second) continue;
    auto it = groups.find(g);
    if (it == groups.end()) continue;
    for (const auto& d : it->second.deps)
      for (const auto& e : Expand(d)) todo.push_back(e);
  }
  return seen;
}

// Strongly connected components of more than one node (Tarjan).
std::vector<std::vector<std::string>> Cycles(
    const std::map<std::string, std::set<std::string>>& edges) {
  std::map<std::string, int> index, low;
  std::set<std::string> on_stack;
  std::vector<std::string> stack;
  std::vector<std::vector<std::string>> out;
  int counter = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = counter++;
    stack.push_back(v);
    on_stack.insert(v);
    auto it = edges.find(v);
    if (it != edges.end()) {
      for (const auto& w : it->second) {
        if (!index.count(w)) {
          visit(w);
          low[v] = std::min(low[v], low[w]);
        } else if (on_stack.count(w)) {
          low[v] = std::min(low[v], index[w]);
        }
      }
    }
    if (low[v] == index[v]) {
      std::vector<std::string> component;
      std::string w;
      do {
        w = stack.back();
        stack.pop_back();
        on_stack.erase(w);
        component.push_back(w);
      } while (w != v);
      if (component.size() > 1) {
        std::sort(component.begin(), component.end());
        out.push_back(component);
      }
    }
  };
  for (const auto& [v, _] : edges)
    if (!index.count(v)) visit(v);
  return out;
}

// The quoted path of an #include "..." line, empty for any other line.
std::string Quoted_Include(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return {};
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || line[i] != '"') return {};
  std::size_t end = line.find('"', i + 1);
  if (end == std::string::npos) return {};
  return line.substr(i + 1, end - i - 1);
}

std::vector<Include> Scan(const fs::path& root, const std::string& rel) {
  std::vector<Include> out;
  std::ifstream in(root / rel);
  std::string line;
  int number = 0;
  bool in_comment = false;
  while (std::getline(in, line)) {
    ++number;
    if (in_comment) {
      if (line.find("*/") != std::string::npos) in_comment = false;
      continue;
    }
    auto open = line.find("/*");
    if (open != std::string::npos && line.find("*/", open) == std::string::npos &&
        line.find_first_not_of(" \t") == open)
      in_comment = true;
    std::string path = Quoted_Include(line);
    if (!path.empty()) out.push_back({rel, number, path});
  }
  return out;
}

// The lines of a file that call slot_at with a number ("slot_at(12)",
// "slot_at(63 + row)"); comments are skipped.
std::vector<int> Numbered_Slot_Calls(const fs::path& root, const std::string& rel) {
  std::vector<int> out;
  std::ifstream in(root / rel);
  std::string line;
  int number = 0;
  bool in_comment = false;
  const std::string call = "slot_at(";
  auto ident = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  while (std::getline(in, line)) {
    ++number;
    std::string code;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (in_comment) {
        if (line.compare(i, 2, "*/") == 0) {
          in_comment = false;
          ++i;
        }
      } else if (line.compare(i, 2, "/*") == 0) {
        in_comment = true;
        ++i;
      } else if (line.compare(i, 2, "//") == 0) {
        break;
      } else {
        code += line[i];
      }
    }
    for (std::size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
      if (at > 0 && ident(code[at - 1])) continue;
      const std::size_t arg = code.find_first_not_of(" \t", at + call.size());
      if (arg != std::string::npos && std::isdigit(static_cast<unsigned char>(code[arg]))) {
        out.push_back(number);
        break;
      }
    }
  }
  return out;
}

// The home of the named slots: the files of its folder.
bool In_Slots_Home(const std::string& file) {
  if (slots_home.empty()) return true;
  return Under(fs::path(file).parent_path().generic_string(), slots_home);
}

// The fault of an include that passes by the folders a client reaches a tree
// through, or an empty text.
std::string Only_Through_Fault(const std::string& file, bool test_file, const std::string& included) {
  const std::string folder = fs::path(included).parent_path().generic_string();
  for (const Only_Through& o : only_through) {
    if (!Under(file, o.client) || !Under(folder, o.tree) || Under(folder, o.client)) continue;
    if (std::any_of(o.allowed.begin(), o.allowed.end(),
                    [&](const std::string& a) { return Under(folder, a) || included == a; }))
      continue;
    if (test_file && Is_Test_File(included.substr(o.tree.size() + 1))) continue;
    std::string through;
    for (const std::string& a : o.allowed)
      if (!fs::path(a).has_extension()) through += (through.empty() ? "" : ", ") + a + "/";
    return o.client + "/ reaches " + o.tree + "/ only through " + through;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  bool usage = argc < 3 || argc % 2 == 0;
  for (int i = 3; !usage && i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--pending") {
      std::istringstream names(argv[i + 1]);
      for (std::string name; std::getline(names, name, ',');)
        if (!name.empty()) pending.insert(name);
    } else if (option == "--slots-home") {
      slots_home = argv[i + 1];
      if (!slots_home.empty() && slots_home.back() == '/') slots_home.pop_back();
    } else if (option == "--only-through") {
      const std::string value = argv[i + 1];
      const auto eq = value.find('=');
      Only_Through o;
      o.client = value.substr(0, eq);
      if (eq != std::string::npos) {
        std::istringstream names(value.substr(eq + 1));
        for (std::string name; std::getline(names, name, ',');)
          if (!name.empty()) o.allowed.push_back(name);
      }
      if (o.client.empty() || o.allowed.empty()) {
        usage = true;
        continue;
      }
      o.tree = o.allowed.front().substr(0, o.allowed.front().find('/'));
      only_through.push_back(o);
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::cerr << "usage: include_graph_check <group list> <source root> [--pending g1,g2...]"
                 " [--slots-home <folder>] [--only-through <folder>=<folder>,<folder>...]\n";
    return 2;
  }
  const fs::path root = argv[2];
  {
    std::ifstream in(argv[1]);
    if (!in) {
      std::cerr << "include_graph_check: cannot read " << argv[1] << '\n';
      return 2;
    }
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string kind, target;
      words >> kind >> target;
      if (kind == "group") {
        Group g;
        words >> g.folder;
        std::vector<std::string>* list = nullptr;
        for (std::string w; words >> w;) {
          if (w == "deps") list = &g.deps;
          else if (w == "testdeps") list = &g.test_deps;
          else if (list) list->push_back(w);
        }
        groups[target] = g;
      } else if (kind == "aggregate") {
        for (std::string w; words >> w;) aggregates[target].push_back(w);
      }
    }
  }

  std::map<std::string, std::string> group_of_folder;
  for (const auto& [t, g] : groups) {
    group_of_folder[g.folder] = t;
    group_of_folder[g.folder + "/testing"] = t;
  }

  // Cycles among the declared group dependencies.
  {
    std::map<std::string, std::set<std::string>> edges;
    for (const auto& [t, g] : groups) {
      edges[t];
      for (const auto& d : g.deps)
        for (const auto& e : Expand(d))
          if (groups.count(e)) edges[t].insert(e);
    }
    for (const auto& c : Cycles(edges)) {
      std::string names;
      for (const auto& n : c) names += " " + n;
      const bool all_pending = std::all_of(c.begin(), c.end(), [](const std::string& g) { return pending.count(g) > 0; });
      Fail(all_pending ? c.front() : std::string(),
           "the declared dependencies of these groups form a cycle:" + names);
    }
  }

  for (const auto& [target, group] : groups) {
    const std::set<std::string> lib_allowed = Closure(group.deps);
    std::vector<std::string> all_deps = group.deps;
    all_deps.insert(all_deps.end(), group.test_deps.begin(), group.test_deps.end());
    const std::set<std::string> test_allowed = Closure(all_deps);

    std::vector<std::string> files;
    for (const std::string& sub : {std::string(), std::string("/testing")}) {
      fs::path dir = root / (group.folder + sub);
      if (!fs::is_directory(dir)) continue;
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp" && ext != ".inc") continue;
        // A program's main.cpp is no unit of the group's library: the
        // program links what its own add_executable names.
        if (entry.path().filename() == "main.cpp") continue;
        files.push_back(group.folder + sub + "/" + entry.path().filename().string());
      }
    }
    std::sort(files.begin(), files.end());

    std::map<std::string, std::set<std::string>> unit_edges;
    std::map<std::pair<std::string, std::string>, Include> edge_example;
    std::set<std::string> used_groups;  // by library files
    for (const auto& file : files) {
      const bool test_file = Is_Test_File(file.substr(group.folder.size() + 1));
      unit_edges[Stem(file)];
      if (!In_Slots_Home(file))
        for (int line : Numbered_Slot_Calls(root, file))
          Fail(target, file + ":" + std::to_string(line) + ": slot_at with a number outside " + slots_home +
                           "/: use the slot's name");
      for (const auto& inc : Scan(root, file)) {
        std::string included = inc.path;
        // A bare name is a file beside the includer.
        if (included.find('/') == std::string::npos)
          included = fs::path(file).parent_path().string() + "/" + included;
        std::string folder = fs::path(included).parent_path().string();
        std::string where = inc.from + ":" + std::to_string(inc.line) + ": ";
        auto owner = group_of_folder.find(folder);
        if (owner == group_of_folder.end()) {
          Fail(target, where + "\"" + inc.path + "\" is in no group");
          continue;
        }
        if (!test_file && Is_Test_File(included.substr(groups[owner->second].folder.size() + 1)))
          Fail(target, where + "a library file includes the test-only \"" + inc.path + "\"");
        if (owner->second == target) {
          std::string from = Stem(file), to = Stem(included);
          if (from != to) {
            unit_edges[from].insert(to);
            edge_example.emplace(std::make_pair(from, to), inc);
          }
          continue;
        }
        const std::string passes_by = Only_Through_Fault(file, test_file, included);
        if (!passes_by.empty()) Fail(target, where + "\"" + inc.path + "\": " + passes_by);
        const auto& allowed = test_file ? test_allowed : lib_allowed;
        if (!allowed.count(owner->second)) {
          Fail(target, where + "\"" + inc.path + "\" belongs to " + owner->second + ", which is not among the " +
               (test_file ? "dependencies or test dependencies" : "dependencies") + " of " + target);
        }
        if (!test_file) used_groups.insert(owner->second);
      }
    }
    for (const auto& c : Cycles(unit_edges)) {
      std::string text = "the units of " + target + " include each other in a cycle:";
      std::set<std::string> members(c.begin(), c.end());
      for (const auto& from : c)
        for (const auto& to : unit_edges[from])
          if (members.count(to)) {
            const Include& e = edge_example[{from, to}];
            text += "\n    " + from + " -> " + to + "  (" + e.from + ":" + std::to_string(e.line) + ")";
          }
      Fail(target, text);
    }
    for (const auto& d : group.deps) {
      if (!groups.count(d)) continue;  // aggregates and outside libraries
      if (!used_groups.count(d))
        std::cout << "note: " << target << " declares " << d
                  << " but no library file of it includes that group\n";
    }
  }

  if (pending_faults)
    std::cout << pending_faults << " fault(s) of groups under restructuring (not counted)\n";
  if (failures) {
    std::cout << failures << " include-graph error(s)\n";
    return 1;
  }
  std::cout << "include graph: " << groups.size() << " groups, no cycle, no undeclared include\n";
  return 0;
}
