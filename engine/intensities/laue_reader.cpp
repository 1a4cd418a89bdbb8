/*
 * Reads the reflection files of one Laue pattern into the shared reflection arrays and leaves the
 * phase's row count and intensity statistics in its phase-pattern record. Read_Laue_Data builds a
 * reader for one phase, which passes each file line through parse and store; store gives a row its
 * slot and code and adds an observed row to the running sums. statistics then goes over the stored
 * slots again for the sums of |F| and turns the summed variances into a mean, so it must follow
 * the reading, and report prints the result. Unreadable rows end the run.
 */
#include "engine/intensities/laue_reader.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/reflection_setup.h"
#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"
#include "engine/run/free_form.h"
#include "engine/run/messages.h"
#include "orbelin/reflections/reflection_conditions.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/text_files.h"

namespace engine::intensities {

namespace {

using orbelin::text::Write_F;
using orbelin::text::Write_I;

// Without an open listing channel the stream is null and the line is dropped silently.
void put(run::Run_Context& rc, const std::string& line) {
  if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << line << '\n';
}

// Does not return, so parse can use a row's values after its checks without testing for failure
// again.
[[noreturn]] void fail(run::Run_Context& rc, const std::string& text, const std::string& box) {
  run::Write_Msg(rc, text);
  run::Stop_Warning_Box(rc, box, 1);
  run::Stop_Program(rc, 1);
}

// One row of a Laue file: h, k, l (and the vector number), then its reals.
struct Laue_Row {
  std::array<int, 4> ihkl{};
  // In file order: v[0] F2, v[1] sigma, v[3] d, v[5] beta, v[6] lambda, v[9] the phase code. v[9]
  // stays 0 unless the pattern is multiphase.
  std::array<float, 10> v{};
};

// Both name lists serve the error texts and are indexed by column, so their order must stay that
// of ihkl and v.
constexpr const char* int_names[] = {"h", "k", "l", "ivk"};
constexpr const char* real_names[] = {"F2",   "sigma(F2)", "first auxiliary value", "d",
                                      "second auxiliary value", "beta", "lambda",
                                      "third auxiliary value", "fourth auxiliary value",
                                      "phase code"};

// The reading of the Laue files of phase p in pattern n: the rows of every
// file into the reflection slots after those of the earlier phases, their
// codes and the statistics of the observed ones, and the report.
struct Laue_Reader {
  run::Run_Context& rc;
  run::Work_Arrays& A;
  const int p;
  const model::Pattern_Record& pat;
  const model::Phase_Record& ph;
  model::Phase_Pattern_Record& pp;
  const std::size_t N;
  // Bound to pp.Int_Stats, so the sums go straight into the phase-pattern record. Members are
  // initialised in declaration order, so this one must stay after pp.
  model::Intensity_Statistics& st;
  // earlier counts the rows stored for phases 1 to p - 1 of this pattern, earlier_gen their
  // Reflection_Count; count is the number of rows this reader has stored.
  int earlier = 0, earlier_gen = 0, count = 0, capacity = 0;
  long long not_kept = 0;
  float dmin = 0.0f;
  bool vectors = false, multiphase = false, nuclear = false, magnetic_group = false;

  Laue_Reader(run::Run_Context& rc_, int n, int p_)
      : rc(rc_), A(rc_.Arrays), p(p_), pat(rc_.Model.pattern(n)), ph(rc_.Model.phase(p_)),
        pp(rc_.Model.phase_pattern(p_, n)), N(static_cast<std::size_t>(n)), st(pp.Int_Stats) {
    const model::PCR_Model& m = rc.Model;
    // Cleared first because store and statistics only add to these sums; without it a repeated
    // set-up would add to the old totals.
    st = model::Intensity_Statistics{};
    for (int q = 1; q < p; ++q) {
      earlier += m.phase_pattern(q, n).Nrefl_Int;
      earlier_gen += m.phase_pattern(q, n).Reflection_Count;
    }
    dmin = pp.Dlim;
    vectors = ph.Nvk != 0;
    multiphase = pat.Multiphase;
    const int jbt = ph.Jbt;
    nuclear = jbt == model::jbt::Nuclear || jbt == model::jbt::Rigid_Body || jbt == model::jbt::Nuclear_Magnetic;
    magnetic_group = ph.MagMat != 0 ||
                     ((std::abs(jbt) == model::jbt::Nuclear_Magnetic || std::abs(jbt) == model::jbt::Modulated) && ph.Symbol.find("Mag") != std::string::npos);
    // Room left once the earlier phases' observed rows and Reflection_Count are taken off. It can
    // be zero or negative, and then store keeps no row at all.
    capacity = std::min<int>(rc.Dims.MaxREFLX, static_cast<int>(A.IREFS.rows)) - earlier_gen - earlier;
  }

