// A file of appcore/ that reaches a POSIX header through a header of its own: what the include check of
// tests/architecture must refuse.
#pragma once

#include <string>

#include "appcore/Clock.h"
