/*
 * Turns the lines of one powder numor into a Powder_Numor_Type record, with one reader per
 * instrument. Read_Powder_Numor picks a path overload by instrument code; from_file loads the
 * lines and hands them to the overload that works on Numor_Text. That reader clears the record
 * through start, recognises its format by block counts or by the text of block A1, and then reads
 * blocks through Numor_Lines. Values pass from a Numor_Block to the record through F and I, after
 * a check that the block holds enough of them. Failures go through Fail to the shared Instrm_Error
 * and the reader returns at once, so callers must look at the flag before using the record.
 */
#include "orbelin/instrument/powder_readers.h"

#include "orbelin/instrument/numor_support.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::instrument {

using support::Fail;
using support::Has_Values;

namespace {

// Line length for the A blocks of Nx13, whose labelled fields are searched in lines longer than
// Numor_Line_Length.
constexpr std::size_t long_text = 1024;

// The numor's lines with their blocks.
struct Numor_Lines {
  // Held by reference, so the Numor_Text must outlive this object; the readers keep both within
  // one call.
  const Numor_Text& text;
  Block_Positions pos;
  explicit Numor_Lines(const Numor_Text& t) : text(t), pos(Locate_Blocks(t.lines)) {}
  bool read(int type, int number, Numor_Block& block, std::size_t length = Numor_Line_Length) {
    return Read_Numor_Block(text, pos, type, number, block, length);
  }
};

// k is the 1-based position in the block, so F(b, 18) is rvalues[17]. There is no range check
// here: callers first make sure through Has_Values or n_values that position k exists.
float F(const Numor_Block& b, int k) { return b.rvalues[static_cast<std::size_t>(k - 1)]; }
int I(const Numor_Block& b, int k) { return b.ivalues[static_cast<std::size_t>(k - 1)]; }

bool same_counts(const Block_Counts& counts, const Block_Counts& wanted) {
  return counts == wanted;
}

// The cleared record and the cleared flag (the message stays) of a reader;
// false with the open message when there are no lines.
bool start(const Numor_Text& text, Powder_Numor_Type& numor, std::string_view open_message) {
  // The record is cleared before the check for lines, so a failed start does not leave values of
  // an earlier numor in it.
  Init_Powder_Numor(numor);
  Instrm_Error.flag = false;
  if (text.lines.empty())
    return Fail(std::string(open_message) + std::string(text::Trim_Right(text.file)));
  return true;
}

void from_file(const std::string& path, Powder_Numor_Type& numor, bool header_only,
               std::string_view open_message,
               void (*reader)(const Numor_Text&, Powder_Numor_Type&, bool)) {
  Numor_Text text;
  const std::string name(text::Trim_Right(path));
  // A file that loads but has no lines is treated like one that cannot be loaded.
  if (!Load_Numor_Text(name, text) || text.lines.empty()) {
    // The reader is not called on this path, so the clearing that start would do has to happen
    // here. The flag is reset before Fail, because the other order would wipe out the failure just
    // reported.
    Init_Powder_Numor(numor);
    Instrm_Error.flag = false;
    Fail(std::string(open_message) + name);
    return;
  }
  reader(text, numor, header_only);
}

constexpr std::string_view open_nx01 =
    " Problems trying to read the Numor for Nx01 Instrument in file ";
constexpr std::string_view open_nx02 =
    " Problems trying to read the Numor for Nx02 Instrument in file ";
constexpr std::string_view open_nx03 =
    " Problems trying to read the Numor for Nx03 Instrument in file ";
constexpr std::string_view open_nx05 =
    " Problems trying to read the Numor for Nx05 Instrument in file ";
constexpr std::string_view open_nx13 =
    " Problems trying to read the numor for Nx13 Instrument in file ";

// The header text of A1, when its count is positive.
bool read_header(Numor_Lines& n, Powder_Numor_Type& numor, std::size_t length) {
  // Needed before any test of numor.instrument, which is filled here. If A1 has no characters,
  // instrument and header keep what Init_Powder_Numor gave them.
  Numor_Block a;
  if (!n.read(Block_A, 1, a, length)) return false;
  if (a.n_chars > 0) support::Header_Text(a.chars, numor.instrument, numor.header);
  return true;
}

bool read_numor_number(Numor_Lines& n, Powder_Numor_Type& numor) {
  Numor_Block r;
  if (!n.read(Block_R, 1, r)) return false;
  // The number is taken from the header of the R block, not from its values.
  numor.numor = r.header[0];
  return true;
}

// Copies count consecutive values from position k in the fixed order of the table below, so count
// may be at most 5. With k = 46 and count = 5 it reads F46 to F50, which is why callers ask for 50
// values first. A count of 3 sets the three temperatures and leaves voltmeter and magnetic_field
// alone.
void set_conditions(Powder_Numor_Type& numor, const Numor_Block& f, int k, int count) {
  float* c[] = {&numor.temp_setpoint, &numor.temp_regulation, &numor.temp_sample, &numor.voltmeter,
                &numor.magnetic_field};
  for (int i = 0; i < count; ++i) *c[i] = F(f, k + i);
}

}  // namespace

