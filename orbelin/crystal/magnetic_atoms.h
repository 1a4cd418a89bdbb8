#pragma once
// The magnetic atom record (the fields of an atom record, then up to twelve
// sets of Fourier coefficients tied to propagation vectors, coefficients of
// basis functions and a local susceptibility tensor) and the magnetic atom
// list with its optional applied field.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "orbelin/crystal/metrics.h"
#include "orbelin/math/arrays.h"

namespace orbelin::crystal {

struct Magnetic_Atom_Record {
  static constexpr int max_sets = 12;  // a hard limit of the record

  // The fields of Atom_Record; Label holds 10 characters and Info is
  // cleared to blanks.
  std::string Label;
  std::string Chem_Symbol;
  std::string Sfac_Symbol;
  char Wyckoff_Letter = '.';
  bool Active = true;
  int Int_Tag = 0;
  int Mult = 1;
  Vec3F X{};
  Vec3F X_Sigma{};
  Vec3F X_Mult{};
  Vec3I X_Code{};
  float Occ = 0.0f;
  float Occ_Sigma = 0.0f;
  float Occ_Mult = 0.0f;
  int Occ_Code = 0;
  float Biso = 0.0f;
  float Biso_Sigma = 0.0f;
  float Biso_Mult = 0.0f;
  int Biso_Code = 0;
  std::string Tensor_Kind = "none";
  std::string Thermal_Kind = "isotr";
  Tensor6 Aniso{};
  Tensor6 Aniso_Sigma{};
  float U_Equiv = 0.0f;
  Tensor6 Aniso_Mult{};
  std::array<int, 6> Aniso_Code{};
  float Charge = 0.0f;
  float Moment = 0.0f;
  std::array<int, 5> Int_Vars{};
  int Aux_Int = 0;
  std::array<float, 10> Free_Vars{};
  std::string Info;

  // The magnetic description, set by set.
  int Coef_Count = 0;
  std::array<int, max_sets> Coef_Kvec{};              // propagation vector of each set
  std::array<Vec3F, max_sets> Coef_Real{};            // along the crystal axes
  std::array<Vec3F, max_sets> Coef_Real_Sigma{};
  std::array<Vec3F, max_sets> Coef_Real_Sph{};        // as given in spherical components
  std::array<Vec3F, max_sets> Coef_Imag{};
  std::array<Vec3F, max_sets> Coef_Imag_Sigma{};
  std::array<Vec3F, max_sets> Coef_Imag_Sph{};
  std::array<float, max_sets> Coef_Phase{};
  std::array<std::array<float, max_sets>, max_sets> Basis_Coef{};  // [set][coefficient]
  std::string Chi_Kind = "none";  // "none", "isotr" or "aniso"
  Tensor6 Chi{};                  // 11, 22, 33, 12, 13, 23

  friend bool operator==(const Magnetic_Atom_Record&, const Magnetic_Atom_Record&) = default;
};

struct Magnetic_Atom_List {
  int Count = 0;
  bool Field_Applied = false;
  float Field_Value = 0.0f;
  Vec3F Field_Dir{0.0f, 0.0f, 1.0f};
  std::vector<Magnetic_Atom_Record> Atoms;  // Atoms[i] is atom i + 1
};

void Clear_Magnetic_Atom_Record(Magnetic_Atom_Record& atom);
// n cleared records (none for n <= 0) and the field: applied when a value is
// given; a direction replaces (0, 0, 1) whether or not a value is given.
void Allocate_Magnetic_Atom_List(int n, Magnetic_Atom_List& list,
                                 std::optional<float> field = std::nullopt,
                                 const Vec3F* direction = nullptr);
// Frees the records; the list is then empty, its field data kept.
void Release_Magnetic_Atom_List(Magnetic_Atom_List& list);

}  // namespace orbelin::crystal
