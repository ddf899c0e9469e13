#include "testing/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "testing/test_support.h"

void test_expect_golden(const std::string& got, const std::string& path) {
  const std::string golden = test_source_dir() + "/" + path;
  const char* update = std::getenv("QLN_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    std::ofstream(golden, std::ios::binary) << got;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(golden)) << golden << " is missing";
  EXPECT_TRUE(got == test_file_bytes(golden)) << path << " differs from its golden file";
}
