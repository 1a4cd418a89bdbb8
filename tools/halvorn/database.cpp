/*
 * Loads the magnetic group tables from a free-format text file or a binary cache, and writes that
 * cache. Transfer walks the fields in one fixed order for three archives, Text_Reader,
 * Binary_Reader and Binary_Writer, so all of them agree on the sequence. While reading, the
 * records of all groups are appended to a few flat tables and Tables notes where each run of
 * records lies; Bind turns these ranges into views once nothing grows any more. A failure travels
 * as a Read_Failure to the public functions, which turn it into a message and false.
 */
#include "tools/halvorn/database.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <type_traits>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "orbelin/text/file_replace.h"
#include "orbelin/text/list_input.h"

namespace tools::halvorn {

// The nine stored integers run with the first index fastest: k = 1 goes to r[1][0], k = 3 to
// r[0][1] and k = 5 to r[2][1].
orbelin::Mat3I Matrix_Of(const Stored_Matrix& m) {
  orbelin::Mat3I r{};
  for (int k = 0; k < 9; ++k) r[static_cast<std::size_t>(k % 3)][static_cast<std::size_t>(k / 3)] = m[static_cast<std::size_t>(k)];
  return r;
}

namespace {

struct Read_Failure {
  std::string message;
};

// Where the transfer is, for the messages.
struct Place {
  int group = 0;  // 1-based; 0 while the point operators are read
};

// The free-format statements of the text file.
class Text_Reader {
 public:
  // Compile-time switches for the shared templates: `reading` selects the branches that size and
  // fill the tables, `text` turns on the check of the point-operator numbering.
  static constexpr bool reading = true;
  static constexpr bool text = true;
  Text_Reader(std::string_view data, std::string_view source, const Place& place)
      : s_(data), source_(source), place_(place) {}

  void begin() { consumed_ = false; }
  void end() {
    // The rest of the line of the last value; a statement without values
    // takes one whole line.
    while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
    if (pos_ < s_.size()) {
      ++pos_;
      ++line_;
    }
  }
  void integer(int& v, std::string_view item) {
    const std::string_view t = token(item, false);
    if (!orbelin::text::Parse_Integer(t, v)) fail(item, "\"" + std::string(t) + "\" is not an integer");
  }
  // Cuts to the width and drops trailing blanks, so a text value ends up in the same form as one
  // that went through the fixed-width fields of the cache.
  void chars(std::string& v, std::size_t width, std::string_view item) {
    std::string t(token(item, true));
    if (t.size() > width) t.resize(width);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    v = t;
  }
  // The place is held by reference, so the message shows the group Transfer is at now. The line is
  // right for a value just read, because token() stops in front of the newline and end() alone
  // moves past it.
  [[noreturn]] void fail(std::string_view item, const std::string& reason) const {
    std::string where = "Error reading the data base " + std::string(source_);
    if (place_.group > 0) where += ", group " + std::to_string(place_.group);
    where += ", line " + std::to_string(line_) + ", item " + std::string(item) + ": " + reason;
    throw Read_Failure{where};
  }

 private:
  // Separators are skipped across line ends, so the values of one statement may spread over
  // several lines. A run of commas counts as one separator: "1,,2" gives 1 and then 2. The view
  // returned points into the text of the caller.
  std::string_view token(std::string_view item, bool character) {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
        ++pos_;
      } else if (c == '\n') {
        ++pos_;
        ++line_;
      } else {
        break;
      }
    }
    if (pos_ >= s_.size()) fail(item, "end of file");
    consumed_ = true;
    const char c = s_[pos_];
    if (character && (c == '"' || c == '\'')) {
      const std::size_t close = s_.find(c, pos_ + 1);
      const std::size_t eol = s_.find('\n', pos_ + 1);
      // On a last line without a newline `eol` is npos, which is greater than any position found,
      // so a quote closed there is still accepted.
      if (close == std::string_view::npos || close > eol) fail(item, "unclosed quote");
      const std::string_view t = s_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      return t;
    }
    const std::size_t start = pos_;
    while (pos_ < s_.size()) {
      const char d = s_[pos_];
      // A slash ends unquoted characters but stays part of a number's token, so "1/2" reaches
      // Parse_Integer whole.
      if (d == ' ' || d == '\t' || d == ',' || d == '\n' || d == '\r' || (character && d == '/'))
        break;
      ++pos_;
    }
    return s_.substr(start, pos_ - start);
  }

