#pragma once
// Peer timings for the benchmarks, measured by tools/gen/bench_peers.py
// (numpy 1.24.2, scipy 1.10.1, skimage 0.19.3,
// x86_64, 15 cores; best of several runs).
// The benchmarks print their own time divided by these figures.

// scipy.optimize.leastsq, five pseudo-Voigt peaks, 20 parameters, 4000
// points, analytic Jacobian: seconds per Jacobian (6 Jacobians).
inline constexpr double peer_leastsq_seconds_per_jacobian = 5.690062e-03;
// skimage.measure.marching_cubes on the wrap-padded 128^3 map: seconds.
inline constexpr double peer_marching_cubes_sphere_seconds = 4.244415e-02;
inline constexpr double peer_marching_cubes_gyroid_seconds = 7.427374e-02;
