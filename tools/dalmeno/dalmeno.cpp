#include "tools/dalmeno/dalmeno.h"

#include <cctype>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/magnetic/mcif_reader.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "tools/dalmeno/pcr_template.h"

namespace tools::dalmeno {

namespace {

constexpr std::size_t Name_Length = 132;
constexpr int Max_List_Entries = 300;

std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// The last part of a path (after its last "/" or "\"): control files go
// into the working folder whatever folder the input lies in.
std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The tags of a CIF text (lower case: tags are read in any case) among
// `tags`: the first found, empty when none is.
std::string First_Tag(const std::string& lower_text, std::initializer_list<std::string_view> tags) {
  for (std::string_view t : tags)
    for (std::size_t at = lower_text.find(t); at != std::string::npos; at = lower_text.find(t, at + 1)) {
      const std::size_t end = at + t.size();
      const bool whole = (at == 0 || std::isspace(static_cast<unsigned char>(lower_text[at - 1]))) &&
                         (end == lower_text.size() || std::isspace(static_cast<unsigned char>(lower_text[end])));
      if (whole) return std::string(t);
    }
  return {};
}

// After a file that could not be read as a magnetic CIF: what dalmeno looks
// for, and where a plain CIF goes instead.  `named` is the file as the
// argument names it, `input` the file read.
void Explain_Refused_Input(const std::filesystem::path& named, const std::filesystem::path& input, std::ostream& out) {
  std::error_code ec;
  std::filesystem::path file = input;
  if (!std::filesystem::is_regular_file(input, ec)) {
    if (named == input || !std::filesystem::is_regular_file(named, ec)) return;
    out << " => The file " << named.filename().string() << " is there, but dalmeno reads "
        << input.filename().string() << ": it reads magnetic CIF files, named with the extension .mcif or without one\n";
    file = named;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!First_Tag(text, {"_space_group_symop_magn_operation.xyz", "_space_group_symop.magn_operation_xyz",
                        "_magnetic_space_group_symop_operation_xyz"})
           .empty())
    return;
  out << " => dalmeno takes the magnetic operators from _space_group_symop_magn_operation.xyz, "
         "_space_group_symop.magn_operation_xyz or _magnetic_space_group_symop_operation_xyz: the file has none of them\n";
  const std::string plain = First_Tag(
      text, {"_space_group_symop_operation_xyz", "_space_group_symop.operation_xyz", "_symmetry_equiv_pos_as_xyz"});
  if (!plain.empty())
    out << " => The file gives its operators under " << plain
        << ", as a plain CIF does: a plain CIF is turned into a control file by the editor tolvex "
           "(Conversions, CIF -> PCR)\n";
}

// Reads one magnetic CIF and writes its control file; false after a
// message when it cannot.
bool Treat(const std::string& entry, bool list_mode, std::ostream& out,
           const std::filesystem::path& work) {
  const std::string n(orbelin::text::Trim_Right(entry));
  std::string mcif = n, code = n;
  if (const std::size_t at = n.find(".mcif"); at != std::string::npos)
    code = n.substr(0, at);
  else
    mcif = n + ".mcif";
  code = base_name(code);
  const std::string pcr = code + ".pcr";
  if (list_mode) out << " => Treating file: " << mcif << '\n';

  orbelin::crystal::Cell_Type cell;
  orbelin::magnetic::Magnetic_Space_Group_Type group;
  orbelin::magnetic::Magnetic_Atom_List atoms;
  std::vector<std::string> warnings;
  orbelin::magnetic::Init_Err_Magnetic();
  const std::filesystem::path input = std::filesystem::path(mcif).is_absolute() ? std::filesystem::path(mcif) : work / mcif;
  orbelin::magnetic::Read_Magnetic_CIF(input.string(), cell, group, atoms, &warnings);
  if (orbelin::magnetic::Magnetic_Error.flag) {
    out << " => Input mCIF file: " << mcif << '\n';
    out << orbelin::magnetic::Magnetic_Error.message << '\n';
    Explain_Refused_Input(std::filesystem::path(n).is_absolute() ? std::filesystem::path(n) : work / n, input, out);
    return false;
  }
  for (const std::string& w : warnings) out << " =>" << w << '\n';
  std::vector<std::string> label_lines;
  Magnetic_Phase_Labels(atoms, &label_lines);
  for (const std::string& l : label_lines) out << l << '\n';

  std::ostringstream text;
  Write_PCR_Template(code, text, cell, group, atoms, Inst_Settings_Of_Folder(work));
  // An existing control file is kept as NAME.pcr.bak (or the next numbered
  // copy) before it is replaced: any file there may be the user's work, a
  // refined one included; only a file that holds already what is written
  // needs no copy.
  const std::filesystem::path target = work / pcr;
  const std::string written = text.str();
  const orbelin::text::Kept_File kept = orbelin::text::Keep_User_File(
      target.string(), [&written](std::string_view there) { return there == written; });
  if (kept.action != orbelin::text::Keep_Action::None) out << kept.message(pcr) << '\n';
  if (kept.action == orbelin::text::Keep_Action::Failed) return false;
  // The new file replaces an existing one only once it is whole on disk.
  std::string reason;
  if (orbelin::text::Replace_File(target.string(), written, reason) !=
      orbelin::text::Replace_Outcome::Done) {
    out << " => The control file " << pcr << " cannot be written: " << reason << '\n';
    return false;
  }
  return true;
}

}  // namespace

int Run_Dalmeno(std::span<const std::string> arguments, std::ostream& out, const std::filesystem::path& work) {
  std::string name;
  // "--force" is taken and changes nothing: an existing control file is
  // always replaced, its old text kept as NAME.pcr.bak (or a numbered copy).
  for (const std::string& a : arguments) {
    if (a == "--force") {
      continue;
    } else if (name.empty()) {
      name = a;
    }
  }
  if (name.empty()) {
    out << " => The program should be invoked with the name of an mCIF file or a buffer file!\n";
    return 1;
  }
  name = cut(name, Name_Length);
  // The templates' fixed angles are the same for every pattern: once any
  // template is written the screen says so, and what a pattern beyond them
  // needs changed.
  int written = 0;
  auto range_note = [&] {
    if (written > 0)
      for (const std::string& l : Template_Range_Lines(Inst_Settings_Of_Folder(work))) out << l << '\n';
  };
  if (!ends_with(std::string(orbelin::text::Trim_Right(name)), ".buf")) {
    const bool done = Treat(name, false, out, work);
    written += done ? 1 : 0;
    range_note();
    return done ? 0 : 1;
  }

  const std::filesystem::path list = std::filesystem::path(name).is_absolute() ? std::filesystem::path(name) : work / name;
  orbelin::text::Text_Input in(list);
  if (!in) {
    out << " => The list file " << orbelin::text::Trim_Right(name) << " cannot be opened\n";
    return 1;
  }
  std::vector<std::string> entries;
  std::string line;
  while (static_cast<int>(entries.size()) < Max_List_Entries && orbelin::text::Read_Text_Line(in, line)) {
    entries.push_back(cut(line, Name_Length));
  }
  for (const std::string& e : entries) {
    if (!Treat(e, true, out, work)) {
      range_note();
      return 1;
    }
    ++written;
  }
  range_note();
  return 0;
}

}  // namespace tools::dalmeno
