#include <vector>

#include "common/program_state.h"
#include "device/ports.h"
