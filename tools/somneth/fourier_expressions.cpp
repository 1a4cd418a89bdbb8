/*
 * Turns the complex basis vectors of an atom into text by building strings and then reading them
 * again. Components writes the x, y and z sums of the real or the imaginary parts,
 * Vector_Expression pulls out a shared constant, and Sk_Expression puts both parts on one line,
 * which Join_And_Tidy merges when their vectors match. Later steps find their places by searching
 * for ".", "i", ":" and ").(", so a change to the text one step writes must be carried into the
 * steps that read it.
 */
#include "tools/somneth/fourier_expressions.h"

#include <cmath>

#include "orbelin/math/tolerance.h"
#include "orbelin/text/string_utilities.h"
#include "tools/somneth/layout.h"

namespace tools::somneth {

namespace {

namespace m = orbelin::math;
using orbelin::text::Remove_Blanks;

constexpr std::size_t component_length = 40;

void Append(std::string& t, std::string_view s) {
  t += s;
  // A sum longer than component_length keeps only its first 40 characters.
  if (t.size() > component_length) t.resize(component_length);
}

// True when every term of the component holds the name f (or the component
// is "0").
bool Factor_Passes(const std::string& t, const std::string& f) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] == '+' || t[i] == '-') starts.push_back(i);
  if (starts.empty()) return t.find(f) != std::string::npos || t == "0";
  // Components turns a leading "+" into a blank, so the first term may start without a sign: "
  // u-v" gives the starts 0 and 2.
  if (starts[0] != 0) starts.insert(starts.begin(), 0);
  for (std::size_t q = 0; q < starts.size(); ++q) {
    const std::size_t end = q + 1 < starts.size() ? starts[q + 1] : t.size();
    if (t.substr(starts[q], end - starts[q]).find(f) == std::string::npos) return false;
  }
  return true;
}

std::string Without_Factor(std::string t, const std::string& f) {
  for (std::size_t p = t.find(f); p != std::string::npos; p = t.find(f, p)) {
    // The extra character is the "." behind the name: "-r0.u+r0.v" ends as "-u+v".
    for (std::size_t i = p; i < std::min(t.size(), p + f.size() + 1); ++i) t[i] = ' ';
  }
  return Remove_Blanks(t);
}

// B with each of its three components negated at its first character: a "-"
// is removed, any other character but "0" gets a "-" before it.
std::string Negated(std::string b) {
  std::vector<std::size_t> places;
  const std::size_t last = b.rfind(','), first = b.find(',');
  if (last != std::string::npos) places.push_back(last + 1);
  if (first != std::string::npos && first != last) places.push_back(first + 1);
  places.push_back(0);
  // The last component comes first, because an insertion or erasure moves only the text behind it
  // and the positions still to be handled stay valid. "u,-v,0" becomes "-u,v,0".
  for (std::size_t q : places) {
    if (q >= b.size()) continue;
    if (b[q] == '-')
      b.erase(q, 1);
    else if (b[q] != '0')
      b.insert(q, 1, '-');
  }
  return Remove_Blanks(b);
}

// Steps shared by the expression of an atom and Join_Sk_Parts: the joining
// of conjugate parts, the blank after the colon and the "." after the "i".
std::string Join_And_Tidy(std::string w) {
  // In "Sk(2):r0.(u,v,w)+ir1.(u,v,w)" p1 is 8, pi is 17 and p2 is 20, and a and b both come out as
  // "u,v,w". Coef_Letters has no "i", so the first one found is the imaginary unit.
  const std::size_t p1 = w.find('.'), p2 = w.rfind('.'), pi = w.find('i');
  const std::size_t len = w.size();
  // A join needs a factor on both sides, hence two different dots. The bounds keep the unsigned
  // lengths below from wrapping.
  if (p1 != std::string::npos && p2 != p1 && pi != std::string::npos && pi >= p1 + 4 && len >= p2 + 3) {
    const std::string a = w.substr(p1 + 2, pi - p1 - 4);
    const std::string b = w.substr(p2 + 2, len - p2 - 3);
    const bool same = a == b;
    const bool opposite = !same && a == Negated(b);
    if (same || opposite) {
      for (std::size_t i = p1; i + 2 <= pi; ++i) w[i] = ' ';
      // The final ")" is left standing: it closes the parenthesis opened behind the colon, as in
      // "(r0+i.r1)".
      for (std::size_t i = p2; i + 2 <= len; ++i) w[i] = ' ';
      w = Remove_Blanks(w);
      const std::size_t colon = w.find(':');
      if (colon != std::string::npos) w.insert(colon + 1, " (");
      const std::size_t ii = w.find('i');
      if (ii != std::string::npos) w.insert(ii + 1, ".");
      w += ".(" + a + ")";
      // r0.(u,v,w)+i.r1.(-u,-v,-w) equals (r0-i.r1).(u,v,w), so the minus moves in front of the
      // "i".
      if (opposite) {
        const std::size_t i2 = w.find('i');
        if (i2 != std::string::npos && i2 > 0) w[i2 - 1] = '-';
      }
    }
  }
  const std::size_t colon = w.find(':');
  if (colon != std::string::npos && colon + 1 < w.size() && w[colon + 1] != ' ') w.insert(colon + 1, " ");
  // A joined text already has its dot here; the test prevents a second one.
  const std::size_t ii = w.find('i');
  if (ii != std::string::npos && (ii + 1 >= w.size() || w[ii + 1] != '.')) w.insert(ii + 1, ".");
  return w;
}

}  // namespace

