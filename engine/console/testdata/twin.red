TITLE  Twinned P 4/m crystal, two domains (simulated neutron F^2)
INPFIL twin_obs.hkl
OUTFIL twin
CELL 5.62 5.62 3.94 90 90 90
SPGR P 4/m
WAVE 1.0
HKL_T 1
TWIN
TWIN_nam two-fold axis along [110]
TWIN_typ 1
TWIN_mat 1 0 0 0 1 0 0 0 1
TWIN_mat 0 1 0 1 0 0 0 0 -1
TWIN_end
