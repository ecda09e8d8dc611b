#include "commands/jobs.h"
#include "host/ground/stop.h"
#include "host/wiring/bindings.h"
