#include "host/shell/runner.h"
