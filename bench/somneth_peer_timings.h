#pragma once
// Time of the brute-force oracle (tools/gen/somneth_oracle.py --bench: cctbx
// operators, numpy class sums, site representations and projectors) on the
// inputs of the representation-analysis benchmark; best of five runs
// (Python 3.11.2, numpy 1.24.2, x86_64).

// F m -3 m, k = (0, 1, 0), three sites: seconds.
inline constexpr double peer_somneth_fm3m_x_seconds = 7.486542e-02;
// P 1, k = (0.1234, 0.3456, 0.789), 48 atoms: seconds.
inline constexpr double peer_somneth_p1_48_seconds = 6.710880e-03;
