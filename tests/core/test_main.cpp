// The core tests' main: every file a test writes, and every file the programs
// it starts write to the temporary folder, go into one folder of this
// process's own, removed when the tests end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/moveplate-core-tests-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::perror("cannot make the tests' temporary folder");
    return 1;
  }
  ::setenv("TEST_TMPDIR", pattern.c_str(), 1);  // ::testing::TempDir()
  ::setenv("TMPDIR", pattern.c_str(), 1);       // the programs the tests start
  const int status = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return status;
}
