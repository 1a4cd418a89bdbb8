#pragma once
// The rotation matrices and translation letters of Hall's explicit-origin
// notation, shared by the Hall-symbol reader and writer.
#include <array>

#include "orbelin/math/arrays.h"

namespace orbelin::symmetry {

// One rotation of Hall's notation: its order, its axis symbol (x, y, z, the
// prime ', the double prime " or the body diagonal *), for the primed 2-fold
// axes the principal axis they lie perpendicular to (blank otherwise), and the
// matrix (row i = the i-th coordinate of the image).
struct Hall_Axis_Matrix {
  int order;
  char axis;
  char direction;
  Mat3I rot;
};

inline constexpr std::array<Hall_Axis_Matrix, 19> Hall_Axis_Matrices = {{
    {2, 'x', ' ', {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
    {2, 'y', ' ', {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},
    {2, 'z', ' ', {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}},
    {2, '\'', 'x', {{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}},
    {2, '\'', 'y', {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}},
    {2, '\'', 'z', {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}},
    {2, '"', 'x', {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}}},
    {2, '"', 'y', {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}}},
    {2, '"', 'z', {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}},
    {3, 'x', ' ', {{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}}},
    {3, 'y', ' ', {{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
    {3, 'z', ' ', {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}},
    {3, '*', ' ', {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}},
    {4, 'x', ' ', {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}},
    {4, 'y', ' ', {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
    {4, 'z', ' ', {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
    {6, 'x', ' ', {{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}}},
    {6, 'y', ' ', {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}}},
    {6, 'z', ' ', {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
}};

// Translation letters in search order, with their vectors in 24ths of the
// cell edges (the translation unit of seitz.h).
struct Translation_Letter {
  char letter;
  Vec3I vec;
};

inline constexpr std::array<Translation_Letter, 8> Translation_Letters = {{
    {'n', {12, 12, 12}},
    {'a', {12, 0, 0}},
    {'b', {0, 12, 0}},
    {'c', {0, 0, 12}},
    {'d', {6, 6, 6}},
    {'u', {6, 0, 0}},
    {'v', {0, 6, 0}},
    {'w', {0, 0, 6}},
}};

}  // namespace orbelin::symmetry
