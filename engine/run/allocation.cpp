#include "engine/run/allocation.h"

#include <new>
#include <unistd.h>

#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "orbelin/text/string_utilities.h"

namespace engine::run {

const std::string_view Work_Array_Names[53] = {
    "NAMPAR", "ILI",   "NUMPAR", "JPOUT", "IANA",  "SHF",  "VLIM1", "VLIM2",    "VL_Ch",
    "DERIV",  "VX",    "DVX",    "VALX",  "SVALX", "RJAC", "TANN",  "TANN2",    "HSS",
    "DERSTO", "SOLUC", "SPEC_REF", "IREFS", "extraSXinfo", "WGHT", "MLT", "ICOD", "IHKL",
    "Code_ph", "FF",   "FHASEN", "HALFL", "HALFG", "GAM",  "GGI",   "CCI",      "ALFI",
    "BETI",   "SL_I",  "DL_I",   "ASFA",  "BSFA",  "FOBS", "SIGM",  "CORR",     "REFS",
    "Mhv",    "TXV",   "Y",      "VAR",   "YC",    "BK",   "KR",    "IWW"};

namespace {

long long physical_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return -1;
  return static_cast<long long>(pages) * size;
}

std::size_t extent(long long n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// Allocates the arrays of one call in order; the first failure ends the
// program with the array's name and the memory counted so far.
class Allocator {
 public:
  explicit Allocator(Run_Context& rc)
      : rc_(rc), limit_(rc.Memory_Limit > 0 ? rc.Memory_Limit : physical_memory()) {}

  template <class T>
  void one(std::string_view name, Table1<T>& t, long long n, long long counted, int lower = 1,
           const T& value = T{}) {
    check(name, t.allocated, static_cast<long long>(extent(n)) * static_cast<long long>(sizeof(T)));
    try {
      t.data.assign(extent(n), value);
    } catch (const std::bad_alloc&) {
      Report_Allocation_Failure(rc_, name, rc_.Memory_Total);
    }
    t.allocated = true;
    t.lower = lower;
    rc_.Memory_Total += counted;
  }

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
  Work_Arrays& a = rc.Arrays;
  const long long MP = rc.Dims.MaxPARAM, MO = rc.Dims.MaxOVERL, MR = rc.Dims.MaxREFLX,
                  MX = rc.Dims.MaxPOINT;
  const long long Np = rc.Model.NPATT;
  Allocator al(rc);
  al.one("NAMPAR", a.NAMPAR, MP, 20 * MP);
  al.one("ILI", a.ILI, MP, 4 * MP);
  al.one("NUMPAR", a.NUMPAR, MP, 4 * MP);
  al.one("JPOUT", a.JPOUT, MP, 4 * MP);
  al.one("IANA", a.IANA, MP, 4 * MP);
  al.one("SHF", a.SHF, MP, 4 * MP);
  al.one("VLIM1", a.VLIM1, MP, 4 * MP);
  al.one("VLIM2", a.VLIM2, MP, 4 * MP);
  al.one("VL_Ch", a.VL_Ch, MP, MP);
  al.one("DERIV", a.DERIV, MP, 4 * MP);
  al.one("VX", a.VX, MP, 4 * MP);
  al.one("DVX", a.DVX, MP, 4 * MP);
  al.one("VALX", a.VALX, MP + 1, 4 * MP, 0);
  al.one("SVALX", a.SVALX, MP + 1, 4 * MP, 0);
  al.two("RJAC", a.RJAC, MP, MP, 4 * MP * MP);
  al.one("TANN", a.TANN, MO, 4 * MO);
  al.one("TANN2", a.TANN2, MO, 4 * MO);
  al.one("HSS", a.HSS, MO, 4 * MO);
  al.two("DERSTO", a.DERSTO, MO, MP, 4 * MO * MP);
  al.two("SOLUC", a.SOLUC, MP, NSOL, 40 * MP);
  al.two("SPEC_REF", a.SPEC_REF, MR, Np, MR * Np);
  al.two("IREFS", a.IREFS, MR, Np, 4 * MR * Np);
  al.two("extraSXinfo", a.extraSXinfo, MR, Np, 60 * MR * Np);
  al.one("WGHT", a.WGHT, Np, 25 * Np);
  al.two("MLT", a.MLT, MR, Np, 4 * MR * Np);
  al.two("ICOD", a.ICOD, MR, Np, 4 * MR * Np);
  al.two("IHKL", a.IHKL, MR, Np, 4 * MR * Np);
  al.two("Code_ph", a.Code_ph, MR, NPATT_Max, 80 * MR);
  Table2<float>* reflection_reals[16] = {&a.FF,  &a.FHASEN, &a.HALFL, &a.HALFG, &a.GAM,  &a.GGI,
                                         &a.CCI, &a.ALFI,   &a.BETI,  &a.SL_I,  &a.DL_I, &a.ASFA,
                                         &a.BSFA, &a.FOBS,  &a.SIGM,  &a.CORR};
  for (int i = 0; i < 16; ++i)
    al.two(Work_Array_Names[28 + i], *reflection_reals[i], MR, Np, 4 * MR * Np);
  {
    const long long n = static_cast<long long>(extent(MR)) * 6 * static_cast<long long>(extent(Np));
    al.check("REFS", a.REFS_allocated, n * 4);
    try {
      a.REFS_data.assign(static_cast<std::size_t>(n), 0.0f);
    } catch (const std::bad_alloc&) {
      Report_Allocation_Failure(rc, "REFS", rc.Memory_Total);
    }
    a.refs_rows = extent(MR);
    a.REFS_allocated = true;
    rc.Memory_Total += 24 * MR * Np;
  }
  al.two("Mhv", a.Mhv, 3, MR, 12 * MR);
  // The data readers write row NPTS + 1 of TXV, so it has one row more.
  al.two("TXV", a.TXV, MX + 1, Np, 4 * MX * Np);
  al.two("Y", a.Y, MX, Np, 4 * MX * Np);
  const long long var_cols = Np > 2 ? Np : 2;
  al.two("VAR", a.VAR, MX, var_cols, 4 * MX * var_cols);
  al.two("YC", a.YC, MX, Np, 4 * MX * Np);
  al.two("BK", a.BK, MX, Np, 4 * MX * Np);
  al.two("KR", a.KR, MX, Np, 4 * MX * Np);
  al.two("IWW", a.IWW, MX, Np, 4 * MX * Np);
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
  Write_Msg(rc, "    Already allocated memory: " + Write_Count(total, 10) + " bytes");
  Write_Msg(rc, "    Deallocation of memory and stop proceeds");
  Deallocate_Refinement_Arrays(rc);
  Stop_Program(rc, 1);
}

}  // namespace engine::run
