#include "editor/file_patch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "orbelin/text/list_input.h"

namespace editor {

namespace {

struct Span {
  std::size_t begin = 0, end = 0;
};

struct Line {
  std::string text;      // without its line end
  bool cr = false;       // it ended in "\r\n"
  bool comment = false;  // blank, or beginning with "!" or "#": the reader skips it
  std::vector<Span> tokens;  // the words of its data, before a trailing "!" or "<-" comment
  std::string_view token(std::size_t k) const {
    return std::string_view(text).substr(tokens[k].begin, tokens[k].end - tokens[k].begin);
  }
};

bool Blank(char c) { return c == ' ' || c == '\t'; }

Line Make_Line(std::string_view raw) {
  Line l;
  if (!raw.empty() && raw.back() == '\r') {
    l.cr = true;
    raw.remove_suffix(1);
  }
  l.text = std::string(raw);
  const std::size_t first = l.text.find_first_not_of(" \t");
  l.comment = first == std::string::npos || l.text[0] == '!' || l.text[0] == '#';
  if (l.comment) return l;
  // The data end where a comment begins after a blank.
  std::size_t end = l.text.size();
  for (std::size_t k = 1; k < l.text.size(); ++k) {
    if (!Blank(l.text[k - 1])) continue;
    if (l.text[k] == '!' || l.text.compare(k, 2, "<-") == 0) {
      end = k;
      break;
    }
  }
  std::size_t k = 0;
  while (k < end) {
    while (k < end && Blank(l.text[k])) ++k;
    if (k >= end) break;
    const std::size_t b = k;
    while (k < end && !Blank(l.text[k])) ++k;
    l.tokens.push_back({b, k});
  }
  return l;
}

std::vector<Line> Split(std::string_view text, bool* final_newline = nullptr) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t nl = text.find('\n', at);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    lines.push_back(Make_Line(text.substr(at, end - at)));
    at = end + 1;
  }
  if (final_newline) *final_newline = text.empty() || text.back() == '\n';
  return lines;
}

std::optional<float> Number(std::string_view t) {
  float v = 0.0f;
  if (!orbelin::text::Parse_Real(t, v)) return std::nullopt;
  return v;
}

bool Whole_Number(std::string_view t) {
  int v = 0;
  return orbelin::text::Parse_Integer(t, v);
}

// The same value in both texts: the same words, or numbers that read to
// the same single-precision value and sign.
bool Same_Value(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const std::optional<float> x = Number(a), y = Number(b);
  return x && y && *x == *y && std::signbit(*x) == std::signbit(*y);
}

// The file's text `kept` may stand for the writer's `written`: the same
// value, and a whole number where the writer writes one (an integer field
// takes no decimals).
bool May_Keep(std::string_view kept, std::string_view written) {
  if (!Same_Value(kept, written)) return false;
  return !Whole_Number(written) || Whole_Number(kept);
}

std::string_view Data(const Line& l) {
  if (l.tokens.empty()) return {};
  return std::string_view(l.text).substr(l.tokens.front().begin, l.tokens.back().end - l.tokens.front().begin);
}

// How alike two data lines are, for pairing them: any two may pair, lines
// of as many values pair first, then those whose values agree.
double Likeness(const Line& a, const Line& b) {
  if (Data(a) == Data(b)) return 8.0;
  double s = 1.0;
  if (a.tokens.size() == b.tokens.size()) {
    s += 2.0;
    std::size_t same = 0;
    for (std::size_t k = 0; k < a.tokens.size(); ++k)
      if (Same_Value(a.token(k), b.token(k))) ++same;
    s += 3.0 * static_cast<double>(same) / static_cast<double>(std::max<std::size_t>(a.tokens.size(), 1));
  }
  return s;
}

