/*
 * Reports how well an integrated-intensity pattern fits: the agreement factors go to the messages
 * and listings, and in the final pass the reflections go to the listing, the bad-reflection list,
 * the Fourier file and the profile list. Write_Integrated_Fit_Listing is the entry; it has the
 * factors computed and, for mode 1, passes the rows they produced to a Listing object, which
 * formats them. The passes share Listing_State: mode 0 stores the largest deviation and mode 1
 * derives its bad-reflection limit from it, so a mode 0 pass has to come first. The members of an
 * overlap group stand directly before the row that closes it.
 */
#include "engine/intensities/fit_listing.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <string>

#include "engine/intensities/merge_files.h"
#include "engine/intensities/simulation.h"
#include "engine/run/boxes.h"
#include "engine/run/listing_fields.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace engine::intensities {

namespace {

using orbelin::text::Write_F;
using orbelin::text::Write_I;

// Degrees per radian, for the phases of the Fourier file.
constexpr float kDegrees = 57.29578f;

// Headings of the twelve numbers that magnetic() writes, six for the structure factor and six for
// the interaction vector, each 12 characters wide. A change of the widths there has to be made
// here too.
const char* const kMagneticHeads =
    "    RMsFx       IMsFx       RMsFy       IMsFy       RMsFz       IMsFz"
    "         RMiVx       IMiVx       RMiVy       IMiVy       RMiVz       IMiVz";

// The context of one phase's final listing, built once and used for its rows in turn. It keeps
// references into the run and its model, so it must not outlive them.
struct Listing {
  run::Run_Context& rc;
  int n, p;
  const model::PCR_Model& m;
  run::Work_Arrays& A;
  const model::Phase_Record& ph;
  const model::Phase_Pattern_Record& pp;
  const model::Pattern_Record& pat;
  std::size_t N;
  int ipow;
  // A Laue pattern is never treated as flipping ratios, whatever its Itypdata; the methods below
  // rely on the two being exclusive.
  bool laue, flipping;
  // May be null when the listing channel has no stream, so each use is guarded.
  std::fstream* out;
  run::Output_File bad, flip_list;
  float bad_limit;

  // Members are initialised in the order they are declared, not the order written here: pp has to
  // stand before ipow, pat before laue and laue before flipping. The bad-reflection limit is 0.6
  // of the stored maximum, so a maximum of 5 sigma gives a limit of 3.
  Listing(run::Run_Context& rc_, int n_, int p_)
      : rc(rc_), n(n_), p(p_), m(rc_.Model), A(rc_.Arrays), ph(m.phase(p_)), pp(m.phase_pattern(p_, n_)),
        pat(m.pattern(n_)), N(static_cast<std::size_t>(n_)), ipow(std::abs(pp.iPow)), laue(pat.Uni == model::uni::Laue),
        flipping(pp.Itypdata == 2 && !laue),
        out(run::Channel_Stream(rc_, run::Listing_Channel)),
        bad_limit(0.6f * rc_.State<Listing_State>().Max_Delta_Sigma) {}

  run::Reflection_Code code(int row) const { return run::Reflection_Code::Decode(A.IREFS(static_cast<std::size_t>(row), N)); }
  // 0 for a fundamental reflection, otherwise the 1-based number of its propagation vector, as H()
  // uses it.
  int ivk(int row) const { return A.IHKL(static_cast<std::size_t>(row), N); }
  float s_of(int row) const { return A.REFS(static_cast<std::size_t>(row), model::Refs_Column::Spacing, N); }
  // The Alpha column is read as the wavelength; the callers ask for it in the Laue layouts, where
  // it stands under Lambda.
  float lambda_of(int row) const { return A.REFS(static_cast<std::size_t>(row), model::Refs_Column::Alpha, N); }

  // Four fields of 4 characters, 16 in all, which the blank margin of the group line in
  // reflection() counts on.
  std::string indices(int row) const {
    const run::Reflection_Code c = code(row);
    return Write_I(c.h, 4) + Write_I(c.k, 4) + Write_I(c.l, 4) + Write_I(ivk(row), 4);
  }

  std::string text(int row) const {
    const auto R = static_cast<std::size_t>(row);
    // The table of additional information may be smaller than the reflection list, so a row or
    // pattern outside it gives blanks. With the two leading blanks, at most 58 characters of the
    // text are kept.
    std::string t = R <= A.extraSXinfo.rows && N <= A.extraSXinfo.cols ? orbelin::text::Trim_Right_String(A.extraSXinfo(R, N)) : "";
    return ("  " + t).substr(0, 60);
  }

