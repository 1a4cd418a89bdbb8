/*
 * Reads single-crystal numor files of four instrument formats into one SXtal_Numor_Type: header
 * values, a counts array and a frame-values array with one column per frame. Read_SXtal_Numor
 * picks the reader from the instrument name. Nx07, Nx08 and Nx11 share read_whole, which parses
 * the text as one set of numbered blocks. Nx12 goes through read_nx12, which parses the header
 * part and then each selected frame separately, taking lines from memory or from disk. Errors go
 * to the global Instrm_Error, cleared at the start of each public read, and a reader stops at the
 * first one, leaving what it had stored so far.
 */
#include "orbelin/instrument/sxtal_readers.h"

#include <filesystem>
#include <fstream>

#include "orbelin/instrument/numor_support.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::instrument {

using support::Fail;
using support::Has_Values;

namespace {

// k counts from 1, as the positions in a block do, and is not checked here. Callers first
// establish the block length, with Has_Values or a loop bounded by n_values.
float F(const Numor_Block& b, int k) { return b.rvalues[static_cast<std::size_t>(k - 1)]; }
int I(const Numor_Block& b, int k) { return b.ivalues[static_cast<std::size_t>(k - 1)]; }

// Finds the block positions once, at construction, so repeated reads need not search the text
// again. It keeps a reference, so the text must outlive it.
struct Numor_Lines {
  const Numor_Text& text;
  Block_Positions pos;
  explicit Numor_Lines(const Numor_Text& t) : text(t), pos(Locate_Blocks(t.lines)) {}
  bool read(int type, int number, Numor_Block& block) {
    return Read_Numor_Block(text, pos, type, number, block);
  }
};

enum class Kind { Nx07, Nx08, Nx11, Nx12 };

std::string_view kind_name(Kind k) {
  switch (k) {
    case Kind::Nx07:
      return "Nx07";
    case Kind::Nx08:
      return "Nx08";
    case Kind::Nx11:
      return "Nx11";
    case Kind::Nx12:
      return "Nx12";
  }
  return "";
}

std::string frame_message(int frame, int numor) {
  return "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: " +
         std::to_string(frame) + ", Numor:" + support::Numor6(numor);
}

// The header values from R1, A1, A2, I1 and F1, each part only when its block
// has content.  False with Instrm_Error set on a fault.
bool read_header(Numor_Lines& n, Kind kind, SXtal_Numor_Type& numor) {
  // One block buffer serves all the reads, so the values of a block must be copied out before the
  // next read replaces them.
  Numor_Block b;
  if (!n.read(Block_R, 1, b)) return false;
  numor.numor = b.header[0];
  if (!n.read(Block_A, 1, b)) return false;
  if (b.n_chars > 0) support::Header_Text(b.chars, numor.instrument, numor.header);
  if (!n.read(Block_A, 2, b)) return false;
  if (b.n_chars > 0) {
    numor.title = support::Field_Text(b.chars, Numor_Title_Length);
    numor.scan_type = support::Field_Text(Text_Columns(b.chars, 73, 80), Numor_Scan_Type_Length);
  }
  // An empty scan type becomes a q-scan except for Nx12, where it stays empty.
  if (numor.scan_type.empty() && kind != Kind::Nx12) numor.scan_type = "q-scan";
  if (!n.read(Block_I, 1, b)) return false;
  if (b.n_values > 0) {
    // 31 is the highest position used below, 25 + 6 for the last of the seven integer parameters.
    // Reading a further value means raising this number, since I() does not check.
    if (!Has_Values(n.text, b, "I1", 31)) return false;
    if ((kind == Kind::Nx08 || kind == Kind::Nx11) && I(b, 2) != 2)
      return Fail("This numor was made using Point detector in the " +
                  std::string(kind_name(kind)) + " Instrument");
    numor.principal_angle = I(b, 4);
    numor.n_angles = I(b, 5);
    numor.n_frames = I(b, 7);
    numor.calc_angle_type = I(b, 9);
    numor.n_pixels = I(b, 24);
    for (int k = 0; k < 7; ++k) numor.int_params[static_cast<std::size_t>(k)] = I(b, 25 + k);
  }
  if (!n.read(Block_F, 1, b)) return false;
  if (b.n_values > 0) {
    if (!Has_Values(n.text, b, "F1", 50)) return false;
    for (int k = 0; k < 3; ++k) {
      numor.hkl_min[static_cast<std::size_t>(k)] = F(b, 1 + k);
      numor.hkl_max[static_cast<std::size_t>(k)] = F(b, 22 + k);
      numor.delta_hkl[static_cast<std::size_t>(k)] = F(b, 25 + k);
      numor.scan[static_cast<std::size_t>(k)] = F(b, 36 + k);
    }
    for (int k = 0; k < 5; ++k) numor.angles[static_cast<std::size_t>(k)] = F(b, 4 + k);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        numor.ub[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = F(b, 9 + 3 * i + j);
    numor.wavelength = F(b, 18);
    numor.extra_value = F(b, 30);
    numor.preset = F(b, 39);
    numor.coupling_factor = F(b, 43);
    numor.temp_setpoint = F(b, 46);
    numor.temp_regulation = F(b, 47);
    numor.temp_sample = F(b, 48);
    numor.voltmeter = F(b, 49);
    numor.magnetic_field = F(b, 50);
  }
  return true;
}

// The first four characters of A1 name the instrument.
bool right_instrument(Numor_Lines& n, Kind kind, std::string_view wrong) {
  Numor_Block a;
  if (!n.read(Block_A, 1, a)) return false;
  // Compared without regard to case. This runs before the header is read, so a file of another
  // instrument is refused before its numbers are given a meaning.
  if (!support::Contains_No_Case(Text_Columns(a.chars, 1, 4), kind_name(kind))) return Fail(wrong);
  return true;
}

// Sizes the two arrays for `columns` frames when the file can hold them.
bool allocate_frames(const Numor_Text& text, SXtal_Numor_Type& numor, int columns) {
  if (numor.n_pixels < 0 || numor.n_angles < 0) {
    return Fail(" Numor " + support::Numor6(numor.numor) + " announces " +
                std::to_string(numor.n_pixels) + " pixels and " + std::to_string(numor.n_angles) +
                " angles, file: " + text.file);
  }
  // Sizes are tested before the resize, so a damaged header cannot ask for more memory than the
  // text could fill. The sum is formed in 64 bits, since n_angles + 3 could overflow an int while
  // n_angles is still unchecked.
  if (!support::Size_Fits(text, numor.n_pixels, columns) ||
      !support::Size_Fits(text, static_cast<long long>(numor.n_angles) + 3, columns))
    return false;
  numor.counts.resize(numor.n_pixels, columns);
  numor.frame_values.resize(numor.n_angles + 3, columns);
  return true;
}

// The frame values of an F block into column c: time and angles in thousandths.
void store_frame_values(const Numor_Block& f, SXtal_Numor_Type& numor, int c) {
  for (int k = 1; k <= f.n_values; ++k) {
    // Values 2 and 3 are kept as they stand and the others are divided by 1000: a first value of
    // 5000 becomes 5. The caller must have made sure that n_values does not exceed the rows of the
    // array.
    const float v = F(f, k);
    numor.frame_values(k - 1, c) = (k == 2 || k == 3) ? v : v * 0.001f;
  }
}

bool store_counts(const Numor_Block& i, SXtal_Numor_Type& numor, int frame, int c) {
  // The number of counts must match the header exactly; a shorter or longer block would shift or
  // lose pixels.
  if (i.n_values != numor.n_pixels)
    return Fail("Problem reading Counts in the Frame: " + std::to_string(frame));
  for (int p = 0; p < numor.n_pixels; ++p)
    numor.counts(p, c) = static_cast<float>(i.ivalues[static_cast<std::size_t>(p)]);
  return true;
}

void read_whole(const Numor_Text& text, Kind kind, SXtal_Numor_Type& numor, bool header_only) {
  // Starts from an empty record, so nothing of an earlier numor survives, whether this read
  // succeeds, fails or stops after the header.
  numor = SXtal_Numor_Type{};
  Instrm_Error.flag = false;
  const std::string name(kind_name(kind));
  // The path overloads ignore the result of load and rely on this test to report a file that gave
  // no lines.
  if (text.lines.empty()) {
    Fail(" Problems trying to read the Numor for " + name + " Instrument in file " +
         std::string(text::Trim_Right(text.file)));
    return;
  }
  Numor_Lines n(text);
  if (!right_instrument(n, kind, "This numor does not correspond with " + name + " Format")) return;
  if (!read_header(n, kind, numor) || header_only) return;
  if (numor.n_frames < 0) {
    Fail(" Numor " + support::Numor6(numor.numor) + " announces " + std::to_string(numor.n_frames) +
         " frames, file: " + text.file);
    return;
  }
  if (!allocate_frames(text, numor, numor.n_frames)) return;
  const int rows = numor.n_angles + 3;
  bool six_values = false;
  Numor_Block b;
  for (int m = 1; m <= numor.n_frames; ++m) {
    // Block 1 of each type belongs to the header, so frame m is held in blocks m + 1 and goes into
    // column m - 1.
    if (!n.read(Block_F, m + 1, b)) return;
    // Nx11 frames hold exactly their n_angles + 3 values; Nx07 and Nx08
    // frames at least four and at most that many (more would not fit the
    // column and are refused rather than dropped).
    const bool bad = kind == Kind::Nx11 ? b.n_values != rows
                                        : (b.n_values > 0 && b.n_values < 4) || b.n_values > rows;
    if (bad) {
      Fail(frame_message(m, numor.numor));
      return;
    }
    // For Nx07 and Nx08 an empty F block is accepted: the frame then stores no frame values, but
    // its counts are still required.
    if (b.n_values > 0) store_frame_values(b, numor, m - 1);
    if (b.n_values >= 6) six_values = true;
    if (!n.read(Block_I, m + 1, b) || !store_counts(b, numor, m, m - 1)) return;
  }
  // One frame with six or more values is enough to override the scan type of the header. This
  // comes after the loop, so a read that fails part way keeps the header's type.
  if (kind != Kind::Nx11 && six_values) numor.scan_type = "q-scan";
}

bool load(const std::string& path, Numor_Text& text) {
  return Load_Numor_Text(std::string(text::Trim_Right(path)), text);
}

constexpr std::string_view frame_marker = "SSSSSSSSSS";

// A line shorter than ten characters compares unequal, so no length test is needed; text after the
// tenth character is ignored.
bool is_frame_marker(const std::string& line) { return line.compare(0, 10, frame_marker) == 0; }

}  // namespace

void Read_Numor_Nx07(const Numor_Text& text, SXtal_Numor_Type& numor, bool header_only) {
  read_whole(text, Kind::Nx07, numor, header_only);
}
void Read_Numor_Nx08(const Numor_Text& text, SXtal_Numor_Type& numor, bool header_only) {
  read_whole(text, Kind::Nx08, numor, header_only);
}
void Read_Numor_Nx11(const Numor_Text& text, SXtal_Numor_Type& numor, bool header_only) {
  read_whole(text, Kind::Nx11, numor, header_only);
}

void Read_Numor_Nx07(const std::string& path, SXtal_Numor_Type& numor, bool header_only) {
  Numor_Text text;
  load(path, text);
  // Set after the load so that messages name the file even when nothing could be read from it.
  text.file = std::string(text::Trim_Right(path));
  Read_Numor_Nx07(text, numor, header_only);
}
void Read_Numor_Nx08(const std::string& path, SXtal_Numor_Type& numor, bool header_only) {
  Numor_Text text;
  load(path, text);
  text.file = std::string(text::Trim_Right(path));
  Read_Numor_Nx08(text, numor, header_only);
}
void Read_Numor_Nx11(const std::string& path, SXtal_Numor_Type& numor, bool header_only) {
  Numor_Text text;
  load(path, text);
  text.file = std::string(text::Trim_Right(path));
  Read_Numor_Nx11(text, numor, header_only);
}

namespace {

// The lines of an Nx12 numor held in memory.
class Memory_Lines {
 public:
  explicit Memory_Lines(const Numor_Text& text) : text_(text) {}
  const std::string& file() const { return text_.file; }
  // The header part (the lines before the first frame marker) and the lines
  // of the first frame (its marker up to the next marker or the end).
  bool head(Numor_Text& head, int& frame_lines) {
    const auto& l = text_.lines;
    const int n = static_cast<int>(l.size());
    int h = 0;
    while (h < n && !is_frame_marker(l[static_cast<std::size_t>(h)])) ++h;
    // The marker counts as the first line of its frame. A result of 1 therefore means no marker,
    // or a marker with nothing after it, and read_nx12 reports both as having no frame.
    frame_lines = 1;
    if (h < n)
      while (h + frame_lines < n && !is_frame_marker(l[static_cast<std::size_t>(h + frame_lines)]))
        ++frame_lines;
    head = {text_.file, std::vector<std::string>(l.begin(), l.begin() + h), text_.first_line};
    return true;
  }
  // The frame positions the file holds (a cut last frame counts).
  long long frame_count(int header_lines, int frame_lines) {
    const long long rest = static_cast<long long>(text_.lines.size()) - header_lines;
    // Rounds up: 25 lines after the header with 10 lines a frame give (25 + 9) / 10 = 3 positions,
    // the last one cut. Reading that last frame fails later in lines().
    return rest <= 0 ? 0 : (rest + frame_lines - 1) / frame_lines;
  }
  // `count` lines from line index `first`; false when the file has fewer.
  bool lines(long long first, int count, Numor_Text& out, int, int) {
    const auto& l = text_.lines;
    if (first + count > static_cast<long long>(l.size())) return false;
    out = {text_.file, std::vector<std::string>(l.begin() + first, l.begin() + first + count),
           text_.first_line + static_cast<int>(first)};
    return true;
  }

