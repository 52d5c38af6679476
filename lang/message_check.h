#pragma once
// The check of the programs' messages against their Afrikaans: every message the code asks for
// (userText("..."), textIn(language, "..."), or a constant marked messageEnglish("...")) read from
// the sources as the compiler reads its literals, and held against lang/messages.txt. ptllang
// capture reports what it finds, as it reports a window's text to translate; the language tests
// fail on it.

#include <string>
#include <vector>

namespace ptl {

struct MessageUse {
  std::string where;   // "transactions/purchases/purchases.cpp:81"
  std::string english; // empty when the call hands no literal
  bool literal = true;
};

// Every message the sources below `root` ask for (tests, builds and hidden folders left out).
std::vector<MessageUse> messagesAsked(const std::string& root);

// What is wrong between the sources below `root` and the built-in messages, one line each: a
// message asked for without its Afrikaans, a call that hands no literal, a line of
// lang/messages.txt nobody asks for, one English with two Afrikaans, values that differ.
std::vector<std::string> messageGaps(const std::string& root);

} // namespace ptl
