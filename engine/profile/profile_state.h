#pragma once
// The per-job state of the pattern calculation: rc.State<Profile_State>().
//
// A reflection calculator runs once per reflection and cycle and leaves in
// the reflection's ring-buffer slot (reflection r in slot r mod MaxOVERL)
// what the per-point sums need beyond the reflection arrays: tan(theta),
// tan(2 theta), the root of the strain term, the node table of the
// axial-divergence quadrature, and its derivative entries.
//
// A derivative entry is the derivative of the reflection's corrected
// intensity I times that of one quantity Q of the peak, I dQ/dp, filed under
// the kind of Q (Chain_Class).  The sum multiplies it by the reflection's
// multiplier at the point and by d ln(A Omega)/dQ, one factor per kind and
// point, so a parameter that acts through several quantities (the strain
// through both widths, the cell through the position and the widths) has
// one entry for each and no search is made per point.  Intensity entries
// (scale, structure, corrections) carry dI/dp with the factor 1; only the
// parameters that a reflection depends on have entries.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/run/run_context.h"
#include "orbelin/math/axial_asymmetry.h"
#include "orbelin/math/tof_shapes.h"

namespace engine::profile {

// The constant-wavelength calculator pairs.
enum class Pair : std::uint8_t { general, simple, pseudo_voigt };

enum class Chain_Class : std::uint8_t {
  intensity,  // dI/dp: factor 1
  hg2,        // squared Gaussian width (code 11: the left width; time of flight: the variance)
  hr2,        // code 11: squared right width
  hl,         // code 7 (and time of flight): Lorentzian width
  eta,        // the mixing (code 6: the exponent m; code 11: the left mixing)
  eta_r,      // code 11: the right mixing
  pos,        // the displaced position P (zero and displacement terms)
  pos_t,      // the stored position 2theta, which P follows through SySin and SyCos
  sl, dl,     // codes 7 and 12: S_L and D_L of the axial divergence
  asy_a,      // Asy1, Asy3: entries of dA, factor Fa / A
  asy_b,      // Asy2, Asy4: factor Fb / A
  trip_x, trip_y, trip_d,  // code 4: the side weights and the shift
  alpha, beta,  // time of flight: rise and decay constants of the moderator pulse
  kappa,        // time of flight, code 13: the switch constant of the pulse
  count
};
inline constexpr std::size_t Chain_Class_Count = static_cast<std::size_t>(Chain_Class::count);

struct Chain_Entry {
  int j = 0;  // DERIV index - 1
  Chain_Class kind = Chain_Class::intensity;
  double value = 0.0;  // a single-precision number, held in double for the sums
};

// The classes the entries use, one bit each.
inline std::uint32_t Entry_Classes(const std::vector<Chain_Entry>& entries) {
  std::uint32_t m = 0;
  for (const Chain_Entry& e : entries) m |= 1u << static_cast<unsigned>(e.kind);
  return m;
}

// Adds M phi[kind] value of each entry to its place of the point's row:
// M phi once for each class of `classes` (Entry_Classes of the entries),
// then one product and one sum an entry, rounded as (M phi) value is: the
// same numbers as the product formed entry by entry.
inline void Add_Chain_Entries(std::vector<double>& row, const std::vector<Chain_Entry>& entries, double M,
                              const std::array<float, Chain_Class_Count>& phi, std::uint32_t classes) {
  std::array<double, Chain_Class_Count> f;
  for (std::uint32_t m = classes; m != 0; m &= m - 1) {
    const auto c = static_cast<std::size_t>(std::countr_zero(m));
    f[c] = M * static_cast<double>(phi[c]);
  }
  double* const r = row.data();
  for (const Chain_Entry& e : entries) r[e.j] += f[static_cast<std::size_t>(e.kind)] * e.value;
}

// What the sum keeps of a reflection for the points of one pass.
struct Sum_Cache {
  bool ready = false, valid = false;
  int phase = 0, code = 0;
  float t = 0.0f, H = 0.0f, inv_H = 0.0f, Hr = 0.0f, Pr = 0.0f, dP_dt = 1.0f;
  float eta_l = 0.0f, eta_r = 0.0f, n4 = 0.0f, xi = 0.0f;
  float HG = 0.0f, HL = 0.0f, dh_dhg = 0.0f, dh_dhl = 0.0f, de_dhg = 0.0f, de_dhl = 0.0f;
  float SL = 0.0f, DL = 0.0f, tan_t = 0.0f, tan_2t = 0.0f;
  float trip_x = 0.0f, trip_y = 0.0f, trip_d = 0.0f;
  float factor = 0.0f;  // scale times the intensity factor
  bool asym_on = false, any_asy = false, use_nodes = false;
  bool asy_refined = false;  // an Asy1..Asy4 of the reflection's phase is refined
  bool sum_diff = false;  // the axial ratios taken as (S_L - D_L)/2, (S_L + D_L)/2
  std::array<float, 4> asy{};
  std::array<float, 7> pvii{};
  // Time of flight and energy: d-spacing, rise and decay, kappa, the
  // wavelength of code 13 (d times the bank's 2 sin(theta)).
  float d = 0.0f, alpha = 0.0f, beta = 0.0f, kappa = 0.0f, lambda = 0.0f;
  bool lorentz = false;
  // Time of flight: a Lorentzian width of the reflection is refined while
  // the width is at most 0.001 (pure Gaussian): the sums then form the
  // derivative of the shape at zero width, which exists.
  bool lorentz_from_zero = false;
  std::uint32_t classes = 0;  // Entry_Classes of the slot's entries
  // Time of flight, codes 9 and 10: the back-to-back shape's constants of
  // the reflection.
  orbelin::math::detail::Btb_Reflection btb;
  // Energy, code 7: the pseudo-Voigt's terms for the points of its window.
  orbelin::math::detail::PV_Value_Terms pv{};
};

// What a pass without derivatives needs of a symmetric pseudo-Voigt
// reflection (codes 7 and 12 without axial divergence or asymmetry) at each
// point, kept in a table beside the ring of slots (a point's reflections
// read their terms one after the other): the displaced position, the
// squared window (Wdt^2 H^2), the scale times the intensity factor, the
// shape's terms, and F^2 times the corrections in double precision (the
// product of two floats is exact there, so the sum is the same as with the
// two factors taken one after the other).
struct Value_Terms {
  // Key(r, p) of the reflection whose terms these are; 0: none (the
  // general evaluation).
  std::uint64_t key = 0;
  static std::uint64_t Key(int r, int p) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p)) << 32) | static_cast<std::uint32_t>(r);
  }
  float Pr = 0.0f, window2 = 0.0f, factor = 0.0f;
  orbelin::math::detail::PV_Value_Terms shape{};
  double amplitude = 0.0;
};

