#pragma once
// The date check's camp question asked of a test's scripted user, in the words a posting's window
// asks it in.

#include "transactions/posting/camp_question_window.h"

namespace ptl::test {

inline CampAsker askingPort(UserPort& port) {
  return [&port](const CampQuestion& q) { return askCampForAll(&port, q); };
}

} // namespace ptl::test