 private:
  const Numor_Text& text_;
};

// Where the frames of the last Nx12 file read start (byte offsets of the
// lines header + k frame_lines), kept while the file keeps its size and
// time, so that reading one frame does not read the whole file again.  No
// file stays open between calls.
struct Frame_Index {
  // The header and frame lengths belong to the key as well as path, size and time, because the
  // recorded offsets depend on how the file is divided.
  std::string path;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time{};
  int header_lines = 0, frame_lines = 0;
  std::vector<std::streamoff> starts;
};
// A single record shared by all File_Lines objects: reading a second file replaces the positions
// kept for the first.
Frame_Index nx12_index;

class File_Lines {
 public:
  explicit File_Lines(std::string path) : path_(std::move(path)) {}
  const std::string& file() const { return path_; }
  bool head(Numor_Text& head, int& frame_lines) {
    // Binary mode leaves the line ends untouched, so a carriage return stays on the line and
    // strip_cr has to remove it.
    std::ifstream in(path_, std::ios::binary);
    head = {path_, {}, 1};
    frame_lines = 1;
    std::string line;
    bool marker = false;
    while (std::getline(in, line)) {
      line = Numor_Line(strip_cr(line));
      if (is_frame_marker(line)) {
        marker = true;
        break;
      }
      head.lines.push_back(line);
    }
    // The stream already stands behind the marker line, which the starting value of 1 accounts
    // for; the loop adds the lines up to the next marker.
    if (marker)
      while (std::getline(in, line) && !is_frame_marker(Numor_Line(strip_cr(line)))) ++frame_lines;
    // Reaching the end of the file is the normal way out of these loops and does not set the bad
    // bit, so only a real read error returns false.
    return !in.bad();
  }
  long long frame_count(int header_lines, int frame_lines) {
    if (!index(header_lines, frame_lines)) return 0;
    return static_cast<long long>(nx12_index.starts.size());
  }
  bool lines(long long first, int count, Numor_Text& out, int header_lines, int frame_lines) {
    if (!index(header_lines, frame_lines)) return false;
    // Turns the line index back into a frame number: with 12 header lines and 10 lines a frame,
    // line index 32 is k = 2, the third frame.
    const long long k = (first - header_lines) / frame_lines;
    if (k < 0 || k >= static_cast<long long>(nx12_index.starts.size())) return false;
    std::ifstream in(path_, std::ios::binary);
    in.seekg(nx12_index.starts[static_cast<std::size_t>(k)]);
    out = {path_, {}, 1 + static_cast<int>(first)};
    std::string line;
    for (int i = 0; i < count; ++i) {
      // A last frame that was cut short ends here, and read_nx12 reports it as missing.
      if (!std::getline(in, line)) return false;
      out.lines.push_back(Numor_Line(strip_cr(line)));
    }
    return true;
  }