// Identifies the numor by its block counts and then by the instrument text. All frames lie one
// after another in the single block I2, so the sizes from I1 must agree with its length before
// anything is copied.
void Read_Numor_Nx01(const Numor_Text& text, Powder_Numor_Type& numor, bool header_only) {
  if (!start(text, numor, open_nx01)) return;
  const std::string wrong = "This numor does not correspond with Nx01 Format";
  if (!same_counts(Count_Blocks(text.lines), {1, 2, 1, 1, 2, 0, 0})) {
    Fail(wrong);
    return;
  }
  Numor_Lines n(text);
  if (!read_numor_number(n, numor) || !read_header(n, numor, Numor_Line_Length)) return;
  // Nx02 layout 2 has the same block counts, so the counts alone do not settle the instrument.
  if (!support::Contains_No_Case(numor.instrument, "Nx01")) {
    Fail(wrong);
    return;
  }
  Numor_Block b;
  if (!n.read(Block_A, 2, b)) return;
  if (b.n_chars > 0) numor.title = support::Field_Text(b.chars, Numor_Title_Length);
  if (!n.read(Block_I, 1, b)) return;
  if (b.n_values > 0) {
    // 24 is the highest position read below.
    if (!Has_Values(text, b, "I1", 24)) return;
    numor.principal_angle = I(b, 4);
    numor.n_angles = I(b, 5);
    numor.n_frames = I(b, 7);
    numor.n_pixels = I(b, 24);
  }
  if (!n.read(Block_F, 1, b)) return;
  if (b.n_values > 0) {
    if (!Has_Values(text, b, "F1", 50)) return;
    numor.scan_type = "2theta";
    numor.wavelength = F(b, 18);
    set_conditions(numor, b, 46, 5);
  }
  // Time and monitor are summed from I2, so a header-only read leaves them at their cleared
  // values.
  if (header_only) return;
  if (!n.read(Block_I, 2, b)) return;
  if (b.n_values <= 0) return;
  // A frame is its monitor, its time, its angles and its counts.
  const long long stride = static_cast<long long>(numor.n_pixels) + numor.n_angles + 2;
  const long long expected = stride * numor.n_frames;
  // The lower bounds matter as well as the total: one angle is needed for row 2, and one frame for
  // the division that gives the mean monitor.
  if (numor.n_pixels < 0 || numor.n_angles < 1 || numor.n_frames < 1 || b.n_values != expected) {
    Fail("Counts problems in Numor format for Nx01 Instrument (block I2 holds " +
         std::to_string(b.n_values) + " values, " + std::to_string(expected) +
         " expected), file: " + text.file);
    return;
  }
  numor.counts.resize(numor.n_pixels, numor.n_frames);
  numor.frame_values.resize(numor.n_angles + 2, numor.n_frames);
  float time = 0, monitor = 0;
  for (int j = 0; j < numor.n_frames; ++j) {
    // The check above keeps base below b.n_values, so the narrowing loses nothing. With a stride
    // of 7, frame j = 1 has base 7: monitor I8, time I9, first angle I10.
    const int base = static_cast<int>(stride * j);
    // The block stores monitor before time, the record time before monitor, hence the crossed
    // positions. Time and angle are stored in thousandths: 60000 becomes 60.
    numor.frame_values(0, j) = static_cast<float>(I(b, base + 2)) * 0.001f;
    numor.frame_values(1, j) = static_cast<float>(I(b, base + 1));
    numor.frame_values(2, j) = static_cast<float>(I(b, base + 3)) * 0.001f;
    // Counts start after all n_angles angles, although only the first angle is kept. With 3
    // pixels, 2 angles and base 7 they are I12 to I14, the end of that frame.
    for (int i = 1; i <= numor.n_pixels; ++i)
      numor.counts(i - 1, j) = static_cast<float>(I(b, base + numor.n_angles + 2 + i));
    time += numor.frame_values(0, j);
    monitor += numor.frame_values(1, j);
  }
  // Time is the sum over the frames and monitor their mean: monitors 100 and 300 give 200.
  numor.time = time;
  numor.monitor = monitor / static_cast<float>(numor.n_frames);
}

