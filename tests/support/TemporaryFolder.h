// A folder of a test's own under /tmp, made when the test's fixture is and
// removed with everything in it when the fixture goes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace norvane::testing {

class TemporaryFolder {
 public:
  // "/tmp/norvane-NAME-XXXXXX".
  explicit TemporaryFolder(const std::string& name) {
    std::string pattern = "/tmp/norvane-" + name + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "no temporary folder " << pattern;
      return;
    }
    m_path = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace norvane::testing
