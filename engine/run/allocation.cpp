#include "engine/run/allocation.h"

#include <fstream>
#include <new>

#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "engine/run/table_schema.h"
#include "orbelin/text/string_utilities.h"

namespace engine::run {

namespace {

std::size_t extent(long long n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// Allocates the arrays of one call in order; the first failure ends the
// program with the array's name and the memory counted so far.
class Allocator {
 public:
  explicit Allocator(Run_Context& rc) : rc_(rc), limit_(Work_Memory_Limit(rc)) {}

  template <class T>
  void two(std::string_view name, Table2<T>& t, long long rows, long long cols,
           long long counted) {
    const long long bytes = static_cast<long long>(extent(rows)) *
                            static_cast<long long>(extent(cols)) *
                            static_cast<long long>(sizeof(T));
    check(name, t.allocated, bytes);
    try {
      t.data.assign(extent(rows) * extent(cols), T{});
    } catch (const std::bad_alloc&) {
      Report_Allocation_Failure(rc_, name, rc_.Memory_Total);
    }
    t.rows = extent(rows);
    t.cols = extent(cols);
    t.allocated = true;
    rc_.Memory_Total += counted;
  }

  // One array of the schema: its extents by the dimensions and the run's
  // patterns, its counted bytes from the schema.
  void one(const Schema_Table& t) {
    const model::Engine_Dimensions& d = rc_.Dims;
    const long long np = rc_.Model.NPATT;
    const long long rows = Extent_Of(t.shape.rows, d, np), cols = Extent_Of(t.shape.cols, d, np);
    check(t.name, t.is_allocated(rc_),
          static_cast<long long>(extent(rows)) * static_cast<long long>(extent(cols)) *
              static_cast<long long>(t.element_size));
    try {
      t.allocate(rc_, rows, cols);
    } catch (const std::bad_alloc&) {
      Report_Allocation_Failure(rc_, t.name, rc_.Memory_Total);
    }
    rc_.Memory_Total += t.shape.Counted(d, np);
  }

  // An array still allocated, or more than the machine holds, fails before
  // anything is asked of the allocator.
  void check(std::string_view name, bool allocated, long long bytes) {
    used_ += bytes;
    if (allocated || (limit_ > 0 && used_ > limit_))
      Report_Allocation_Failure(rc_, name, rc_.Memory_Total);
  }

 private:
  Run_Context& rc_;
  long long limit_;
  long long used_ = 0;
};

}  // namespace

void Allocate_Refinement_Arrays(Run_Context& rc) {
  Allocator al(rc);
  for (const Schema_Table& t : Schema_Tables())
    if (t.holder == "work arrays" && t.shape.allocated_with_run) al.one(t);
}

void Allocate_SimAnneal_Arrays(Run_Context& rc) {
  Work_Arrays& a = rc.Arrays;
  const long long MX = rc.Dims.MaxPOINT, Np = rc.Model.NPATT;
  if (a.Y.allocated) {
    a.Y = Table2<float>{};
    rc.Memory_Total -= 4 * MX * Np;
  }
  Allocator al(rc);
  // The new form is not counted.
  al.two("Y_SimAnneal", a.Y, MX, 2, 0);
}

void Deallocate_Refinement_Arrays(Run_Context& rc) { rc.Arrays = Work_Arrays{}; }

void Report_Allocation_Failure(Run_Context& rc, std::string_view name, long long total) {
  std::string first = " => Error allocating ";
  first.append(orbelin::text::Trim_Right(name));
  if (first.size() > 80) first.resize(80);
  Write_Msg(rc, first);
  // The listing of a run that ends here says why it ends.
  if (std::fstream* listing = Channel_Stream(rc, Listing_Channel)) *listing << first << '\n';
  Write_Msg(rc, "    Already allocated memory: " + model::Write_Count(total, 10) + " bytes");
  Write_Msg(rc, "    Deallocation of memory and stop proceeds");
  Deallocate_Refinement_Arrays(rc);
  Stop_Program(rc, 1);
}

}  // namespace engine::run