// The block counts choose one of three layouts, which decides where monitor, time and counts are
// found. Layout 1 has them in F2 and I2, layout 2 has all of them in I2, and layout 3 has monitor
// and time in F1 and the counts in F2.
void Read_Numor_Nx02(const Numor_Text& text, Powder_Numor_Type& numor, bool header_only) {
  if (!start(text, numor, open_nx02)) return;
  const Block_Counts counts = Count_Blocks(text.lines);
  int layout = 0;
  if (same_counts(counts, {1, 2, 1, 2, 2, 0, 0}))
    layout = 1;
  else if (same_counts(counts, {1, 2, 1, 1, 2, 0, 0}))
    layout = 2;
  else if (same_counts(counts, {1, 2, 1, 2, 1, 0, 0}))
    layout = 3;
  if (layout == 0) {
    Fail("This numor does not correspond with Nx02 Format");
    return;
  }
  Numor_Lines n(text);
  numor.scan_type = "2theta";
  numor.n_frames = 1;
  if (!read_numor_number(n, numor)) return;
  // Depends on the number just read, so it must follow read_numor_number: numor 102576 gets 0.2
  // and 102577 gets 0.1.
  numor.scan[1] = numor.numor >= 102577 ? 0.1f : 0.2f;
  if (!read_header(n, numor, Numor_Line_Length)) return;
  Numor_Block b;
  if (!n.read(Block_A, 2, b)) return;
  if (b.n_chars > 0) numor.title = support::Field_Text(b.chars, Numor_Title_Length);
  if (!n.read(Block_I, 1, b)) return;
  if (b.n_values > 0) {
    if (layout == 1) {
      // The seven int_params end at position 25 + 6 = 31.
      if (!Has_Values(text, b, "I1", 31)) return;
      numor.principal_angle = I(b, 4);
      numor.n_angles = I(b, 5);
      numor.calc_angle_type = I(b, 9);
      numor.n_pixels = I(b, 24);
      for (int k = 0; k < 7; ++k) numor.int_params[static_cast<std::size_t>(k)] = I(b, 25 + k);
    } else {
      if (!Has_Values(text, b, "I1", 8)) return;
      numor.int_params[0] = I(b, 8);
    }
  }
  if (!n.read(Block_F, 1, b)) return;
  if (b.n_values > 0) {
    // Each minimum is the highest position the layout reads: 46 + 4 = 50 for five conditions, 46 +
    // 2 = 48 for three, and 18 for the wavelength in layout 3.
    if (!Has_Values(text, b, "F1", layout == 1 ? 50 : layout == 2 ? 48 : 18)) return;
    numor.wavelength = F(b, 18);
    if (layout == 3) {
      set_conditions(numor, b, 15, 3);
      numor.scan[0] = F(b, 3);
      // Monitor and time are taken unscaled here, unlike the thousandths in the other two layouts.
      numor.monitor = F(b, 1);
      numor.time = F(b, 2);
    } else {
      set_conditions(numor, b, 46, layout == 1 ? 5 : 3);
      if (layout == 1) numor.scan[0] = F(b, 7);
    }
  }
  const std::string number = support::Numor6(numor.numor);
  if (layout == 1) {
    // Both sizes come from the numor and are checked before they size the tables. The angle count
    // is widened first so that adding 4 cannot overflow an int.
    if (!support::Size_Fits(text, numor.n_pixels, 1) ||
        !support::Size_Fits(text, static_cast<long long>(numor.n_angles) + 4, 1))
      return;
    numor.counts.resize(numor.n_pixels, 1);
    numor.frame_values.resize(numor.n_angles + 4, 1);
    numor.monitor = numor.time = 0;
    if (!n.read(Block_F, 2, b)) return;
    // Three values are required and the angles are optional, up to the rows of the table. With
    // n_angles = 1 there are 5 rows, so 3 to 5 values are accepted.
    if (b.n_values <= 0 || b.n_values < 3 || b.n_values > numor.frame_values.rows()) {
      Fail("Problem reading Time, Monitor, Counts, Angles parameters in Numor:" + number);
      return;
    }
    numor.frame_values(0, 0) = F(b, 1) * 0.001f;
    numor.frame_values(1, 0) = F(b, 2);
    numor.frame_values(2, 0) = F(b, 3);
    // Value 4 goes to row 3, value 5 to row 4, and so on; with just three values the loop does not
    // run.
    for (int k = 1; k <= b.n_values - 3; ++k) numor.frame_values(2 + k, 0) = F(b, 3 + k) * 0.001f;
    numor.time = numor.frame_values(0, 0);
    numor.monitor = numor.frame_values(1, 0);
    // Time, monitor and angles come from F2, so a header-only read has them, along with a counts
    // table that is sized but not filled.
    if (header_only) return;
    if (!n.read(Block_I, 2, b)) return;
    if (b.n_values != numor.n_pixels) {
      Fail("Problem reading Counts in Numor:" + number);
      return;
    }
    for (int i = 0; i < numor.n_pixels; ++i)
      numor.counts(i, 0) = static_cast<float>(b.ivalues[static_cast<std::size_t>(i)]);
  } else if (layout == 2) {
    // Read even for header_only, because monitor, time and scan[0] are the first three values of
    // this block.
    if (!n.read(Block_I, 2, b)) return;
    if (b.n_values <= 0) return;
    // Keeps the subtraction below from going negative: 1603 values give 1600 pixels, and exactly 3
    // give none.
    if (!Has_Values(text, b, "I2", 3)) return;
    numor.n_pixels = b.n_values - 3;
    numor.monitor = static_cast<float>(I(b, 1));
    numor.time = static_cast<float>(I(b, 2)) * 0.001f;
    numor.scan[0] = static_cast<float>(I(b, 3)) * 0.001f;
    if (header_only) return;
    if (numor.n_pixels > 0) {
      numor.counts.resize(numor.n_pixels, 1);
      for (int i = 1; i <= numor.n_pixels; ++i)
        numor.counts(i - 1, 0) = static_cast<float>(I(b, 3 + i));
    }
  } else {
    // The whole block is counts, so its length is the pixel count; a header-only read needs the
    // block for that number.
    if (!n.read(Block_F, 2, b)) return;
    if (b.n_values <= 0) return;
    numor.n_pixels = b.n_values;
    if (header_only) return;
    numor.counts.resize(b.n_values, 1);
    for (int i = 0; i < b.n_values; ++i)
      numor.counts(i, 0) = b.rvalues[static_cast<std::size_t>(i)];
  }
}

