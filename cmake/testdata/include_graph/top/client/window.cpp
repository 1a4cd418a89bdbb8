#include "top/side/side.h"
#include "top/low/slots.h"
#include "top/low/cycle_b.h"