  // The threshold is inclusive: with Rmub = 3 and sigma = 2 an F2 of 6.0 counts and 5.9 does not.
  // store and statistics must share this test, or SumF and SumF2 would cover different rows.
  bool observed(float F2, float sigma, int icod) const { return F2 >= pp.Rmub * sigma && icod != 0; }

  static std::string where(const std::string& name, int number, const std::string& what) {
    return " => Error reading the Laue file " + name + ", line " + std::to_string(number) + ": " + what;
  }

  // Every row of file j of the pattern, up to its end row (0 0 0).
  void read_file(std::size_t j) {
    const std::string& name = pat.Intensity_Files[j];
    orbelin::text::Text_Input in(run::Run_Path(rc, name));
    if (!in) fail(rc, " => The Laue reflection file cannot be opened: " + name, " Laue file not found ");
    run::Write_Msg(rc, " => Reading Laue intensities from file " + name);
    std::string line;
    orbelin::text::Read_Text_Line(in, line);  // the title
    for (int number = 2; orbelin::text::Read_Text_Line(in, line); ++number) {
      const std::size_t at = line.find_first_not_of(" \t");
      if (at == std::string::npos) continue;
      if (line[at] == '!' || line[at] == '#') continue;
      Laue_Row row;
      if (!parse(name, number, line, row)) break;
      store(j, name, number, row);
    }
  }

  // The integers and reals of a row; false for the end row.
  bool parse(const std::string& name, int number, const std::string& line, Laue_Row& row) const {
    // Text beyond the first 200 characters of a line is ignored.
    const std::vector<std::string> items = run::Free_Form_Items(line.substr(0, 200));
    std::array<int, 4>& ihkl = row.ihkl;
    // The vector number is a column of its own only when the phase has propagation vectors;
    // otherwise ihkl[3] stays 0 and every real moves one item to the left.
    const int nint = vectors ? 4 : 3;
    for (int i = 0; i < nint; ++i)
      if (static_cast<int>(items.size()) <= i || !run::Read_Free_Form(items[static_cast<std::size_t>(i)], ihkl[static_cast<std::size_t>(i)]))
        fail(rc, where(name, number, std::string("no integer ") + int_names[i]), " Error in a Laue reflection file ");
    // Tested before the reals, so the end row needs none. With vectors the vector number must be 0
    // as well: 0 0 0 1 is an ordinary row.
    if (ihkl[0] == 0 && ihkl[1] == 0 && ihkl[2] == 0 && ihkl[3] == 0) return false;
    const int nreal = 9 + (multiphase ? 1 : 0);
    for (int i = 0; i < nreal; ++i) {
      const std::size_t k = static_cast<std::size_t>(nint + i);
      if (items.size() <= k || !run::Read_Free_Form(items[k], row.v[static_cast<std::size_t>(i)]))
        fail(rc, where(name, number, std::string("no ") + real_names[i]), " Error in a Laue reflection file ");
    }
    // Checked here because store packs h, k and l into a Reflection_Code.
    for (int i = 0; i < 3; ++i)
      if (ihkl[static_cast<std::size_t>(i)] < -128 || ihkl[static_cast<std::size_t>(i)] > 127)
        fail(rc, where(name, number, std::string(int_names[i]) + " = " + std::to_string(ihkl[static_cast<std::size_t>(i)]) +
                       " is outside -128..127"),
             " Error in a Laue reflection file ");
    return true;
  }

