/*
 * Reads the four dynamic limits into rc.Dims, reports them, and records what the input turns out
 * to need of each. Read_Dim_File resets the limits and the Limit_Needs state together, so it has
 * to run before any need is noted. After that, Note_Limit_Need gathers needs, and
 * Raise_Limit_For_Input may enlarge a limit while saving the earlier set in `given`. The advice
 * texts compare needs with that saved set through Given_Limits, so they quote the limits of the
 * dimension file and not the raised ones.
 */
#include "engine/run/dimension_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/run/free_form.h"
#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "engine/run/table_schema.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::run {

using orbelin::text::Trim_Right;
using orbelin::text::Write_I;

namespace {

// One row for each limit; the member pointer lets a single loop fill any field of rc.Dims. A row's
// index is also the line's place in a file without keys and the number limit_named returns, so
// these orders must stay the same.
struct Dynamic_Limit {
  int model::Engine_Dimensions::*field;
  int default_value;
  int ceiling;
  const char* first_message;
  const char* second_message;
};

constexpr Dynamic_Limit dynamic_limits[4] = {
    {&model::Engine_Dimensions::MaxPOINT, model::Engine_Dimensions::Default_MaxPOINT,
     model::Engine_Dimensions::Ceiling_MaxPOINT,
     "=>       WARNING: error reading MaxPOINT in file quorvane.dim",
     "                  Standard value MaxPOINT = 70000 adopted"},
    {&model::Engine_Dimensions::MaxREFLX, model::Engine_Dimensions::Default_MaxREFLX,
     model::Engine_Dimensions::Ceiling_MaxREFLX,
     "=>       WARNING: error reading MaxREFLX  in file quorvane.dim",
     "                  Standard value MaxREFLX = 20000 adopted"},
    {&model::Engine_Dimensions::MaxPARAM, model::Engine_Dimensions::Default_MaxPARAM,
     model::Engine_Dimensions::Ceiling_MaxPARAM,
     "=>       WARNING: error reading MaxPARAM  in file quorvane.dim",
     "                  Standard value MaxPARAM = 500 adopted"},
    {&model::Engine_Dimensions::MaxOVERL, model::Engine_Dimensions::Default_MaxOVERL,
     model::Engine_Dimensions::Ceiling_MaxOVERL,
     "=>       WARNING: error reading MaxOVERL  in file quorvane.dim",
     "                  Standard value MaxOVERL = 2024 adopted"},
};

// The value between the first "=" and the first "!" of the line; a value
// outside 1..ceiling counts as unreadable.
bool read_limit(std::string line, int ceiling, int& value) {
  // Only the first 80 characters count: a line whose "!" comes after them is unreadable.
  if (line.size() > 80) line.resize(80);
  const std::size_t eq = line.find('=');
  const std::size_t bang = line.find('!');
  if (eq == std::string::npos || bang == std::string::npos || bang < eq) return false;
  int v = 0;
  // For "x = 12 !" eq is 2 and bang is 7, so the four characters " 12 " are parsed. `value` is
  // assigned only after the range check, so a failure leaves the caller's number as it was.
  if (!Read_Free_Form(std::string_view(line).substr(eq + 1, bang - eq - 1), v)) return false;
  if (v < 1 || v > ceiling) return false;
  value = v;
  return true;
}

// The limit (0 to 3, in the order of dynamic_limits) that the key of the
// line, the text before its "=", names in any case; -1 for none.
int limit_named(std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return -1;
  const std::string key = orbelin::text::Upper_Case(Trim_Right(orbelin::text::Adjust_Left(line.substr(0, eq))));
  // In capitals because the key was upper-cased, and in the order of dynamic_limits because the
  // index is returned. The whole key must match: "MaxPOINT2 = 5 !" names no limit.
  const char* names[4] = {"MAXPOINT", "MAXREFLX", "MAXPARAM", "MAXOVERL"};
  for (int i = 0; i < 4; ++i)
    if (key == names[i]) return i;
  return -1;
}

}  // namespace

