#pragma once
// For tests: the translator's state as if the program had just started (the file's name and
// warnings forgotten too).

#include "ui/language_file.h"

namespace ptl::test {

struct LanguageFileReset {
  static void reset(LanguageFile& file) { file.resetState(); }
};

inline void resetLanguageFile(LanguageFile& file) {
  LanguageFileReset::reset(file);
}

} // namespace ptl::test
