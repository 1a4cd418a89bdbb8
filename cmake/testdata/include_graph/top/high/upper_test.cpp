#include "top/high/upper.h"
#include "top/side/side.h"
#include "top/low/cycle_b.h"
