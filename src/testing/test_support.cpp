#include "testing/test_support.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

std::string test_source_dir() { return QLN_SOURCE_DIR; }
std::string test_binary_dir() { return QLN_BINARY_DIR; }

std::string test_make_temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/qln-test-XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return templ;
}
