// The command's progress bar: drawn only at settling waits, at most ten times a second, and
// telling the step, the address, the share of the whole command, the rate and the time left.

#include "host/shell/progress_bar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "harness.h"

namespace eprom::testing {
namespace {

struct Captured {
  Captured() : file(open_memstream(&data, &size)) {}
  ~Captured() {
    std::fclose(file);
    std::free(data);
  }
  std::string text() {
    std::fflush(file);
    return std::string(data, size);
  }
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* file;
};

TEST(ProgressBar, DrawsAtSettlingWaitsAtMostTenTimesASecond) {
  Rig rig;
  Captured out;
  ProgressBar bar(rig.prog, out.file);
  bar.step({"programming", 0x1000, 0x1000, 0x8000, 0x9000});
  rig.prog.P.ADDR_CNT = 0x1800;
  bar.wait(0x10);
  EXPECT_EQ(out.text(), "") << "nothing in the first tenth of a second";
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  bar.wait(0x144);
  EXPECT_EQ(out.text(), "") << "never at a program pulse";
  bar.wait(0x10);
  const std::string drawn = out.text();
  EXPECT_NE(drawn.find("programming  0x1800"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find(" 94%"), std::string::npos) << drawn;  // (0x8000 + 0x800) / 0x9000
  EXPECT_NE(drawn.find("B/s"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("left"), std::string::npos) << drawn;
  for (int i = 0; i < 1000; ++i) bar.wait(0x10);
  EXPECT_EQ(out.text(), drawn) << "not again within the tenth of a second";
  bar.finished();
  EXPECT_EQ(out.text(), drawn + "\r\033[K") << "the line is cleared at the end";
}

}  // namespace
}  // namespace eprom::testing