// What the last pass with derivatives of a constant-wavelength pattern
// evaluated at each of its points: for each point with reflections (not
// excluded), the multiplier M of the sums (the shape times the asymmetry
// factor, the scale and the intensity factor) of each of the point's
// reflections KR.First .. KR.Last in turn, 0 where one does not reach the
// point.  The cycle's results share the observed profile among the
// reflections by these numbers, so that a cycle evaluates each profile
// once.  The rows lie in blocks of whole rows, so that a large pattern
// needs no single allocation of all its rows: a pattern keeps its rows
// whatever their number, unless the memory for them cannot be had.  Then
// the pass keeps instead what it formed for each reflection (its Sum_Cache,
// one record a reflection), from which the results evaluate the profiles
// again to the same numbers: not from the parameters that the cycle's
// shifts moved meanwhile, which a reflection whose slot a later one took
// would otherwise be formed from.
struct Kept_Profile {
  static constexpr unsigned Block_Shift = 20;  // blocks of 2^20 numbers (4 MB)
  bool valid = false;
  bool refused = false;  // the rows could not be kept (said once a run)
  // Point i's row: count[i] numbers from place start[i] of the blocks
  // (block start[i] >> shift, at start[i] & (2^shift - 1)), i = 1 .. points().
  std::vector<std::size_t> start;
  std::vector<int> count;
  unsigned shift = Block_Shift;  // 2^shift numbers a block, at least the longest row
  std::vector<std::vector<float>> blocks;
  // The pass's records by reflection (not ready: none), valid while the
  // rows are not kept.
  bool records_valid = false;
  std::vector<Sum_Cache> records;
  int points() const { return count.size() < 2 ? 0 : static_cast<int>(count.size()) - 1; }
  int length(int i) const { return count[static_cast<std::size_t>(i)]; }
  // Point i's row; nullptr for a point without one.
  float* row(int i) {
    const std::size_t s = start[static_cast<std::size_t>(i)];
    return length(i) == 0 ? nullptr : blocks[s >> shift].data() + (s & ((std::size_t{1} << shift) - 1));
  }
  const float* row(int i) const {
    const std::size_t s = start[static_cast<std::size_t>(i)];
    return length(i) == 0 ? nullptr : blocks[s >> shift].data() + (s & ((std::size_t{1} << shift) - 1));
  }
  // The bytes the blocks hold.
  std::size_t bytes() const {
    std::size_t n = 0;
    for (const std::vector<float>& b : blocks) n += b.size();
    return n * sizeof(float);
  }
};

