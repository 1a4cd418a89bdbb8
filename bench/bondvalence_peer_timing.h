#pragma once
// Measured by tools/gen/bench_bondvalence.py (numpy 1.24.2, x86_64, one thread; best of three runs).
// The numpy brute force of the valence map of bondvalence_bench_cell.h:
// 64^3 grid, limit 4 A, per layer the points x 27 cell images.
inline constexpr double peer_numpy_bvs_map_seconds = 3.862566e+01;
// The sum of its 64^3 grid values.
inline constexpr double peer_numpy_bvs_map_total = 1.307595965420e+06;