// Pairs (i, j) of 0..n-1 and 0..m-1 in order, with the largest sum of their
// scores (a score of 0 or less does not pair), searched in a band about the
// diagonal wide enough for the difference of the lengths.
std::vector<std::pair<int, int>> Align(int n, int m, const std::function<double(int, int)>& score) {
  std::vector<std::pair<int, int>> pairs;
  if (n == 0 || m == 0) return pairs;
  const long long width = std::abs(n - m) + 64;
  auto centre = [&](int i) { return static_cast<long long>(i) * m / n; };
  auto low = [&](int i) { return static_cast<int>(std::max(0LL, centre(i) - width)); };
  auto high = [&](int i) { return static_cast<int>(std::min<long long>(m, centre(i) + width)); };
  std::vector<std::vector<double>> best(static_cast<std::size_t>(n) + 1);
  std::vector<std::vector<std::uint8_t>> step(static_cast<std::size_t>(n) + 1);
  constexpr double None = -1.0e300;
  auto at = [&](int i, int j) {
    if (i < 0 || j < low(i) || j > high(i)) return None;
    return best[static_cast<std::size_t>(i)][static_cast<std::size_t>(j - low(i))];
  };
  for (int i = 0; i <= n; ++i) {
    const int lo = low(i), hi = high(i);
    best[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(hi - lo + 1), None);
    step[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(hi - lo + 1), 0);
    for (int j = lo; j <= hi; ++j) {
      double v = i == 0 || j == 0 ? 0.0 : None;
      std::uint8_t s = 0;
      if (i > 0 && at(i - 1, j) > v) v = at(i - 1, j), s = 2;
      if (j > lo && at(i, j - 1) > v) v = at(i, j - 1), s = 3;
      if (i > 0 && j > 0 && at(i - 1, j - 1) > None) {
        const double w = score(i - 1, j - 1);
        if (w > 0.0 && at(i - 1, j - 1) + w > v) v = at(i - 1, j - 1) + w, s = 1;
      }
      best[static_cast<std::size_t>(i)][static_cast<std::size_t>(j - lo)] = v;
      step[static_cast<std::size_t>(i)][static_cast<std::size_t>(j - lo)] = s;
    }
  }
  int i = n, j = m;
  while (i > 0 && j > 0) {
    const std::uint8_t s = step[static_cast<std::size_t>(i)][static_cast<std::size_t>(j - low(i))];
    if (s == 1) pairs.emplace_back(--i, --j);
    else if (s == 2) --i;
    else if (s == 3) --j;
    else break;
  }
  std::reverse(pairs.begin(), pairs.end());
  return pairs;
}

// The data lines of `lines` from `first` to before `last`.
std::vector<int> Data_Lines(const std::vector<Line>& lines, int first, int last) {
  std::vector<int> out;
  for (int k = first; k < last; ++k)
    if (!lines[static_cast<std::size_t>(k)].comment) out.push_back(k);
  return out;
}

// Pairs the data lines of `a` (from a_first to before a_last) with those of
// `b` by their likeness, into a_to_b.
void Pair_Data(const std::vector<Line>& a, int a_first, int a_last, const std::vector<Line>& b, int b_first,
               int b_last, std::vector<int>& a_to_b) {
  const std::vector<int> da = Data_Lines(a, a_first, a_last), db = Data_Lines(b, b_first, b_last);
  const auto pairs = Align(static_cast<int>(da.size()), static_cast<int>(db.size()), [&](int i, int j) {
    return Likeness(a[static_cast<std::size_t>(da[static_cast<std::size_t>(i)])],
                    b[static_cast<std::size_t>(db[static_cast<std::size_t>(j)])]);
  });
  for (const auto& [i, j] : pairs) a_to_b[static_cast<std::size_t>(da[static_cast<std::size_t>(i)])] = db[static_cast<std::size_t>(j)];
}

