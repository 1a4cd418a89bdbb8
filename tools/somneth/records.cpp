/*
 * Sizes and clears the working records of a run and provides the stops that end it with a message.
 * The Reset methods give every per-operator, per-atom and per-irrep array its length and a neutral
 * start, so they must run before anything is indexed or summed. The stops differ in the line they
 * name: Input_Line_Error shows the line it is given, while Fatal, and Capacity_Stop through it,
 * show the driver's current line.
 */
#include "tools/somneth/records.h"

#include <cmath>
#include <ostream>

#include "tools/somneth/layout.h"

namespace tools::somneth {

// The phase is in turns, so modulus 2 with phase 0.5 gives an angle of pi and the value -2.
std::complex<double> Irrep_Matrix::value(int a, int b) const {
  const double ang = 2.0 * 3.14159265358979323846 * static_cast<double>(phase(a, b));
  return std::polar(static_cast<double>(mod(a, b)), ang);
}

// A negative dimension sizes its matrices by its absolute value but stays negative in Irrep_Dims
// until the caller replaces it. Symbols, determinants and characters are left blank or zero for
// later steps to fill.
void Gk_Irreps::Reset(int n_ops, const std::vector<int>& dims) {
  N_Gk_Ops = n_ops;
  N_Irreps = static_cast<int>(dims.size());
  Irrep_Dims = dims;
  Phases_Given.assign(dims.size(), false);
  const std::size_t n = static_cast<std::size_t>(n_ops);
  Gk_Op_Name.assign(n, {});
  Gk_Op_Rot.assign(n, {});
  Gk_Op_Trans.assign(n, {});
  Gk_Op_Phase.assign(n, 0.0f);
  Gk_Op_Symbol.assign(n, {});
  Gk_Op_Det.assign(n, 0);
  Matrix.clear();
  for (int d : dims) Matrix.emplace_back(n, Irrep_Matrix(d < 0 ? -d : d));
  Char_Re.assign(dims.size(), std::vector<float>(n, 0.0f));
  Char_Im.assign(dims.size(), std::vector<float>(n, 0.0f));
}

// The operator-by-atom arrays are flat and are addressed through at(), which multiplies by the
// N_Atoms set here.
void Site_Analysis::Reset(int n_ops, int n_atoms, int n_irreps) {
  N_Ops = n_ops;
  N_Atoms = n_atoms;
  const std::size_t ng = static_cast<std::size_t>(n_ops), na = static_cast<std::size_t>(n_atoms);
  Image_Atom.assign(ng * na, 0);
  Return_Vector.assign(ng * na, {});
  Return_Phase.assign(ng * na, 0.0f);
  Phase_Sign.assign(na, ' ');
  Vector_Matrix.assign(ng, {});
  Chi_Vector.assign(ng, 0.0f);
  Chi_Perm_Re.assign(ng, 0.0f);
  Chi_Perm_Im.assign(ng, 0.0f);
  N_Mag.assign(static_cast<std::size_t>(n_irreps), 0);
  N_Perm.assign(static_cast<std::size_t>(n_irreps), 0);
  Missing_Return_Vector = false;
}

namespace {

[[noreturn]] void Stop_With(Somneth_Run& run, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    // A stream that has not been attached yet is skipped, so a stop also works early in a run.
    if (run.Console) run.console() << l << "\n";
    if (run.Report) run.report() << l << "\n";
  }
  if (run.Console) run.console().flush();
  Stop_Run(1);
}

std::string Input_File_Text(const Somneth_Run& run) {
  return run.Input_Name.empty() ? std::string("the input file") : "the input file " + run.Input_Name;
}

}  // namespace

void Fatal(Somneth_Run& run, const std::vector<std::string>& lines) {
  std::vector<std::string> all = lines;
  // Outside the driver's loop Current_Line is the largest size_t, so this test fails and at most
  // the file name is added.
  if (run.Current_Line < run.Input_Lines.size())
    all.push_back(" => In line " + std::to_string(run.Current_Line + 1) + " of " + Input_File_Text(run) +
                  ": " + Trim_Right_String(run.Input_Lines[run.Current_Line]));
  else if (!run.Input_Name.empty())
    all.push_back(" => In " + Input_File_Text(run));
  Stop_With(run, all);
}

void Input_Line_Error(Somneth_Run& run, std::size_t index, const std::string& what) {
  const std::string line = index < run.Input_Lines.size() ? Trim_Right_String(run.Input_Lines[index]) : std::string();
  Stop_With(run, {" => " + what + " in line " + std::to_string(index + 1) + " of " + Input_File_Text(run) + ":",
                  "    " + line});
}

void Capacity_Stop(Somneth_Run& run, const std::string& what, int limit) {
  Fatal(run, {" => Too many " + what + "! The limit is " + std::to_string(limit)});
}

}  // namespace tools::somneth
