#pragma once
// The encoding of one refinable place's codeword.  A codeword c packs a
// parameter number n and a multiplier m: c = s (10 n + |m|), s the sign of m
// and 0 <= |m| < 10.  While the model is decoded the codeword field of a
// place holds m and its number field n; the control-file writer and the
// rebuilding of the whole model's codewords both turn (n, m) back into c
// through this one function.
namespace engine::model {

// s (10 n + |m|) in single precision.  With n = 0 the result is the
// multiplier itself when `automatic` (the model's Aut flag) is set, else 0:
// a place without a number stays asking for one only under automatic
// numbering.  The magnetic-domain family, whose numbers are reals, passes the
// number rounded to the nearest integer.
float Encode_Codeword(int number, float multiplier, bool automatic);

}  // namespace engine::model