  std::string_view s_;
  std::string_view source_;
  const Place& place_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool consumed_ = false;
};

class Binary_Writer {
 public:
  static constexpr bool reading = false;
  void begin() {}
  void end() {}
  void integer(int& v, std::string_view) {
    // Going through the unsigned type keeps the bits of negative values. The low byte comes first
    // whatever the machine: 258 is written as 02 01 00 00 and -1 as four bytes FF.
    const auto u = static_cast<std::uint32_t>(v);
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((u >> (8 * b)) & 0xFFu));
  }
  void chars(std::string& v, std::size_t width, std::string_view) {
    // Every text field has its full width in the stream, as the cache holds no lengths;
    // Binary_Reader::chars must be called with the same width.
    std::string t = v.substr(0, width);
    t.resize(width, ' ');
    out += t;
  }
  [[noreturn]] void fail(std::string_view item, const std::string& reason) const {
    throw Read_Failure{"Error writing the cache, item " + std::string(item) + ": " + reason};
  }
  std::string out;
};

// Reads the cache from the bytes of the file (mapped, see Mapped_File): the
// file is never copied whole, and each block is copied once to its table.
class Binary_Reader {
 public:
  static constexpr bool reading = true;
  static constexpr bool text = false;
  // Neither the bytes nor the place is copied, so both must outlive the reader.
  Binary_Reader(std::span<const char> bytes, const Place& place) : bytes_(bytes), place_(place) {}
  void begin() {}
  void end() {}
  void integer(int& v, std::string_view item) {
    if (!have(4)) fail(item, "end of file");
    std::uint32_t u = 0;
    // Each byte passes through unsigned char first; a plain char of 0x80 or more could be
    // sign-extended and set all the higher bits of the result.
    for (int b = 0; b < 4; ++b)
      u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[pos_ + static_cast<std::size_t>(b)])) << (8 * b);
    pos_ += 4;
    v = static_cast<int>(u);
  }
  // n records of `ints` consecutive 4-byte integers straight into their
  // structures, whose layout is those integers in stream order.
  template <class T>
  void records(T* v, std::size_t n, std::size_t ints, std::string_view item) {
    static_assert(std::is_standard_layout_v<T> && std::is_trivially_copyable_v<T>);
    // The block copy needs a structure without padding and a little-endian machine, since the
    // stream has the low byte first. An operator, for instance, must be exactly 6 * 4 = 24 bytes.
    // Otherwise the integers are decoded one by one, with the same result.
    if (sizeof(T) != ints * sizeof(std::int32_t) || std::endian::native != std::endian::little) {
      for (std::size_t r = 0; r < n; ++r) {
        auto* p = reinterpret_cast<int*>(v + r);
        for (std::size_t k = 0; k < ints; ++k) integer(p[k], item);
      }
      return;
    }
    const std::size_t size = n * ints * 4;
    if (!have(size)) fail(item, "end of file");
    // With no records the table may be empty and its data pointer null, which memcpy must not be
    // given even for zero bytes.
    if (size > 0) std::memcpy(static_cast<void*>(v), bytes_.data() + pos_, size);
    pos_ += size;
  }
  void chars(std::string& v, std::size_t width, std::string_view item) {
    if (!have(width)) fail(item, "end of file");
    std::size_t n = width;
    while (n > 0 && bytes_[pos_ + n - 1] == ' ') --n;
    v.assign(bytes_.data() + pos_, n);
    pos_ += width;
  }
  [[noreturn]] void fail(std::string_view item, const std::string& reason) const {
    std::string where = "Error reading the cache";
    if (place_.group > 0) where += ", group " + std::to_string(place_.group);
    throw Read_Failure{where + ", item " + std::string(item) + ": " + reason};
  }

 private:
  // Written as a subtraction because pos_ never passes the size, while pos_ + n could wrap round
  // for a huge n.
  bool have(std::size_t n) const { return bytes_.size() - pos_ >= n; }

  std::span<const char> bytes_;
  const Place& place_;
  std::size_t pos_ = 0;
};