  // The reflection vector (propagation vector added).
  std::array<float, 3> H(int row) const {
    const run::Reflection_Code c = code(row);
    std::array<float, 3> h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
    const int v = ivk(row);
    // A vector number of 0 or beyond the phase's vectors adds nothing, so H is then the plain h k
    // l.
    if (v > 0 && v <= static_cast<int>(ph.Vectors.size()))
      for (std::size_t j = 0; j < 3; ++j) h[j] += ph.Vectors[static_cast<std::size_t>(v - 1)].K[j];
    return h;
  }

  // The magnetic structure factor and its interaction vector, 2X before
  // each group of six.
  std::string magnetic(int row) const {
    std::array<std::complex<float>, 3> M{};
    const auto R = static_cast<std::size_t>(row);
    // Without magnetic values for this row M stays zero, and the twelve columns are still written,
    // as zeros, which keeps the line's layout.
    if (R <= A.Mhv.cols && A.Mhv.rows >= 3)
      for (std::size_t i = 0; i < 3; ++i) M[i] = A.Mhv(i + 1, R);
    const std::array<std::complex<float>, 3> V = Interaction_Vector(ph.Cell, M, H(row));
    std::string r = "  ";
    for (const auto& x : M) r += Write_F(x.real(), 12, 5) + Write_F(x.imag(), 12, 5);
    r += "  ";
    for (const auto& x : V) r += Write_F(x.real(), 12, 5) + Write_F(x.imag(), 12, 5);
    return r;
  }

  // Both results are five characters long, so the columns after the flag stay in place.
  const char* flag(const Listed_Reflection& L) const { return L.excluded ? " Excl" : "     "; }

  // Writes the headings that fit the data type, and for flipping ratios also opens flip_list. It
  // has to run before the first reflection() call, which writes to that file only if it is open.
  void header() {
    if (flipping) {
      const char* title = " => Flipping Ratios (I+/I-):\n";
      const char* heads = "  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)      Mag(A)      Mag(B)";
      if (out)
        *out << title << "   h   k   l ivk   cod" << heads << "   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)\n";
      // This stands outside the test of the listing stream, so the separate list is made even when
      // there is no listing.
      if (pat.Hkl == 2) {
        const std::string name = rc.Code + ".hkl";
        flip_list = run::Output_File(rc, name, run::Output_Form{}.said(" => The flipping-ratio list cannot be written: " + name).told_by(run::Reflection_File_Test()));
        if (flip_list.is_open()) *flip_list << title << "   h   k   l   cod" << heads << '\n';
      }
      return;
    }
    if (!out) return;
    if (laue) {
      *out << " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2\n"
           << "   h   k   l ivk   cod      Iobs         Ical       Ical(mag)"
           << "     Dif/sig  Flux.Ext.Abs.Eff    Sinthet/lamb     Lambda \n";
      return;
    }
    if (ipow == 2) {
      *out << " => Ical= scale*j*LP*Corr*F2  (C.W.)\n";
    } else if (pp.iPow == -2) {
      *out << " => Ical=  j*F2  (T.O.F.)\n";
    } else {
      *out << " => F2cal= scale*Corr*F2\n";
    }
    // These columns follow the order and widths in member_line() and reflection(). The fifth is
    // the multiplicity here and the refinement code in the other layouts, and iPow -2 names the
    // correction j instead of jLP.
    if (ipow == 2)
      *out << "   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)"
           << (pp.iPow == -2 ? "      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb"
                             : "      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb")
           << kMagneticHeads << '\n';
    else
      *out << "   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)"
           << "     Dif/sig   Extinction(y)      Sinthet/lamb  Lambda/2-Contr" << kMagneticHeads << '\n';
  }

  void open_bad() {
    // In the calculation mode the factors take the calculated intensities as observed, so there
    // are no deviations to list. The file then stays closed and reflection() passes it over.
    if (m.Cry == model::cry::Single_Crystal_Calculation) return;
    const std::string name = rc.Code + "_bad_refl.hkl";
    // A list an earlier run wrote opens with its two heading lines and the
    // control file's line.
    const std::string heading[] = {"  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)",
                                   "  " + std::string(60, '-')};
    // Used both to recognise an earlier list and to write the new one, as the heading lines are.
    // If the two uses differed, the next run would not know the file as its own.
    constexpr const char* control = "  => PCR-file:";
    using orbelin::text::Layout_Literal;
    bad = run::Output_File(rc, name,
                           run::Output_Form{}.told_by(orbelin::text::Line_By_Line_Test(
                               {{Layout_Literal(heading[0])}, {heading[1]}, {std::string(control) + "{*}"}})));
    if (!bad.is_open()) return;
    *bad << heading[0] << '\n'
        << heading[1] << '\n'
        << control << rc.Code << ".pcr\n"
        << (laue ? "  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2\n"
                 : "  => F2cal= scale*Corr*F2\n")
        << (laue ? "   h   k   l ivk   cod       Iobs          Ical       Dif/sig   \n"
                 : "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   \n");
  }