  // A row beyond dmin into its slot: its code (0 excluded, -1 forbidden by
  // a nuclear group but kept for a magnetic one, the twin domain of its
  // file), its values, and the sums of an observed row.
  void store(std::size_t j, const std::string& name, int number, const Laue_Row& row) {
    const std::array<int, 4>& ihkl = row.ihkl;
    const std::array<float, 10>& v = row.v;
    const float F2 = v[0], d = v[3], beta = v[5], lambda = v[6];
    // A missing or negligible sigma becomes 2.0, which also keeps the division by sigma in
    // add_observed finite.
    float sigma = v[1] < 1.0e-8f ? 2.0f : v[1];
    if (d < dmin) return;
    // Past the room of MaxREFLX the rows are counted, not kept: the set-up's
    // last check stops the run naming the rows the files need.
    if (count >= capacity) {
      // The message is written for the first such row only; the counter goes on for
      // Note_Rows_Not_Kept.
      if (not_kept++ == 0) put(rc, " -> Too many reflections!!! More than :" + Write_I(rc.Dims.MaxREFLX, 8));
      return;
    }
    ++count;
    // Slots run downwards from MaxREFLX. With MaxREFLX = 1000 and earlier = 200 the first row goes
    // to 800 and the second to 799; statistics walks the same slots.
    const auto r = static_cast<std::size_t>(rc.Dims.MaxREFLX - earlier - count + 1);
    A.IREFS(r, N) = run::Reflection_Code{p, 1, ihkl[0], ihkl[1], ihkl[2]}.Encode();
    A.FOBS(r, N) = F2;
    A.SIGM(r, N) = sigma;
    A.IHKL(r, N) = ihkl[3];
    if (multiphase) A.Code_ph(r, N) = static_cast<char>(static_cast<int>(v[9]));
    const std::string hkl = Write_I(ihkl[0], 4) + Write_I(ihkl[1], 4) + Write_I(ihkl[2], 4);
    const std::string said = " -> Reflection: (" + hkl + ") with intensity:" + Write_F(F2, 12, 2) + "(" +
                             Write_F(sigma, 12, 2) + ")  of set " + Write_I(static_cast<long long>(j + 1), 2);
    // An excluded row (code 0) keeps its slot and is still counted in count; it is only left out
    // of the statistics.
    int icod = 1;
    if (nuclear && orbelin::reflections::Is_Hkl_Absent({ihkl[0], ihkl[1], ihkl[2]}, ph.Spg)) {
      if (magnetic_group) {
        icod = -1;
      } else {
        icod = 0;
        put(rc, said + " is forbidden (excluded)");
      }
    }
    // Comes after the group test and overrides it, so a forbidden row kept for a magnetic group
    // (-1) also becomes 0 outside the wavelength limits.
    if (lambda < pat.Lambda_min || lambda > pat.Lambda_max) {
      icod = 0;
      put(rc, said + " is excluded");
      put(rc, "    because it is outside then considered wavelength range. Observed Lambda =" +
                  Write_F(lambda, 8, 5));
    }
    // A twinned phase: each file of the pattern holds the observations of
    // one domain, in the order of the list.
    if (ph.N_Domains > 0 && icod != 0) {
      const int domain = static_cast<int>(j + 1);
      if (domain > ph.N_Domains)
        fail(rc, where(name, number, "the file is domain " + std::to_string(domain) + " of a phase with " +
                                         std::to_string(ph.N_Domains) + " twin domains"),
             " Error in a Laue reflection file ");
      // The magnitude becomes the domain and the sign keeps the forbidden mark: in the second file
      // 1 becomes 2 and -1 becomes -2.
      icod *= domain;
    }
    A.ICOD(r, N) = icod;
    A.IWW(r, N) = static_cast<int>(j + 1);
    // The Spacing column holds 1/(2d), which is sin(theta)/lambda, not d; d itself goes to HALFL.
    // For d = 2 it is 0.25.
    A.REFS(r, model::Refs_Column::Spacing, N) = 0.5f / d;
    A.HALFG(r, N) = v[2];
    A.HALFL(r, N) = d;
    A.ALFI(r, N) = v[4];
    A.BETI(r, N) = beta;
    A.REFS(r, model::Refs_Column::Alpha, N) = lambda;
    // Equals 1/sin^2(theta), since Bragg's law gives sin(theta) = lambda/(2d). For d = 2 and
    // lambda = 1 the sine is 0.25 and the factor 16.
    A.REFS(r, model::Refs_Column::Factor, N) = 4.0f * (d / lambda) * (d / lambda);
    A.SL_I(r, N) = v[7];
    A.DL_I(r, N) = v[8];
    if (observed(F2, sigma, icod)) add_observed(F2, sigma, ihkl[3]);
  }

