#pragma once
// A fresh temporary folder per test, removed afterwards. Tests never touch the user's home or the
// repository.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace ptl::test {

class TempDir {
public:
  // Named after the running test, so parallel test programs never share a folder.
  explicit TempDir(const std::string& tag = "ptl") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = tag + "-" + std::to_string(::getpid());
    if (info)
      name += std::string("-") + info->test_suite_name() + "-" + info->name();
    m_path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::string str() const { return m_path.string(); }
  std::filesystem::path operator/(const std::string& sub) const { return m_path / sub; }

private:
  std::filesystem::path m_path;
};

} // namespace ptl::test
