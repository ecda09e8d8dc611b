#include "device/ports.h"
#include "menus/main_menu.h"