 private:
  static std::string_view strip_cr(std::string_view l) {
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
  }
  // One pass over the file records where each frame position starts.
  bool index(int header_lines, int frame_lines) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    if (ec) return false;
    const auto time = std::filesystem::last_write_time(path_, ec);
    if (ec) return false;
    Frame_Index& x = nx12_index;
    // While the key matches, the recorded offsets are reused without opening the file, so reading
    // frames one at a time costs one full pass in total.
    if (x.path == path_ && x.size == size && x.time == time && x.header_lines == header_lines &&
        x.frame_lines == frame_lines)
      return true;
    x = {path_, size, time, header_lines, frame_lines, {}};
    std::ifstream in(path_, std::ios::binary);
    std::string line;
    long long n = 0;
    while (true) {
      // The position is taken before the line is read, since it has to be the start of that line.
      // After the last line getline fails and the loop ends before this value could be stored.
      const std::streamoff at = in.tellg();
      if (!std::getline(in, line)) break;
      if (n >= header_lines && (n - header_lines) % frame_lines == 0) x.starts.push_back(at);
      ++n;
    }
    return true;
  }
  std::string path_;
};

template <class Source>
void read_nx12(Source& source, SXtal_Numor_Type& numor, bool header_only,
               std::optional<std::span<const int>> frames) {
  const std::string name(text::Trim_Right(source.file()));
  // The header part is parsed only when the record was not yet filled from this name. Later calls
  // with the same numor reuse its header values, so a caller can fetch frames one at a time; a
  // fresh record forces the header to be read again.
  if (name != text::Trim_Right(numor.file_name)) {
    Init_SXtal_Numor(numor);
    Numor_Text head;
    int frame_lines = 1;
    if (!source.head(head, frame_lines)) {
      Fail(" The file " + name + " could not be read.");
      return;
    }
    const int header_lines = static_cast<int>(head.lines.size());
    if (header_lines == 0) {
      Fail(" " + name + " has no header.");
      return;
    }
    if (frame_lines == 1) {
      Fail(" " + name + " has no frame.");
      return;
    }
    Numor_Lines n(head);
    if (!right_instrument(n, Kind::Nx12, "This numor does not match with Nx12 Format") ||
        !read_header(n, Kind::Nx12, numor))
      return;
    numor.n_header_lines = header_lines;
    numor.frame_lines = frame_lines;
    // Marked as read from this file only once its header part was read.
    numor.file_name = name;
  }
  if (header_only) return;
  // A frame holds at most ten counts and five frame values a line; the file
  // holds the frame positions it has lines for.  What the header announces
  // beyond either is refused before anything is allocated.
  const long long held = source.frame_count(numor.n_header_lines, numor.frame_lines);
  const auto missing = [&](int o) {
    const long long first =
        numor.n_header_lines + static_cast<long long>(o - 1) * numor.frame_lines;
    Fail(" Frame " + std::to_string(o) + " of numor " + support::Numor6(numor.numor) +
         " is not at line " + std::to_string(1 + first) + " (" + std::to_string(numor.frame_lines) +
         " lines a frame), file: " + name);
  };
  // The LL constants move the arithmetic to 64 bits, so announced numbers close to the int limit
  // cannot wrap round and pass. A frame of 20 lines allows up to 200 counts and 100 frame values.
  if (numor.n_pixels < 0 || numor.n_angles < 0 || numor.n_pixels > 10LL * numor.frame_lines ||
      numor.n_angles + 3LL > 5LL * numor.frame_lines) {
    Fail(" Numor " + support::Numor6(numor.numor) + " announces " + std::to_string(numor.n_pixels) +
         " pixels and " + std::to_string(numor.n_angles) + " angles, more than a frame of " +
         std::to_string(numor.frame_lines) + " lines holds, file: " + name);
    return;
  }
  numor.selected_frames.clear();
  if (frames) {
    // Numbers outside 1 to n_frames are dropped without a message, while order and repeats are
    // kept: with 5 frames, {3, 9, 3} becomes {3, 3} and gives two equal columns. It is an error
    // only when none is left.
    for (int f : *frames)
      if (f >= 1 && f <= numor.n_frames) numor.selected_frames.push_back(f);
    if (numor.selected_frames.empty()) {
      Fail(" Invalid frames selection.");
      return;
    }
  } else {
    // Tested before the list is filled, so an inflated frame count cannot make it grow. With 4
    // positions held and 6 announced, frame 5 is reported.
    if (numor.n_frames > held) return missing(static_cast<int>(held) + 1);
    for (int f = 1; f <= numor.n_frames; ++f) numor.selected_frames.push_back(f);
  }
  for (int o : numor.selected_frames)
    if (o > held) return missing(o);
  const int selected = static_cast<int>(numor.selected_frames.size());
  numor.counts.resize(numor.n_pixels, selected);
  numor.frame_values.resize(numor.n_angles + 3, selected);
  const int rows = numor.n_angles + 3;
  for (int i = 0; i < selected; ++i) {
    // Column i belongs to selected_frames[i], which differs from frame i + 1 as soon as a
    // selection is given. The file position and the messages use o, the arrays use i.
    const int o = numor.selected_frames[static_cast<std::size_t>(i)];
    // Frames are counted in lines: frame o starts frame_lines x (o - 1)
    // lines after the header part.
    const long long first =
        numor.n_header_lines + static_cast<long long>(o - 1) * numor.frame_lines;
    Numor_Text frame;
    // The position was computed, not searched for, so the marker is checked again: frames of
    // unequal length would otherwise be read from the wrong lines.
    if (!source.lines(first, numor.frame_lines, frame, numor.n_header_lines, numor.frame_lines) ||
        !is_frame_marker(frame.lines.front()))
      return missing(o);
    // Each frame is parsed as a small text of its own, so its blocks are F1 and I1 and not m + 1
    // as in read_whole.
    Numor_Lines n(frame);
    Numor_Block b;
    if (!n.read(Block_F, 1, b)) return;
    if (b.n_values <= 0 || b.n_values != rows) {
      Fail(frame_message(o, numor.numor));
      return;
    }
    store_frame_values(b, numor, i);
    if (!n.read(Block_I, 1, b) || !store_counts(b, numor, o, i)) return;
  }
}

}  // namespace

