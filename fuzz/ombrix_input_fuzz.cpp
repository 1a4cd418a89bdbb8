// The Fourier input file and the reflection file of the Fourier-map program
// on arbitrary text: the input up to the first zero byte is job.inp, the rest
// data.fou (the seeds name it).  The reading either ends with its message or
// leaves a job within its capacities; a small enough grid is then made into
// a map.
// Links: fourier_ombrix
#include "fuzz/ombrix_fuzz.h"

#include <cstring>

#include "fourier/ombrix/command_line.h"
#include "fourier/ombrix/density.h"
#include "fourier/ombrix/input_file.h"
#include "fourier/ombrix/reflection_file.h"
#include "fourier/transform/transform_3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  const char* zero = static_cast<const char*>(std::memchr(text, 0, size));
  const size_t input_size = zero ? static_cast<size_t>(zero - text) : size;
  ombrix_fuzz::write("job.inp", text, input_size);
  ombrix_fuzz::write("data.fou", zero ? zero + 1 : text, zero ? size - input_size - 1 : 0);
  using namespace fourier::ombrix;
  ombrix_fuzz::In_Scratch here;
  ombrix_fuzz::Run r;
  Ombrix_Run& run = r.run;
  Init_Fourier_Job(run);
  const std::vector<std::string> args{ombrix_fuzz::scratch_folder() + "job.inp"};
  Get_Command_Line(run, args);
  Open_Run_Files(run);
  ombrix_fuzz::check(!run.error, "the input file opens");
  Read_Input_Control_File(run);
  if (!run.error) Read_Reflections_And_Atoms(run);
  const Fourier_Job& job = run.job;
  ombrix_fuzz::check(job.atoms.Count <= Max_Atoms && job.atoms.Count == static_cast<int>(job.atoms.Atoms.size()),
                     "atoms");
  ombrix_fuzz::check(run.refl.n_refl <= Max_Reflections, "reflections");
  if (run.error || job.use_mem) return 0;
  long long points = 1;
  for (int n : job.grid) {
    ombrix_fuzz::check(fourier::transform::Pow2_Exponent(n) != 0, "grid of powers of two");
    points *= n;
  }
  if (points <= 32768) {
    Density_By_FFT(run);
    ombrix_fuzz::check(run.rho.v.size() == static_cast<std::size_t>(points), "map size");
  }
  return 0;
}