// One row of the ring buffer.
struct Reflection_Slot {
  int reflection = 0;  // the reflection held (0: none)
  int pattern = 0;     // its pattern: reflection numbers repeat from pattern to pattern
  int code = 0;        // the profile code its quantities were formed for
  float tan_t = 0.0f, tan_2t = 0.0f, hss = 0.0f;
  bool asym = false;  // the asymmetry correction applies (position not above AsyLim)
  std::vector<Chain_Entry> entries;
  orbelin::math::Axial_Asym_Nodes nodes;
  Sum_Cache cache;
  bool holds(int r, int p) const { return reflection == r && pattern == p; }
};

// The interpolated-background cursor of a pattern.
struct Background_Cursor {
  int J = 1;
  int last_point = 0;
};

// The structure factor of a reflection of a doublet, kept for its twin at
// the other wavelength: F^2 depends on the indices and sin(theta)/lambda
// only, so the second line of the pair takes it, its stored parts and its
// derivatives from the first.
struct Twin_Structure_Factor {
  float F2 = 0.0f, A = 0.0f, B = 0.0f, phase = 0.0f;
  std::size_t first = 0, count = 0;  // its derivatives in Twin_Cache::derivatives
};

// The doublet twins of one pattern pass, keyed by the reflection code with
// the wavelength left out and the satellite index.  Active only within a
// pass: outside one the parameters may have moved since.
struct Twin_Cache {
  bool active = false;
  std::unordered_map<long long, Twin_Structure_Factor> entries;
  std::vector<std::pair<int, float>> derivatives;  // (parameter, dF^2/dp) in DERIV's numbering
  void clear() {
    entries.clear();
    derivatives.clear();
  }
};

// A width of a reflection that came out negative and was fixed (a Gaussian
// variance or square of the Gaussian FWHM to 1e-10 in HALFG, a Lorentzian
// width to 1e-10): the terms it is the sum of, named, with their values.
struct Width_Term {
  std::string name;
  float value = 0.0f;
};

// The widths fixed in one pattern's pass, of one kind: how many
// reflections, where, and the most negative one with its terms and the
// parameters of the negative terms (each with its phase and instrumental
// parts).
struct Width_Fix {
  int count = 0;
  float first = 0.0f, last = 0.0f;  // lowest and highest position of the reflections fixed
  float lowest = 0.0f, position = 0.0f, d = 0.0f;
  int phase = 0;
  std::vector<Width_Term> terms, parameters;
};

struct Width_Fixes {
  Width_Fix gauss, lorentz;
  long long reflections = 0;  // reflections calculated in the pass
};

