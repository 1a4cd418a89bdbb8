#pragma once
// The propagation-vector search: for a trial vector k every parent reflection
// H of the centred lattice has a satellite at |H - k| (and, with a harmonic
// index n, at |H - n k|); a trial whose every observation has a satellite
// within its uncertainty is scored by
//   R = 100 sum_i min_c |Sobs(i) - Scal(c)| / Sobs(i)
// over the first 24 candidates c (by satellite index) of each observation.
// The search tries 90 built-in commensurate vectors, then every point of a
// grid over the k range, and keeps the best solutions in a ranked list.
//
// The matcher finds the candidates of one observation without computing
// every satellite length: the parents are kept in increasing |H|, and only
// those with | |H| - Sobs | <= error + |k| can have |H - k| within the
// observation's window (triangle inequality).  The candidates found are
// exactly those of a scan over all satellites.
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/trovik/satellites.h"

namespace tools::trovik {

using Vec3f = std::array<float, 3>;

inline constexpr int Max_Parents = 50000;
inline constexpr int Max_Harmonic_Parents = 25000;  // 2N satellite entries at most 50000
inline constexpr int Max_Candidates = 24;
inline constexpr float Empty_R = 30.0f;

// The reciprocal metric (g11 g22 g33 g12 g13 g23) of a cell a b c alpha beta gamma.
std::array<float, 6> Reciprocal_Metric(const std::array<float, 6>& cell);

struct Parent_Limits {
  int h = 0, k = 0, l = 0;
};
// Hmax, Kmax, Lmax for the largest observed d*.
Parent_Limits Parent_Index_Limits(const std::array<float, 6>& cell, float dstar_max);
// The parents of the lattice code within the limits, h outermost, at most
// `capacity` of them.
std::vector<std::array<int, 3>> Parent_Reflections(const Parent_Limits& limits, int lattice,
                                                   int capacity = Max_Parents);

// The 90 built-in commensurate vectors, in the order they are tried.
const std::array<Vec3f, 90>& Special_K_Table();

class Satellite_Matcher {
 public:
  Satellite_Matcher(const std::array<float, 6>& metric, std::vector<std::array<int, 3>> parents,
                    const Satellite_List& list);

  // Matches the trial vector (with `harmonic` != 0 also its harmonic
  // satellites, indices N + j).  False as soon as an observation has no
  // candidate.  On success r is the R-factor (of the candidate of each
  // observation closest to it); with `listed`, entry i gets the index
  // (0-based, into the N or 2N satellites) of the candidate of observation i
  // that the listing shows, the highest index among its candidates, and
  // `listed_value` its length.
  bool Match(const Vec3f& k, int harmonic, float& r, std::vector<int>* listed = nullptr,
             std::vector<float>* listed_value = nullptr);

  int Parent_Count() const { return static_cast<int>(parents_.size()); }
  const std::vector<std::array<int, 3>>& Parents() const { return parents_; }

  // The length of satellite H - k.
  float Length(const std::array<int, 3>& h, const Vec3f& k) const;

 private:
  std::array<float, 6> g_;
  std::vector<std::array<int, 3>> parents_;  // in generation order
  // Parents sorted by |H|: their length, generation index and indices as reals.
  std::vector<float> norm_, hx_, hy_, hz_;
  std::vector<int> order_;
  std::vector<float> sobs_, error_;
  std::vector<int> found_;
};

struct Solution {
  Vec3f k{};
  float r = Empty_R;
};

// The outcome of a search, read by the listing.
struct Search_Result {
  Parent_Limits limits;
  std::vector<std::array<int, 3>> parents;
  std::vector<Solution> slots;  // max(NSOL, 0) slots
  float r_best = Empty_R;
  bool best_set = false;                  // slot 1 was filled at least once
  std::vector<int> best_listed;          // per observation, for the best solution
  std::vector<float> best_listed_value;  // its satellite length
  bool special_found = false;
  Vec3f special_k{};
  float special_r = 0.0f;
  long long solutions = 0;  // S: trial vectors that matched every observation
  long long accepted = 0;   // A
  long long grid_points = 0;
  bool ended_commensurate = false;  // commensurate only and no special vector matched
};

// Runs the whole search and its final listing, writing to the console and
// the results file.
void Search_Propagation_Vector(const Search_Setup& setup, const Satellite_List& list,
                               std::ostream& console, std::ostream& results,
                               Search_Result& result);

// The final listing of a search.
void Write_Search_Listing(const Search_Setup& setup, const Satellite_List& list,
                          const Search_Result& result, std::ostream& console,
                          std::ostream& results);

}  // namespace tools::trovik
