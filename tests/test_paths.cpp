#include "test_paths.h"

namespace eprom::testing {

const char* program_path() { return EPROM_PROGRAM_PATH; }
const char* source_path() { return EPROM_SOURCE_PATH; }

}  // namespace eprom::testing
