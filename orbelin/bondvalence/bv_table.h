#pragma once
// Bond-valence parameters.  The valence of a bond of length d between a
// cation and an anion is s = exp((d0 - d) / B0), with d0 and B0 per pair:
// - BV_Table, the built-in table: one row per cation code (246 rows in
//   ascending order of the code) with d0, B0 and the source code of its
//   value against each anion of BV_Anions; a pair without a value has d0 0,
//   B0 0.37 and source 0;
// - BV_References, the 33 source texts the codes index (0 "Unknown");
// - Table_d0, the pair table of the species of one BV_Atoms_List, built by
//   Set_Table_d0 from BV_Table and from external-condition lines
//   "cation anion d0 [B0]" (Set_External_d0).
// The values of BV_Table are those of I. D. Brown's accumulated table of
// bond-valence parameters (bv_table_data.cpp carries its notice).
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/bondvalence/bv_species.h"
#include "orbelin/math/arrays.h"

namespace orbelin::bondvalence {

inline constexpr float Default_B0 = 0.37f;

struct BV_Table_Row {
  std::string_view code;  // cation code, "FE+3"
  std::array<float, BV_Anion_Count> d0;
  std::array<float, BV_Anion_Count> b0;
  std::array<int, BV_Anion_Count> ref;
};

inline constexpr int BV_Table_Rows = 246;
void Set_BV_Table();
void Release_BV_Table();
// The row (0-based) of a cation code, -1 when the table has none (or is not
// set).
int BV_Table_Row_Of(std::string_view code);

inline constexpr int BV_Reference_Count = 33;
extern const std::array<std::string_view, BV_Reference_Count> BV_References;

// The pair table: square matrices of the order of the species of the list
// last given to Set_Table_d0, indexed by species number - 1.
struct BV_Pair_Table {
  int order = 0;
  Matrix<float> d0;  // 0: the pair has no parameter
  Matrix<float> b0;
  Matrix<int> ref;  // code in BV_References; 0 for external values
};
// The state of the bond-valence table module: one instance for the program,
// reached through the names below; orbelin::Owned_State (math/module_state.h)
// gives a run or a test its own.
struct BV_Table_Module_State {
  // Filled by Set_BV_Table, emptied by Release_BV_Table.
  std::vector<BV_Table_Row> BV_Table;
  BV_Pair_Table Table_d0;
};
inline BV_Table_Module_State BV_Table_Module;
inline std::vector<BV_Table_Row>& BV_Table = BV_Table_Module.BV_Table;
inline BV_Pair_Table& Table_d0 = BV_Table_Module.Table_d0;

// Builds Table_d0 for the species of the list: d0 0, B0 0.37, source 0
// everywhere, then every cation-anion pair from the cation's row of BV_Table,
// then, when external lines are given, every line in order (so a line
// replaces the table's value of its pair).  Errors (BVS_Error):
// " The number of different species was zero on Table_d0" (Table_d0 as
// before); " Anion not found on the internal list: " + code, for an anion not
// in BV_Anions met while a cation with a row is filled; " Cation not found on
// the internal list: " + code, for a cation without a row when no lines are
// given; and those of Set_External_d0.  BV_Table is released at the end of a
// successful call.
void Set_Table_d0(const BV_Atoms_List& list,
                  std::optional<std::span<const std::string>> lines = std::nullopt);

// Applies the first n lines to Table_d0, which must have been built for this
// list.  Each line: cation and anion species (in either order, first four
// characters of each word in any case), d0, and B0 (0.37 when the line has
// only three words).  Empty lines are skipped.  Errors (BVS_Error; the lines
// before stay applied): "Cation-Anion d0 and B0 parameters must be provided"
// (one or two words); "The given Cation or Anion cannot be found in the atom
// list"; "A given cation is not found in the atom list" (two anions); a d0 or
// B0 that is not a positive number, naming the line and the word.
void Set_External_d0(const BV_Atoms_List& list, int n, std::span<const std::string> lines);

// s = exp((d0 - d) / b0) and its uncertainty ss = s sd / b0.
void Bond_Valence(float d0, float b0, float d, float sd, float& s, float& ss);

namespace detail {
struct BV_Table_Data_Row {
  const char* code;
  float d0[BV_Anion_Count];
  float b0[BV_Anion_Count];
  int ref[BV_Anion_Count];
};
extern const BV_Table_Data_Row BV_Table_Data[BV_Table_Rows];
}  // namespace detail

}  // namespace orbelin::bondvalence
