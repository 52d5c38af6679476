#pragma once
// The paper a document is laid out on. The reports' layouts are placed in mils from the paper's
// corner and fit both papers in use: A4 (most of the world, South Africa among them) and US
// Letter (the Americas' north and centre, the Philippines).

#include "platform/reporting/document.h"

class QLocale;

namespace ptl::reporting {

// Its sides upright (portrait): the width is the shorter.
struct Paper {
  Mils width = 8500;
  Mils height = 11000;
};

inline constexpr Paper kLetter{8500, 11000};
inline constexpr Paper kA4{8268, 11693}; // 210 x 297 mm

// The paper usual where the locale's territory is: Letter in the United States, Canada, Mexico,
// Central America, Chile, Colombia, Venezuela, Puerto Rico and the Philippines, A4 elsewhere
// (and where the locale names no territory).
Paper localePaper(const QLocale& locale);

} // namespace ptl::reporting
