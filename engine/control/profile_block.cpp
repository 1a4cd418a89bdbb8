// The profile block of a phase, pattern by pattern: scale, widths, cell,
// preferred orientation and asymmetry, shift, size and strain sets, further
// parameters, cell constraints and special reflections; then the
// propagation vectors and chiral fractions of the phase.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "engine/control/reader_internal.h"
#include "engine/refine/cell_constraints.h"
#include "engine/run/boxes.h"
#include "engine/run/free_form.h"
#include "orbelin/reflections/propagation_vectors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"

namespace engine::control::detail {

using orbelin::text::FreeFormat_Error;

namespace {

struct Block {
  Reader& r;
  int phase, pattern;
  Phase_Record& ph;
  Phase_Pattern_Record& pp;
  Pattern_Record& p;
  // A block of integrated data is read as for Strain-Model and Size-Model 0,
  // but the phase keeps the models that a powder pattern's lines gave: a
  // single-crystal pattern after a powder one must not wipe the powder
  // pattern's strain and size models from the model (and from the file
  // written at the end of the run).
  bool integrated() const { return std::abs(pp.Irf) == 4 || r.m.Cry == 4; }
  int strain_model() const { return integrated() ? 0 : ph.Strain_Model; }
  int size_model() const { return integrated() ? 0 : ph.Size_Model; }
};

// A values line into the slots, then its codes line into the same slots.
bool pair(Block& b, std::string_view descriptor, std::initializer_list<int> slots) {
  Values v;
  if (!b.r.data(descriptor, v)) return false;
  std::size_t i = 0;
  for (int s : slots) b.pp.slot(s).value = v[i++].f;
  if (!b.r.data(descriptor, v)) return false;
  i = 0;
  for (int s : slots) b.pp.slot(s).code = v[i++].f;
  return true;
}

// The same for `count` consecutive slots from `first`.
bool run(Block& b, std::string_view descriptor, int first, int count) {
  Values v;
  if (!b.r.data(descriptor, v)) return false;
  for (int i = 0; i < count; ++i) b.pp.slot(first + i).value = v[static_cast<std::size_t>(i)].f;
  if (!b.r.data(descriptor, v)) return false;
  for (int i = 0; i < count; ++i) b.pp.slot(first + i).code = v[static_cast<std::size_t>(i)].f;
  return true;
}

bool direction(Block& b, std::array<float, 4>& axis) {
  Values v;
  if (!b.r.data("fff", v)) return false;
  axis = {v[0].f, v[1].f, v[2].f, 0.0f};
  return true;
}

// The hkl-dependent shift set chosen by ModS.
bool shift_set(Block& b) {
  const int mods = b.ph.ModS;
  if (std::abs(mods) == 1) return direction(b, b.ph.Shift_Axis);
  if (mods <= -2 && mods >= -10) {
    b.ph.Shift_Conditions.clear();
    for (int i = 1; i <= -mods; ++i) {
      Values v;
      if (!b.r.data("iiiiiff", v)) return false;
      Shift_Condition c;
      for (int k = 0; k < 5; ++k) c.N[static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(k)].i;
      b.ph.Shift_Conditions.push_back(c);
      b.pp.slot(63 + i).value = v[5].f;
      b.pp.slot(63 + i).code = v[6].f;
    }
    return true;
  }
  if (mods < -10 && mods != -102) {
    b.r.fail(100, {" Too many shift conditions! "});
    return false;
  }
  struct Shape {
    const char* d2;
    std::vector<const char*> d4;
  };
  Shape shape{nullptr, {}};
  if (mods == 101)
    shape = {"ffffff", {"fffff", "fffff", "fffff"}};
  else if (mods == 102 || mods == -102)
    shape = {"ffff", {"fffff", "ffff"}};
  else if (mods == 103)
    shape = {"fff", {"ffffff"}};
  else if (mods >= 104 && mods <= 107)
    shape = {"ff", {"ffff"}};
  else if (mods >= 108 && mods <= 112)
    shape = {"ff", {"fff"}};
  else if (mods == 113 || mods == 114)
    shape = {"f", {"ff"}};
  else
    return true;
  if (!run(b, shape.d2, 64, static_cast<int>(std::string_view(shape.d2).size()))) return false;
  int slot = 70;
  for (const char* d : shape.d4) {
    const int n = static_cast<int>(std::string_view(d).size());
    if (!run(b, d, slot, n)) return false;
    slot += n;
  }
  return true;
}

bool size_set(Block& b) {
  const int sm = b.size_model();
  if (std::abs(sm) == 1) return direction(b, b.ph.Size_Axis);
  if (sm <= -2 && sm >= -9) {
    b.ph.General_Size_Count = 0;
    b.ph.Size_Conditions.clear();
    for (int i = 1; i <= -sm; ++i) {
      Values v;
      if (!b.r.data("iiifffffff", v)) return false;
      Size_Condition c;
      for (int k = 0; k < 3; ++k) c.I[static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(k)].i;
      for (int k = 0; k < 5; ++k) c.R[static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(3 + k)].f;
      if (c.R[0] == 0.0f && c.R[1] == 0.0f && c.R[2] == 0.0f) ++b.ph.General_Size_Count;
      b.ph.Size_Conditions.push_back(c);
      b.pp.slot(50 + i).value = v[8].f;
      b.pp.slot(50 + i).code = v[9].f;
    }
    return true;
  }
  if (std::abs(sm) >= 15 && sm != 30 && sm != -30) {
    if (!run(b, "ffffff", 51, 6)) return false;
    if (std::abs(sm) == 15 || std::abs(sm) == 16 || std::abs(sm) == 21)
      return run(b, "fff", 57, 3);
  }
  return true;
}

// The strain coefficients chosen by Strain-Model for Str 1, -1 and 4.
bool strain_table(Block& b) {
  const int model = b.strain_model();
  const bool harmonics = b.ph.Str == 4;
  if (model == 0) return run(b, "ffffff", 21, 6) && run(b, "ffffff", 27, 6);
  if (!((model >= 1 && model <= 14) || model == -2)) return true;
  if (!harmonics) {
    switch (model) {
      case 1:
        return run(b, "fffff", 18, 5) && run(b, "fffff", 23, 5) && run(b, "fffff", 28, 5);
      case 2:
      case -2:
        return run(b, "fffff", 18, 5) && run(b, "ffff", 23, 4);
      case 3:
        return run(b, "ffffff", 18, 6);
      case 4:
      case 5:
      case 6:
      case 7:
        return run(b, "ffff", 18, 4);
      case 13:
      case 14:
        return run(b, "fffff", 18, 5);
      default:
        return run(b, "fff", 18, 3);
    }
  }
  switch (model) {
    case 1:
      return run(b, "fffff", 18, 5) && run(b, "fffff", 23, 5);
    case 2:
    case -2:
      return run(b, "fffff", 18, 5) && run(b, "ffff", 23, 4);
    case 3:
      return run(b, "ffffff", 18, 6);
    case 13:
    case 14:
      return run(b, "fffff", 18, 5);
    default:
      return run(b, "ffff", 18, 4) && run(b, "ffff", 22, 4);
  }
}

bool size_and_strain(Block& b) {
  const int str = b.ph.Str;
  if (str <= 1 || str == 4)
    if (!size_set(b)) return false;
  if (str == 0) {
    if (b.strain_model() == 7 && !direction(b, b.ph.Strain_Axis)) return false;
    if (b.strain_model() > 8 && !run(b, "fffff", 21, 5)) return false;
  }
  if (str == 2 || b.size_model() == 30)
    if (!run(b, "ffffff", 51, 6)) return false;
  if (std::abs(str) == 1 || str == 4) {
    if (str == -1 && !run(b, "ffffff", 51, 6)) return false;
    if (!strain_table(b)) return false;
  }
  if (str == 3) return run(b, "ffffff", 51, 6) && run(b, "ffffff", 21, 6) && run(b, "ffffff", 27, 6);
  return true;
}

// The cell of a |Jbt| 3 phase compared with the cell of its reflection file.
void cell_check(Block& b) {
  const std::string& name = b.ph.Reflection_Files[static_cast<std::size_t>(b.pattern - 1)];
  if (name.empty()) return;
  std::ifstream in(Run_Path(b.r.rc, name));
  if (!in.is_open()) {
    Stop_Warning_Box(b.r.rc, " => Error opening the file " + name + " when checking cell parameters", 0);
    return;
  }
  std::string line;
  std::getline(in, line);
  if (!std::getline(in, line)) return;
  const std::size_t at = line.find("CELL:");
  if (at == std::string::npos) return;
  float cell[6] = {0, 0, 0, 0, 0, 0};
  if (!Read_Free_Form(std::string_view(line).substr(at + 5), std::span<float>(cell))) return;
  float diff = 0.0f;
  for (int i = 0; i < 6; ++i) diff += std::fabs(cell[i] - b.pp.slot(6 + i).value);
  if (diff > 4.0f)
    for (int i = 0; i < 6; ++i) b.pp.slot(6 + i).value = cell[i];
}

float q_of(const std::array<float, 6>& c, float h, float k, float l) {
  return c[0] * h * h + c[1] * k * k + c[2] * l * l + c[3] * k * l + c[4] * h * l + c[5] * h * k;
}

void read_pattern_block(Block& b) {
  Reader& r = b.r;
  PCR_Model& m = r.m;
  Phase_Record& ph = b.ph;
  Phase_Pattern_Record& pp = b.pp;
  Pattern_Record& p = b.p;
  const int npr = pp.Npr;
  const bool sx = std::abs(pp.Irf) == 4 || m.Cry == 4;
  Values v;
  // Scale lines.
  if (sx) {
    if (ph.N_Domains == 0) {
      if (!r.data("ffffffi", v)) return;
      pp.Num_ScaleFact = v[6].i;
      if (r.out_of("Num_ScaleFact", pp.Num_ScaleFact, 0, 24)) return;
    } else {
      if (!r.data("ffffff", v)) return;
    }
    const int slots[6] = {1, 2, 3, 4, 5, 12};
    for (int i = 0; i < 6; ++i) pp.slot(slots[i]).value = v[static_cast<std::size_t>(i)].f;
    if (!r.data("ffffff", v)) return;
    for (int i = 0; i < 6; ++i) pp.slot(slots[i]).code = v[static_cast<std::size_t>(i)].f;
  } else {
    if (!r.data("ffffffi", v)) return;
    const int slots[6] = {1, 17, 2, 18, 19, 20};
    for (int i = 0; i < 6; ++i) pp.slot(slots[i]).value = v[static_cast<std::size_t>(i)].f;
    ph.Strain_Model = v[6].i;
    if (npr < 4 || npr == 7) {
      pp.slot(17).value = 0.0f;
      for (int s = 17; s <= 20; ++s) pp.slot(s).code = 0.0f;
    }
    if (npr == 5) pp.slot(17).value = std::max(pp.slot(17).value, 1.0e-5f);
    if (!r.data("ffffff", v)) return;
    for (int i = 0; i < 6; ++i) pp.slot(slots[i]).code = v[static_cast<std::size_t>(i)].f;
    if (npr < 4)
      for (int s = 17; s <= 20; ++s) pp.slot(s).code = 0.0f;
  }
  const bool domains_sx = std::abs(pp.Irf) == 4;
  const int nsf = pp.Num_ScaleFact, nd = ph.N_Domains;
  if (nsf > 6 || (nd > 6 && domains_sx))
    if (!run(b, "ffffff", 20, 6)) return;
  if (nsf > 12 || (nd > 12 && domains_sx))
    if (!run(b, "ffffff", 26, 6)) return;
  if (nsf > 18 || (nd > 18 && domains_sx))
    if (!pair(b, "ffffff", {32, 33, 34, 36, 37, 38})) return;
  if (std::abs(ph.Jbt) == 2 && p.Uni == 1) pp.slot(17) = {0.0f, 0.0f, pp.slot(17).number};
  // Width lines.
  if (sx) {
    if (!r.data("fffffffi", v)) return;
    for (int i = 0; i < 7; ++i) pp.slot(13 + i).value = v[static_cast<std::size_t>(i)].f;
    ph.Ext_Model = v[7].i;
    if (!r.data("fffffff", v)) return;
    for (int i = 0; i < 7; ++i) pp.slot(13 + i).code = v[static_cast<std::size_t>(i)].f;
    if (ph.Ext_Model == 0 && std::fabs(pp.slot(13).code) > 0.001f) ph.Ext_Model = 1;
  } else {
    if (!r.data("fffffffi", v)) return;
    const int slots[7] = {3, 4, 5, 15, 16, 34, 51};
    float sum = 0.0f;
    for (int i = 0; i < 7; ++i) {
      pp.slot(slots[i]).value = v[static_cast<std::size_t>(i)].f;
      sum += std::fabs(v[static_cast<std::size_t>(i)].f);
    }
    ph.Size_Model = v[7].i;
    if (sum < 1.0e-6f && p.Res == 0) {
      r.fail(100, {" Zero half-width parameters for phase" + I_Text(b.phase, 2) +
                       " and NO resolution-file provided! ",
                   " Please provide a resolution file (Res/=0) or give appropriate values for "
                   "U,V,W,X,Y .."});
      return;
    }
    if (!r.data("fffffff", v)) return;
    for (int i = 0; i < 7; ++i) pp.slot(slots[i]).code = v[static_cast<std::size_t>(i)].f;
  }
  if (std::abs(pp.Irf) != 4 && (npr == 11 || p.Uni == 1))
    if (!run(b, "fffff", 46, 5)) return;
  // Cell.
  std::string cell_line;
  if (!r.data("ffffff", v, &cell_line)) return;
  for (int i = 0; i < 6; ++i) pp.slot(6 + i).value = v[static_cast<std::size_t>(i)].f;
  if (b.pattern == 1) {
    const std::size_t hash = cell_line.find('#');
    if (hash != std::string::npos) ph.Cell_Info = Cut(cell_line.substr(hash), 80);
  }
  if (std::abs(ph.Jbt) == 3) cell_check(b);
  if (!r.data("ffffff", v)) return;
  for (int i = 0; i < 6; ++i) pp.slot(6 + i).code = v[static_cast<std::size_t>(i)].f;
  if (sx) {
    for (int s = 6; s <= 11; ++s) pp.slot(s).code = 0.0f;
    if (!run(b, "fffff", 35, 5)) return;
  } else {
    // Preferred orientation and asymmetry.
    if (npr == 7) {
      if (!pair(b, "ffffffff", {12, 13, 14, 35, 36, 37, 41, 42})) return;
      if (p.Uni == 1)
        for (int s : {14, 35, 36, 37, 41, 42}) pp.slot(s) = {0.0f, 0.0f, pp.slot(s).number};
    } else {
      if (!pair(b, "ffffff", {12, 13, 14, 35, 36, 37})) return;
    }
    if (p.Uni == 1 && npr == 10) {
      if (!r.data("ffffff", v)) return;
      for (int i = 0; i < 4; ++i) pp.slot(60 + i).value = v[static_cast<std::size_t>(i)].f;
      if (!r.data("ffffff", v)) return;
      for (int i = 0; i < 4; ++i) pp.slot(60 + i).code = v[static_cast<std::size_t>(i)].f;
    }
    if (pp.Ph_Shift != 0)
      if (!run(b, "fff", 95, 3)) return;
    if (p.Nor == 1) {
      if (pp.slot(12).value < 1.0e-5f) pp.slot(12).value = 1.0f;
    } else if (p.Nor == 2 || p.Nor == 3) {
      if (!r.data("ii", v)) return;
      pp.naxes = v[0].i;
      pp.N_Int_steps = v[1].i;
      if (pp.N_Int_steps == 0 && p.Nor == 3) pp.N_Int_steps = 20;
      // The azimuthal mean of the multi-axial model averages over these
      // steps: a negative count leaves it nothing to average.
      if (p.Nor == 3 && r.out_of("N_Int_steps", pp.N_Int_steps, 1, 1000000)) return;
      if (pp.naxes > 5) {
        r.fail(-2, {"  Maximum 5 preferred orientation directions"});
        return;
      }
      if (r.out_of("naxes", pp.naxes, 0, 5)) return;
      pp.PO_Axes.clear();
      for (int i = 1; i <= pp.naxes; ++i) {
        if (!r.data("fffffff", v)) return;
        pp.PO_Axes.push_back({{v[0].f, v[1].f, v[2].f, 0.0f}});
        pp.slot(83 + 2 * i) = {v[3].f < 1.0e-5f ? 1.0f : v[3].f, v[4].f, 0};
        pp.slot(84 + 2 * i) = {v[5].f, v[6].f, 0};
      }
      if (pp.naxes >= 1) pp.slot(84 + 2 * pp.naxes).code = 0.0f;
    }
  }
  // Second wavelength, shape and shifts.
  if (p.Ratio_Negative)
    if (!run(b, "fff", 43, 3)) return;
  if (npr == 4 || npr > 7) {
    if (!r.data("ffff", v)) return;
    pp.slot(41).value = v[0].f;
    pp.slot(41).code = v[1].f;
    pp.slot(42).value = v[2].f;
    pp.slot(42).code = v[3].f;
  }
  if (ph.Sol == 1) {
    if (!r.data("fffi", v)) return;
    for (int i = 0; i < 3; ++i) pp.slot(38 + i).value = v[static_cast<std::size_t>(i)].f;
    ph.ModS = v[3].i;
    if (!r.data("fff", v)) return;
    for (int i = 0; i < 3; ++i) pp.slot(38 + i).code = v[static_cast<std::size_t>(i)].f;
    if (!shift_set(b)) return;
  }
  if (!size_and_strain(b)) return;
  if (b.strain_model() != 0 && npr >= 7) {
    if (!r.data("ff", v)) return;
    pp.slot(33).value = v[0].f;
    pp.slot(33).code = v[1].f;
  }
  // Further parameters of a rigid-body phase.
  if (ph.Furth != 0 && std::abs(ph.Jbt) == 4) {
    if (ph.Furth > 0) {
      ph.Further.assign(static_cast<std::size_t>(ph.Furth), Further_Parameter{});
      for (int i = 1; i <= ph.Furth; ++i) {
        if (!r.data("9ff", v)) return;
        ph.Further[static_cast<std::size_t>(i - 1)].Name = v[0].s;
        pp.slot(97 + i).value = v[1].f;
        pp.slot(97 + i).code = v[2].f;
      }
    }
    ph.Further_Slot_End = 97 + ph.Furth;
  }
  // Cell constraints and the reciprocal lengths of the directions.
  refine::Current_Cell cell;
  for (int i = 0; i < 6; ++i) cell.Cell[static_cast<std::size_t>(i)] = pp.slot(6 + i).value;
  refine::Cell_Constraints_By_System(r.rc, b.phase, b.pattern, cell);
  pp.Phase_Cell = cell.Cell;
  for (int i = 0; i < 6; ++i) pp.slot(6 + i).value = cell.Metric[static_cast<std::size_t>(i)];
  const auto& c = cell.Metric;
  pp.PO_Q = q_of(c, pp.Pr1, pp.Pr2, pp.Pr3);
  for (auto* axis : {&ph.Strain_Axis, &ph.Size_Axis, &ph.Shift_Axis})
    (*axis)[3] = q_of(c, (*axis)[0], (*axis)[1], (*axis)[2]);
  if (p.Nor == 2 || p.Nor == 3)
    for (PO_Axis& a : pp.PO_Axes) a.Hkl_Q[3] = q_of(c, a.Hkl_Q[0], a.Hkl_Q[1], a.Hkl_Q[2]);
  // Special reflections.
  if (pp.Nsp_Ref > 0) {
    int before = 0;
    for (int n = 1; n < b.pattern; ++n) before += std::max(m.phase_pattern(b.phase, n).Nsp_Ref, 0);
    const int base = ph.Further_Slot_End + 5 * before;
    if (base + 5 * pp.Nsp_Ref > MPAR) {
      r.fail(100, {" The special reflections of phase " + std::to_string(b.phase) + " in pattern " +
                   std::to_string(b.pattern) + " need slots up to " +
                   std::to_string(base + 5 * pp.Nsp_Ref) + ", beyond 1800 -> line " +
                   std::to_string(r.line())});
      return;
    }
    pp.Special.clear();
    for (int k = 1; k <= pp.Nsp_Ref; ++k) {
      if (!r.data("iiiiffffffffff", v)) return;
      pp.Special.push_back({v[0].i, v[1].i, v[2].i, v[3].i});
      for (int t = 0; t < 5; ++t) {
        Param_Slot& s = pp.slot(base + 5 * (k - 1) + t + 1);
        s.value = v[static_cast<std::size_t>(4 + 2 * t)].f;
        s.code = v[static_cast<std::size_t>(5 + 2 * t)].f;
      }
    }
  }
}

}  // namespace

void Read_Phase_Profile_Block(Reader& r, int phase) {
  PCR_Model& m = r.m;
  Phase_Record& ph = m.phase(phase);
  for (int n = 1; n <= m.NPATT; ++n) {
    Phase_Pattern_Record& pp = m.phase_pattern(phase, n);
    if (pp.Contribution == 0) continue;
    Block b{r, phase, n, ph, pp, m.pattern(n)};
    read_pattern_block(b);
    if (!r.ok()) return;
  }
  // Propagation vectors.
  if (ph.Nvk == 0) return;
  Values v;
  ph.Vectors.clear();
  for (int i = 0; i < ph.Nvk; ++i) {
    Propagation_Vector k;
    if (!r.data("fff", v)) return;
    k.K = {v[0].f, v[1].f, v[2].f};
    if (!r.data("fff", v)) return;
    k.Code = {v[0].f, v[1].f, v[2].f};
    ph.Vectors.push_back(k);
  }
  if (std::abs(ph.Jbt) != 1) return;
  ph.Chiral_Flag = 0;
  const std::string lattice = ph.Spg.Lattice_Letter.empty() ? "P" : ph.Spg.Lattice_Letter;
  for (const Propagation_Vector& k : ph.Vectors)
    if (!orbelin::reflections::K_Minus_K_Equivalent(k.K, lattice)) {
      ph.Chiral_Flag = -1;
      break;
    }
  if (ph.Chiral_Flag == -1) {
    if (ph.Nvk == 1 && ph.Minus_K != 'Y') {
      r.fail(-2, {"  K is not equivalent to -K and you have provided only a single vector: put "
                  "Nvk=-1!"});
      return;
    }
    std::string rec;
    if (!r.raw(rec)) {
      ph.Chiral_Flag = 0;
      FreeFormat_Error.error_code = 0;
    } else if (Contains(rec, "Chiral")) {
      for (int n = 1; n <= m.NPATT; ++n) {
        if (!r.data("ff", v)) return;
        m.phase_pattern(phase, n).slot(39).value = v[0].f;
        m.phase_pattern(phase, n).slot(39).code = v[1].f;
      }
    } else {
      ph.Chiral_Flag = 0;
      r.step_back();
    }
  }
  for (int n = 1; n <= m.NPATT; ++n)
    if (m.phase_pattern(phase, n).Irf == 0) m.phase_pattern(phase, n).Irf = -1;
}

}  // namespace engine::control::detail