  void add_observed(float F2, float sigma, int ivk) {
    const float w2 = (F2 / sigma) * (F2 / sigma);
    st.SumF2 += F2;
    st.SumF2w += w2;
    // Vector number 0 marks a main reflection, any other a satellite; a phase without vectors has
    // main reflections only.
    if (ivk == 0) {
      ++st.Nobserv_Main;
      st.SumF2_Main += F2;
      st.SumF2w_Main += w2;
    } else {
      ++st.Nobserv_Sat;
      st.SumF2_Sat += F2;
      st.SumF2w_Sat += w2;
    }
    ++st.Nobserv;
    // Holds the plain sum of variances until statistics divides it by Nobserv.
    st.MeanVariance += sigma * sigma;
  }

  // The sums of |F| of the observed rows, the mean variance and the
  // weights' normalisation.
  void statistics() {
    for (int i = 0; i < count; ++i) {
      const auto r = static_cast<std::size_t>(rc.Dims.MaxREFLX - earlier - i);
      const float F2 = A.FOBS(r, N);
      if (!observed(F2, A.SIGM(r, N), A.ICOD(r, N))) continue;
      // A negative F2 can pass the observed test when Rmub is negative; it then adds 0 instead of
      // a NaN.
      const float f = std::sqrt(std::max(0.0f, F2));
      st.SumF += f;
      (A.IHKL(r, N) == 0 ? st.SumF_Main : st.SumF_Sat) += f;
    }
    // Must come before the normalisation below, which needs the mean and not the sum: sigmas 1 and
    // 3 sum to 10 and give 5. With no observed row the value stays 0 and both steps are skipped.
    if (st.Nobserv > 0) st.MeanVariance /= static_cast<float>(st.Nobserv);
    if (pat.Iwg == model::iwg::Maximum_Likelihood && st.MeanVariance > 0.0f) {
      st.SumF2w /= st.MeanVariance;
      if (vectors) {
        st.SumF2w_Main /= st.MeanVariance;
        st.SumF2w_Sat /= st.MeanVariance;
      }
    }
  }

  void report(int total) {
    put(rc, " -> Reflections included only when F2>" + Write_F(pp.Rmub, 4, 1) + "* sF2");
    // The total includes the rows of earlier phases, while Nobserv and the sums are those of this
    // phase alone.
    put(rc, " -> Nobserv (I>n*sigma): " + Write_I(st.Nobserv, 6) + " -> Total Number of reflections: " +
                Write_I(total, 10));
    put(rc, " -> SumF:" + Write_F(st.SumF, 12, 1) + " SumF2:" + Write_F(st.SumF2, 12, 1) + " SumF2w:" +
                Write_F(st.SumF2w, 12, 1));
    put(rc, "");
    put(rc, " => Weighting Scheme:");
    if (pat.Iwg == model::iwg::Maximum_Likelihood) {
      put(rc, " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
      put(rc, "    Mean Variance for unit Weighting:" + Write_F(st.MeanVariance, 12, 1));
    } else if (pat.Iwg == model::iwg::Unit) {
      put(rc, " => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
    } else {
      put(rc, " => Conventional weight: w(H)=1.0/Variance(GobsH)");
    }
  }
};

}  // namespace

void Read_Laue_Data(run::Run_Context& rc, int n, int p) {
  Laue_Reader reader(rc, n, p);
  put(rc, "");
  put(rc, " => Reading Laue (or monochromatic) raw intensity data:");
  if (reader.dmin > 0.001f)
    put(rc, " => Only reflections with d > dmin: " + Write_F(reader.dmin, 7, 4) + " Angstroms are considered");
  Laue_Read_State& state = rc.State<Laue_Read_State>();
  const auto N = static_cast<std::size_t>(n);
  // The files are read once per pattern, by the first phase to get here. A later call stores
  // nothing, so its count is 0 and total is just the earlier phases' rows.
  if (!state.Read[N - 1])
    for (std::size_t j = 0; j < rc.Model.pattern(n).Intensity_Files.size(); ++j) reader.read_file(j);
  const int total = reader.earlier + reader.count;
  data::Note_Rows_Not_Kept(rc, n, p, reader.not_kept);
  // Rows that were found but had no room must not be reported as a format error, hence the test of
  // not_kept.
  if (total < 1 && reader.not_kept == 0) {
    run::Write_Msg(rc, " No reflection read: Probably the format given in the INT file is wrong");
    run::Stop_Warning_Box(rc, " Zero reflections!! ", 1);
    run::Stop_Program(rc, 1);
  }
  state.Read[N - 1] = true;
  reader.pp.Nrefl_Int = reader.count;
  reader.statistics();
  reader.report(total);
}

}  // namespace engine::intensities
