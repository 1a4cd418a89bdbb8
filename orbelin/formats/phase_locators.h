#pragma once
// The phases of a multi-phase CIF or control file, located without reading
// any crystallographic content: how many there are, a name for each and the
// lines that belong to each.  A CIF phase is a data block other than
// data_global (the reader's phases, cif_structure.h); a control-file phase is
// found as the control-file phase reader finds it (pcr_phase.h).
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/formats/qrl_reader.h"

namespace orbelin::formats {

// The outcome of a locator: the number of phases, the name of each (the CIF
// block code, or the control file's phase-name line) and the 0-based first
// and last line of each.
struct Phase_Locations {
  int count = 0;
  std::vector<std::string> names;
  std::vector<Line_Range> ranges;
};

// By the first three characters of the file's extension, any case: "cif" or
// "pcr".  Otherwise "No extension was found in the name of the file!" or
// "Extension for this file not valid!" in Format_Error.
void Locate_Phases(std::string_view file_name, Phase_Locations& phases);

// Every locator clears Format_Error and the outcome first; a file without
// lines gives "No lines were readen for <name> !!".
void Locate_CIF_Phases(std::string_view file_name, Phase_Locations& phases);
// A control file whose phases cannot be found keeps the number announced and
// the phases found, with the reader's message in Format_Error.
void Locate_PCR_Phases(std::string_view file_name, Phase_Locations& phases);

}  // namespace orbelin::formats
