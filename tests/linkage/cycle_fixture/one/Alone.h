#pragma once
#include "Start.h"
