#include "top/low/cycle_a.h"