// The number of blocks grows with the frames, so the format is recognised by the start of A1
// instead of fixed block counts. Frame j takes its parameters from block F(j+1) and its counts
// from I(j+1), as F1 and I1 belong to the header.
void Read_Numor_Nx03(const Numor_Text& text, Powder_Numor_Type& numor, bool header_only) {
  if (!start(text, numor, open_nx03)) return;
  Numor_Lines n(text);
  Numor_Block b;
  if (!n.read(Block_A, 1, b)) return;
  if (!support::Contains_No_Case(Text_Columns(b.chars, 1, 4), "Nx03")) {
    Fail("This numor does not correspond to Nx03 Format");
    return;
  }
  if (!read_numor_number(n, numor) || !read_header(n, numor, Numor_Line_Length)) return;
  if (!n.read(Block_A, 2, b)) return;
  if (b.n_chars > 0) {
    numor.title = support::Field_Text(b.chars, Numor_Title_Length);
    numor.scan_type = support::Field_Text(Text_Columns(b.chars, 73, 80), Numor_Scan_Type_Length);
  }
  if (!n.read(Block_I, 1, b)) return;
  if (b.n_values > 0) {
    if (!Has_Values(text, b, "I1", 31)) return;
    numor.principal_angle = I(b, 4);
    numor.n_angles = I(b, 5);
    numor.n_frames = I(b, 7);
    numor.calc_angle_type = I(b, 9);
    numor.n_pixels = I(b, 24);
    for (int k = 0; k < 7; ++k) numor.int_params[static_cast<std::size_t>(k)] = I(b, 25 + k);
  }
  if (!n.read(Block_F, 1, b)) return;
  if (b.n_values > 0) {
    if (!Has_Values(text, b, "F1", 50)) return;
    numor.wavelength = F(b, 18);
    for (int k = 0; k < 3; ++k) numor.scan[static_cast<std::size_t>(k)] = F(b, 36 + k);
    set_conditions(numor, b, 46, 5);
  }
  // Every frame has its F and I block after the header's.
  if (numor.n_frames > 0 &&
      (n.pos.count(Block_F) < numor.n_frames + 1 || n.pos.count(Block_I) < numor.n_frames + 1)) {
    Fail(" Block " + std::string(n.pos.count(Block_F) < numor.n_frames + 1 ? "F" : "I") +
         std::to_string(numor.n_frames + 1) + " missing (the header announces " +
         std::to_string(numor.n_frames) + " frames), file: " + text.file);
    return;
  }
  if (!support::Size_Fits(text, numor.n_pixels, numor.n_frames) ||
      !support::Size_Fits(text, static_cast<long long>(numor.n_angles) + 3, numor.n_frames))
    return;
  numor.counts.resize(numor.n_pixels, numor.n_frames);
  numor.frame_values.resize(numor.n_angles + 3, numor.n_frames);
  numor.time = numor.monitor = 0;
  const std::string number = support::Numor6(numor.numor);
  for (int j = 1; j <= numor.n_frames; ++j) {
    if (!n.read(Block_F, j + 1, b)) return;
    // Must match exactly, because the table has n_angles + 3 rows: time, monitor, a third value,
    // then the angles.
    if (b.n_values <= 0 || b.n_values != numor.n_angles + 3) {
      Fail("Problem reading Time, Monitor, Counts, Angles parameters in Frame: " +
           std::to_string(j) + " Numor:" + number);
      return;
    }
    const int c = j - 1;
    numor.frame_values(0, c) = F(b, 1) * 0.001f;
    numor.frame_values(1, c) = F(b, 2);
    numor.frame_values(2, c) = F(b, 3);
    for (int k = 1; k <= numor.n_angles; ++k) numor.frame_values(2 + k, c) = F(b, 3 + k) * 0.001f;
    numor.time += numor.frame_values(0, c);
    numor.monitor += numor.frame_values(1, c);
    // A header-only read ends inside the first pass. Time and monitor are then those of frame 1,
    // not sum and mean, and the tables have their full size with only the first column of
    // frame_values filled.
    if (header_only) return;
    if (!n.read(Block_I, j + 1, b)) return;
    if (b.n_values != numor.n_pixels) {
      Fail("Problem reading Counts in Frame: " + std::to_string(j));
      return;
    }
    for (int i = 0; i < numor.n_pixels; ++i)
      numor.counts(i, c) = static_cast<float>(b.ivalues[static_cast<std::size_t>(i)]);
  }
  // Without frames the mean below would divide by zero. A header-only read accepts such a numor
  // without an error.
  if (numor.n_frames < 1) {
    if (!header_only)
      Fail(" Numor " + number + " holds no frames: no mean monitor, file: " + text.file);
    return;
  }
  numor.monitor /= static_cast<float>(numor.n_frames);
}