// The bytes of a file, mapped read-only; read into memory where the file
// cannot be mapped (an empty file, or a file system without mapping).
class Mapped_File {
 public:
  // Reports trouble through opened() rather than by throwing: a path that cannot be opened, or is
  // no regular file, leaves opened_ false.
  explicit Mapped_File(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      size_ = static_cast<std::size_t>(st.st_size);
      opened_ = true;
      if (size_ > 0) {
        // The mapping stays valid after the descriptor is closed below, so the descriptor need not
        // be kept. MAP_POPULATE has the pages brought in at once rather than one fault at a time
        // during the load.
        void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p != MAP_FAILED) {
          map_ = p;
        } else {
          copy_.resize(size_);
          std::size_t got = 0;
          while (got < size_) {
            const ssize_t r = ::read(fd, copy_.data() + got, size_ - got);
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
          }
          // read() may deliver less than asked, hence the loop; a file that ends before the size
          // fstat gave counts as not opened.
          if (got != size_) opened_ = false;
        }
      }
    }
    ::close(fd);
  }
  ~Mapped_File() {
    if (map_ != nullptr) ::munmap(map_, size_);
  }
  // A copy would unmap the same region a second time in its destructor.
  Mapped_File(const Mapped_File&) = delete;
  Mapped_File& operator=(const Mapped_File&) = delete;
  bool opened() const { return opened_; }
  // An empty file is opened but has no mapping, so it gives an empty span, and the first integer
  // asked of Binary_Reader then fails with "end of file".
  std::span<const char> bytes() const {
    if (map_ != nullptr) return {static_cast<const char*>(map_), size_};
    return {copy_.data(), copy_.size()};
  }

 private:
  void* map_ = nullptr;
  std::size_t size_ = 0;
  bool opened_ = false;
  std::vector<char> copy_;
};

// The cache reader takes the operators, lattice translations and Wyckoff
// positions of a description as whole blocks.
template <class Ar>
inline constexpr bool Bulk = std::is_same_v<Ar, Binary_Reader>;

template <class Ar>
void Statement_Ints(Ar& ar, std::span<int> values, std::string_view item) {
  ar.begin();
  for (int& v : values) ar.integer(v, item);
  ar.end();
}

template <class Ar>
void Count(Ar& ar, int& n, int capacity, std::string_view item) {
  ar.begin();
  ar.integer(n, item);
  // Checked before end(), so that a message from the text file names the line of the count, and
  // before the caller sizes a table with it.
  if (n < 0 || n > capacity)
    ar.fail(item, std::to_string(n) + " is outside 0 to the capacity " + std::to_string(capacity));
  ar.end();
}

// Reading makes the n entries afresh; writing needs them to be there already. The text file must
// number its operators 1 to n in order, and a break in that order ends the load with the text of
// `numbering` alone.
template <class Ar>
void Transfer_Point_Ops(Ar& ar, std::vector<Mag_Point_Op_Entry>& ops, int n,
                        std::string_view numbering) {
  if constexpr (Ar::reading) ops.assign(static_cast<std::size_t>(n), {});
  for (int i = 0; i < n; ++i) {
    Mag_Point_Op_Entry& e = ops[static_cast<std::size_t>(i)];
    // The writer stores the running number i + 1 and not the number field of the entry.
    int number = Ar::reading ? 0 : i + 1;
    ar.begin();
    ar.integer(number, "point-operator number");
    ar.chars(e.label, 8, "point-operator label");
    ar.chars(e.xyz_text, 10, "point-operator text");
    for (int& v : e.matrix) ar.integer(v, "point-operator matrix");
    ar.end();
    if constexpr (Ar::reading) {
      e.number = number;
      if (Ar::text && number != i + 1) throw Read_Failure{std::string(numbering)};
    }
  }
}

// Where the records of one description lie in the tables while a load
// fills them (the views are made once the tables have stopped growing).
struct Range {
  std::size_t first = 0, count = 0;
};
struct Description_Ranges {
  Range operators, lattice;
  Range positions;  // in Tables::site_ranges, one per site
};
struct Group_Ranges {
  Range sites;
  Description_Ranges bns, og;
};

