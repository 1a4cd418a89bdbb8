// The numor block format and every numor reader: the first byte chooses the
// reader, the rest is the numor file.  Whatever the file, no reader may
// crash or read outside a block; a reader that reports success leaves arrays
// of the sizes its record announces, and a message fits 150 characters.
// Links: orbelin_instrument
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "orbelin/instrument/numor_info.h"
#include "orbelin/instrument/powder_readers.h"
#include "orbelin/instrument/sxtal_readers.h"

using namespace orbelin::instrument;

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// Walks each block type and each block that Locate_Blocks counted for it, so the positions found
// and the block reader are tested together. Types run from 0 while blocks within a type run from
// 1, hence the two different loop bounds.
void read_every_block(const Numor_Text& text) {
  const Block_Positions pos = Locate_Blocks(text.lines);
  for (int type = 0; type < Block_Type_Count; ++type)
    for (int k = 1; k <= pos.count(type); ++k) {
      Numor_Block b;
      // Clears the error record for each block, so the message checked below comes from this read
      // and not from an earlier one.
      Init_Err_Instrm();
      if (Read_Numor_Block(text, pos, type, k, b, 1024)) {
        check(b.rvalues.size() <= static_cast<std::size_t>(b.n_values) || b.n_values == 0,
              "F values within the count");
        check(b.ivalues.size() <= static_cast<std::size_t>(b.n_values) || b.n_values == 0,
              "I values within the count");
      }
      check(Instrm_Error.message.size() <= 150, "message length");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // One byte carries two choices: the remainder by 11 picks the reader and the parity of the
  // quotient sets header_only. For example 17 gives reader 6 and quotient 1, so Read_Numor_Nx07
  // runs with header_only true.
  const int which = data[0] % 11;
  const Numor_Text text =
      Numor_Text_From(std::string(reinterpret_cast<const char*>(data + 1), size - 1), "fuzz");
  const bool header_only = (data[0] / 11) % 2 == 1;
  Init_Err_Instrm();
  if (which == 0) {
    read_every_block(text);
    return 0;
  }
  if (which <= 5) {
    Powder_Numor_Type p;
    switch (which) {
      case 1:
        Read_Numor_Nx01(text, p, header_only);
        break;
      case 2:
        Read_Numor_Nx02(text, p, header_only);
        break;
      case 3:
        Read_Numor_Nx03(text, p, header_only);
        break;
      case 4:
        Read_Numor_Nx05(text, p, header_only);
        break;
      // Only 5 arrives here, as 0 has already returned.
      default:
        Read_Numor_Nx13(text, p, header_only);
        break;
    }
    check(Instrm_Error.message.size() <= 150, "message length");
    return 0;
  }
  if (which == 10) {
    Block_Numor_Type info;
    Read_Numor_Nx13_Info(text, info);
    check(Instrm_Error.message.size() <= 150, "message length");
    // A negative n_items counts as 0; cast directly to size_t it would become a huge bound that
    // any section passes.
    for (const Info_Section& s : info.sections)
      check(s.reals.size() + s.ints.size() + s.texts.size() <=
                static_cast<std::size_t>(s.n_items < 0 ? 0 : s.n_items),
            "section values within its count");
    return 0;
  }
  SXtal_Numor_Type s;
  // The frame list is out of order and names 3 twice, so Read_Numor_Nx12 meets a repeated frame.
  const int frames[] = {3, 1, 3};
  switch (which) {
    case 6:
      Read_Numor_Nx07(text, s, header_only);
      break;
    case 7:
      Read_Numor_Nx08(text, s, header_only);
      break;
    case 8:
      Read_Numor_Nx11(text, s, header_only);
      break;
    default:
      Read_Numor_Nx12(text, s, header_only, std::span<const int>(frames));
      break;
  }
  check(Instrm_Error.message.size() <= 150, "message length");
  // The sizes are compared only after a read without error that left counts; frame_values then has
  // three rows more than there are angles.
  if (!Instrm_Error.flag && !s.counts.empty()) {
    check(s.counts.rows() == s.n_pixels, "counts rows");
    check(s.frame_values.rows() == s.n_angles + 3, "frame rows");
  }
  return 0;
}