struct Profile_State {
  int n = 0;  // refined parameters of the current pass
  // The widths fixed in the last pass of each pattern.
  std::vector<Width_Fixes> width_fixes;
  Width_Fixes& fixes(int p) {
    if (static_cast<int>(width_fixes.size()) < p) width_fixes.resize(static_cast<std::size_t>(p));
    return width_fixes[static_cast<std::size_t>(p - 1)];
  }
  Twin_Cache twins;
  std::vector<Reflection_Slot> slots;
  Reflection_Slot& slot(int r) {
    return slots[static_cast<std::size_t>(r % static_cast<int>(slots.size()))];
  }
  // The value terms of each slot, beside the slots so that a point's
  // reflections read them one after the other; formed with the slot's
  // cache, cleared with it.
  std::vector<Value_Terms> values;
  Value_Terms& value_terms(int r) {
    return values[static_cast<std::size_t>(r % static_cast<int>(values.size()))];
  }
  std::vector<Background_Cursor> cursors;  // per pattern
  Background_Cursor& cursor(int p) {
    if (static_cast<int>(cursors.size()) < p) cursors.resize(static_cast<std::size_t>(p));
    return cursors[static_cast<std::size_t>(p - 1)];
  }
  // The node table of a reflection evaluated outside its slot.
  orbelin::math::Axial_Asym_Nodes scratch_nodes;
  // The quantities of a reflection evaluated while its slot holds another
  // one (after a pass, once a later reflection took the slot): formed again
  // at every evaluation into scratch_cache, or, while a Scratch_Memo is
  // open, formed once into a record of the memo and kept there until the
  // memo closes or a later reflection takes that record.  The memo is a
  // ring of as many records as the ring of slots (reflection r in record
  // r mod its size), sized once when it opens: the writers read the
  // reflections in order, reflection by reflection or point by point (a
  // point's reflections lie within MaxOVERL of each other), so a record is
  // taken over only once its reflection is done with, and the memo needs
  // no memory in proportion to the reflections.
  Sum_Cache scratch_cache;
  struct Scratch_Records {
    int open = 0;     // Scratch_Memo scopes open
    int pattern = 0;  // the pattern the records belong to
    std::vector<Sum_Cache> caches;  // the ring of records
    std::vector<int> held;          // the reflection each record holds (0: none)
  } memo;
  // The record for reflection r of pattern p outside its slot (the pass's,
  // while its records are in use); fresh: it is to be formed.
  Sum_Cache& scratch(int p, int r, bool& fresh);
  // The record the last evaluation of reflection r of pattern p used: its
  // slot's, its kept record, or the scratch record.
  const Sum_Cache& evaluated(int p, int r);
  // The point's derivative row in double precision.
  std::vector<double> point_deriv;
  // A pass without derivatives: each point's first and last reflection, the
  // lowest first reflection from each point on, and the points' sums.
  std::vector<int> pass_first, pass_last, pass_later_first;
  std::vector<double> pass_y;
  // Counters: node tables filled (the axial-divergence geometry is set up
  // once per reflection and cycle), reflections calculated, nodes evaluated.
  long long geometry_fills = 0;
  long long reflections_calculated = 0;
  long long node_evaluations = 0;  // pseudo-Voigts summed over quadrature nodes
  bool setup_checked = false;
  // The kept profile of each pattern (pattern p at p - 1), and the one that
  // the pass in progress fills (none outside a pass that keeps one).
  std::vector<Kept_Profile> kept;
  Kept_Profile& kept_profile(int p) {
    if (static_cast<int>(kept.size()) < p) kept.resize(static_cast<std::size_t>(p));
    return kept[static_cast<std::size_t>(p - 1)];
  }
  Kept_Profile* keeping = nullptr;
  // The records that the evaluations of reflections outside their slots
  // take while a Pass_Records_Scope is open (none: formed again).
  Kept_Profile* records_in_use = nullptr;
  int records_pattern = 0;
  // The record of reflection r of pattern p that an evaluation takes, or
  // nullptr.
  Sum_Cache* pass_record(int p, int r) const {
    if (records_in_use == nullptr || p != records_pattern || r < 0) return nullptr;
    const auto R = static_cast<std::size_t>(r);
    if (R >= records_in_use->records.size() || !records_in_use->records[R].ready) return nullptr;
    return &records_in_use->records[R];
  }
  // The bytes all patterns' kept rows may take; below 0, the memory that
  // the work arrays leave of their limit (run::Work_Memory_Limit).  Rows
  // past it are not kept: the results evaluate the profiles again, with the
  // same numbers.  The numbers a block holds when the rows are kept (the
  // power of two at or above it and the longest row).
  long long kept_memory = -1;
  std::size_t kept_block = std::size_t{1} << Kept_Profile::Block_Shift;
  // The entries of the index of points by reflection that the results use
  // at a time when the rows are not kept: the reflections are taken in runs
  // whose points fit it.
  std::size_t row_share_index = std::size_t{1} << 18;
};

