// Reaches the system directly.
#pragma once

#include <sys/time.h>
