#pragma once
// The records of one representation-analysis run: the input held in memory,
// the input model, the sites, the little group G_k with its irreps and the
// analysis of the site being worked on, with the space group, the group of
// the propagation vector and the three output streams.  One Somneth_Run is
// made per run and passed by reference; nothing carries over to another.
#include <complex>
#include <iosfwd>
#include <string>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/reflections/propagation_vectors.h"
#include "orbelin/symmetry/space_group.h"
#include "tools/somneth/augmented_ops.h"

namespace tools::somneth {

// Capacities of the analysis; a run that needs more stops with a message
// that names the capacity.
inline constexpr int Max_Sites = 250;
inline constexpr int Max_Site_Atoms = 48;
inline constexpr int Max_Line_Len = 2530;
inline constexpr int Max_Gk_Ops = 48;
inline constexpr int Max_Irreps = 24;
inline constexpr int Max_Irrep_Dim = 48;
inline constexpr int Max_Split_Messages = 10;

struct Input_Model {
  std::string Title;            // 132
  std::string Spg_Symbol;       // 20
  std::string Generators_Text;  // 120
  bool Symbol_Given = false;
  bool Generators_Given = false;
  Vec3F Kvec{};
  std::string BZ_Label = "  ";  // two characters
  bool Kvec_Given = false;
  bool K_Equiv_Minus_K = false;
  bool Basir_Given = false;
  int Polar_Vectors = 1;  // 1 polar vectors (displacements), 0 axial (moments)
  bool Reduce_To_Cell = false;
  bool Irreps_Read = false;
  bool Full_Group_Irreps = false;
  bool Atoms_Given = false;
  bool Too_Many_Sites = false;
  char Lattice_Char = 'P';
};

struct Site_Atom {
  std::string Label;     // 8: site label, "_" and the atom number
  Vec3F Pos{};           // fractional coordinates
  std::string Op_Label;  // 60: "(symbol)" and, with a lattice shift, " + (shift)"
  std::string Op_Text;   // 60: the operator in x,y,z form without blanks
};

struct Site {
  std::vector<Site_Atom> Atoms;
};

struct Site_List {
  int N_Sites = 0;  // sites requested so far (may pass Max_Sites: Too_Many_Sites)
  std::vector<Site> Sites;  // the sites built, at most Max_Sites
};

// The matrix of one irrep at one operator: element (a, b) at a * Dim + b is
// Mod exp(2 pi i Phase), the phase in turns.
struct Irrep_Matrix {
  int Dim = 0;
  std::vector<float> Mod, Phase;
  explicit Irrep_Matrix(int d = 0)
      : Dim(d), Mod(static_cast<std::size_t>(d * d), 0.0f), Phase(static_cast<std::size_t>(d * d), 0.0f) {}
  float& mod(int a, int b) { return Mod[static_cast<std::size_t>(a * Dim + b)]; }
  float& phase(int a, int b) { return Phase[static_cast<std::size_t>(a * Dim + b)]; }
  float mod(int a, int b) const { return Mod[static_cast<std::size_t>(a * Dim + b)]; }
  float phase(int a, int b) const { return Phase[static_cast<std::size_t>(a * Dim + b)]; }
  std::complex<double> value(int a, int b) const;
};

// The little group and its irreps, operators in chain order (or in the order
// of the block read from the input), operator 0 the identity.
struct Gk_Irreps {
  int N_Gk_Ops = 0;
  int N_Irreps = 0;
  std::vector<int> Irrep_Dims;             // [r]
  std::vector<bool> Phases_Given;          // [r]: read with its own phase lines
  std::vector<std::string> Gk_Op_Name;     // [g] "SYMM_K( g)"
  std::vector<Mat3I> Gk_Op_Rot;            // [g]
  std::vector<Vec3F> Gk_Op_Trans;          // [g]
  std::vector<float> Gk_Op_Phase;          // [g] k.L of the shift into the cell, turns
  std::vector<std::string> Gk_Op_Symbol;   // [g] 30
  std::vector<int> Gk_Op_Det;              // [g]
  std::vector<std::vector<Irrep_Matrix>> Matrix;  // [r][g]
  std::vector<std::vector<float>> Char_Re, Char_Im;  // [r][g]

  // Empty record for n operators and the given irrep dimensions.
  void Reset(int n_ops, const std::vector<int>& dims);
};

// The analysis of the site being worked on; index [g * n_atoms + j].
struct Site_Analysis {
  int N_Ops = 0, N_Atoms = 0;
  std::vector<int> Image_Atom;
  std::vector<Vec3F> Return_Vector;
  std::vector<float> Return_Phase;
  std::vector<char> Phase_Sign;  // [j]
  std::vector<Mat3I> Vector_Matrix;  // [g]
  std::vector<float> Chi_Vector, Chi_Perm_Re, Chi_Perm_Im;  // [g]
  std::vector<int> N_Mag, N_Perm;  // [r]
  bool Missing_Return_Vector = false;

  void Reset(int n_ops, int n_atoms, int n_irreps);
  std::size_t at(int g, int j) const { return static_cast<std::size_t>(g * N_Atoms + j); }
};

struct Somneth_Run {
  std::vector<std::string> Input_Lines;  // left-adjusted
  Input_Model Model;
  Site_List Sites;
  Gk_Irreps Gk;
  Site_Analysis Site;
  Coset_Data Cosets;  // holds the space group of the run (Cosets.Spg)
  orbelin::reflections::K_Group_Record K_Group;
  std::vector<std::string> Split_Messages;

  std::ostream* Report = nullptr;   // XX.bsr
  std::ostream* Block = nullptr;    // XX.qv
  std::ostream* Console = nullptr;  // standard output

  // Exit status of the run: set to 1 by a site that failed.
  int Status = 0;

  // The input file's name and the line the driver reads (npos outside its
  // loop), named by the messages that stop the run.
  std::string Input_Name;
  std::size_t Current_Line = static_cast<std::size_t>(-1);

  orbelin::symmetry::Spg_Record& Spg() { return Cosets.Spg; }
  const orbelin::symmetry::Spg_Record& Spg() const { return Cosets.Spg; }
  std::ostream& report() { return *Report; }
  std::ostream& block() { return *Block; }
  std::ostream& console() { return *Console; }
};

// A message on the console and in the report, followed by the line of the
// input file being read (" => In line <n> of the input file <name>: " and
// the line) or the file's name, then the end of the run with status 1.
[[noreturn]] void Fatal(Somneth_Run& run, const std::vector<std::string>& lines);
// The stop for an input line that cannot be used: " => <what> in line <n> of
// the input file <name>:" and the line.
[[noreturn]] void Input_Line_Error(Somneth_Run& run, std::size_t index, const std::string& what);
// The stop for a capacity of the analysis: " => Too many <what>! The limit
// is <limit>".
[[noreturn]] void Capacity_Stop(Somneth_Run& run, const std::string& what, int limit);

}  // namespace tools::somneth