void Read_Numor_Nx05(const Numor_Text& text, Powder_Numor_Type& numor, bool header_only) {
  if (!start(text, numor, open_nx05)) return;
  Numor_Lines n(text);
  Numor_Block b;
  if (!n.read(Block_A, 1, b)) return;
  if (!support::Contains_No_Case(Text_Columns(b.chars, 1, 4), "Nx05")) {
    Fail("This numor does not correspond with Nx05 Format");
    return;
  }
  numor.n_frames = 9;
  numor.n_pixels = 64;
  numor.counts.resize(64, 9);
  numor.frame_values.resize(9, 9);
  if (!read_numor_number(n, numor) || !read_header(n, numor, Numor_Line_Length)) return;
  numor.instrument = text::Upper_Case(numor.instrument);
  if (!n.read(Block_A, 2, b)) return;
  if (b.n_chars > 0) {
    const std::string& t = b.chars;
    // The search is case-sensitive, so the lower-case "title" inside "Subtitle" does not match.
    const std::size_t p = t.find("Title");
    if (p != std::string::npos) {
      const std::size_t q = t.find("Subtitle");
      // T(p+5 : q-1) in 1-based columns is [p + 5, q) here.
      std::string part;
      // In "Title   : Quartz  Subtitle" p is 0 and q is 18, so part is the 13 characters from
      // index 5, and the title is what follows the colon. Without "Subtitle" part stays empty, no
      // colon is found and the title is left alone.
      if (q != std::string::npos && q > p + 5) part = t.substr(p + 5, q - p - 5);
      part = text::Adjust_Left(part);
      const std::size_t c = part.find(':');
      if (c != std::string::npos)
        numor.title = support::Field_Text(text::Trim_Right(part.substr(c + 1)), Numor_Title_Length);
    }
    numor.scan_type = "2Theta";
  }
  if (!n.read(Block_F, 1, b)) return;
  if (b.n_values > 0) {
    if (!Has_Values(text, b, "F1", 39)) return;
    numor.monitor = F(b, 1);
    numor.time = F(b, 2);
    numor.wavelength = F(b, 5);
    numor.scan[0] = F(b, 12);
    // 1-based F1 positions for the first twelve elements in storage order. Time (2) precedes
    // monitor (1), as in the frame tables of the other readers; the largest position, 39, is the
    // minimum checked above.
    const int order[] = {2, 1, 11, 31, 32, 33, 34, 35, 36, 37, 38, 39};
    for (std::size_t k = 0; k < 12; ++k) numor.frame_values.at_storage(k) = F(b, order[k]);
  }
  if (!n.read(Block_F, 2, b)) return;
  if (b.n_values > 0) {
    if (!Has_Values(text, b, "F2", 3)) return;
    // F2 has sample, regulation and setpoint in this order, the reverse of set_conditions, so that
    // helper cannot be used here.
    numor.temp_sample = F(b, 1);
    numor.temp_regulation = F(b, 2);
    numor.temp_setpoint = F(b, 3);
  }
  if (header_only) return;
  for (int j = 1; j <= 9; ++j) {
    if (!n.read(Block_I, j, b)) return;
    // Each bank must be complete; on a short one the banks already copied stay in the record.
    if (b.n_values != 64) {
      Fail("Problem reading Counts for Detector " + std::to_string(j) + " for Nx05 Instrument");
      return;
    }
    for (int i = 0; i < 64; ++i)
      numor.counts(i, j - 1) = static_cast<float>(b.ivalues[static_cast<std::size_t>(i)]);
  }
}

