#pragma once
// Where the program under test and the source tree are. Their paths are compiled into
// test_paths.cpp alone, so that every other test file compiles to the same object wherever the
// tree and the build are, and a compiler cache serves it to a build from another checkout. The
// build puts this header before every test and benchmark source (-include). They are
// functions' results, not string literals: std::string(EPROM_SOURCE_DIR) + "/README.md".

namespace eprom::testing {

const char* program_path();  // the eprom binary that was built with the tests
const char* source_path();   // the top of the source tree

}  // namespace eprom::testing

#define EPROM_BINARY (::eprom::testing::program_path())
#define EPROM_SOURCE_DIR (::eprom::testing::source_path())