// The comment lines of `a` paired with the same comments of `b`, in order,
// into a_to_b (a line's trailing blanks do not count).
void Pair_Comments(const std::vector<Line>& a, const std::vector<Line>& b, std::vector<int>& a_to_b) {
  std::vector<int> ca, cb;
  for (int k = 0; k < static_cast<int>(a.size()); ++k)
    if (a[static_cast<std::size_t>(k)].comment) ca.push_back(k);
  for (int k = 0; k < static_cast<int>(b.size()); ++k)
    if (b[static_cast<std::size_t>(k)].comment) cb.push_back(k);
  auto text = [](const Line& l) { return std::string_view(l.text).substr(0, l.text.find_last_not_of(" \t") + 1); };
  const auto pairs = Align(static_cast<int>(ca.size()), static_cast<int>(cb.size()), [&](int i, int j) {
    return text(a[static_cast<std::size_t>(ca[static_cast<std::size_t>(i)])]) ==
                   text(b[static_cast<std::size_t>(cb[static_cast<std::size_t>(j)])])
               ? 1.0
               : 0.0;
  });
  for (const auto& [i, j] : pairs) a_to_b[static_cast<std::size_t>(ca[static_cast<std::size_t>(i)])] = cb[static_cast<std::size_t>(j)];
}

// The lines of `now` paired with those of `base`: equal lines first, then
// the data lines between them by their likeness.  `equal` marks the lines
// of `now` that are unchanged.
void Pair_Changes(const std::vector<Line>& base, const std::vector<Line>& now, std::vector<int>& now_to_base,
                  std::vector<bool>& equal) {
  const int nb = static_cast<int>(base.size()), nn = static_cast<int>(now.size());
  now_to_base.assign(static_cast<std::size_t>(nn), -1);
  equal.assign(static_cast<std::size_t>(nn), false);
  auto same = [&](int i, int j) { return now[static_cast<std::size_t>(i)].text == base[static_cast<std::size_t>(j)].text; };
  int head = 0;
  while (head < nn && head < nb && same(head, head)) ++head;
  int tail = 0;
  while (tail < nn - head && tail < nb - head && same(nn - 1 - tail, nb - 1 - tail)) ++tail;
  std::vector<std::pair<int, int>> pairs;
  for (int k = 0; k < head; ++k) pairs.emplace_back(k, k);
  for (const auto& [i, j] : Align(nn - head - tail, nb - head - tail,
                                  [&](int i, int j) { return same(head + i, head + j) ? 1.0 : 0.0; }))
    pairs.emplace_back(head + i, head + j);
  for (int k = tail; k > 0; --k) pairs.emplace_back(nn - k, nb - k);
  for (const auto& [i, j] : pairs) {
    now_to_base[static_cast<std::size_t>(i)] = j;
    equal[static_cast<std::size_t>(i)] = true;
  }
  // The changed lines between two equal ones.
  int i0 = 0, j0 = 0;
  pairs.emplace_back(nn, nb);
  for (const auto& [i, j] : pairs) {
    if (i > i0 && j > j0) Pair_Data(now, i0, i, base, j0, j, now_to_base);
    i0 = i + 1;
    j0 = j + 1;
  }
}

// The line with some of its words replaced (nullopt: kept).  Each word
// stays in its columns as far as the line allows: a number keeps its right
// edge, any other word its left one, and a wider word takes the blanks
// before the next one (one blank at least stays between two words).  A
// line whose words the user set apart with tabs keeps what stands between
// them as it is (its columns are the tab stops').
std::string Replace_Words(const Line& line, const std::vector<std::optional<std::string>>& words) {
  if (line.text.find('\t') != std::string::npos) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t k = 0; k < line.tokens.size(); ++k) {
      out.append(line.text, at, line.tokens[k].begin - at);
      out += k < words.size() && words[k] ? std::string_view(*words[k]) : line.token(k);
      at = line.tokens[k].end;
    }
    return out.append(line.text, at, std::string::npos);
  }
  std::string out;
  std::size_t last = 0;
  for (std::size_t k = 0; k < line.tokens.size(); ++k) {
    const Span s = line.tokens[k];
    const std::size_t least = k == 0 ? 0 : out.size() + 1;
    const std::string_view old = line.token(k);
    std::string_view word = old;
    std::size_t start = s.begin;
    if (k < words.size() && words[k]) {
      word = *words[k];
      if (Number(old)) start = word.size() <= s.end ? s.end - word.size() : 0;
    }
    start = std::max(start, least);
    out.append(start - std::min(start, out.size()), ' ');
    out += word;
    last = s.end;
  }
  // What follows the words (a comment, trailing blanks) where it stood.
  const std::size_t rest = line.text.find_first_not_of(" \t", last);
  if (rest == std::string::npos) {
    if (line.text.size() > last && out.size() < line.text.size()) out.append(line.text.size() - out.size(), ' ');
    return out;
  }
  out.append(std::max(rest, out.size() + 1) - out.size(), ' ');
  out.append(line.text, rest, std::string::npos);
  return out;
}

