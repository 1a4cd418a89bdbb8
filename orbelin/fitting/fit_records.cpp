/*
 * Builds, sizes and checks the records that the fitting routines work on. A fit first has its
 * record examined by Check_Fit_Parameters, which answers with a text instead of setting LSQ_Error,
 * and then calls Prepare_Fit_Work to size the shared LSQ_Work. The name helpers keep names within
 * name_length.
 */
#include "orbelin/fitting/fit_records.h"

#include <algorithm>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::fitting {

// The other lists take their length from mul, which works because mul is declared before them. A
// negative n gives empty lists but stays in n_par, where Check_Fit_Parameters refuses it.
Fit_Parameters::Fit_Parameters(int n)
    : n_par(n),
      mul(static_cast<std::size_t>(std::max(n, 0)), 1.0f),
      value(mul.size(), 0.0f),
      sigma(mul.size(), 0.0f),
      deriv(mul.size(), 0.0f),
      code(mul.size(), 0),
      name(mul.size()) {}

void Init_Err_LSQ() { LSQ_Error.clear(); }

void Prepare_Fit_Work(int n_free, int n_par) {
  const auto nf = static_cast<std::size_t>(std::max(n_free, 0));
  const auto np = static_cast<std::size_t>(std::max(n_par, 0));
  LSQ_Work.Free_Parameter_Names.assign(nf, std::string());
  LSQ_Work.Curvature_Matrix = Matrix<float>(nf, nf);
  LSQ_Work.Correlation_Matrix = Matrix<float>(nf, nf);
  LSQ_Work.Fit_New_Values.assign(np, 0.0f);
  LSQ_Work.Fit_Shifts.assign(np, 0.0f);
}

std::string Parameter_Name(std::string_view name) {
  // Cutting comes before trimming, so a cut that falls just after a blank leaves no trailing
  // blank.
  return std::string(text::Trim_Right(name.substr(0, std::min(name.size(), name_length))));
}

std::string Mark_Restored(std::string_view name) {
  std::string marked(text::Trim_Right(name));
  marked += "-*";
  // The cut can take the mark itself: a name of 38 characters keeps "-*", one of 40 comes back
  // unchanged.
  if (marked.size() > name_length) marked.resize(name_length);
  return marked;
}

int Count_Free_Parameters(const Fit_Parameters& p) {
  // The clamp keeps the count inside the list even for a record that has not been checked.
  const int n = std::clamp(p.n_par, 0, static_cast<int>(p.code.size()));
  return static_cast<int>(std::count_if(p.code.begin(), p.code.begin() + n,
                                        [](std::int16_t c) { return c != 0; }));
}

std::string Check_Fit_Parameters(const Fit_Parameters& p, int n_free, bool check_free_count,
                                 bool codes_as_flags) {
  if (p.n_par < 0 || p.n_par > max_parameters)
    return "Number of parameters out of range (0.." + std::to_string(max_parameters) +
           "): " + std::to_string(p.n_par);
  // The conversion is sound because negative counts were refused above.
  const auto np = static_cast<std::size_t>(p.n_par);
  // Multipliers are required just where numbered codes are used as such; deriv is not examined.
  if (p.value.size() < np || p.code.size() < np || p.sigma.size() < np ||
      p.name.size() < np || (p.numbered_codes && !codes_as_flags && p.mul.size() < np))
    return "The parameter lists hold fewer than n_par = " + std::to_string(p.n_par) +
           " entries";
  if (n_free < 0 || n_free > max_parameters)
    return "Number of free parameters out of range (0.." + std::to_string(max_parameters) +
           "): " + std::to_string(n_free);
  // Reads p.name[i], so it may be called only after the length check.
  auto who = [&](std::size_t i) {
    return "parameter #" + std::to_string(i + 1) + " (" + Parameter_Name(p.name[i]) + ")";
  };
  if (!p.numbered_codes || codes_as_flags) {
    if (check_free_count) {
      const int count = Count_Free_Parameters(p);
      if (count != n_free)
        return "The record has " + std::to_string(count) +
               " parameters with a non-zero code but n_free = " + std::to_string(n_free);
    }
    return {};
  }
  // Marks which free parameters have a carrier. With n_free = 2 and codes 1, 1, 0 the second mark
  // stays false and the record is refused.
  std::vector<bool> carried(static_cast<std::size_t>(n_free), false);
  for (std::size_t i = 0; i < np; ++i) {
    const int c = p.code[i];
    if (c == 0) continue;
    if (c < 0 || c > n_free)
      return "Code " + std::to_string(c) + " of " + who(i) + " lies outside 1.." +
             std::to_string(n_free);
    carried[static_cast<std::size_t>(c - 1)] = true;
  }
  for (std::size_t k = 0; k < carried.size(); ++k)
    if (!carried[k])
      return "No parameter carries the code of free parameter " + std::to_string(k + 1);
  return {};
}

}  // namespace orbelin::fitting
