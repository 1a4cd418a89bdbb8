#include "top/low/slots.h"
int by_name = record.slot_at(k).number + record.slot_at(first + 1).number;
int by_number = record.slot_at(12).number;
// record.slot_at(3) in a comment is no call
int in_a_row = record.slot_at( 63 + row).number; /* record.slot_at(4) */
int other = record.my_slot_at(5);