// Collects offsets and not pointers, because each growth may move a table's storage. The
// constructor empties the tables and gives every group ranges of length zero, so after a failed
// load the groups that were not reached get empty views and none into the former contents.
struct Tables {
  Magnetic_Group_Database& db;
  std::vector<Range> site_ranges;  // of every site of every description, in position_table
  std::vector<Group_Ranges> groups;

  explicit Tables(Magnetic_Group_Database& d) : db(d) {
    db.operator_table.clear();
    db.lattice_table.clear();
    db.site_table.clear();
    db.position_table.clear();
    db.site_position_table.clear();
    groups.assign(Group_Count, {});
  }
  // n more records at the end of a table.
  template <class Table>
  static Range Grow(Table& table, std::size_t n) {
    // The old size is where the new records begin, so it is taken before the resize: a table of 10
    // grown by 4 gives first 10, count 4.
    const Range r{table.size(), n};
    table.resize(table.size() + n);
    return r;
  }
  // The range made n records long: cut, or copied to the end of the table
  // and completed with `fill`.
  template <class Table>
  static void Fit(Table& table, Range& r, std::size_t n,
                  const typename Table::value_type& fill = {}) {
    // A cut shortens the range alone; the records beyond it stay in the table without an owner. A
    // range cannot be lengthened in place, as the records behind it belong to others. With 10
    // records in the table, the range {4, 2} made 5 long becomes {10, 5}: two records copied to 10
    // and 11, three filled in at 12 to 14.
    if (n <= r.count) {
      r.count = n;
      return;
    }
    const std::size_t at = table.size();
    table.resize(at + n, fill);
    // The iterators are taken after the resize, which may have moved the storage.
    std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(r.first), r.count,
                table.begin() + static_cast<std::ptrdiff_t>(at));
    r = {at, n};
  }
  template <class Table>
  static Table_View<typename Table::value_type> View(const Table& table, const Range& r) {
    return Table_View<typename Table::value_type>(table.data() + r.first, r.count);
  }
  // The position views get their final number first, because the descriptions are given views into
  // site_position_table itself and a later resize would leave those dangling. For the same reason
  // no table may grow after this call.
  void Bind() {
    db.site_position_table.resize(site_ranges.size());
    for (std::size_t k = 0; k < site_ranges.size(); ++k)
      db.site_position_table[k] = View(db.position_table, site_ranges[k]);
    // Both sizes are tested since a load that fails among the point operators ends before
    // db.groups has been set to Group_Count entries.
    for (std::size_t i = 0; i < groups.size() && i < db.groups.size(); ++i) {
      Magnetic_Group_Entry& g = db.groups[i];
      const Group_Ranges& r = groups[i];
      g.sites = View(db.site_table, r.sites);
      for (auto [d, dr] : {std::pair{&g.bns, &r.bns}, std::pair{&g.og, &r.og}}) {
        d->operators = View(db.operator_table, dr->operators);
        d->lattice = View(db.lattice_table, dr->lattice);
        d->positions = View(db.site_position_table, dr->positions);
      }
    }
  }
};