void Read_Numor_Nx12(const Numor_Text& text, SXtal_Numor_Type& numor, bool header_only,
                     std::optional<std::span<const int>> frames) {
  Init_Err_Instrm();
  Memory_Lines source(text);
  read_nx12(source, numor, header_only, frames);
}

void Read_Numor_Nx12(const std::string& path, SXtal_Numor_Type& numor, bool header_only,
                     std::optional<std::span<const int>> frames) {
  Init_Err_Instrm();
  const std::string name(text::Trim_Right(path));
  std::error_code ec;
  // The error_code form does not throw; a directory or an unreadable path ends in the same message
  // as a missing file.
  if (!std::filesystem::is_regular_file(name, ec)) {
    Fail(" The file " + name + " does not exist.");
    return;
  }
  File_Lines source(name);
  read_nx12(source, numor, header_only, frames);
}

void Read_SXtal_Numor(const std::string& file_name, std::string_view instrument,
                      SXtal_Numor_Type& numor, bool header_only,
                      std::optional<std::span<const int>> frames) {
  Init_Err_Instrm();
  // An empty file or instrument name returns with the error state cleared and numor unchanged, so
  // the caller gets no message for it.
  if (text::Trim_Right(file_name).empty() || text::Trim_Right(instrument).empty()) return;
  const std::string code = support::Instrument_Code(instrument);
  if (support::Compressed_Name(file_name)) {
    Fail(" Numor file is compressed. Please uncompress the numor before to use this routine");
    return;
  }
  const std::string path(text::Trim_Right(file_name));
  // The frame selection reaches Nx12 alone; the other three formats read all their frames whatever
  // was selected.
  if (code == "NX07")
    Read_Numor_Nx07(path, numor, header_only);
  else if (code == "NX08")
    Read_Numor_Nx08(path, numor, header_only);
  else if (code == "NX11")
    Read_Numor_Nx11(path, numor, header_only);
  else if (code == "NX12")
    Read_Numor_Nx12(path, numor, header_only, frames);
  else
    Fail(" Not Implemented for the SXTAL Instrument name: " +
         std::string(text::Trim_Right(instrument)));
}

}  // namespace orbelin::instrument