// Each name takes two characters: k = 10 reads from position 20 and gives "p0". The last name
// belongs to k = 49.
std::string Constant_Name(std::size_t k) { return std::string(Constant_Names.substr(2 * k, 2)); }

Component_Texts Components(const Irrep_Basis& basis, int j, bool imaginary) {
  Component_Texts out;
  std::string* t[3] = {&out.x, &out.y, &out.z};
  for (int r = 0; r < basis.size(); ++r) {
    // Function r keeps letter r for every atom, so a basis may hold no more functions than
    // Coef_Letters has characters.
    const char letter = Coef_Letters[static_cast<std::size_t>(r)];
    float e[3];
    for (int c = 0; c < 3; ++c) {
      const std::complex<float> z = basis.Functions[static_cast<std::size_t>(r)][static_cast<std::size_t>(3 * j + c)];
      e[c] = imaginary ? z.imag() : z.real();
    }
    // The three components are judged together. The integers (1,-2,0) of function 0 add "+u" to x,
    // "-2u" to y and nothing to z.
    const bool integral = m::Integral_Value(e[0]) && m::Integral_Value(e[1]) && m::Integral_Value(e[2]);
    for (int c = 0; c < 3; ++c) {
      std::string term;
      if (integral) {
        const int n = m::Nint(e[c]);
        if (n == 0) continue;
        term = n > 0 ? "+" : "-";
        if (std::abs(n) != 1) term += I(std::abs(n), 1);
      } else {
        if (std::fabs(e[c]) <= 0.001f) continue;
        term = e[c] > 0.0f ? "+" : "-";
        if (m::Integral_Value(e[c])) {
          const int n = m::Nint(std::fabs(e[c]));
          if (n != 1) term += I(n, 1);
        } else {
          // The sign is already in the term, so only magnitudes are compared: with 0.5 as constant
          // 0, the value -0.5 of function 1 gives "-r0.v".
          for (std::size_t k = 0; k < basis.Constants.size(); ++k)
            if (std::fabs(std::fabs(e[c]) - basis.Constants[k]) < 0.001f) {
              term += Constant_Name(k) + ".";
              break;
            }
        }
      }
      term += letter;
      Append(*t[c], term);
      out.any_term = true;
    }
  }
  for (std::string* s : t) {
    if (!s->empty() && (*s)[0] == '+') (*s)[0] = ' ';
    // Without any term all three texts stay empty, and Sk_Expression skips the part by any_term.
    if (out.any_term && s->empty()) *s = "0";
  }
  return out;
}

std::string Vector_Expression(std::string_view x, std::string_view y, std::string_view z) {
  const std::string tx = Trim_Right_String(x), ty = Trim_Right_String(y), tz = Trim_Right_String(z);
  const std::string out = "(" + tx + "," + ty + "," + tz + ")";
  // The two characters before the first dot are the only candidate for a common factor: "(
  // r0.u,-r0.u,0)" gives "r0" and then "r0.(u,-u,0)".
  const std::size_t dot = out.find('.');
  if (dot == std::string::npos || dot < 2) return out;
  const std::string f = out.substr(dot - 2, 2);
  for (const std::string* t : {&tx, &ty, &tz})
    if (!Factor_Passes(*t, f)) return out;
  return f + ".(" + Without_Factor(tx, f) + "," + Without_Factor(ty, f) + "," + Without_Factor(tz, f) + ")";
}

std::string Join_Sk_Parts(std::string_view g, std::string_view h) {
  return Join_And_Tidy(Remove_Blanks(Trim_Right_String(g) + Trim_Right_String(h)));
}

std::string Sk_Expression(const Irrep_Basis& basis, int j) {
  const Component_Texts re = Components(basis, j, false), im = Components(basis, j, true);
  std::string g = "       Sk(" + I(j + 1, 2) + "): ";
  if (re.any_term) g += Trim_Right_String(Vector_Expression(re.x, re.y, re.z));
  std::string h;
  // The bare "Sk( 1):" prefix has 14 characters, so 16 or more means that a real part stands
  // before the "i".
  if (im.any_term) h = (Trim_Right_String(g).size() >= 16 ? "  + i  " : "    i  ") + Trim_Right_String(Vector_Expression(im.x, im.y, im.z));
  std::string w = Join_And_Tidy(Remove_Blanks(g) + Remove_Blanks(h));
  const std::size_t t = w.find(").(");
  if (t != std::string::npos && t >= 7) {
    auto value = [&](const std::string& name) {
      for (std::size_t k = 0; k < basis.Constants.size(); ++k)
        if (Constant_Name(k) == name) return basis.Constants[k];
      return 0.0f;
    };
    // The seven characters before ")" are a joined factor such as "r0+i.r1": the first name at t -
    // 7, the sign at t - 5, the second name at t - 2.
    const float x = value(w.substr(t - 7, 2));
    float y = value(w.substr(t - 2, 2));
    if (w[t - 5] == '-') y = -y;
    // In turns: 0.5 and 0.8660254 give 1/6, printed as 0.1666667. The sign goes into the exponent
    // text, the number is written without it.
    const float phi = static_cast<float>(std::atan2(y, x) / (2.0 * 3.14159265358979323846));
    w += " = " + w.substr(t + 2, 40) + (phi < 0.0f ? " . exp{-2.pi.i." : " . exp{ 2.pi.i.") +
         F(std::fabs(phi), 10, 7) + "}";
  }
  return w;
}

}  // namespace tools::somneth
