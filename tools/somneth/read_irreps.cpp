/*
 * Turns a block of irreps in the input text into run.Gk, and later writes the same block to the
 * report. Reading is one forward pass: the keyword line sizes the records, then each operator line
 * is followed by the matrix lines of the irreps. A value that fails a check ends in a stop that
 * does not return, so the code after the check relies on it. The listing first sets up the space
 * group, then walks the block again with the counts and phase flags that reading left in run.Gk,
 * so reading must come first.
 */
#include "tools/somneth/read_irreps.h"

#include <cstdlib>
#include <ostream>

#include "orbelin/symmetry/operator_text.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "tools/somneth/augmented_ops.h"
#include "tools/somneth/layout.h"

namespace tools::somneth {

namespace {

// The column counts from 1, and a line that ends before it gives an empty view. The view points
// into the caller's line, which must outlive it.
std::string_view From_Column(const std::string& line, std::size_t column) {
  return column <= line.size() ? std::string_view(line).substr(column - 1) : std::string_view();
}

}  // namespace

void Read_Irreps_Block(Somneth_Run& run, std::size_t index) {
  Input_Model& model = run.Model;
  const std::vector<std::string>& lines = run.Input_Lines;
  const std::string& head = lines[index];
  const bool full = orbelin::text::Upper_Case(head.substr(0, 13)) == "FULL_GROUP_IR";
  model.Irreps_Read = true;
  // Atom_Line looks at this flag to choose which operators generate the orbits of a site.
  if (full) model.Full_Group_Irreps = true;

  const std::string_view counts = From_Column(head, 14);
  int two[2] = {0, 0};
  int got = 0;
  if (!orbelin::text::Read_List(counts, std::span<int>(two), got))
    Input_Line_Error(run, index, "Unreadable numbers of operators and irreps");
  const int n_op = two[0], n_ir = two[1];
  if (n_op < 1) Input_Line_Error(run, index, "No operator given");
  if (n_ir < 1) Input_Line_Error(run, index, "No irrep given");
  if (n_op > Max_Gk_Ops) Capacity_Stop(run, "operators in the block of irreps", Max_Gk_Ops);
  if (n_ir > Max_Irreps) Capacity_Stop(run, "irreps in the block of irreps", Max_Irreps);
  // The same text is read a second time from its start, now that n_ir tells how many numbers to
  // expect. With "4 2 1 -2" the first pass gives n_op = 4 and n_ir = 2, and the second leaves dims
  // = {1, -2}.
  std::vector<int> all(static_cast<std::size_t>(2 + n_ir));
  if (!orbelin::text::Read_List(counts, std::span<int>(all), got))
    Input_Line_Error(run, index, "Unreadable dimensions of the irreps");
  std::vector<int> dims(all.begin() + 2, all.end());
  for (int d : dims) {
    if (d == 0) Input_Line_Error(run, index, "An irrep of dimension 0");
    if (std::abs(d) > Max_Irrep_Dim) Capacity_Stop(run, "rows in the matrix of a read irrep", Max_Irrep_Dim);
  }

  Gk_Irreps& gk = run.Gk;
  // Reset takes the signed dimensions and clears Phases_Given, so the loop that sets the flags and
  // strips the signs has to follow it.
  gk.Reset(n_op, dims);
  // A negative dimension announces the lines of phases; the dimension is its size.
  for (int r = 0; r < n_ir; ++r) {
    gk.Phases_Given[static_cast<std::size_t>(r)] = dims[static_cast<std::size_t>(r)] < 0;
    gk.Irrep_Dims[static_cast<std::size_t>(r)] = std::abs(dims[static_cast<std::size_t>(r)]);
  }
  std::size_t next = index + 1;
  // Hands out the next unread line and moves on. When the lines run out, the error names the
  // keyword line, since there is no later line to show.
  auto take = [&](const char* what) -> std::size_t {
    if (next >= lines.size()) Input_Line_Error(run, index, std::string("The block of irreps ends before its ") + what);
    return next++;
  };
  for (int i = 0; i < n_op; ++i) {
    const std::size_t gi = static_cast<std::size_t>(i);
    gk.Gk_Op_Name[gi] = "SYMM_K(" + I(i + 1, 2) + ")";
    const std::size_t li = take("operators");
    const std::string op_text = Trim_Right_String(Pad(Trim_Left(From_Column(lines[li], 10)), 20));
    orbelin::symmetry::Sym_Operator op;
    orbelin::symmetry::Parse_SymOp_Text(op_text, op);
    if (orbelin::symmetry::Symm_Error || op_text.empty())
      Input_Line_Error(run, li, "Unreadable operator of the block of irreps");
    gk.Gk_Op_Rot[gi] = op.Rot;
    gk.Gk_Op_Trans[gi] = op.Tr;
    for (int r = 0; r < n_ir; ++r) {
      Irrep_Matrix& m = gk.Matrix[static_cast<std::size_t>(r)][gi];
      const int d = m.Dim;
      std::vector<float> v(static_cast<std::size_t>(d * d));
      // Pass 0 fills the moduli and pass 1 the phases. Without a phase line the phases keep the 0
      // from Reset.
      for (int kind = 0; kind < (gk.Phases_Given[static_cast<std::size_t>(r)] ? 2 : 1); ++kind) {
        const std::size_t lv = take("matrices");
        if (!orbelin::text::Read_List(From_Column(lines[lv], 10), std::span<float>(v), got)) {
          run.console() << " => Error reading " << Trim_Right_String(lines[lv]) << "\n";
          Input_Line_Error(run, lv, kind == 0 ? "Unreadable matrix of an irrep" : "Unreadable phases of an irrep");
        }
        // The first index varies fastest.
        for (int b = 0; b < d; ++b)
          for (int a = 0; a < d; ++a) (kind == 0 ? m.mod(a, b) : m.phase(a, b)) = v[static_cast<std::size_t>(b * d + a)];
      }
    }
  }
}

void List_Read_Irreps(Somneth_Run& run) {
  Input_Model& model = run.Model;
  std::ostream& out = run.report();
  Group_Setup_Error err;
  if (model.Symbol_Given)
    Space_Group_Generators(run.Cosets, out, Pad(model.Spg_Symbol, 20), false, std::nullopt, err);
  else
    Space_Group_Generators(run.Cosets, out, Pad(model.Generators_Text, 120), true, std::nullopt, err);
  if (err.failed) Fatal(run, err.lines);
  const std::string dash = "  " + Rule('-', 50);
  out << "\n" << dash << "\n";
  out << (model.Full_Group_Irreps ? "  LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"
                                  : "  LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS")
      << "\n"
      << dash << "\n\n";
  out << " => The conventional k-vector is: (" << F(model.Kvec[0], 9, 5) << F(model.Kvec[1], 9, 5)
      << F(model.Kvec[2], 9, 5) << " )  with label: " << Trim_Right_String(model.BZ_Label) << "\n\n";
  const std::vector<std::string>& lines = run.Input_Lines;
  // The value lines.size() stands for "no keyword found" and also ends the search at the first
  // hit.
  std::size_t first = lines.size();
  for (std::size_t i = 0; i < lines.size() && first == lines.size(); ++i)
    if (lines[i].compare(0, 12, "LITTLE_GROUP") == 0 || lines[i].compare(0, 13, "FULL_GROUP_IR") == 0) first = i;
  if (first == lines.size()) return;
  std::size_t i = first;
  auto echo = [&]() {
    if (i < lines.size()) out << Trim_Right_String(lines[i]) << "\n";
    ++i;
  };
  echo();
  const Gk_Irreps& gk = run.Gk;
  // Repeats the line pattern of the reader: 4 operators with dimensions 1 and -2 take 1 + 4 * (1 +
  // 1 + 2) = 17 lines.
  for (int g = 0; g < gk.N_Gk_Ops; ++g) {
    echo();
    for (int r = 0; r < gk.N_Irreps; ++r) {
      echo();
      if (gk.Phases_Given[static_cast<std::size_t>(r)]) echo();
    }
  }
}

}  // namespace tools::somneth