void Read_Dim_File(Run_Context& rc) {
  // The defaults go in first, so the early returns below leave a complete set of limits and a
  // second reading inherits nothing from the first.
  rc.Dims = model::Engine_Dimensions{};
  // The limits of a new reading are the file's again, and nothing is needed
  // of them yet.
  rc.State<Limit_Needs>() = Limit_Needs{};
  namespace fs = std::filesystem;
  // With an error_code these queries report a file-system error instead of throwing it; a path
  // that cannot be examined counts as absent.
  std::error_code ec;
  std::string file;
  const std::string local = Run_Path(rc, "quorvane.dim");
  // Existence alone decides: once the working folder has an entry of this name, QUORVANE is not
  // consulted, even if the entry then cannot be opened.
  if (fs::exists(local, ec)) {
    file = local;
  } else if (const char* env = std::getenv("QUORVANE")) {
    std::string folder(Trim_Right(orbelin::text::Adjust_Left(env)));
    if (folder.size() > 256) folder.resize(256);
    if (!folder.empty()) {
      // Either slash counts as an ending whatever Path_Sep is; otherwise the separator is added,
      // so "/opt/q" becomes "/opt/q/" when Path_Sep is '/'.
      if (folder.back() != '/' && folder.back() != '\\') folder.push_back(rc.Path_Sep);
      if (fs::exists(folder + "quorvane.dim", ec)) file = folder + "quorvane.dim";
    }
  }
  if (file.empty()) return;
  orbelin::text::Text_Input in(file);
  // On some platforms a directory can be opened for reading like a file, so an open stream alone
  // does not prove there is something to read.
  if (!in.is_open() || fs::is_directory(file, ec)) {
    Write_Msg(rc, "=>       WARNING: error opening file quorvane.dim");
    Write_Msg(rc, "                  Standard dimensions are adopted");
    return;
  }
  // A line whose key (the text before "=") names a limit sets that limit;
  // one of the first four lines without such a key sets the limit of its
  // place.  So a file that names its limits may give any of them, in any
  // order, and a limit it does not give keeps its default without a
  // message; in a file read by the order of its lines a missing line is
  // reported as an unreadable one.
  std::vector<std::string> lines;
  for (std::string line; orbelin::text::Read_Text_Line(in, line);) {
    lines.push_back(line);
  }
  // These point into `lines`, which must not grow or be reordered from here on.
  std::vector<const std::string*> given(4, nullptr);
  bool keyed = false;
  for (const std::string& line : lines)
    if (const int named = limit_named(line); named >= 0) {
      // When two lines name the same limit, the later one wins.
      given[static_cast<std::size_t>(named)] = &line;
      keyed = true;
    }
  // A line without a key never displaces one with a key. For "MaxPARAM = 900 !" followed by "x =
  // 60000 !", the first line fills place 2 by name and the second, at index 1, sets MaxREFLX to
  // 60000.
  for (std::size_t k = 0; k < std::min<std::size_t>(lines.size(), 4); ++k)
    if (limit_named(lines[k]) < 0 && given[k] == nullptr) given[k] = &lines[k];
  for (std::size_t i = 0; i < 4; ++i) {
    const Dynamic_Limit& limit = dynamic_limits[i];
    int value = limit.default_value;
    const bool absent = given[i] == nullptr;
    // given[i] is dereferenced only when it is not null, because the conditional evaluates one
    // branch. A file of two lines without keys thus warns about MaxPARAM and MaxOVERL, while a
    // single keyed line anywhere silences the warnings for absent limits.
    if (absent ? !keyed : !read_limit(*given[i], limit.ceiling, value)) {
      Write_Msg(rc, limit.first_message);
      Write_Msg(rc, limit.second_message);
      value = limit.default_value;
    }
    rc.Dims.*limit.field = value;
  }
}

// Prints the limits in force, so one raised during the set-up appears with its raised value.
void Write_Dimensions_Report(const Run_Context& rc, std::ostream& out) {
  const std::string dash66 = " " + std::string(66, '-');
  const std::string dash58 = " " + std::string(58, '-');
  out << '\n' << dash66 << '\n';
  out << " => Number of bytes for floating point variables:" << Write_I(4, 2) << '\n';
  out << " => Dimensions of dynamic allocated arrays in this run of Quorvane:\n";
  out << dash66 << "\n\n";
  out << " => Total approximate array memory (dynamic + static): "
      << model::Write_Count(rc.Memory_Total, 9) << " bytes\n\n";
  out << "    MaxPOINT= " << Write_I(rc.Dims.MaxPOINT, 8)
      << " Max.num. of points(+int. Inten.)/diffraction pattern       \n";
  out << "    MaxREFLT= " << Write_I(rc.Dims.MaxREFLX, 8)
      << " Max.num. of reflections/diffraction pattern               \n";
  out << "    MaxPARAM= " << Write_I(rc.Dims.MaxPARAM, 8)
      << " Max.num. of refinable parameters                          \n";
  out << "    MaxOVERL= " << Write_I(rc.Dims.MaxOVERL, 8)
      << " Max.num. of overlapping reflections                       \n";
  out << '\n' << dash58 << '\n';
  out << " => Number of bytes for floating point arrays:" << Write_I(4, 2) << '\n';
  out << " => Dimensions of fixed arrays in this release of Quorvane:\n";
  out << dash58 << "\n\n";
  for (const model::Fixed_Limit& f : model::Fixed_Limits) {
    std::string name(f.Name);
    // Brings names to eight characters so that the "=" signs line up: "NPATT" gains three blanks.
    // A longer name would be cut.
    name.resize(8, ' ');
    out << "    " << name << "= " << Write_I(f.Value, 8) << f.Description << '\n';
  }
}

}  // namespace engine::run