// One description read (operators, lattice translations, sites); the counts
// and the site headers go to the shared fields of the entry.
template <class Ar>
void Read_Description(Ar& ar, Magnetic_Group_Entry& g, Tables& t, Group_Ranges& gr,
                      Description_Ranges& dr) {
  Magnetic_Group_Database& db = t.db;
  // A type 4 group comes through here twice, first for its BNS and then for its OG section. The
  // count lands in the same field both times, so the OG value is the one that remains;
  // Fit_To_Shared_Counts later brings the BNS ranges into line.
  Count(ar, g.operator_count, Max_Operators, "operator count");
  const int op_limit = g.Hexagonal() ? Hexagonal_Point_Ops : Cubic_Point_Ops;
  dr.operators = Tables::Grow(db.operator_table, static_cast<std::size_t>(g.operator_count));
  // Valid until operator_table grows again, so it must be taken after Grow and not kept for the
  // next description. The same holds for the pointers into the lattice and position tables below.
  Mag_Operator* ops = db.operator_table.data() + dr.operators.first;
  ar.begin();
  if constexpr (Bulk<Ar>) {
    ar.records(ops, dr.operators.count, 6, "operators");
  } else {
    for (std::size_t i = 0; i < dr.operators.count; ++i) {
      Mag_Operator& op = ops[i];
      ar.integer(op.point_op, "operator point-operator index");
      // Stops at the first bad index, so that the check after the loop reports it with its own
      // line instead of reading on through values that may be out of step.
      if (op.point_op < 1 || op.point_op > op_limit) break;
      for (int& v : op.translation) ar.integer(v, "operator translation");
      ar.integer(op.translation_denominator, "operator translation denominator");
      ar.integer(op.time_inversion, "operator time inversion");
    }
  }
  // Serves both branches: the block copy takes the indices unseen, and this keeps each of them
  // within the 1-based list of point operators that applies to the group.
  for (std::size_t i = 0; i < dr.operators.count; ++i)
    if (ops[i].point_op < 1 || ops[i].point_op > op_limit)
      ar.fail("operator point-operator index",
              std::to_string(ops[i].point_op) + " is outside 1 to " + std::to_string(op_limit));
  ar.end();
  int nlat = 0;
  Count(ar, nlat, Max_Lattice, "lattice-translation count");
  dr.lattice = Tables::Grow(db.lattice_table, static_cast<std::size_t>(nlat));
  Mag_Lattice_Vector* lat = db.lattice_table.data() + dr.lattice.first;
  ar.begin();
  if constexpr (Bulk<Ar>) {
    ar.records(lat, dr.lattice.count, 4, "lattice translations");
  } else {
    for (std::size_t j = 0; j < dr.lattice.count; ++j) {
      for (int& v : lat[j].numerators) ar.integer(v, "lattice translation");
      ar.integer(lat[j].denominator, "lattice-translation denominator");
    }
  }
  ar.end();
  Count(ar, g.site_count, Max_Sites, "Wyckoff site count");
  const auto sites = static_cast<std::size_t>(g.site_count);
  // The OG pass takes new site records, and gr.sites then points to those; the headers of the BNS
  // pass remain in the table without a range.
  gr.sites = Tables::Grow(db.site_table, sites);
  dr.positions = Tables::Grow(t.site_ranges, sites);
  for (std::size_t k = 0; k < sites; ++k) {
    Mag_Wyckoff_Site& site = db.site_table[gr.sites.first + k];
    ar.begin();
    ar.integer(site.position_count, "Wyckoff position count");
    ar.integer(site.multiplicity, "Wyckoff multiplicity");
    std::string letter(1, site.letter);
    ar.chars(letter, 1, "Wyckoff letter");
    // Trailing blanks are dropped on reading, so a blank letter comes back as an empty string and
    // is put back here as a space.
    site.letter = letter.empty() ? ' ' : letter[0];
    if (site.position_count < 0 || site.position_count > Max_Positions)
      ar.fail("Wyckoff position count", std::to_string(site.position_count) +
                                            " is outside 0 to the capacity " +
                                            std::to_string(Max_Positions));
    ar.end();
    Range& pr = t.site_ranges[dr.positions.first + k];
    // `pr` refers into site_ranges while position_table is the one that grows, so the reference
    // stays good. Each site keeps a range of its own because sites differ in their number of
    // positions.
    pr = Tables::Grow(db.position_table, static_cast<std::size_t>(site.position_count));
    Mag_Wyckoff_Position* p = db.position_table.data() + pr.first;
    if constexpr (Bulk<Ar>) {
      ar.begin();
      // The 22 integers are the shift, its denominator and the two matrices, in the order of the
      // text branch below. There each position is a statement of its own, whereas the operators of
      // a description together form a single one.
      ar.records(p, pr.count, 22, "Wyckoff positions");
      ar.end();
    } else {
      for (std::size_t j = 0; j < pr.count; ++j) {
        ar.begin();
        for (int& v : p[j].shift) ar.integer(v, "Wyckoff shift");
        ar.integer(p[j].shift_denominator, "Wyckoff shift denominator");
        for (int& v : p[j].xyz_matrix) ar.integer(v, "Wyckoff coordinate matrix");
        for (int& v : p[j].moment_matrix) ar.integer(v, "Wyckoff moment matrix");
        ar.end();
      }
    }
  }
}

