#include "Middle.h"
#include "End.h"
#include <QString>