  // The member line: its own calculated value, no observation.
  std::string member_line(const Listed_Reflection& L, bool with_text) const {
    // The runs of blanks take the place of the observed intensity and of Dif/sig, which a group
    // has only once, on the comparison line of its closing reflection.
    const auto R = static_cast<std::size_t>(L.row);
    std::string s = indices(L.row);
    if (laue) {
      s += Write_I(A.ICOD(R, N), 6) + std::string(13, ' ') + Write_F(L.Ical, 13, 4) + Write_F(L.Imag, 14, 4) +
           std::string(14, ' ') + Write_F(A.CORR(R, N), 12, 5) + flag(L) + Write_F(s_of(L.row), 14, 5) +
           Write_F(lambda_of(L.row), 14, 5);
      if (with_text) s += text(L.row);
      return s;
    }
    // This layout adds F^2 and the correction as separate columns and leaves out the exclusion
    // flag, which reflection() puts at the end of the group's comparison line instead.
    if (ipow == 2) {
      s += Write_I(A.MLT(R, N), 6) + std::string(13, ' ') + Write_F(L.Ical, 13, 4) + Write_F(L.Imag, 14, 4) +
           std::string(20, ' ') + Write_F(A.FF(R, N), 14, 4) + Write_F(A.CORR(R, N), 14, 4) +
           Write_F(s_of(L.row), 14, 5) + magnetic(L.row);
    } else {
      s += Write_I(A.ICOD(R, N), 6) + std::string(13, ' ') + Write_F(L.Ical, 13, 4) + Write_F(L.Imag, 14, 4) +
           std::string(14, ' ') + Write_F(A.CORR(R, N), 12, 5) + flag(L) + Write_F(s_of(L.row), 14, 5) +
           Write_F(L.half, 14, 5) + magnetic(L.row);
    }
    // The free text comes last, behind the fixed columns, so its length cannot shift them. The
    // closing line of a powder group is asked for without it.
    if (with_text) s += text(L.row);
    return s;
  }