// Recognised by block counts alone. The title is assembled from labelled fields in A2, monitor and
// time come from F5, the conditions from F6 and the counts from J1.
void Read_Numor_Nx13(const Numor_Text& text, Powder_Numor_Type& numor, bool header_only) {
  if (!start(text, numor, open_nx13)) return;
  if (!same_counts(Count_Blocks(text.lines), {1, 2, 1, 6, 0, 1, 0})) {
    Fail("This numor: " + std::string(text::Trim_Right(text.file)) +
         " does not correspond with Nx13 Format");
    return;
  }
  Numor_Lines n(text);
  numor.scan_type = "2theta";
  numor.n_frames = 1;
  if (!read_numor_number(n, numor) || !read_header(n, numor, long_text)) return;
  Numor_Block b;
  if (!n.read(Block_A, 2, b, long_text)) return;
  if (b.n_chars > 0) {
    const std::string& t = b.chars;
    const std::size_t p = t.find("Title :");
    if (p != std::string::npos) {
      // T(p+7 : l-2) in 1-based columns is [p + 7, l - 1) here.
      const std::size_t l = t.find("Local");
      std::string title;
      // Skips the 7 characters of the label and drops the one before "Local". With p = 0 and l =
      // 20 it takes 12 characters, indices 7 to 18. The bound l >= p + 8 keeps the unsigned length
      // from wrapping below zero.
      if (l != std::string::npos && l >= p + 8) title = t.substr(p + 7, l - 1 - (p + 7));
      numor.title = support::Field_Text(title, Numor_Title_Length);
    }
    const std::size_t s = t.find("SAMPLE             :");
    if (s != std::string::npos) {
      const std::size_t e = t.find("Experimentalist");
      std::string sample;
      if (e != std::string::npos && e >= s + 21) sample = t.substr(s + 20, e - 1 - (s + 20));
      // Joins the sample in front of the title found above, so this step must come second: sample
      // NaCl and title Scan give NaCl--Scan.
      numor.title = support::Field_Text(std::string(text::Trim_Right(sample)) + "--" + numor.title,
                                        Numor_Title_Length);
    }
  }
  if (!n.read(Block_F, 1, b)) return;
  if (b.n_values > 0) {
    if (!Has_Values(text, b, "F1", 4)) return;
    numor.wavelength = F(b, 4);
  }
  if (!n.read(Block_F, 5, b)) return;
  if (b.n_values > 0) {
    if (!Has_Values(text, b, "F5", 52)) return;
    numor.monitor = F(b, 51);
    numor.time = F(b, 52);
  }
  if (!n.read(Block_F, 6, b)) return;
  if (b.n_values > 0) {
    if (!Has_Values(text, b, "F6", 5)) return;
    set_conditions(numor, b, 2, 3);
    numor.scan[0] = F(b, 5);
  }
  // The pixel count and scan[1] derive from the J block, so a header-only read leaves n_pixels at
  // 0.
  if (header_only) return;
  if (!n.read(Block_J, 1, b)) return;
  // An empty block is an error here because the step below divides by its length.
  if (b.n_values <= 0) {
    Fail(" Numor " + support::Numor6(numor.numor) +
         " holds no counts: no step 160/N, file: " + text.file);
    return;
  }
  numor.n_pixels = b.n_values;
  // The step follows from the number of cells: 1600 cells give 0.1.
  numor.scan[1] = 160.0f / static_cast<float>(b.n_values);
  numor.counts.resize(b.n_values, 1);
  for (int i = 0; i < b.n_values; ++i)
    numor.counts(i, 0) = static_cast<float>(b.ivalues[static_cast<std::size_t>(i)]);
}

