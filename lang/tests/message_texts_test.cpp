// Every message the code asks for (userText) has its Afrikaans in lang/messages.txt, with the
// same values, and every line there is asked for: the Afrikaans programs show no English message,
// and a message whose English changed cannot keep stale Afrikaans unnoticed.
#include "lang/message_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ptl {
namespace {

TEST(MessageTexts, EveryMessageTheCodeAsksForHasItsAfrikaans) {
  const std::string root = std::filesystem::path(PTL_LANG_SOURCES).parent_path().string();
  EXPECT_GT(messagesAsked(root).size(), 50u);
  for (const std::string& gap : messageGaps(root))
    ADD_FAILURE() << gap;
}

} // namespace
} // namespace ptl
