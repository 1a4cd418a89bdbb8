#include "top/high/upper.h"
#include "top/side/side.h"