// Makes a description as long as the shared counts say (an OG section with
// larger counts than its BNS section leaves the BNS tables short).
void Fit_To_Shared_Counts(const Magnetic_Group_Entry& g, Tables& t, const Group_Ranges& gr,
                          Description_Ranges& dr) {
  // With 8 BNS operators and 16 in the OG section, the BNS range is copied to the end of the table
  // and gets 8 value-initialised operators more; with fewer in the OG section it is cut.
  Tables::Fit(t.db.operator_table, dr.operators, static_cast<std::size_t>(g.operator_count));
  // The list of sites has to be fitted before the loop, which goes through a range for each of the
  // site_count sites. A site added here starts with an empty range, and the loop fills it up.
  Tables::Fit(t.site_ranges, dr.positions, static_cast<std::size_t>(g.site_count));
  // A position added so is cleared, with the shift denominator 1.
  Mag_Wyckoff_Position cleared{};
  cleared.shift_denominator = 1;
  for (std::size_t k = 0; k < static_cast<std::size_t>(g.site_count); ++k)
    Tables::Fit(t.db.position_table, t.site_ranges[dr.positions.first + k],
                static_cast<std::size_t>(t.db.site_table[gr.sites.first + k].position_count),
                cleared);
}

// One description written from the views.
void Write_Description(Binary_Writer& w, const Magnetic_Group_Entry& g,
                       const Mag_Group_Description& d) {
  // Takes its value as a copy, since integer() wants a modifiable int and the description is
  // const.
  auto put = [&](int v) { w.integer(v, ""); };
  auto count = [&](std::size_t n, int capacity, std::string_view item) {
    if (n > static_cast<std::size_t>(capacity))
      w.fail(item, std::to_string(n) + " is outside 0 to the capacity " + std::to_string(capacity));
    put(static_cast<int>(n));
  };
  count(static_cast<std::size_t>(g.operator_count), Max_Operators, "operator count");
  for (std::size_t i = 0; i < static_cast<std::size_t>(g.operator_count); ++i) {
    // A view shorter than the count is made up with default operators, so that the number of
    // records always equals the count just written; otherwise the reader would take the values
    // that follow for operators.
    const Mag_Operator& op = i < d.operators.size() ? d.operators[i] : Mag_Operator{};
    put(op.point_op);
    for (int v : op.translation) put(v);
    put(op.translation_denominator);
    put(op.time_inversion);
  }
  count(d.lattice.size(), Max_Lattice, "lattice-translation count");
  for (const Mag_Lattice_Vector& l : d.lattice) {
    for (int v : l.numerators) put(v);
    put(l.denominator);
  }
  count(static_cast<std::size_t>(g.site_count), Max_Sites, "Wyckoff site count");
  for (std::size_t k = 0; k < static_cast<std::size_t>(g.site_count); ++k) {
    const Mag_Wyckoff_Site site = k < g.sites.size() ? g.sites[k] : Mag_Wyckoff_Site{};
    const auto positions = k < d.positions.size() ? d.positions[k] : Table_View<Mag_Wyckoff_Position>{};
    // The length of the view is written and not the site's own position_count, so the count agrees
    // with the records after it.
    count(positions.size(), Max_Positions, "Wyckoff position count");
    put(site.multiplicity);
    std::string letter(1, site.letter);
    w.chars(letter, 1, "");
    for (const Mag_Wyckoff_Position& p : positions) {
      for (int v : p.shift) put(v);
      put(p.shift_denominator);
      for (int v : p.xyz_matrix) put(v);
      for (int v : p.moment_matrix) put(v);
    }
  }
}

