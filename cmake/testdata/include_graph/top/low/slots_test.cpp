/*
 * Reads the number of slot 2 to initialise a global.
 */
#include "top/low/slots.h"
int checked = record.slot_at(2).number;
