#pragma once
// Constant tables of the harmonics module: the density-normalisation factors
// of the real harmonics and the coefficients of the cubic harmonics.
namespace orbelin::reflections::detail {

// Density_Factors[l][m] = {cosine part, sine part}, l = 0..10, m = 0..l.
extern const double Density_Factors[11][11][2];

struct Cubic_Term {
  float coefficient;
  int m;
  bool cosine;  // Y(l, m, cosine part), else the sine part
};
// One cubic harmonic: degree l, index selector (0 any j, 1 j = 1, 2 any
// other j) and its terms.
struct Cubic_Harmonic_Row {
  int l;
  int selector;
  int n_terms;
  Cubic_Term terms[6];
};
inline constexpr int Cubic_Harmonic_Row_Count = 20;
extern const Cubic_Harmonic_Row Cubic_Harmonic_Rows[Cubic_Harmonic_Row_Count];

}  // namespace orbelin::reflections::detail
