#pragma once
// The micro-structure output of the end of run: per reflection the apparent
// crystallite size and maximum strain of the .mic file, and per phase the
// size and strain along every direction in space (.siz, .str) with their
// diagrams (.bin, .vts, .ggrid).
#include <array>
#include <ostream>
#include <span>
#include <string>

#include "engine/run/run_context.h"
#include "orbelin/text/file_replace.h"

namespace engine::profile {

// The running sums of one phase's .mic file.
struct Micro_Sums {
  float size = 0.0f, strain = 0.0f, size_sq = 0.0f, strain_sq = 0.0f;
};

// The header of the .mic file of phase ph in pattern p.
void Write_Mic_Header(run::Run_Context& rc, int phase, int p, std::ostream& out);

// The line of reflection r of pattern p; icalc and iobs are only written.
// no_size and no_strain are 1 when the reflection gives no apparent size or
// no strain, else 0 (the caller counts a size or a strain when the flag is
// not 1).
void Size_Strain_Per_Reflection(run::Run_Context& rc, int p, int r, float icalc, float iobs,
                                Micro_Sums& sums, int& no_size, int& no_strain, std::ostream& out);

// The averages after the last reflection of a phase with n_size sizes and
// n_strain strains counted.
void Write_Mic_Averages(const Micro_Sums& sums, int n_size, int n_strain, std::ostream& out);

// The direction table of a diagram: 91 x 361 values, (theta, phi) in whole
// degrees at [theta + 91 phi].
constexpr int Diagram_Thetas = 91, Diagram_Phis = 361;
using Diagram_Table = std::array<float, Diagram_Thetas * Diagram_Phis>;

// code + "_size_" + phase + ".siz" and code + "_strain_" + phase + ".str"
// (in the run's work folder), then their diagrams.  False when a file
// cannot be written: the message says so (run::Output_Not_Written) and the
// job's status becomes non-zero.
bool Write_Size_File(run::Run_Context& rc, int phase, int p);
bool Write_Strain_File(run::Run_Context& rc, int phase, int p);
// The .siz or .str file an earlier run wrote: its two heading lines whole
// (a file of the user's under the name is kept first).
orbelin::text::Own_Output_Test Size_Strain_File_Test();

// The diagram of a table already scaled into the unit sphere: stem + ".bin",
// stem + ".vts" and stem + ".ggrid" (stem a name of the run).  kind is
// "size" or "strain".
bool Write_Diagram_Files(run::Run_Context& rc, int phase, const Diagram_Table& table,
                         const std::string& stem, const std::string& kind);

namespace detail {
// The first n characters of a text kept in a field of n or more characters,
// blank-padded (as a fixed-length text is written).
inline std::string Field_Text(const std::string& text, std::size_t n) {
  std::string t = text.substr(0, n);
  t.resize(n, ' ');
  return t;
}
}  // namespace detail

}  // namespace engine::profile
