#pragma once
// The reduction of the reflection list: the ordering by two-theta, the
// symmetry of the run (space group, cell report, twin law, domain group,
// Friedel question, group of the propagation vector), the rejection of
// systematic absences, the groups of equivalent reflections (a leader and
// the reflections that follow it within 0.2 degrees of two-theta and are
// equivalent to it; a reflection joins one group only), their weighted means
// and sigmas, the listing of every observation and group, and the
// agreement statistics.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/nubrex/run_record.h"

namespace tools::nubrex {

// Orders the table by ascending two-theta (equal values keep the file
// order) and says so on the console.
void Order_Reflection_List(Nubrex_Run& r);

// The space group and the other symmetry of the run, with their reports on
// the listing.  Stops the run when the space-group symbol gives no group.
void Set_Up_Symmetry(Nubrex_Run& r);

// The classes of equivalence of the run's group: the integer indices of
// one class share one key, whatever member is given.  The images are h R
// for the point operations of the group, and -h R as well with Friedel's
// law.
class Equivalence_Keys {
 public:
  Equivalence_Keys(const orbelin::symmetry::Spg_Record& spg, bool friedel);
  std::int64_t key(const Vec3I& h) const;
  // The member of the class whose key it is (the largest image in the
  // order of h, then k, then l).
  static Vec3I representative(std::int64_t key);

 private:
  std::vector<std::array<std::int64_t, 3>> coefficients_;
  bool friedel_;
};

// How the grouping finds the members of a group: through the keys of the
// classes (buckets of equal keys), or by testing each reflection of the
// window against the leader with the library's equivalence tests.  Both
// give the same groups; the tests are the only way for propagation-vector
// runs.
enum class Grouping_Method { Keys, Pairwise_Tests };

// Groups, averages and counts (r.result); the rejected reflections go to
// the .rej file.  Nothing is written to the listing.
void Group_Equivalents(Nubrex_Run& r, Grouping_Method method = Grouping_Method::Keys);

// The detailed listing of the groups (header, observation and group lines).
void Write_Group_Listing(Nubrex_Run& r);

// R-internal, R-weighted, the average intensity and sigma of the groups.
void Equivalence_Statistics(Nubrex_Run& r);

// The weighted mean, the dubious flag and the sigma of a group from its
// members.
void Average_Group(const Reduction_Run& run, const std::vector<Reflection>& rows,
                   std::span<const int> members, Equivalence_Group& g);

}  // namespace tools::nubrex
