/*
 * Holds the element table in memory and answers look-ups of single values by symbol. A symbol is
 * normalised by Element_Key and found by Element_Row_Of, which builds the table when it is empty;
 * look_up then picks the field and decides whether a 0 is a value or a gap. Misses go to
 * Chemical_Tables_Error, and a success does not clear it, so a caller who reads the flag calls
 * Init_Err_Chemical_Tables first.
 */
#include "orbelin/tables/element_table.h"

#include <cctype>

namespace orbelin::tables {

void Init_Err_Chemical_Tables() { Chemical_Tables_Error.clear(); }

void Build_Element_Table() {
  // Every call restores every row to the built-in values.
  Element_Table.assign(std::begin(detail::Element_Table_Data),
                       std::end(detail::Element_Table_Data));
}

void Release_Element_Table() {
  Element_Table.clear();
  // clear() alone keeps the capacity; this asks for the memory to be given back.
  Element_Table.shrink_to_fit();
}

namespace {

// The cast matters: toupper is undefined for a negative char.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string_view without_leading_blanks(std::string_view s) {
  std::size_t i = s.find_first_not_of(' ');
  // An all-blank text needs its own case, as substr with npos would throw.
  return i == std::string_view::npos ? std::string_view{} : s.substr(i);
}

std::string first_two(std::string_view s) {
  std::string k(s.substr(0, 2));
  // Padding to two characters lets callers index k[1] even for an empty symbol.
  k.resize(2, ' ');
  return k;
}

// This row's zeros are real values, so look_up passes them on without a report.
constexpr int zero_scatterer_row = 107;

void report(std::string_view what, std::string_view symbol) {
  std::string text(what);
  text += " \"";
  text += symbol;
  text += "\"";
  Chemical_Tables_Error.set(text);
}

// Shared scheme of the single-value look-ups: the field of the matching row,
// or the default with a report when no row matches or the row's 0 means that
// no value is tabulated.
template <class Field, class Tabulated>
void look_up(std::string_view symbol, float fallback, float& out, std::string_view name,
             Field field, Tabulated tabulated) {
  // The default goes in first, so both early returns leave it in place.
  out = fallback;
  int row = Element_Row_Of(symbol);
  if (row == 0) {
    report("No element in the element table for the symbol", symbol);
    return;
  }
  float value = field(Element_Table[row - 1]);
  // A 0 is reported unless the row is the zero scatterer or the caller's test says that it is
  // tabulated. Oxygen's incoherent cross-section of 0 passes that test; polonium's does not.
  if (value == 0.0f && row != zero_scatterer_row && !tabulated(row)) {
    std::string what = "No ";
    what += name;
    what += " tabulated for the element";
    report(what, symbol);
    return;
  }
  out = value;
}

// For fields in which a 0 can only mean a missing value.
bool never(int) { return false; }

}  // namespace

std::string Element_Key(std::string_view symbol) {
  std::string k = first_two(without_leading_blanks(symbol));
  k[0] = upper(k[0]);
  k[1] = upper(k[1]);
  // "O2-" becomes "O ", but "Ow1" becomes "OW", which is in no row. The first character is not
  // checked.
  if (k[1] < 'A' || k[1] > 'Z') k[1] = ' ';
  return k;
}

int Element_Row_Of(std::string_view symbol) {
  if (Element_Table.empty()) Build_Element_Table();
  std::string key = Element_Key(symbol);
  for (int i = 0; i < Element_Table_Rows; ++i)
    if (Element_Table[i].Symbol == key) return i + 1;
  return 0;
}

void Atomic_Weight_Of(std::string_view symbol, float& weight) {
  look_up(symbol, 0.0f, weight, "atomic weight",
          [](const Element_Record& r) { return r.Atomic_Weight; }, never);
}

void Atomic_Volume_Of(std::string_view symbol, float& volume) {
  look_up(symbol, 0.0f, volume, "atomic volume",
          [](const Element_Record& r) { return r.Atomic_Volume; }, never);
}

void Covalent_Radius_Of(std::string_view symbol, float& radius) {
  look_up(symbol, 1.4f, radius, "covalent radius",
          [](const Element_Record& r) { return r.Covalent_Radius; }, never);
}

void Neutron_Length_Of(std::string_view symbol, float& length) {
  look_up(symbol, 0.0f, length, "neutron scattering length",
          [](const Element_Record& r) { return r.Fermi_Length; }, never);
}

void Incoherent_Cross_Section_Of(std::string_view symbol, float& sigma) {
  // A zero incoherent cross-section is a measured value wherever the row's
  // neutron values are tabulated.
  look_up(symbol, 0.0f, sigma, "incoherent cross-section",
          [](const Element_Record& r) { return r.Incoherent_Cross_Section; },
          [](int row) { return detail::Neutron_Values_Tabulated[row - 1]; });
}

void Absorption_Cross_Section_Of(std::string_view symbol, float& sigma) {
  look_up(symbol, 0.0f, sigma, "absorption cross-section",
          [](const Element_Record& r) { return r.Absorption_Cross_Section; }, never);
}

void Ionic_Radius_Of(std::string_view symbol, int charge, float& radius) {
  radius = 0.0f;
  int row = Element_Row_Of(symbol);
  if (row == 0) {
    report("No element in the element table for the symbol", symbol);
    return;
  }
  const Element_Record& r = Element_Table[row - 1];
  for (int j = 0; j < 5; ++j) {
    // Radii are paired with charges by position. Unused slots hold charge 0, so a request for
    // charge 0 can match one of them.
    if (r.Oxidation_States[j] == charge) {
      radius = r.Ionic_Radii[j];
      break;
    }
  }
  // Covers both a charge that is not listed and one listed with radius 0, such as nitrogen's 2.
  if (radius == 0.0f)
    report("No ionic radius tabulated for the charge " + std::to_string(charge) + " of",
           symbol);
}

std::string Chem_Symbol_From_Label(std::string_view label, std::size_t length,
                                   int* atomic_number) {
  std::string s = first_two(without_leading_blanks(label));
  // Narrower than Element_Key: only digits, signs and the point are blanked, and another character
  // stays in the symbol.
  if (std::string_view("1234567890+-.").find(s[1]) != std::string_view::npos) s[1] = ' ';
  s[0] = upper(s[0]);
  s[1] = lower(upper(s[1]));
  if (atomic_number) {
    if (Element_Table.empty()) Build_Element_Table();
    std::string key{upper(s[0]), upper(s[1])};
    bool found = false;
    for (const Element_Record& r : Element_Table) {
      if (r.Symbol == key) {
        *atomic_number = r.Atomic_Number;
        found = true;
        break;
      }
    }
    // The atomic number keeps the value it came in with; say why.
    if (!found) report("No element in the element table for the label", label);
  }
  // The length is applied after the look-up, so a cut to one character does not change the atomic
  // number found.
  s.resize(length, ' ');
  return s;
}

}  // namespace orbelin::tables
