#pragma once
// Makes the operating system refuse this process's writes past a size, for as long as it lives:
// the file-size limit of the process, with the signal that limit sends ignored, so a write beyond
// it fails with "File too large" the way a full disk fails with "No space left on device".

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace ptl::test {

class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &m_saved), 0);
    rlimit small = m_saved;
    small.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_oldHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit m_saved{};
  void (*m_oldHandler)(int) = nullptr;
};

} // namespace ptl::test
