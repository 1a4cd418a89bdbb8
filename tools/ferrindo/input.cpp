#include "tools/ferrindo/input.h"

#include "orbelin/molecules/molecule_readers.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace tools::ferrindo {

using orbelin::text::Adjust_Left;
using orbelin::text::Lower_Case;
using orbelin::text::Trim_Right;

namespace {

std::size_t Name_Start(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

bool Read_Line(std::istream& in, std::string& line) {
  if (!orbelin::text::Read_Text_Line(in, line)) return false;
  if (line.size() > Line_Length) line.resize(Line_Length);
  return true;
}

// The 1-based number of the line the stream stopped in (the last line read
// when it stands after a line end); the stream is left at that place.
int Line_Number_At(std::istream& in) {
  in.clear();
  const std::streampos at = in.tellg();
  if (at < 0) return 0;
  in.seekg(0);
  int lines = 1;
  char c = 0;
  for (std::streamoff k = 0; k < at && in.get(c); ++k)
    if (c == '\n') ++lines;
  if (c == '\n' && lines > 1) --lines;  // the line that ended at the place
  in.clear();
  in.seekg(at);
  return lines;
}

}  // namespace

std::string Complete_Input_Name(const std::string& name) {
  std::string n(Trim_Right(name));
  if (n.find('.', Name_Start(n)) == std::string::npos) n += ".qrl";
  return n;
}

std::string Output_Name(const std::string& name) {
  std::string n(Trim_Right(name));
  // The first "." of the file's own name: everything after it is replaced.
  const std::size_t dot = n.find('.', Name_Start(n));
  if (dot == std::string::npos) return n + ".tpcr";
  return n.substr(0, dot + 1) + "tpcr";
}

void Read_Input(std::istream& in, Ferrindo_Input& input, std::ostream& screen,
                const std::string& file_name) {
  using orbelin::molecules::Molecule_Error;
  input = Ferrindo_Input{};
  for (int i = 1; i <= Max_Molecules; ++i) {
    orbelin::molecules::Molecule_Type m;
    if (!orbelin::molecules::Read_Molecule_File(in, m)) {
      const std::string message(Trim_Right(Molecule_Error.message));
      const bool no_header = message.rfind("Molecule not found", 0) == 0;
      if (no_header && i == 1)
        screen << "  Error in read_molecule: " << message << " (no MOLE or MOLEX line in "
               << file_name << ")\n";
      else if (!no_header)
        screen << "  Error in read_molecule: " << message << " (molecule " << i << ", line "
               << Line_Number_At(in) << " of " << file_name << ")\n";
      input.molecule_failed = !no_header;
      break;
    }
    input.molecules.push_back(std::move(m));
    input.frames.push_back({});
    input.frame_given.push_back(false);
    // The frame line of this molecule: before the next molecule's header.
    for (;;) {
      const std::streampos at = in.tellg();
      std::string line;
      if (!Read_Line(in, line)) break;
      const std::string text = Adjust_Left(line);
      const std::string lower = Lower_Case(text);
      if (lower.rfind("xyz_frame", 0) == 0) {
        std::array<float, 9> v{};
        int count = 0;
        if (orbelin::text::Read_List(std::string_view(text).substr(9), v, count)) {
          auto& f = input.frames.back();
          for (int p = 0; p < 3; ++p)
            for (int k = 0; k < 3; ++k) f[std::size_t(p)][k] = v[std::size_t(3 * p + k)];
          input.frame_given.back() = true;
          break;
        }
      } else if (lower.rfind("mole", 0) == 0) {
        in.clear();
        in.seekg(at);
        break;
      }
    }
  }
  orbelin::molecules::Init_Err_Molecule();

  // The cell: the last line whose six numbers build one; a line that
  // describes no cell ends the scan.
  in.clear();
  in.seekg(0);
  std::string line;
  while (Read_Line(in, line)) {
    const std::string text = Adjust_Left(line);
    if (Lower_Case(text).rfind("cel", 0) != 0) continue;
    std::array<float, 6> v{};
    int count = 0;
    if (text.size() <= 4 || !orbelin::text::Read_List(std::string_view(text).substr(4), v, count))
      continue;
    orbelin::crystal::Cell_Type cell;
    orbelin::crystal::Build_Crystal_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell, 'A');
    if (orbelin::crystal::Crystal_Metrics_Error.flag) break;
    input.cell = cell;
    input.cell_given = true;
  }
}

}  // namespace tools::ferrindo
