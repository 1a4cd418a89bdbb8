#pragma once
// The element table: one row per element from hydrogen to element 105 and
// three further species (boron-11, the zero scatterer and deuterium), with
// the look-ups of single values by chemical symbol and the derivation of a
// chemical symbol from an atom label.
//
// Every look-up normalises its symbol the same way (leading blanks removed,
// the first two characters in upper case, a second character that is not a
// letter blanked: "fe3+", " Fe" and "FE" all give "FE"), and reports in
// Chemical_Tables_Error a symbol that is in no row, or a row whose value is a
// 0 that means "not tabulated"; the value returned is then the default
// (1.4 for the covalent radius, 0 otherwise).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/math/error_state.h"

namespace orbelin::tables {

void Init_Err_Chemical_Tables();

struct Element_Record {
  std::string Symbol;  // 2 characters, upper case, blank-padded ("H ", "FE")
  std::string Name;    // without trailing blanks; empty for KU and HA
  int Atomic_Number = 0;
  float Atomic_Weight = 0;    // g/mol
  float Covalent_Radius = 0;  // Angstrom
  float Second_Radius = 0;    // Angstrom
  float Atomic_Volume = 0;    // cm3/mol
  std::array<int, 5> Oxidation_States{};  // empty slots are 0 and follow the filled ones
  std::array<float, 5> Ionic_Radii{};     // radius of the ion of charge Oxidation_States[j]
  float Fermi_Length = 0;                 // 1e-12 cm
  float Incoherent_Cross_Section = 0;     // barn
  float Absorption_Cross_Section = 0;     // barn, 2200 m/s
};

inline constexpr int Element_Table_Rows = 108;

// The state of the element table (and the error state of the chemical tables)
// module: one instance for the program, reached through the names below;
// orbelin::Owned_State (math/module_state.h) gives a run or a test its own.
struct Element_Table_Module_State {
  // Error state of the chemical and scattering tables.
  Error_State Chemical_Tables_Error;
  // Rows 1..108 at positions 0..107; empty when not built.
  std::vector<Element_Record> Element_Table;
};
inline Element_Table_Module_State Element_Table_Module;
inline Error_State& Chemical_Tables_Error = Element_Table_Module.Chemical_Tables_Error;
inline std::vector<Element_Record>& Element_Table = Element_Table_Module.Element_Table;

void Build_Element_Table();
void Release_Element_Table();

// The key every look-up compares with the Symbol of the rows.
std::string Element_Key(std::string_view symbol);
// Row number (1..108) of the symbol, 0 when it is in no row.  Builds the table
// when it is not built.
int Element_Row_Of(std::string_view symbol);

void Atomic_Weight_Of(std::string_view symbol, float& weight);
void Atomic_Volume_Of(std::string_view symbol, float& volume);
void Covalent_Radius_Of(std::string_view symbol, float& radius);
void Neutron_Length_Of(std::string_view symbol, float& length);
void Incoherent_Cross_Section_Of(std::string_view symbol, float& sigma);
void Absorption_Cross_Section_Of(std::string_view symbol, float& sigma);
void Ionic_Radius_Of(std::string_view symbol, int charge, float& radius);

// The chemical symbol of an atom label ("  fe12" -> "Fe", "O1" -> "O "),
// blank-padded or cut to `length` characters.  With atomic_number given and
// the symbol in the table, *atomic_number becomes its atomic number; with the
// symbol in no row it is left unchanged and Chemical_Tables_Error says so.
std::string Chem_Symbol_From_Label(std::string_view label, std::size_t length = 2,
                                   int* atomic_number = nullptr);

namespace detail {
extern const Element_Record Element_Table_Data[Element_Table_Rows];
extern const bool Neutron_Values_Tabulated[Element_Table_Rows];
}  // namespace detail

}  // namespace orbelin::tables
