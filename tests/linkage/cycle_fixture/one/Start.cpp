#include "Start.h"
#include "Middle.h"
