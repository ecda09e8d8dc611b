#include "host/wiring/bindings.h"