// The order and widths here are the format of the text file and of the cache alike. Nothing in the
// stream marks its layout, so after a change existing caches have to be written anew. `tables` is
// used while reading and may be null for the writer. Read_Description and Write_Description have
// to be changed together.
template <class Ar>
void Transfer(Ar& ar, Magnetic_Group_Database& db, Place& place, Tables* tables) {
  Transfer_Point_Ops(ar, db.cubic_ops, Cubic_Point_Ops,
                     "Error in numbering of nonhexagonal point operators");
  Transfer_Point_Ops(ar, db.hexagonal_ops, Hexagonal_Point_Ops,
                     "Error in numbering of hexagonal point operators");
  if constexpr (Ar::reading) db.groups.assign(Group_Count, {});
  for (int i = 0; i < Group_Count; ++i) {
    // Set before the first value of the group is read, so that a failure in its very first number
    // already names the group.
    place.group = i + 1;
    Magnetic_Group_Entry& g = db.groups[static_cast<std::size_t>(i)];
    ar.begin();
    for (int& v : g.bns_number) ar.integer(v, "BNS number");
    ar.chars(g.bns_label, 12, "BNS label");
    ar.chars(g.bns_symbol, 14, "BNS symbol");
    for (int& v : g.og_number) ar.integer(v, "OG number");
    ar.chars(g.og_label, 12, "OG label");
    ar.chars(g.og_symbol, 14, "OG symbol");
    ar.end();
    Statement_Ints(ar, std::span<int>(&g.group_type, 1), "group type");
    // Type 4 groups alone carry the OG-BNS transformation and a second description; for the others
    // the OG ranges stay at length zero and give empty views. The type must therefore be known
    // before anything after it can be read.
    if (g.group_type == 4) {
      ar.begin();
      for (int& v : g.og_bns_matrix) ar.integer(v, "OG-BNS matrix");
      for (int& v : g.og_bns_shift) ar.integer(v, "OG-BNS shift");
      ar.integer(g.og_bns_denominator, "OG-BNS denominator");
      ar.end();
    }
    if constexpr (Ar::reading) {
      Group_Ranges& gr = tables->groups[static_cast<std::size_t>(i)];
      Read_Description(ar, g, *tables, gr, gr.bns);
      if (g.group_type == 4) {
        Read_Description(ar, g, *tables, gr, gr.og);
        Fit_To_Shared_Counts(g, *tables, gr, gr.bns);
        Fit_To_Shared_Counts(g, *tables, gr, gr.og);
      }
    } else {
      Write_Description(ar, g, g.bns);
      if (g.group_type == 4) Write_Description(ar, g, g.og);
    }
  }
  place.group = 0;
}

// A whole load: the views are made also after a failure, for what was read.
// `bytes` bounds the tables' sizes (no record is shorter than its integers),
// so that they are allocated once instead of grown while they fill.
template <class Ar>
void Read_All(Ar& ar, Magnetic_Group_Database& db, Place& place, std::size_t bytes = 0) {
  Tables tables(db);
  // The text load passes no size and lets the tables grow. The reservations affect speed and not
  // the result: a table that outgrows its estimate is moved, and the offsets in the ranges remain
  // right.
  if (bytes > 0) {
    db.position_table.reserve(bytes / sizeof(Mag_Wyckoff_Position));
    db.operator_table.reserve(std::min<std::size_t>(bytes / sizeof(Mag_Operator), 2 * Group_Count * Max_Operators));
    db.lattice_table.reserve(std::min<std::size_t>(bytes / sizeof(Mag_Lattice_Vector), 2 * Group_Count * Max_Lattice));
    db.site_table.reserve(std::min<std::size_t>(bytes / 12, Group_Count * Max_Sites));
    tables.site_ranges.reserve(std::min<std::size_t>(bytes / 12, 2 * Group_Count * Max_Sites));
  }
  try {
    Transfer(ar, db, place, &tables);
  } catch (const Read_Failure&) {
    // Binding before the rethrow gives the groups already read their views into the new tables;
    // the caller still learns of the failure.
    tables.Bind();
    throw;
  }
  tables.Bind();
}

bool Read_File(const std::string& path, std::string& data) {
  // Opened at its end, so that tellg gives the size. An empty file counts as read, and Text_Reader
  // then reports "end of file" for the first item.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  data.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(data.data(), size);
  return static_cast<std::streamoff>(in.gcount()) == size;
}

}  // namespace