  // Writes one row in one of three shapes: a flipping ratio on one line, a powder group's own line
  // followed by its comparison, or a single reflection with both on one line. Group members get
  // the member line whatever the data type.
  void reflection(const Listed_Reflection& L) {
    if (flipping && !L.member) {
      const auto R = static_cast<std::size_t>(L.row);
      // The printed deviation uses the stored SIGM, and is 0 where that is 0 to avoid the
      // division. With FOBS 1.25, FF 1.20 and SIGM 0.02 it is 2.5. The bad-reflection test below
      // uses L.delta_sigma instead, which is formed with the sigma of the weights.
      const float dif = A.SIGM(R, N) != 0.0f ? (A.FOBS(R, N) - A.FF(R, N)) / A.SIGM(R, N) : 0.0f;
      std::string values;
      // The order follows the headings in header(): observed and calculated ratio, deviation,
      // nuclear A and B, magnetic A and B, and extinction.
      for (const float x : {L.Iobs, A.FF(R, N), dif, A.GGI(R, N), A.CCI(R, N), A.ASFA(R, N), A.BSFA(R, N), A.CORR(R, N)})
        values += Write_F(x, 12, 4);
      // Shared by the listing and the separate list, which differ only in the vector number that
      // the separate list leaves out.
      const std::string tail = values + flag(L) + Write_F(s_of(L.row), 14, 5) + Write_F(A.GAM(R, N), 14, 5);
      const run::Reflection_Code c = code(L.row);
      if (out) *out << indices(L.row) << Write_I(A.ICOD(R, N), 6) << tail << '\n';
      if (flip_list.is_open())
        *flip_list << Write_I(c.h, 4) << Write_I(c.k, 4) << Write_I(c.l, 4) << Write_I(A.ICOD(R, N), 6) << tail << '\n';
      if (bad.is_open() && std::fabs(L.delta_sigma) > bad_limit)
        *bad << indices(L.row) << Write_I(A.ICOD(R, N), 6) << Write_F(L.Iobs, 13, 4) << Write_F(A.FF(R, N), 13, 4)
            << Write_F(L.delta_sigma, 14, 4) << '\n';
      return;
    }
    if (!out) return;
    if (L.member) {
      *out << member_line(L, true) << '\n';
      return;
    }
    // A Laue pattern with |iPow| 2 does not come here but gets the one-line form below. The margin
    // of 22 blanks is the 16 characters of the indices plus the 6 of the code, which puts Iobs
    // under its heading.
    if ((!laue && ipow >= 1) || (laue && ipow == 1)) {
      // Powder: the reflection's own line, then the group's comparison.
      *out << member_line(L, false) << '\n'
           << std::string(22, ' ') << Write_F(L.Iobs, 13, 4) << Write_F(L.G, 13, 4) << std::string(14, ' ')
           << Write_F(L.delta_sigma, 14, 4) << (ipow == 2 && !laue ? flag(L) : "") << '\n';
      return;
    }
    // L.G, not L.Ical, is compared with the observation; for a reflection that is a group of its
    // own, the group holds nothing else.
    const auto R = static_cast<std::size_t>(L.row);
    *out << indices(L.row) << Write_I(A.ICOD(R, N), 6) << Write_F(L.Iobs, 13, 4) << Write_F(L.G, 13, 4)
         << Write_F(L.Imag, 14, 4) << Write_F(L.delta_sigma, 14, 4) << Write_F(A.CORR(R, N), 12, 5) << flag(L)
         << Write_F(s_of(L.row), 14, 5);
    if (laue)
      *out << Write_F(lambda_of(L.row), 14, 5) << '\n';
    else
      *out << Write_F(L.half, 14, 5) << magnetic(L.row) << '\n';
    // The comparison is strict and takes the size of the deviation. With a limit of 3, reflections
    // at 3.2 and -3.2 are listed and one at exactly 3 is not.
    if (bad.is_open() && std::fabs(L.delta_sigma) > bad_limit)
      *bad << indices(L.row) << Write_I(A.ICOD(R, N), 6) << Write_F(L.Iobs, 13, 4) << Write_F(L.G, 13, 4)
          << Write_F(L.delta_sigma, 14, 4) << '\n';
  }

  // The Fourier lines of the group that row `closing` closes, its members
  // from the group's top row down.
  void fourier(const std::vector<Listed_Reflection>& rows, std::size_t closing) {
    // The stream stays null, and nothing is written, if the pattern asks for no Fourier file or
    // the run is a refinement.
    std::fstream* fou = pat.Fou != 0 && m.Cry != model::cry::Refinement ? run::Channel_Stream(rc, run::Fourier_Channel) : nullptr;
    if (!fou) return;
    const Listed_Reflection& C = rows[closing];
    if (flipping) {
      // One entry per closing reflection: the magnetic structure factor.
      const auto U = static_cast<std::size_t>(C.row);
      // The amplitude is formed from the magnetic A and B parts and serves as both calculated and
      // observed value, since a flipping ratio does not give an observed amplitude of its own
      // here.
      const double a = A.ASFA(U, N), b = A.BSFA(U, N), F = std::sqrt(a * a + b * b);
      fourier_line(*fou, C.row, F, F, A.FHASEN(U, N) * kDegrees, std::abs(pat.Fou) == 5 ? 1.0e-6 : 0.001 * F);
      return;
    }
    // One ratio serves the whole group, which shares the observed intensity among its reflections
    // in proportion to their calculated parts. With Iobs 90 and G 100, r is 0.949, so an FF of 400
    // gives Fc 20 and Fo 18.97. A negative Iobs counts as 0, and a G that is not positive gives r
    // = 1, so that Fo equals Fc.
    const double r = C.G > 0.0 ? std::sqrt(std::max(0.0, static_cast<double>(C.Iobs)) / C.G) : 1.0;
    // Steps back over the members just before the closing row; the closing row of the preceding
    // group, not being a member, ends the search.
    std::size_t first = closing;
    while (first > 0 && rows[first - 1].member) --first;
    for (std::size_t k = first; k <= closing; ++k) {
      const Listed_Reflection& L = rows[k];
      const auto U = static_cast<std::size_t>(L.row);
      // A reflection of code 0 gets no Fourier line, but its part of the group sum stays in r.
      if (A.ICOD(U, N) == 0) continue;
      const double Fc = std::sqrt(std::max(0.0f, A.FF(U, N)));
      const double Fo = Fc * r;
      const double phase = A.FHASEN(U, N) * kDegrees;
      // A thousandth of Fo is the least sigma written. It stands alone when Iobs is not positive
      // or when scale times CORR is 0, since the other estimate divides by both.
      double sF = 0.001 * Fo;
      const double den = static_cast<double>(L.scale) * A.CORR(U, N);
      if (C.Iobs > 0.0f && den != 0.0) sF = std::max(sF, (C.sigma / (2.0 * C.Iobs)) * r / den);
      fourier_line(*fou, L.row, Fc, Fo, phase, sF);
    }
  }

