/*
 * Reads the reflections of one phase for one pattern from a text file and sets each up in the
 * slots of that pattern, one slot per wavelength. The reader first derives the limits of the
 * pattern, then loads the whole file into memory and walks through it with a single line index:
 * title, header, propagation vectors, reflections. Each stage leaves the index where the next
 * begins, so their order is fixed. Malformed input stops the run with the file, line and field. If
 * the slots run out, the room is raised and the reflection lines are entered again from the same
 * start, after which the list is sorted.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine/data/data_messages.h"
#include "engine/data/pattern_data.h"
#include "engine/data/reflection_lists.h"
#include "engine/data/reflection_setup.h"
#include "engine/data/reflection_sort.h"
#include "engine/physics/widths.h"
#include "engine/model/flag_codes.h"
#include "engine/run/free_form.h"
#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "engine/run/run_files.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::data {

using orbelin::Vec3F;
using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;
using model::Pattern_Record;
using model::Phase_Pattern_Record;
using model::Phase_Record;

namespace {

// Takes the whole file at once, so the stream can be closed early and the reflection lines can be
// read a second time by moving an index back.
std::vector<std::string> stream_lines(std::istream& in) {
  std::vector<std::string> lines;
  std::string l;
  while (orbelin::text::Read_Text_Line(in, l)) {
    lines.push_back(l);
  }
  return lines;
}

// Used for the reflection lines only; the title, header and propagation-vector lines are taken by
// position, so a comment among them would be read as data.
bool blank_or_comment(std::string_view l) {
  const std::string a = orbelin::text::Adjust_Left(l);
  return a.empty() || a[0] == '!' || a[0] == '#';
}

// The reflections of one phase read from its reflection file, each set up
// in its slots (one per wavelength).
struct Reflection_File_Reader {
  run::Run_Context& rc;
  const int p, capacity, j;
  // The model must be declared before the three references below, because members are initialised
  // in declaration order and those are looked up through it.
  model::PCR_Model& m;
  const Pattern_Record& pat;
  Phase_Pattern_Record& pp;
  Phase_Record& ph;
  static constexpr float pi = 3.14159265f;
  // The limits.
  float smax = 0.0f, xmin = 0.0f, xmax = 0.0f, D0 = 0.0f;
  // The file.
  std::vector<std::string> lines;
  std::string file, header;
  std::size_t at = 0;  // index of the next line

  Reflection_File_Reader(run::Run_Context& rc_, int p_, int capacity_, int j_)
      : rc(rc_), p(p_), capacity(capacity_), j(j_), m(rc_.Model), pat(m.pattern(p_)),
        pp(m.phase_pattern(j_, p_)), ph(m.phase(j_)) {}

  // The index has already moved past the line last read, so it equals that line's number counted
  // from 1.
  int line_no() const { return static_cast<int>(at); }
  [[noreturn]] void fail(std::string_view box, std::string_view field, std::string_view text) const {
    Stop_Run(rc, box, Place_Text(file, line_no(), field, text));
  }
  // At the end of the file the argument keeps its old content and the index stays put.
  bool next(std::string& l) {
    if (at >= lines.size()) return false;
    l = lines[at++];
    return true;
  }

  // The range of the pattern the reflections are kept in.
  void limits() {
    const float L1 = pat.Lambda1, L2 = pat.Lambda2, du = pp.Dlim;
    const float V = ph.Cell.Volume;
    // With at least two points the nominal step gives way to the mean spacing of the data: 5001
    // points from 10 to 110 give 100 / 5000 = 0.02.
    float step = pat.Step;
    if (pat.NPTS >= 2)
      step = (rc.Arrays.TXV(static_cast<std::size_t>(pat.NPTS), static_cast<std::size_t>(p)) -
              rc.Arrays.TXV(1, static_cast<std::size_t>(p))) /
             static_cast<float>(pat.NPTS - 1);
    const float dtt1 = pat.Eff_Dtt1;
    switch (pat.Uni) {
      case model::uni::Two_Theta: {
        // Half of the 2Theta limit, in radians: 120 degrees gives 60 degrees, or 1.0472.
        const float thmax = pat.Thmax * pi / 360.0f;
        float ext = 0.0f;
        // Outside profile matching the range is extended, so that reflections centred just past
        // the last point can still contribute their tails.
        if (std::abs(ph.Jbt) != model::jbt::Profile_Matching) {
          const float t = std::tan(thmax);
          // The width without the size term.
          const float H = std::sqrt(std::fabs(physics::Caglioti_H2(pp.value(model::Phase_Slot::U), pp.value(model::Phase_Slot::V),
                                                                   pp.value(model::Phase_Slot::W), 0.0f, t, 1.0f)));
          // The extension is Wdt widths, at most 10 degrees in 2Theta, turned into radians of
          // theta: the maximum is 0.0873.
          ext = std::min(pat.Wdt * H, 10.0f) * pi / 360.0f;
        }
        // The cap is 89.5 degrees, which keeps the extended angle below a right angle.
        const float thp = std::min(thmax + ext, 1.5620697f);
        smax = std::sin(thp) / L1;
        xmin = pat.Thmin;
        xmax = thp * 360.0f / pi;
        D0 = V * 0.8772982f * step / (L1 * L1 * L1);
        // The user's smallest d becomes a limit on sin(theta)/lambda through 1/(2d): d = 1.25
        // gives 0.4. It can only lower smax.
        if (du > 0.001f && 0.5f / du <= smax) smax = 0.5f / du;
        // A shorter second wavelength reaches larger sin(theta)/lambda at the same angle, so the
        // limit grows by the ratio: 1.6 and 1.5 give a factor of 1.067.
        if (L2 > 0.0f && L2 < L1) smax *= L1 / L2;
        break;
      }
      case model::uni::Time_Of_Flight: {
        // The d-spacing at the start of the pattern, less a margin that grows with it, so that
        // peaks just before the first point are kept. With Thmin 5500 and dtt1 10000, g is 0.55,
        // dmin0 0.47, xmin 4700 and smax 1.064.
        const float g = pat.Thmin / dtt1;
        float dmin0 = g < 0.5f ? g - 0.05f : g < 0.6f ? g - 0.08f : g < 0.7f ? g - 0.1f : g - 0.15f;
        // The floor keeps the division below away from zero or negative values when the pattern
        // starts at a very small d.
        dmin0 = std::max(dmin0, 0.1f);
        if (du > 0.001f && dmin0 <= du) dmin0 = du;
        smax = 0.5f / dmin0;
        xmin = dtt1 * dmin0;
        xmax = pat.Thmax;
        D0 = 4.0f * pi * V * step / dtt1;
        break;
      }
      case model::uni::Energy:
        // Energy goes as dtt1 / d, so the highest energy sets the smallest d and with it smax =
        // 1/(2d).
        smax = pat.Thmax / (2.0f * dtt1);
        xmin = pat.Thmin;
        xmax = pat.Thmax;
        D0 = 4.0f * pi * V * step / dtt1;
        break;
      case model::uni::Q:
        // Q is 4 pi times sin(theta)/lambda; D0 keeps its zero for this kind and for 1/d.
        smax = pat.Thmax / (4.0f * pi);
        xmin = pat.Thmin;
        xmax = pat.Thmax;
        break;
      case model::uni::Inverse_D:
        smax = pat.Thmax / 2.0f;
        xmin = pat.Thmin;
        xmax = pat.Thmax;
        break;
      default:
        break;
    }
    if (du > 0.001f) {
      Listing_Line(rc, " => Reading of reflections limited by user to d > " + Write_F(du, 10, 5) +
                           " Angtroms");
      if (pat.Uni == model::uni::Two_Theta) {
        // The limit on d in the units of the pattern, by Bragg's law: L1 = 1.5 and d = 1.0 give 2
        // * asin(0.75) = 97.2 degrees.
        xmax = std::min(xmax, 2.0f * orbelin::math::Asin_Deg(L1 / (2.0f * du)));
        Listing_Line(rc, "                                2Theta(max) = " + Write_F(xmax, 10, 4) +
                             " degrees ");
      } else if (pat.Uni == model::uni::Time_Of_Flight) {
        xmin = std::max(xmin, du * dtt1);
        Listing_Line(rc, "                                T.O.F.(min) = " + Write_F(xmin, 12, 3) +
                             " micro-seconds ");
      } else if (pat.Uni == model::uni::Energy) {
        xmax = std::min(xmax, dtt1 / du);
        Listing_Line(
            rc, "                                Energy(max) = " + Write_F(xmax, 10, 4) + " KeV ");
      }
    }
  }

  // The phase's named file, or the run's file of the phase.
  void open() {
    Listing_Line(rc, " => Given Laue symmetry " + orbelin::text::Write_A(ph.Spg.Laue_Class, 5) +
                         " Indices are read from file");
    // The list is indexed by pattern. A pattern past its end gets an empty name, which selects the
    // run's own file, as an empty entry does.
    const std::string named =
        p <= static_cast<int>(ph.Reflection_Files.size())
            ? std::string(Trim_Right(ph.Reflection_Files[static_cast<std::size_t>(p - 1)]))
            : std::string();
    file = named;
    if (!named.empty()) {
      orbelin::text::Text_Input in(run::Run_Path(rc, named));
      if (!in.is_open()) Stop_Run(rc, " => Error opening the file " + named);
      Listing_Line(rc, " => Reflections file name: " + named);
      lines = stream_lines(in);
    } else {
      run::Open_Run_File(rc, 6, p, j);
      if (rc.Engine_Error.flag) {
        const int irf = pp.Irf;
        Stop_Run(rc, rc.Engine_Error.message,
                 " => Phase " + std::to_string(j) + " reads its reflections for pattern " + std::to_string(p) +
                     " from a file (Irf " + std::to_string(irf) +
                     "; a profile-matching run writes Irf 2): Irf 0 on the phase's line regenerates the "
                     "reflections from the cell and the space group");
      }
      file = rc.Run_File_Name;
      // Without a stream the list of lines stays empty, and the reading of the title then stops
      // the run.
      std::fstream* in = run::Channel_Stream(rc, run::Reflection_Channel);
      if (in != nullptr) lines = stream_lines(*in);
      run::Close_Channel(rc, run::Reflection_Channel);
    }
  }

  // The title and header lines (with the ATZ the header may give).
  void title_and_header() {
    std::string l;
    if (!next(l)) fail(" Error reading the reflection file: no title line ", "title", "end of file");
    if (!next(header))
      fail(" Error reading the reflection file: no header line ", "header", "end of file");
    // One leading comment line is skipped and the line after it becomes the header; a second one
    // would be taken as it stands.
    if (!header.empty() && header[0] == '!' && !next(header))
      fail(" Error reading the reflection file: no header line ", "header", "end of file");
    // The 4 steps over the label itself. If no number follows, the phase keeps the ATZ it had.
    if (const std::size_t k = header.find("ATZ:"); k != std::string::npos) {
      const std::vector<std::string> items =
          run::Free_Form_Items(std::string_view(header).substr(k + 4));
      float atz;
      if (!items.empty() && run::Read_Free_Form(items.front(), atz)) ph.ATZ = atz;
    }
  }

  // The count of propagation vectors and the vectors, checked against the
  // phase's (a magnetic file has a line before and after them).
  void propagation_vectors() {
    // Without propagation vectors the file has no such block, and the next line is already a
    // reflection.
    if (ph.Nvk == 0) return;
    const int irf = std::abs(pp.Irf);
    const bool magnetic = irf == model::irf::Reflection_List && (std::abs(ph.Jbt) == model::jbt::Magnetic || std::abs(ph.Jbt) == model::jbt::Nuclear_Magnetic);
    std::string l;
    if (!next(l))
      fail(" Error reading the reflection file: no count of k-vectors ", "k-vectors",
           "end of file");
    int nk = 0;
    // A fixed field, columns 32 to 34. A line of 31 characters or fewer leaves it empty and gives
    // -1, as does text that is not an integer.
    const std::string field = l.size() > 31 ? l.substr(31, 3) : std::string();
    long long v = 0;
    if (field.empty() || !orbelin::text::Read_I(field, v))
      nk = -1;
    else
      nk = static_cast<int>(v);
    if (nk != ph.Nvk) {
      run::Write_Msg(rc, " => Header: " + header);
      Stop_Run(rc, " Wrong number of k-vectors!! ",
               Place_Text(file, line_no(), "number of k-vectors (columns 32-34)", field));
    }
    if (magnetic && !next(l))
      fail(" Error reading the reflection file ", "line before the k-vectors", "end of file");
    for (int i = 0; i < ph.Nvk; ++i) {
      if (!next(l))
        fail(" Error reading the k-vectors!! ", "k-vector " + std::to_string(i + 1), "end of file");
      const std::vector<std::string> items = run::Free_Form_Items(l);
      int label = 0;
      float k3[3];
      if (items.size() < 4 || !run::Read_Free_Form(items[0], label) ||
          !run::Read_Free_Form(items[1], k3[0]) || !run::Read_Free_Form(items[2], k3[1]) ||
          !run::Read_Free_Form(items[3], k3[2]))
        fail(" Error reading the k-vectors!! ", "k-vector " + std::to_string(i + 1), l);
      // A difference of 1e-4 or more in a component only brings a warning: the phase's own vector
      // is used, and the one in the file is dropped.
      if (i < static_cast<int>(ph.Vectors.size())) {
        const Vec3F& kk = ph.Vectors[static_cast<std::size_t>(i)].K;
        if (std::fabs(kk[0] - k3[0]) >= 1.0e-4f || std::fabs(kk[1] - k3[1]) >= 1.0e-4f ||
            std::fabs(kk[2] - k3[2]) >= 1.0e-4f)
          run::Write_Msg_Num(rc, " Warning! difference between read and supplied K-vectors:", label,
                             0.0f, 1);
      }
    }
    if (magnetic && !next(l))
      fail(" Error reading the reflection file ", "line after the k-vectors", "end of file");
  }

  // The reflection lines, each within smax set up for each wavelength; the
  // count of the phase.  No room for all of them: the room raised to the
  // rows they need, and the lines entered again.
  void reflections() {
    int counter = 0;
    // The phases of a pattern share one run of slots in phase order. With 120 and 80 reflections
    // in the first two, the third starts at counter 200 and fills slot 201 first. The earlier
    // counts must therefore be final.
    for (int k = 1; k < j; ++k) counter += m.phase_pattern(k, p).Reflection_Count;
    const int start = counter;
    const std::size_t first_line = at;
    long long beyond = enter_lines(capacity, counter);
    // The first pass has counted what did not fit, so the room can be raised once to the total.
    // The second pass restores both the line index and the counter and overwrites the slots
    // already filled.
    if (beyond > 0 && Raise_Reflection_Room(rc, Rows_To_Hold(counter + beyond, last_rows))) {
      at = first_line;
      counter = start;
      beyond = enter_lines(rc.Dims.MaxREFLX, counter);
    }
    // Only the reflections kept are counted here; those without room are reported separately.
    pp.Reflection_Count = counter - start;
    Note_Rows_Not_Kept(rc, p, j, beyond);
    Note_Last_Reflection_Rows(rc, p, j, last_rows);
    Listing_Line(rc, " => The Number of Reflections read for phase " + Write_I(j, 2) +
                         " and pattern# " + Write_I(p, 2) +
                         " is: " + Write_I(pp.Reflection_Count, 6));
  }

  int last_rows = 0;  // the rows the last reflection took (or would take)

  // The lines from the current one on, in `room` slots from slot counter + 1;
  // the count of those there was no room for.
  long long enter_lines(int room, int& counter) {
    const std::vector<Vec3F> kv = Vectors_In_Memory(ph);
    const bool with_k = ph.Nvk != 0;
    const int irf = std::abs(pp.Irf);
    long long beyond = 0;
    const float L1 = pat.Lambda1, L2 = pat.Lambda2;
    // A second wavelength that is zero or equal to the first adds no slots of its own.
    const int nw = (std::fabs(L2) < 0.001f || std::fabs(L2 - L1) < 1.0e-6f) ? 1 : 2;
    // The real values after the integers: two (A and B) for structure factors, one for intensities
    // or when Sol is 1, otherwise none. The list type is tested first, so it decides over Sol.
    const int nreal = irf == model::irf::Structure_Factor_List ? 2 : (irf == model::irf::Intensity_List || ph.Sol == 1) ? 1 : 0;
    const char* names[] = {"h", "k", "l", "ivk", "multiplicity"};
    std::string l;
    while (next(l)) {
      if (blank_or_comment(l)) continue;
      const std::vector<std::string> items = run::Free_Form_Items(l);
      const std::size_t nint = with_k ? 5 : 4;
      int iv[5] = {0, 0, 0, 0, 0};
      for (std::size_t i = 0; i < nint; ++i) {
        // Without propagation vectors the fourth integer is the multiplicity, so index 3 is mapped
        // to the last name.
        const char* name = names[with_k ? i : (i < 3 ? i : 4)];
        if (i >= items.size()) fail(" Error reading the reflection file ", name, "missing");
        if (!run::Read_Free_Form(items[i], iv[i]))
          fail(" Error reading the reflection file ", name, items[i]);
      }
      float rv[2] = {0.0f, 0.0f};
      for (int i = 0; i < nreal; ++i) {
        const std::size_t at_item = nint + static_cast<std::size_t>(i);
        const std::string field = irf == model::irf::Structure_Factor_List ? (i == 0 ? "A" : "B") : irf == model::irf::Intensity_List ? "F" : "x";
        if (at_item >= items.size()) fail(" Error reading the reflection file ", field, "missing");
        if (!run::Read_Free_Form(items[at_item], rv[i]))
          fail(" Error reading the reflection file ", field, items[at_item]);
      }
      const int h = iv[0], k = iv[1], ll = iv[2];
      const int ivk = with_k ? iv[3] : 0;
      const int mult = with_k ? iv[4] : iv[3];
      Vec3F H{static_cast<float>(h), static_cast<float>(k), static_cast<float>(ll)};
      // ivk counts from 1, and 0 marks a reflection without a vector. The vector shifts H only: (1
      // 0 0) with (0 0 0.5) gives (1 0 0.5), while the request keeps the integer indices.
      if (ivk != 0) {
        if (ivk < 1 || ivk > static_cast<int>(kv.size()))
          fail(" Error reading the reflection file ", "ivk", std::to_string(ivk));
        const Vec3F& kk = kv[static_cast<std::size_t>(ivk - 1)];
        H = Vec3F{H[0] + kk[0], H[1] + kk[1], H[2] + kk[2]};
      }
      const float s = orbelin::reflections::Hkl_Sin_Theta_Lambda(H, ph.Cell);
      // Reflections past the limit are dropped before the room is looked at, so they do not count
      // as missing room either.
      if (s > smax) continue;
      // Past the room of MaxREFLX the reflections are counted, not kept: the
      // set-up stops once every phase is counted, naming what the input needs.
      const bool no_room = counter > room - 2;
      const long long before = counter + beyond;
      for (int w = 1; w <= nw; ++w) {
        Reflection_Request req;
        req.p = p;
        req.j = j;
        req.H = H;
        req.hkl = {h, k, ll};
        req.ivk = ivk;
        req.mult = mult;
        req.s = s;
        req.w = w;
        req.xmin = xmin;
        req.xmax = xmax;
        req.D0 = D0;
        req.special = {h, k, ll, ivk};
        req.file_values = true;
        if (irf == model::irf::Structure_Factor_List) {
          req.A = rv[0];
          req.B = rv[1];
        } else if (irf == model::irf::Intensity_List) {
          req.F = rv[0];
        } else if (ph.Sol == 1) {
          req.x = rv[0];
        }
        if (!no_room)
          Setup_Reflection_Quantities(rc, req, counter);
        else if (Reflection_Takes_Slot(rc, req, counter))
          ++beyond;
      }
      // A reflection that took no slot leaves last_rows as it was, so it describes the last one
      // that did.
      if (counter + beyond > before) last_rows = static_cast<int>(counter + beyond - before);
    }
    return beyond;
  }
};

}  // namespace

// The limits come first because the reflection lines are tested against smax and carry xmin, xmax
// and D0 in their requests. Sorting needs the final count of the phase, and the phase is marked as
// read only after both have finished.
void Generate_Reflections(run::Run_Context& rc, int p, int capacity, int j) {
  Reflection_File_Reader f(rc, p, capacity, j);
  f.limits();
  f.open();
  f.title_and_header();
  f.propagation_vectors();
  f.reflections();
  Sort_Reflections(rc, p, rc.Dims.MaxREFLX, j);  // the room as the reading left it
  rc.Model.phase_pattern(j, p).Reflections_Read = true;
}

}  // namespace engine::data