// The path overloads differ only in open message and reader. The cast selects the Numor_Text
// overload, since the same name also stands for this function.
void Read_Numor_Nx01(const std::string& path, Powder_Numor_Type& numor, bool header_only) {
  from_file(path, numor, header_only, open_nx01,
            static_cast<void (*)(const Numor_Text&, Powder_Numor_Type&, bool)>(Read_Numor_Nx01));
}
void Read_Numor_Nx02(const std::string& path, Powder_Numor_Type& numor, bool header_only) {
  from_file(path, numor, header_only, open_nx02,
            static_cast<void (*)(const Numor_Text&, Powder_Numor_Type&, bool)>(Read_Numor_Nx02));
}
void Read_Numor_Nx03(const std::string& path, Powder_Numor_Type& numor, bool header_only) {
  from_file(path, numor, header_only, open_nx03,
            static_cast<void (*)(const Numor_Text&, Powder_Numor_Type&, bool)>(Read_Numor_Nx03));
}
void Read_Numor_Nx05(const std::string& path, Powder_Numor_Type& numor, bool header_only) {
  from_file(path, numor, header_only, open_nx05,
            static_cast<void (*)(const Numor_Text&, Powder_Numor_Type&, bool)>(Read_Numor_Nx05));
}
void Read_Numor_Nx13(const std::string& path, Powder_Numor_Type& numor, bool header_only) {
  from_file(path, numor, header_only, open_nx13,
            static_cast<void (*)(const Numor_Text&, Powder_Numor_Type&, bool)>(Read_Numor_Nx13));
}

void Read_Powder_Numor(const std::string& file_name, std::string_view instrument,
                       Powder_Numor_Type& numor, bool header_only) {
  // Done before the blank-name return, so even a call that reads nothing leaves a cleared record
  // and error state.
  Init_Powder_Numor(numor);
  Init_Err_Instrm();
  if (text::Trim_Right(file_name).empty() || text::Trim_Right(instrument).empty()) return;
  const std::string code = support::Instrument_Code(instrument);
  // Tested before the instrument is looked up, so a compressed name gives this message for an
  // unknown instrument too.
  if (support::Compressed_Name(file_name)) {
    Fail(" Numor file is compressed. Please uncompress the numor before to use this routine");
    return;
  }
  const std::string path(text::Trim_Right(file_name));
  if (code == "NX01")
    Read_Numor_Nx01(path, numor, header_only);
  else if (code == "NX02")
    Read_Numor_Nx02(path, numor, header_only);
  else if (code == "NX03")
    Read_Numor_Nx03(path, numor, header_only);
  else if (code == "NX05")
    Read_Numor_Nx05(path, numor, header_only);
  else if (code == "NX13")
    Read_Numor_Nx13(path, numor, header_only);
  else
    Fail(" Not Implemented for the Powder Instrument name: " +
         std::string(text::Trim_Right(instrument)));
}

}  // namespace orbelin::instrument