  // One line of the Fourier file in the layout |Fou|.
  void fourier_line(std::fstream& fou, int row, double Fc, double Fo, double phase, double sF) {
    const auto U = static_cast<std::size_t>(row);
    const run::Reflection_Code c = code(row);
    // The Fourier program reads the lines blank-separated; the SHELX layout
    // (Fou 2) and the lines the merge of Fou 5 reads keep their columns.
    switch (std::abs(pat.Fou)) {
      // The order of the values differs between layouts: here the phase stands between Fc and Fo,
      // layout 4 puts Fo first, and layout 2 carries no calculated value at all.
      case 1:
        fou << run::Apart_Formatted("(3i5,4f10.4)", {c.h, c.k, c.l, Fc, phase, Fo, sF}) << '\n';
        break;
      case 2:
        fou << Write_I(c.h, 4) << Write_I(c.k, 4) << Write_I(c.l, 4) << Write_F(Fo, 8, 2) << Write_F(sF, 8, 2) << '\n';
        break;
      case 3:
        fou << run::Apart_Formatted("(3i4,3f10.4,f8.5)", {c.h, c.k, c.l, A.ASFA(U, N), A.BSFA(U, N), Fo, s_of(row)})
            << '\n';
        break;
      case 4:
        fou << run::Apart_Formatted("(3i4,3f12.4)", {c.h, c.k, c.l, Fo, Fc, phase}) << '\n';
        break;
      case 5:
        fou << Write_I(c.h, 4) << Write_I(c.k, 4) << Write_I(c.l, 4) << Write_F(Fc, 14, 6) << Write_F(phase, 14, 6)
            << Write_F(Fo, 14, 6) << Write_F(sF, 14, 6) << Write_F(s_of(row), 14, 6) << '\n';
        break;
      default:
        break;
    }
  }

  // The observed/calculated list of the phase by sin(theta)/lambda.
  void profile_list(const std::vector<Listed_Reflection>& rows) {
    // The list is optional, and failing to open its file gives a warning and skips it without
    // stopping the rest of the listing.
    if (pat.Prf == 0) return;
    run::Open_Run_File(rc, 11, n, -p);
    if (rc.Engine_Error.flag) {
      run::Stop_Warning_Box(rc, rc.Engine_Error.message, 1);
      return;
    }
    std::fstream* prf = run::Channel_Stream(rc, run::Profile_Channel);
    if (!prf) return;
    std::string title = orbelin::text::Trim_Right_String(m.Title.substr(0, 150));
    // A leading COMM is cut from the title, so "COMM Sample A" is written as " Sample A" with its
    // blank kept.
    if (title.rfind("COMM", 0) == 0) title = orbelin::text::Trim_Right_String(title.substr(4));
    *prf << title << '\n'
         << " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv"
         << "        Additional information            \n";
    // Pointers into rows, which this function does not change, so they stay valid through the
    // sort. Group members have no observation of their own, and excluded reflections were not
    // fitted, so both are left out.
    std::vector<const Listed_Reflection*> list;
    for (const Listed_Reflection& L : rows)
      if (!L.member && !L.excluded) list.push_back(&L);
    // The sort is stable, so reflections of equal sin(theta)/lambda keep the order in which they
    // were met.
    std::stable_sort(list.begin(), list.end(),
                     [&](const Listed_Reflection* a, const Listed_Reflection* b) { return s_of(a->row) < s_of(b->row); });
    for (const Listed_Reflection* L : list) {
      const run::Reflection_Code c = code(L->row);
      // Flipping ratios get six decimals against two for intensities, and their calculated value
      // is the ratio in FF rather than the group sum.
      const int d = flipping ? 6 : 2;
      const double Gcal = flipping ? A.FF(static_cast<std::size_t>(L->row), N) : L->G;
      *prf << Write_F(s_of(L->row), 12, 5) << Write_F(L->Iobs, 12, d) << Write_F(Gcal, 12, d)
           << Write_F(L->sigma, 12, d) << Write_F(L->delta_sigma, 12, d) << Write_I(c.h, 4) << Write_I(c.k, 4)
           << Write_I(c.l, 4) << Write_I(ivk(L->row), 5) << text(L->row) << '\n';
    }
    run::Close_Channel(rc, run::Profile_Channel);
  }
};

}  // namespace