// Loads straight into `db`: after a failure its former contents are gone and it holds what was
// read up to that point, so it should be used only when the result is true.
bool Read_Database_Text(std::string_view text, Magnetic_Group_Database& db, std::string& message,
                        std::string_view source) {
  message.clear();
  Place place;
  Text_Reader reader(text, source, place);
  try {
    Read_All(reader, db, place);
  } catch (const Read_Failure& f) {
    message = f.message;
    return false;
  }
  return true;
}

void Load_Magnetic_Database(bool& ok, std::string& message, std::ostream& console,
                            std::string_view program_folder, std::size_t message_length) {
  namespace fs = std::filesystem;
  ok = false;
  message.clear();
  const char* env = std::getenv("QUORVANE");
  // A variable that is unset and one holding nothing but blanks are treated alike, as no suite
  // folder.
  std::string suite = env ? env : "";
  while (!suite.empty() && suite.back() == ' ') suite.pop_back();
  std::string path;
  std::error_code ec;
  if (!suite.empty()) {
    if (suite.back() != '/' && suite.back() != '\\') suite += '/';
    path = suite + "Docs/magnetic_data.txt";
  }
  // The program folder is the second choice, tried when the suite gives no regular file. If
  // neither has the file, a path built from the suite is kept, so the error message can name it;
  // the path is empty only without a suite folder and without a file beside the program.
  if ((path.empty() || !fs::is_regular_file(path, ec)) && !program_folder.empty()) {
    const std::string beside = (fs::path(program_folder) / "magnetic_data.txt").string();
    if (fs::is_regular_file(beside, ec)) path = beside;
  }
  if (path.empty()) {
    console << " => The QUORVANE environment variable is not defined!\n"
               "    This is needed for localizing the data base: magnetic_data.txt\n"
               "    that should be within the %QUORVANE%/Docs directory\n";
    message = "The environment variable QUORVANE, pointing to the directory where the Quorvane "
              "Suite is installed, needs to be defined";
  } else {
    std::string data;
    // The error-code form makes a missing file a plain false instead of an exception, and a
    // directory of that name is refused before it is opened.
    if (!fs::is_regular_file(path, ec) || !Read_File(path, data))
      message = "     Error opening the data base: " + path;
    else
      ok = Read_Database_Text(data, Database, message, path);
  }
  // Applied last, so that every message above fits the length the caller allows.
  if (message.size() > message_length) message.resize(message_length);
}

bool Save_Database_Cache(const Magnetic_Group_Database& db, std::string& message,
                         const std::string& path) {
  message.clear();
  // The whole cache is built in memory first; a count over its capacity ends the save before the
  // file at `path` is touched.
  Binary_Writer writer;
  Place place;
  try {
    // The writer only reads the tables; the transfer takes them by reference.
    Transfer(writer, const_cast<Magnetic_Group_Database&>(db), place, nullptr);
  } catch (const Read_Failure& f) {
    message = f.message;
    return false;
  }
  // Written to a new file beside it and renamed over it: a run that has the
  // old cache mapped keeps reading the old file (truncating a mapped file
  // ends its reader with a bus error), and a reader never sees half a file.
  std::string reason;
  if (orbelin::text::Replace_File(path, std::string_view(writer.out.data(), writer.out.size()),
                                  reason) != orbelin::text::Replace_Outcome::Done) {
    message = "Error writing the cache file " + path + ": " + reason;
    return false;
  }
  return true;
}

bool Load_Database_Cache(Magnetic_Group_Database& db, std::string& message,
                         const std::string& path) {
  message.clear();
  // Declared before the reader, which looks into its bytes, and unmapped on return. The records
  // have been copied into the tables by then, so `db` keeps nothing that points into the mapping.
  const Mapped_File file(path);
  if (!file.opened()) {
    message = "Error opening the cache file " + path;
    return false;
  }
  Place place;
  Binary_Reader reader(file.bytes(), place);
  try {
    Read_All(reader, db, place, file.bytes().size());
  } catch (const Read_Failure& f) {
    message = f.message + " (" + path + ")";
    return false;
  }
  return true;
}

}  // namespace tools::halvorn
