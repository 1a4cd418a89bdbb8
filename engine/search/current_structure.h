#pragma once
// The current configuration of an annealed phase for the structure viewer:
// the body of the file the search rewrites after every cycle.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

#include "engine/run/run_context.h"
#include "engine/run/run_files.h"
#include "engine/search/links.h"

namespace engine::search {

// The title, space group, cell and box lines, one line per atom of the
// phase (its position displaced by the phase's vector modes, then the
// display part of its comment, a colour name given as its components), then
// the BOND, CONN and POLY texts of the comments.  Nothing for a phase
// without atoms.
void Write_Current_Structure(const run::Run_Context& rc, const Phase_Frame& f, std::ostream& out);

// A file whose whole content is replaced many times in a run (the
// current-structure file, after every cycle): opened (emptied) at the
// first replacement through the run's output opener with the form given
// (a file of the user's under its name kept first) and kept open, each text
// written over the last from the start and the file cut to its length when
// it is shorter, because truncating and closing a file thousands of times
// makes the file system flush it to disk each time.  A replacement that
// cannot be opened or written is skipped (false); the next one tries
// again, unless a file of the user's under the name could not be kept
// (then nothing is written over it).  The file is closed, with the check of
// every output, when the object goes.
class Rewritten_File {
 public:
  // `name` is a name of the run.
  Rewritten_File(run::Run_Context& rc, std::string name, run::Output_Form form)
      : rc_(&rc), name_(std::move(name)), form_(std::move(form)) {}
  bool Replace(const std::string& text);

 private:
  run::Run_Context* rc_;
  std::string name_;
  run::Output_Form form_;
  run::Output_File out_;
  std::uintmax_t size_ = 0;
  bool refused_ = false;
};

}  // namespace engine::search