// The writer's line with each value that the file's line holds the same
// written with the file's text.
std::string Keep_Digits(const Line& now, const Line* read) {
  if (!read) return now.text;
  std::vector<std::optional<std::string>> words(now.tokens.size());
  bool any = false;
  for (std::size_t k = 0; k < now.tokens.size() && k < read->tokens.size(); ++k) {
    if (now.token(k) == read->token(k) || !Number(now.token(k)) || !May_Keep(read->token(k), now.token(k))) continue;
    words[k] = std::string(read->token(k));
    any = true;
  }
  return any ? Replace_Words(now, words) : now.text;
}

// The file's line with the changes from `base` to `now`: a word that did not
// change keeps the file's text.  Lines of other lengths: the writer's, with
// the file's digits.
std::string Changed_Line(const Line& read, const Line& base, const Line& now) {
  const std::size_t n = now.tokens.size();
  if (read.tokens.size() != n || base.tokens.size() != n) return Keep_Digits(now, &read);
  std::vector<std::optional<std::string>> words(n);
  for (std::size_t k = 0; k < n; ++k)
    if (now.token(k) != base.token(k) && now.token(k) != read.token(k)) words[k] = std::string(now.token(k));
  return Replace_Words(read, words);
}

struct Patch {
  Patch(const std::vector<Line>& r, const std::vector<Line>& b, const std::vector<Line>& n, Patch_Form f)
      : read(r), base(b), now(n), form(f) {}
  const std::vector<Line>& read;
  const std::vector<Line>& base;
  const std::vector<Line>& now;
  Patch_Form form;
  std::vector<int> read_to_base, base_to_read, now_to_base;
  std::vector<bool> equal;
  std::vector<std::string> out;
  std::vector<bool> out_cr;
  bool crlf = false;
  std::size_t next = 0;  // the first line of `read` not yet written or dropped
  std::vector<std::size_t> pending;  // the writer's comments waiting for a new data line

  void Emit(const std::string& text, bool cr) {
    out.push_back(text);
    out_cr.push_back(cr);
  }
  void Emit_Now(std::size_t k) { Emit(now[k].text, crlf); }
  void Flush_Pending() {
    for (std::size_t k : pending) Emit_Now(k);
    pending.clear();
  }
  // Which lines of `read` stand in the patch: a data line the model still
  // holds (or one the writer does not write), and the comments before a run
  // of data lines of which one at least stands (the heading of a list
  // stays while the list keeps a line), but for a heading the writer wrote
  // as the file has it and writes no more (the layout changed with the
  // model: its new heading comes in its place).
  std::vector<bool> kept, changed_heading;
  void Mark_Kept() {
    std::vector<bool> base_held(base.size(), false), base_same(base.size(), false);
    for (std::size_t k = 0; k < now_to_base.size(); ++k)
      if (const int b = now_to_base[k]; b >= 0) {
        base_held[static_cast<std::size_t>(b)] = true;
        if (equal[k]) base_same[static_cast<std::size_t>(b)] = true;
      }
    kept.assign(read.size(), false);
    changed_heading.assign(read.size(), false);
    std::size_t k = 0;
    while (k < read.size()) {
      const std::size_t section = k;
      while (k < read.size() && read[k].comment) ++k;
      const std::size_t data = k;
      bool any = data == read.size();  // the comments that end the file
      for (; k < read.size() && !read[k].comment; ++k) {
        const int b = read_to_base[k];
        kept[k] = b < 0 || base_held[static_cast<std::size_t>(b)];
        any = any || kept[k];
      }
      for (std::size_t c = section; c < data; ++c) {
        const int b = read_to_base[c];
        changed_heading[c] = b >= 0 && !base_same[static_cast<std::size_t>(b)];
        kept[c] = any && !changed_heading[c];
      }
    }
  }
  // The lines of `read` from `next` to before line `until` that stand; the
  // writer's new headings where the first heading it changed stood.
  void Read_Up_To(std::size_t until) {
    for (; next < until; ++next) {
      if (kept[next]) Emit(read[next].text, read[next].cr);
      else if (changed_heading[next]) Flush_Pending();
    }
  }

