// The integrated-intensity reader on arbitrary files: the first byte
// chooses a propagation vector, unit weights and the pattern's Int switch.
// A reading either stops with its message or leaves its rows in the top of
// the arrays with finite sums.
// Links: engine_data engine_control engine_run orbelin
#include "data_fuzz.h"
#include "engine/data/intensity_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 20000) return 0;
  data_fuzz::Job job;
  job.write("fuzz1.int", data + 1, size - 1);
  job.rc.Data_File[0] = "fuzz";
  job.phase("P 21/c", 5.0f, 7.0f);
  auto& m = job.rc.Model;
  auto& pp = m.phase_pattern(1, 1);
  pp.Irf = 4;
  pp.Rmub = 1.0f;
  pp.Jtyp = data[0] % 3 - 1;
  m.pattern(1).Iwg = (data[0] & 4) != 0 ? 1 : 0;
  m.pattern(1).Int = (data[0] & 8) != 0;
  if ((data[0] & 16) != 0) {
    m.phase(1).Nvk = 1;
    m.phase(1).Vectors.resize(1);
    m.phase(1).Vectors[0].K = {0.5f, 0.0f, 0.0f};
  }
  if (!job.run([&] { engine::data::Read_Intensity_File(job.rc, 1, 1); })) return 0;
  data_fuzz::check(pp.Nrefl_Int >= 1 && pp.Nrefl_Int <= job.rc.Dims.MaxREFLX, "rows");
  const auto& st = pp.Int_Stats;
  data_fuzz::check(st.Nobserv >= 0 && st.Nobserv <= pp.Nrefl_Int, "observed count");
  data_fuzz::check(!std::isnan(st.SumF2w) && !std::isnan(st.MeanVariance), "sums");
  return 0;
}