// Cuts as well as pads: with width 4, "ab" gains two blanks and "abcdef" becomes "abcd".
std::string Padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// Returns the part of M perpendicular to H, that is M - (M . e) e. M and the result are components
// along the cell axes in moment units, hence the division by the cell lengths before the
// projection and the multiplication after it. In a cubic cell, H = (0, 0, 2) and M = (1, 0, 3)
// give proj = 3 and the result (1, 0, 0).
std::array<std::complex<float>, 3> Interaction_Vector(const orbelin::crystal::Cell_Type& cell,
                                                      const std::array<std::complex<float>, 3>& M,
                                                      const std::array<float, 3>& H) {
  // e = sum_j H_j a*_j / |H*| has the direct-basis components u = GR H / |H*|,
  // and M . e = sum_i m_i H_i / |H*| for M = sum_i m_i a_i.
  std::array<float, 3> u{};
  double q2 = 0.0;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      u[i] += cell.GR[i][j] * H[j];
      q2 += static_cast<double>(H[i]) * cell.GR[i][j] * H[j];
    }
  // A zero H has no direction to project on, so M is returned whole and the division by q is
  // avoided.
  if (q2 <= 0.0) return M;
  const auto q = static_cast<float>(std::sqrt(q2));
  std::array<std::complex<float>, 3> mm{};
  std::complex<float> proj{};
  for (std::size_t i = 0; i < 3; ++i) {
    u[i] /= q;
    const float L = cell.Lengths[i] != 0.0f ? cell.Lengths[i] : 1.0f;
    mm[i] = M[i] / L;
    proj += mm[i] * (H[i] / q);
  }
  std::array<std::complex<float>, 3> r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = (mm[i] - proj * u[i]) * cell.Lengths[i];
  return r;
}

void Write_Laue_Correction_File(run::Run_Context& rc, const std::vector<Laue_Listing_Entry>& entries) {
  // The entries are constant, so an index list is sorted by wavelength in their place; entries of
  // equal wavelength keep their order.
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return entries[a].Lambda < entries[b].Lambda; });
  const std::string name = "correction_file.inf";
  const std::string heading = "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction";
  run::Output_File file(rc, name,
                        run::Output_Form{}
                            .said(" => The correction file cannot be written: " + name)
                            .told_by(orbelin::text::Whole_Lines_Test({heading}, 1)));
  if (!file.is_open()) return;
  std::ostream& out = *file;
  out << heading << '\n';
  for (const std::size_t i : order) {
    const Laue_Listing_Entry& e = entries[i];
    out << Write_I(e.hkl[0], 4) << Write_I(e.hkl[1], 4) << Write_I(e.hkl[2], 4) << Write_F(e.Lambda, 12, 5)
        << Write_F(e.Flux, 12, 5) << Write_F(e.Absorption, 12, 5) << Write_F(e.Efficiency, 12, 5)
        << Write_F(e.Extinction, 12, 5) << '\n';
  }
  file.close();
}

// The steps depend on their order: the headings and files come first, then the rows, then the
// sorted list that needs the complete set, and the files owned by the Listing are closed last.
void Write_Final_Reflection_Listing(run::Run_Context& rc, int n, int p,
                                    const std::vector<Listed_Reflection>& rows) {
  Listing w(rc, n, p);
  const model::Pattern_Record& pat = rc.Model.pattern(n);
  if (std::fstream* fou = pat.Fou != 0 ? run::Channel_Stream(rc, run::Fourier_Channel) : nullptr;
      fou && (std::abs(pat.Fou) == 1 || std::abs(pat.Fou) == 2))
    *fou << " Phase no.: " << Write_I(p, 3) << ' ' << Padded(rc.Model.phase(p).Name.substr(0, 30), 30) << '\n';
  w.header();
  w.open_bad();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    w.reflection(rows[k]);
    // Called at the closing row because the observed sum, and with it the ratio for the members,
    // is known only there. The members are reached from it by stepping back.
    if (!rows[k].member) w.fourier(rows, k);
  }
  w.profile_list(rows);
  w.bad.close();
  w.flip_list.close();
}

