#pragma once
// Internal faults of the plotter: a consistency check that fails shows its
// text (beginning "Fault") in the error box and ends the program.  The end
// is an exception that the main program turns into its exit, so that tests
// can see the fault.
#include <stdexcept>
#include <string>
#include <string_view>

namespace plotter {

struct Plotter_Stop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fault(std::string_view text);

}  // namespace plotter
