#include "device/passes.h"
#include "files/load_save.h"
