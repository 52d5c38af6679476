#pragma once
// The language the user reads the programs in (the language number, LANGUAGENO), known once for
// the whole process and kept nowhere else: 1 English, 2 Afrikaans. The main program tells it when
// a user logs in or changes it, the backup program and the integrity checker when they start;
// every message, window and check below asks it here.

namespace ptl {

inline constexpr int kEnglish = 1;
inline constexpr int kAfrikaans = 2;

// The language number told last; English until one is told.
int userLanguage();

// Whether the user reads Afrikaans.
bool userReadsAfrikaans();

void tellUserLanguage(int number);

} // namespace ptl