namespace {

// The live plot of an integrated pattern (Ls2 4, Ipr >= 0) that the plot
// window shows: its points are the included observations of the phase just
// compared.
void Refresh_Live_Plot(run::Run_Context& rc, int n, const Integrated_Agreement& a, int cycle) {
  model::PCR_Model& m = rc.Model;
  model::Pattern_Record& pat = m.pattern(n);
  // A plot number outside 1 to NPATT falls back to pattern 1.
  const int shown = m.Pattern_To_Plot >= 1 && m.Pattern_To_Plot <= m.NPATT ? m.Pattern_To_Plot : 1;
  if (pat.Ls2 != 4 || pat.Ipr < 0 || n != shown) return;
  // Has to be set before the refresh, so that the window finds the number of points the agreement
  // pass has just filled in.
  pat.NPTS = a.Plot_Points;
  if (rc.Services.Plot_Refresh) rc.Services.Plot_Refresh(rc, cycle);
}

}  // namespace

// Mode 0 reports the factors of a summary pass, mode 1 writes the final listing, and mode 2
// returns the factors without reporting them. The calculated-intensity file and the live plot are
// handled before the modes part, so mode 2 still brings both up to date.
Integrated_Agreement Write_Integrated_Fit_Listing(run::Run_Context& rc, int n, int p, int mode, int cycle) {
  std::vector<Listed_Reflection> rows;
  const Integrated_Agreement a = Integrated_Fit_Agreement(rc, n, p, mode == 1 ? &rows : nullptr);
  if (rc.Model.Cry == model::cry::Single_Crystal_Calculation) Write_Calculated_Int_File(rc, n, p);
  Refresh_Live_Plot(rc, n, a, cycle);
  if (mode == 2) return a;
  // Kept for the limit of the bad-reflection list, which the Listing of a later mode 1 call reads.
  if (mode == 0) rc.State<Listing_State>().Max_Delta_Sigma = a.Max_Delta_Sigma;
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(p, n);
  if (mode == 1) {
    Write_Final_Reflection_Listing(rc, n, p, rows);
    const model::PCR_Model& m = rc.Model;
    // The merging of equivalents: the Fourier file of the pattern after its
    // last phase, the reflections of a magnetic phase that asks for it.
    if (m.pattern(n).Fou == 5 && m.Cry != model::cry::Refinement && p == m.Nph) Merge_Fourier_Reflections(rc, n, 1);
    const int jbt = std::abs(m.phase(p).Jbt);
    if ((jbt == model::jbt::Magnetic || jbt == model::jbt::Cone) && m.phase(p).Mag_Merge) {
      const float RF = Merge_Magnetic_Reflections(rc, n, p);
      run::Write_Msg(rc, " => RF-factor (obs-calc) after averaging     : " + orbelin::text::Write_F(RF, 6, 2));
    }
  }
  // With |iPow| 2 or more the RF factor and the split into fundamental and satellite reflections
  // are not reported.
  const bool with_rf = std::abs(pp.iPow) < 2;
  using orbelin::text::Write_G;
  using orbelin::text::Write_I;
  std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel);
  if (pp.Itypdata == 2 && rc.Model.pattern(n).Uni != model::uni::Laue && with_rf) {
    std::vector<std::string> flip{
        " => Phase:" + Write_I(p, 3),
        " =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = " +
            Write_G(a.RF, 11, 4),
        " =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = " +
            Write_G(a.RFlipW, 11, 4),
        " =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = " +
            Write_G(a.RF2, 11, 4),
        " =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) = " +
            Write_G(a.RF2w, 11, 4),
        " =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = " +
            Write_G(a.Chi2, 11, 4)};
    if (a.Undefined > 0)
      flip.push_back(" =>    Flipping ratios with I- = 0 (calculated as 1, weight 0): " + Write_I(a.Undefined, 6));
    // The summary pass shows the factors as messages and copies the block to the listing; the
    // final pass writes it under a heading to both the listing and the summary.
    if (mode == 0) {
      run::Write_Msg_Num(rc, " => Phase:", p, 0.0f, 1);
      run::Write_Msg_Num(rc, " =>    R(Flip)   -factor : ", 0, a.RF, 2);
      run::Write_Msg_Num(rc, " =>    R(Flip)W  -factor : ", 0, a.RFlipW, 2);
      run::Write_Msg_Num(rc, " =>    R(1-Flip) -factor : ", 0, a.RF2, 2);
      run::Write_Msg_Num(rc, " =>    R(1-Flip)W-factor : ", 0, a.RF2w, 2);
      run::Write_Msg_Num(rc, " =>    Chi2(I+/I-)       : ", 0, a.Chi2, 2);
      if (out)
        for (const std::string& l : flip) *out << l << '\n';
      return a;
    }
    const std::string dash = "     -----------------------------------------------------";
    for (int unit : {run::Listing_Channel, run::Summary_Channel}) {
      std::fstream* s = run::Channel_Stream(rc, unit);
      // A missing stream is passed over, so one channel being closed does not keep the block from
      // the other.
      if (!s) continue;
      *s << '\n' << dash << '\n'
         << "     R-Factors and Chi2 for Integrated Intensity Pattern #" << Write_I(n, 3) << '\n'
         << dash << '\n';
      for (const std::string& l : flip) *s << l << '\n';
    }
    return a;
  }
  std::vector<std::string> block{" => Phase:" + Write_I(p, 3),
                                 " =>    RF2 -factor : " + Write_G(a.RF2, 10, 3),
                                 " =>    RF2w-factor : " + Write_G(a.RF2w, 10, 3)};
  if (with_rf) block.push_back(" =>    RF  -factor : " + Write_G(a.RF, 10, 3));
  block.push_back(" =>    Chi2(Intens): " + Write_G(a.Chi2, 10, 3));
  if (mode == 0) {
    run::Write_Msg_Num(rc, " => Phase:", p, 0.0f, 1);
    run::Write_Msg_Num(rc, " =>    RF2 -factor : ", 0, a.RF2, 2);
    run::Write_Msg_Num(rc, " =>    RF2w-factor : ", 0, a.RF2w, 2);
    if (with_rf) run::Write_Msg_Num(rc, " =>    RF  -factor : ", 0, a.RF, 2);
    run::Write_Msg_Num(rc, " =>    Chi2(Intens): ", 0, a.Chi2, 2);
    if (out)
      for (const std::string& l : block) *out << l << '\n';
    // Nvk is 0 for a phase without propagation vectors, which has no satellites to report.
    if (with_rf && rc.Model.phase(p).Nvk != 0) {
      run::Write_Msg_Num(rc, " => RF2-satellites : ", 0, a.RF2_Sat, 2);
      run::Write_Msg_Num(rc, " => RF -satellites : ", 0, a.RF_Sat, 2);
    }
    return a;
  }
  const std::string dash = "     -----------------------------------------------------";
  for (int unit : {run::Listing_Channel, run::Summary_Channel}) {
    std::fstream* s = run::Channel_Stream(rc, unit);
    if (!s) continue;
    *s << '\n' << dash << '\n'
       << "     R-Factors and Chi2 for Integrated Intensity Pattern #" << Write_I(n, 3) << '\n'
       << dash << '\n';
    for (const std::string& l : block) *s << l << '\n';
    if (with_rf && rc.Model.phase(p).Nvk != 0) {
      *s << " =>    RF2 - fundamental reflections: " << Write_G(a.RF2_Fund, 10, 3) << '\n'
         << " =>    RF  - fundamental reflections: " << Write_G(a.RF_Fund, 10, 3) << '\n'
         << " =>    RF2w- fundamental reflections: " << Write_G(a.RF2w_Fund, 10, 3) << '\n'
         << " =>    RF2 - satellite   reflections: " << Write_G(a.RF2_Sat, 10, 3) << '\n'
         << " =>    RF  - satellite   reflections: " << Write_G(a.RF_Sat, 10, 3) << '\n'
         << " =>    RF2w- satellite   reflections: " << Write_G(a.RF2w_Sat, 10, 3) << '\n';
    }
  }
  // Only the final pass gets this far, the other modes having returned above.
  if (rc.Model.pattern(n).Uni == model::uni::Laue) {
    const Laue_Tables& T = rc.State<Laue_Tables>();
    const auto k = static_cast<std::size_t>(n - 1);
    if (T.listing.size() > k && T.listed.size() > k) {
      const auto& e = T.listing[k];
      // The number listed is capped at the entries held, so the copied range cannot run past the
      // end: 120 listed with 100 held gives 100.
      Write_Laue_Correction_File(rc, {e.begin(), e.begin() + std::min<long>(T.listed[k], static_cast<long>(e.size()))});
    }
  }
  return a;
}

}  // namespace engine::intensities
