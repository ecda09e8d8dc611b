#include "host/ground/printable.h"
#include "host/shell/command_runner.h"
