/*
 * Writes the averaged intensities and the closing summary of a reduction from the groups already
 * held in the run record. Write_Int_File first extends the Laue format if needed, then hands over
 * to one variant; r.int_file must be open by then. The powder, propagation-vector and plain
 * variants walk r.result.groups and use g.ini to find the table row that supplies indices, angles
 * or other values of a single reflection. The twin variant writes its header here and leaves the
 * lines to Write_Twin_Int_Lines. The summary only reads the counts and sums gathered earlier.
 */
#include "tools/nubrex/output_files.h"

#include <cmath>

#include "orbelin/math/tolerance.h"
#include "orbelin/reflections/reciprocal_asu.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "tools/nubrex/geometry.h"
#include "tools/nubrex/twin_laws.h"

namespace tools::nubrex {

namespace text = orbelin::text;
namespace refl = orbelin::reflections;
using orbelin::math::Nint;

// The last character is cut without being looked at, so trailing blanks have to go first:
// "(3i4,2f10.2) " becomes "(3i4,2f10.2,a)". A blank format becomes "(a)". A second pass over the
// result would add another ",a".
std::string Format_With_Comment(const std::string& format) {
  const std::string f(text::Trim_Right(format));
  if (f.empty()) return "(a)";
  return f.substr(0, f.size() - 1) + ",a)";
}

namespace {

Vec3I nint3(const Vec3F& h) { return {Nint(h[0]), Nint(h[1]), Nint(h[2])}; }

// The representative of h in the asymmetric unit of the Laue class.  Without
// Friedel's law in an acentric group the representative of a Friedel mate
// keeps its sign, so that the two members of a pair stay apart.
Vec3I Asym_Unit_Indices(const Nubrex_Run& r, const Vec3I& h) {
  // The last test asks whether h reaches a without Friedel's law. If it does not, only the
  // inversion links them and the sign is turned back: where the representative of (-1 -2 -3) is (1
  // 2 3) by inversion alone, the result is (-1 -2 -3).
  const Vec3I a = refl::Hkl_To_Asym_Unit(h, r.spg);
  if (r.run.friedel || r.spg.Centre_Code != 1 || refl::Hkl_Equiv(h, a, r.spg, false)) return a;
  return {-a[0], -a[1], -a[2]};
}

std::string ints(const Vec3I& h) {
  return text::Write_I(h[0], 4) + text::Write_I(h[1], 4) + text::Write_I(h[2], 4);
}

std::string angles(const Reflection& x) {
  return text::Write_F(x.two_theta, 8, 2) + text::Write_F(x.angle2, 8, 2) +
         text::Write_F(x.angle3, 8, 2) + text::Write_F(x.angle4, 8, 2);
}

std::string lambda_line(const Reduction_Run& run, const char* tail) {
  return text::Write_F(run.lambda, 9, 5) + tail;
}

// A line of the Laue layout in its own format with the comment.
std::string laue_line(const Nubrex_Run& r, const Vec3I& h, const int* iv, float mean, float sigma,
                      const Reflection& x, const std::string& comment) {
  // The values must follow the order of the descriptors in the read format. A vector number is
  // added only when iv is given, since an extra integer would shift every later field.
  std::vector<text::Edit_Value> v{h[0], h[1], h[2]};
  if (iv != nullptr) v.emplace_back(*iv);
  for (text::Edit_Value e : std::initializer_list<text::Edit_Value>{
           mean, sigma, x.cod, x.lambda_i, x.two_theta_i, x.absorption, x.tbar})
    v.push_back(e);
  v.emplace_back(std::string_view(comment));
  return text::Write_Formatted(r.run.read_format, v);
}

void powder_output(Nubrex_Run& r) {
  std::ostream& o = r.int_file;
  o << text::Trim_Right(r.run.title) << '\n' << Int_File_Second_Line(r.run) << '\n';
  for (const Equivalence_Group& g : r.result.groups) {
    const Reflection& x = r.table.rows[static_cast<std::size_t>(g.ini)];
    const Vec3I h = Asym_Unit_Indices(r, nint3(x.hkl));
    // The mean is an intensity, F its square root, and the error follows from I = F^2 as sigma /
    // (2 F): an intensity of 16 with sigma 2 is written as 4 and 0.25.
    const float F = std::sqrt(g.mean);
    o << ints(h) << text::Write_I(refl::Hkl_Mult(h, r.spg, r.run.friedel), 6)
      << text::Write_F(F, 14, 4) << text::Write_F(0.5f * g.sigma / F, 14, 4) << '\n';
  }
}

// Without domain averaging each group gives one line and the header lists the whole star. With it,
// groups that differ only in the arm of the star are merged first, and the header names k alone,
// or k and -k.
void kvec_output(Nubrex_Run& r) {
  std::ostream& o = r.int_file;
  const Reduction_Run& run = r.run;
  const bool laue = run.data_kind == 7;
  if (!laue) {
    o << text::Trim_Right(run.title) << '\n' << Int_File_Second_Line(run) << '\n'
      << lambda_line(run, run.data_kind == 8 ? "   2   0" : "   0   0") << '\n';
  }
  const int n = r.kgroup.N_Star;
  const auto vector_line = [&](int l, const Vec3F& k) {
    o << text::Write_I(l, 4) << text::Write_F(k[0], 10, 4) << text::Write_F(k[1], 10, 4)
      << text::Write_F(k[2], 10, 4) << '\n';
  };
  const auto& rows = r.table.rows;
  if (!run.domain_average) {
    if (!laue) {
      o << text::Write_I(n, 6) << "  ! Number of Propagation vectors (star_k)\n";
      for (int l = 1; l <= n; ++l) vector_line(l, r.kgroup.Star_K[static_cast<std::size_t>(l - 1)]);
    }
    for (const Equivalence_Group& g : r.result.groups) {
      const Reflection& x = rows[static_cast<std::size_t>(g.ini)];
      if (laue)
        o << laue_line(r, g.hkl, &g.iv, g.mean, g.sigma, x, Dubious_Comment(g.dubious)) << '\n';
      else
        o << ints(g.hkl) << text::Write_I(g.iv, 5) << text::Write_F(g.mean, 14, 4)
          << text::Write_F(g.sigma, 14, 4) << text::Write_I(1, 5) << angles(x)
          << Dubious_Comment(g.dubious) << '\n';
    }
    return;
  }
  const bool minus = r.kgroup.Minus_K_Equivalent;
  // The number of arms that fold onto one vector: the whole star when k and -k are equivalent,
  // otherwise half of it. A star of 8 with distinct -k gives F = 4.
  const int F = minus ? n : n / 2;
  if (!laue) {
    const Vec3F& k1 = r.kgroup.Star_K[0];
    if (minus) {
      o << text::Write_I(1, 6)
        << "  ! Number of Propagation vectors (Domain averaged for all k in the star)\n";
      vector_line(1, k1);
    } else {
      o << text::Write_I(2, 6) << "  ! Number of Propagation vectors (Domain averaged: only k,-k)\n";
      vector_line(1, k1);
      vector_line(2, {-k1[0], -k1[1], -k1[2]});
    }
  }
  const auto& groups = r.result.groups;
  std::vector<int> folded(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const int iv = groups[i].iv;
    // With F = 4, vectors 1 to 4 become 1 and vectors 5 to 8 become 2. A group without a vector
    // keeps 0 and so never merges with a satellite.
    folded[i] = iv > F ? 2 : (iv >= 1 ? 1 : 0);
  }
  // Marks groups already taken into a set, so that none is counted twice or starts a set of its
  // own.
  std::vector<char> merged(groups.size(), 0);
  int sets = 0;
  for (std::size_t h = 0; h < groups.size(); ++h) {
    if (merged[h]) continue;
    merged[h] = 1;
    const Reflection& xh = rows[static_cast<std::size_t>(groups[h].ini)];
    // The sigmas are summed linearly, and the differences are taken from the first group of the
    // set, which itself adds nothing.
    double sum_mean = groups[h].mean, sum_sigma = groups[h].sigma, sum_diff = 0;
    int m = 1;
    for (std::size_t i = h + 1; i < groups.size(); ++i) {
      const Reflection& xi = rows[static_cast<std::size_t>(groups[i].ini)];
      // Ending the search here relies on the groups being in two-theta order; in another order,
      // later partners would be missed.
      if (std::fabs(xi.two_theta - xh.two_theta) > 0.4f) break;
      if (merged[i] || groups[i].hkl != groups[h].hkl || folded[i] != folded[h]) continue;
      merged[i] = 1;
      ++m;
      sum_mean += groups[i].mean;
      sum_sigma += groups[i].sigma;
      sum_diff += std::fabs(groups[h].mean - groups[i].mean);
    }
    // The mean over the m groups found is scaled to F arms, which makes up for arms not measured.
    // Means of 90, 100 and 110 with F = 4 give 4 x 300 / 3 = 400, and a spread of 100 x 4 x (10 +
    // 20) / 3 / 400 = 10 percent.
    const float intensity = static_cast<float>(F * sum_mean / m);
    const float sigma = static_cast<float>(F * sum_sigma / m);
    const float spread =
        intensity != 0.0f ? static_cast<float>(100.0 * F * sum_diff / m / intensity) : 0.0f;
    ++sets;
    // The remark comes from the first group of the set alone.
    const std::string& comment = Dubious_Comment(groups[h].dubious);
    if (laue)
      o << laue_line(r, groups[h].hkl, &folded[h], intensity, sigma, xh, comment) << '\n';
    else
      o << ints(groups[h].hkl) << text::Write_I(folded[h], 5) << text::Write_F(intensity, 14, 4)
        << text::Write_F(sigma, 14, 4) << text::Write_I(1, 5) << angles(xh) << "     "
        << text::Write_F(spread, 8, 2) << text::Write_I(m, 5) << comment << '\n';
  }
  r.console() << " => Number of domain-averaged reflections    : " << text::Write_I(sets, 6) << '\n';
}

void plain_output(Nubrex_Run& r) {
  std::ostream& o = r.int_file;
  const Reduction_Run& run = r.run;
  const int kind = run.data_kind;
  if (kind != 7) {
    o << text::Trim_Right(run.title) << '\n' << Int_File_Second_Line(run) << '\n'
      << lambda_line(run, kind == 8 ? "   2   0   0.9400   0.9400  0  0" : "   0   0") << '\n';
  }
  for (const Equivalence_Group& g : r.result.groups) {
    const Reflection& x = r.table.rows[static_cast<std::size_t>(g.ini)];
    const Vec3I H = nint3(x.hkl);
    const std::string& comment = Dubious_Comment(g.dubious);
    if (kind == 7) {
      o << laue_line(r, H, nullptr, g.mean, g.sigma, x, comment) << '\n';
    } else if (kind == 8) {
      // The angles are not passed in their stored order: angle4 is p, angle2 the turn q about the
      // vertical axis, and angle3 the elevation r.
      const Vec3F v = Normal_Beam_Scattering_Vector(run.lambda, x.angle4, x.angle2, x.angle3);
      const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      // c is the cosine between the scattering vector and the vertical axis, so the column 1 - c^2
      // is the squared sine. In the horizontal plane it is 1; a zero vector also gives 1 instead
      // of a division by zero.
      const float c = len > 0.0f ? v[2] / len : 0.0f;
      o << ints(H) << text::Write_F(g.mean, 10, 6) << text::Write_F(g.sigma, 10, 6)
        << text::Write_I(1, 5) << text::Write_F(1.0f - c * c, 8, 5) << text::Write_F(0.0f, 8, 2)
        << text::Write_F(0.0f, 8, 2) << text::Write_F(0.0f, 8, 2) << comment << '\n';
    } else {
      // Here the indices move to the asymmetric unit, while the two branches above keep them as
      // read, only rounded.
      o << ints(Asym_Unit_Indices(r, H)) << text::Write_F(g.mean, 14, 4)
        << text::Write_F(g.sigma, 14, 4) << text::Write_I(1, 5) << angles(x) << comment << '\n';
    }
  }
}

void twin_output(Nubrex_Run& r) {
  std::ostream& o = r.int_file;
  const Reduction_Run& run = r.run;
  if (run.data_kind != 7) {
    o << text::Trim_Right(run.title) << '\n' << Int_File_Second_Line(run) << '\n'
      << lambda_line(run, "   0   1") << '\n';
  }
  r.console() << "\n => Indices have been transformed according to TWIN commands \n";
  r.lst << "\n => Indices have been transformed according to TWIN commands \n";
  Write_Twin_Int_Lines(r);
}

}  // namespace

// The order of the tests matters: a powder run gets its note even with data kind 7, and
// propagation vectors take precedence over the format of data kind 8.
std::string Int_File_Second_Line(const Reduction_Run& run) {
  if (run.powder_output) return "Intensities to be read from Quorvane JBT=-3, IRF=2";
  if (run.data_kind == 7) return "";
  if (run.kvec_given) return "(3i4,i5,2F14.4,i5,4f8.2)";
  return run.data_kind == 8 ? "(3i4,2f10.6,i5,f8.5,3f8.2,a)" : "(3i4,2F14.4,i5,4f8.2)";
}

void Write_Int_File(Nubrex_Run& r) {
  // This has to come before any Laue line is written, because laue_line passes the comment as one
  // more value. It changes the run record itself, so the function is meant to be called once per
  // run.
  if (r.run.data_kind == 7) r.run.read_format = Format_With_Comment(r.run.read_format);
  // When several options are set, powder output wins over propagation vectors, and these over twin
  // laws.
  if (r.run.powder_output)
    powder_output(r);
  else if (r.run.kvec_given)
    kvec_output(r);
  else if (r.run.twin_given)
    twin_output(r);
  else
    plain_output(r);
}

void Write_Reduction_Summary(Nubrex_Run& r) {
  const Reduction_Result& res = r.result;
  // The texts are built once, so listing and console show the same figures.
  const std::string lines[] = {
      " => Number of reflections read               : " + text::Write_I(r.table.n_refl(), 10),
      " => Number of valid independent   reflections: " +
          text::Write_I(static_cast<int>(res.groups.size()), 10),
      " => Number of obs. with equival.  reflections: " + text::Write_I(res.n_obs_with_equivalents, 10),
      " => Number of rejected (absences) reflections: " + text::Write_I(res.n_absent, 10),
      " => R-internal for equivalent reflections (%): " + text::Write_F(res.r_internal, 10, 2),
      " => R-weighted for equivalent reflections (%): " + text::Write_F(res.r_weighted, 10, 2),
      " => Average Intensity of reflections         : " + text::Write_F(res.average_intensity, 10, 2),
      " => Average sigma for equivalent reflections : " + text::Write_F(res.average_sigma, 10, 2),
  };
  r.lst << '\n';
  for (const std::string& l : lines) r.lst << l << '\n';
  for (const std::string& l : lines) r.console() << l << '\n';
  if (r.run.twin_given) {
    const int n = r.twin.n_rejected;
    // With no rejected reflection the average is given as 0, which avoids dividing by zero.
    const float average = n > 0 ? static_cast<float>(r.twin.rejected_sum / n) : 0.0f;
    const std::string a = " => Number of domain rejected reflections    : " + text::Write_I(n, 10);
    const std::string b = " => Average intensity of domain rejected ref.: " + text::Write_F(average, 10, 2);
    r.lst << a << '\n';
    r.console() << a << '\n';
    r.lst << b << '\n';
    r.console() << b << '\n';
  }
}

}  // namespace tools::nubrex
