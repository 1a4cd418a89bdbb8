/*
 * Finds the line range and name of each phase in a CIF or control file. Locate_Phases picks the
 * locator by extension; both locators begin with Load, which clears the old outcome, and then turn
 * block starts into inclusive 0-based ranges.
 */
#include "orbelin/formats/phase_locators.h"

#include "orbelin/formats/cif_scan.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/pcr_phase.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

bool Load(std::string_view file_name, Phase_Locations& phases, std::vector<std::string>& lines) {
  Reset_Format_Error();
  phases = Phase_Locations{};
  const std::string name(text::Trim_Right(file_name));
  lines = Load_Structure_Lines(name);
  if (lines.empty()) {
    Format_Error.set("No lines were readen for " + name + " !!");
    return false;
  }
  return true;
}

}  // namespace

void Locate_Phases(std::string_view file_name, Phase_Locations& phases) {
  Reset_Format_Error();
  phases = Phase_Locations{};
  const std::string name(text::Trim_Right(file_name));
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    Format_Error.set("No extension was found in the name of the file!");
    return;
  }
  // At most three characters are compared, in upper case: "PcR" becomes "PCR", and a longer
  // extension such as "cift" counts as "CIF".
  const std::string ext = text::Upper_Case(name.substr(dot + 1, 3));
  if (ext == "CIF")
    Locate_CIF_Phases(name, phases);
  else if (ext == "PCR")
    Locate_PCR_Phases(name, phases);
  else
    Format_Error.set("Extension for this file not valid!");
}

void Locate_CIF_Phases(std::string_view file_name, Phase_Locations& phases) {
  std::vector<std::string> lines;
  if (!Load(file_name, phases, lines)) return;
  const std::vector<Cif_Block> blocks = Cif_Data_Blocks(lines);
  const int n = static_cast<int>(lines.size());
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    // A prefix test in any case, so a code like "Global_1" is passed over too.
    if (text::Lower_Case(blocks[k].code).compare(0, 6, "global") == 0) continue;
    phases.names.push_back(blocks[k].code);
    phases.ranges.push_back(
        {blocks[k].line, k + 1 < blocks.size() ? blocks[k + 1].line - 1 : n - 1});
  }
  phases.count = static_cast<int>(phases.names.size());
}

void Locate_PCR_Phases(std::string_view file_name, Phase_Locations& phases) {
  std::vector<std::string> lines;
  if (!Load(file_name, phases, lines)) return;
  const int n = static_cast<int>(lines.size());
  int nph = 0;
  std::vector<int> starts;
  const bool ok = PCR_Phase_Starts(lines, nph, starts);
  // The announced number, which on failure can exceed the entries in names and ranges; loops
  // should run over those vectors.
  phases.count = nph;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    phases.names.push_back(text::Adjust_Left(lines[static_cast<std::size_t>(starts[k])]));
    phases.ranges.push_back({starts[k], k + 1 < starts.size() ? starts[k + 1] - 1 : n - 1});
  }
  if (!ok && !starts.empty()) phases.ranges.back().last = n - 1;
}

}  // namespace orbelin::formats