  void Build() {
    read_to_base.assign(read.size(), -1);
    base_to_read.assign(base.size(), -1);
    Pair_Data(read, 0, static_cast<int>(read.size()), base, 0, static_cast<int>(base.size()), read_to_base);
    Pair_Comments(read, base, read_to_base);
    for (std::size_t k = 0; k < read.size(); ++k)
      if (read_to_base[k] >= 0) base_to_read[static_cast<std::size_t>(read_to_base[k])] = static_cast<int>(k);
    Pair_Changes(base, now, now_to_base, equal);
    Mark_Kept();
    crlf = !read.empty() && read.front().cr;
    if (form == Patch_Form::Digits) {
      for (std::size_t k = 0; k < now.size(); ++k) {
        const int b = now_to_base[k];
        const int r = b >= 0 ? base_to_read[static_cast<std::size_t>(b)] : -1;
        Emit(now[k].comment ? now[k].text : Keep_Digits(now[k], r >= 0 ? &read[static_cast<std::size_t>(r)] : nullptr), crlf);
      }
      return;
    }
    for (std::size_t k = 0; k < now.size(); ++k) {
      const int b = now_to_base[k];
      if (now[k].comment) {
        // The writer's comments that the file does not hold as they are
        // (its headings that changed, or one the file had for a list that
        // went) stand before the next line of the patch; the others are the
        // file's, or lines the file never had.
        const int r = b >= 0 ? base_to_read[static_cast<std::size_t>(b)] : -1;
        if (!equal[k] || (r >= 0 && !kept[static_cast<std::size_t>(r)])) pending.push_back(k);
        continue;
      }
      const int r = b >= 0 ? base_to_read[static_cast<std::size_t>(b)] : -1;
      if (r >= 0) {
        const std::size_t rr = static_cast<std::size_t>(r);
        // The file's lines before it, its comments among them, then the
        // writer's headings that changed before it.
        Read_Up_To(rr);
        Flush_Pending();
        next = rr + 1;
        Emit(equal[k] ? read[rr].text : Changed_Line(read[rr], base[static_cast<std::size_t>(b)], now[k]),
             equal[k] ? read[rr].cr : crlf);
        continue;
      }
      if (b >= 0 && equal[k] && form == Patch_Form::Whole) {
        pending.clear();
        continue;
      }
      Flush_Pending();
      Emit_Now(k);
    }
    Read_Up_To(read.size());
  }
};

}  // namespace

std::string Patched_Text(std::string_view read, std::string_view base, std::string_view now, Patch_Form form) {
  bool final_newline = true;
  const std::vector<Line> r = Split(read, &final_newline), b = Split(base), n = Split(now);
  Patch p(r, b, n, form);
  p.Build();
  std::string text;
  for (std::size_t k = 0; k < p.out.size(); ++k) {
    text += p.out[k];
    if (p.out_cr[k]) text += '\r';
    text += '\n';
  }
  // A file that ended without a line end keeps its last line so.
  if (!final_newline && !p.out.empty() && !r.empty() && p.out.back() == r.back().text && text.back() == '\n')
    text.pop_back();
  return text;
}

}  // namespace editor