Profile_State& Profile(run::Run_Context& rc);

// Lets go of the profile values and the records that the passes of the
// cycles kept for their results (Kept_Profile): the end of the run reads
// none of them, and their memory is then the end of the run's.
void Release_Kept_Profiles(run::Run_Context& rc);

// Records a width of value v < 0 of reflection at `position` (d-spacing d,
// phase) in f; `terms` forms the terms and parameters, called only for the
// most negative width of the pass.
template <class Terms>
void Note_Width_Fix(Width_Fix& f, float v, int phase, float position, float d, Terms&& terms) {
  f.first = f.count == 0 ? position : std::min(f.first, position);
  f.last = f.count == 0 ? position : std::max(f.last, position);
  if (f.count++ == 0 || v < f.lowest) {
    f.lowest = v;
    f.position = position;
    f.d = d;
    f.phase = phase;
    f.terms.clear();
    f.parameters.clear();
    terms(f.terms, f.parameters);
  }
}

// Adds the parameter `name` to `out` when its value, the sum of its phase
// part and its instrumental part (from the resolution file), is negative.
void Add_Width_Parameter(std::vector<Width_Term>& out, const std::string& name, float phase_part,
                         float instrument_part = 0.0f);
// Adds the term to `out` when it is not zero.
inline void Add_Width_Term(std::vector<Width_Term>& out, const char* name, float value) {
  if (value != 0.0f) out.push_back({name, value});
}

// The listing's report of the widths fixed in the last pass of pattern p,
// one line of each kind and the lines of its most negative width: said once
// per pattern and cycle (the cycle calls it after the pass).
void Report_Width_Fixes(run::Run_Context& rc, int p);

// Sizes the ring buffer for MaxOVERL reflections and the derivative row for
// n parameters; the slots are marked empty.
void Prepare_Profile_State(run::Run_Context& rc, int n);

// While one is alive, a reflection evaluated outside its slot (the writers
// that share a pattern's intensity among its reflections after the last
// pass, Reflection_Profile_At) forms its quantities once, not at every
// point: the same numbers, as long as the model and the reflections do not
// change meanwhile.  Scopes nest; the records go with the last.  The first
// allocates the ring of records (MaxOVERL of them).
class Scratch_Memo {
 public:
  explicit Scratch_Memo(run::Run_Context& rc);
  ~Scratch_Memo();
  Scratch_Memo(const Scratch_Memo&) = delete;
  Scratch_Memo& operator=(const Scratch_Memo&) = delete;

 private:
  Profile_State& st_;
};

// While one is alive, a reflection of pattern p evaluated outside its slot
// (Reflection_Profile_At, Reflection_Profile_Row) takes the quantities that
// the last pass with derivatives of p formed for it, when that pass kept
// its records (its profile values not kept): the numbers of the pass, as
// its kept values would have given them.  Without records it changes
// nothing.
class Pass_Records_Scope {
 public:
  Pass_Records_Scope(run::Run_Context& rc, int p);
  ~Pass_Records_Scope();
  Pass_Records_Scope(const Pass_Records_Scope&) = delete;
  Pass_Records_Scope& operator=(const Pass_Records_Scope&) = delete;

 private:
  Profile_State& st_;
  Kept_Profile* was_;
  int was_pattern_;
};

}  // namespace engine::profile