namespace engine::run {

namespace {

// The four limits: the need kept of each, the limit and its ceiling.
struct Limit_Entry {
  std::string_view name;
  Limit_Need Limit_Needs::*need;
  int model::Engine_Dimensions::*limit;
  int ceiling;
};
constexpr Limit_Entry limit_table[] = {
    {"MaxPOINT", &Limit_Needs::MaxPOINT, &model::Engine_Dimensions::MaxPOINT, model::Engine_Dimensions::Ceiling_MaxPOINT},
    {"MaxREFLX", &Limit_Needs::MaxREFLX, &model::Engine_Dimensions::MaxREFLX, model::Engine_Dimensions::Ceiling_MaxREFLX},
    {"MaxPARAM", &Limit_Needs::MaxPARAM, &model::Engine_Dimensions::MaxPARAM, model::Engine_Dimensions::Ceiling_MaxPARAM},
    {"MaxOVERL", &Limit_Needs::MaxOVERL, &model::Engine_Dimensions::MaxOVERL, model::Engine_Dimensions::Ceiling_MaxOVERL}};

// The entry of `key`, one of the four names above.
const Limit_Entry& entry(std::string_view key) {
  for (const Limit_Entry& k : limit_table)
    if (k.name == key) return k;
  // Unlike the keys in quorvane.dim, these must match in case too: "MAXPOINT" ends here.
  throw std::logic_error("no dimension limit is named " + std::string(key));
}

}  // namespace

std::string Raise_Limit_Text(const Run_Context& rc, std::string_view key, long long needed) {
  const Limit_Entry& k = entry(key);
  const int value = Given_Limits(rc).*k.limit;
  const std::string name(k.name);
  // The ceiling is tested first, since a need above it is also above the limit and would otherwise
  // draw advice that the reader of the file rejects.
  if (needed > k.ceiling)
    return " The problem needs " + name + " = " + std::to_string(needed) +
           ", above the largest value quorvane.dim accepts (" + std::to_string(k.ceiling) + ")";
  if (needed > value)
    return " To overcome this problem increase " + name + " to at least " +
           std::to_string(needed) + " in quorvane.dim";
  // Reached when the need is unknown (0) or no larger than the limit: a need of 500 with MaxPARAM
  // at 500 reads "above 500".
  return " To overcome this problem increase " + name + " above " + std::to_string(value) +
         " in quorvane.dim";
}

void Write_Raise_Limit(Run_Context& rc, std::string_view key, long long needed) {
  Note_Limit_Need(rc, key, needed);
  Write_Msg(rc, Raise_Limit_Text(rc, key, needed));
  if (const std::string others = Other_Needs_Text(rc, key); !others.empty()) Write_Msg(rc, others);
}

void Note_Limit_Need(Run_Context& rc, std::string_view key, long long needed, bool whole) {
  Limit_Need& need = rc.State<Limit_Needs>().*entry(key).need;
  // A first whole need replaces a partial one even when it is smaller: partial 300, then whole
  // 250, leaves 250. Needs of equal standing keep the larger, and a partial need that comes after
  // a whole one is ignored.
  if (whole && !need.whole) {
    need.value = needed;
    need.whole = true;
  } else if (whole == need.whole) {
    need.value = std::max(need.value, needed);
  }
}

std::string Other_Needs_Text(Run_Context& rc, std::string_view key) {
  const Limit_Needs& n = rc.State<Limit_Needs>();
  const model::Engine_Dimensions given = Given_Limits(rc);
  std::string list;
  for (const Limit_Entry& k : limit_table) {
    const Limit_Need& need = n.*k.need;
    const int limit = given.*k.limit;
    // A need not known yet is 0 and drops out here too, as it is not above a limit of 1 or more.
    if (k.name == key || need.value <= limit) continue;
    list += std::string(list.empty() ? "" : ", ") + std::string(k.name) + (need.whole ? " " : " at least ") +
            std::to_string(need.value) + " (now " + std::to_string(limit) + ")";
  }
  return list.empty() ? std::string() : " => This input also needs " + list;
}

model::Engine_Dimensions Given_Limits(const Run_Context& rc) {
  const Limit_Needs* n = rc.Find_State<Limit_Needs>();
  // Before any raise `given` is empty, or the state may not exist at all; rc.Dims then still holds
  // the file's limits.
  return n != nullptr && n->given ? *n->given : rc.Dims;
}

const Limit_Need& Need_Of(Run_Context& rc, std::string_view key) { return rc.State<Limit_Needs>().*entry(key).need; }

bool Raise_Limit_For_Input(Run_Context& rc, std::string_view key, long long needed, std::vector<std::string> cause) {
  const Limit_Entry& k = entry(key);
  // Noted ahead of the returns below, so a need that cannot be met is still listed when another
  // limit stops the run.
  Note_Limit_Need(rc, key, needed);
  if (needed <= rc.Dims.*k.limit) return true;
  if (needed > k.ceiling) return false;
  const model::Engine_Dimensions before = rc.Dims;
  model::Engine_Dimensions to = rc.Dims;
  // The cast cannot overflow, because `needed` is by now at most the ceiling, which is an int.
  to.*k.limit = static_cast<int>(needed);
  if (!Grow_Work_Arrays(rc, to)) return false;
  Limit_Needs& n = rc.State<Limit_Needs>();
  // Only the first raise fills `given`. If MaxPOINT is raised and then MaxREFLX, the second
  // `before` already contains the raised MaxPOINT and must not pass for the file's limits.
  if (!n.given) n.given = before;
  Limit_Need& need = n.*k.need;
  if (need.cause.empty()) need.cause = std::move(cause);
  return true;
}

}  // namespace engine::run
