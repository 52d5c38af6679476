#pragma once
// Queues as the application keeps them, for the queue viewer's tests.

#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/framework/queue.h"

namespace ptl::qvtest {

// One text column whose values each case chooses.
#define QVTEXT_FIELDS(F) F(Value, ::ptl::String<400>, "@s400", "Any value")
#define QVTEXT_KEYS(K)
PTL_DECLARE_RECORD(QVTEXT, QVTEXT_FIELDS, QVTEXT_KEYS)
inline PTL_DEFINE_RECORD(QVTEXT, QVTEXT_FIELDS, QVTEXT_KEYS, {.label = "TextQ", .prefix = "VT"})

// A queue as the application keeps them: a code, a date, an amount and a count.
#define QVMIX_FIELDS(F)                                                                            \
  F(Code, ::ptl::String<8>, "@s8", "The code")                                                     \
  F(Born, ::ptl::LONG, "@d6", "Born on", ::ptl::FieldUse::Date)                                    \
  F(Amount, PTL_DEC(6, 2), "@n12.2", "An amount")                                                  \
  F(Count, ::ptl::LONG, "@n6", "A count")
#define QVMIX_KEYS(K)
PTL_DECLARE_RECORD(QVMIX, QVMIX_FIELDS, QVMIX_KEYS)
inline PTL_DEFINE_RECORD(QVMIX, QVMIX_FIELDS, QVMIX_KEYS, {.label = "MixQ", .prefix = "MQ"})

#define QVLINE_FIELDS(F)                                                                           \
  F(LINESTR, ::ptl::String<20>, "@s20", "A line")                                                  \
  F(Amount, PTL_DEC(4, 2), "@n8.2", "An amount")
#define QVLINE_KEYS(K)
PTL_DECLARE_RECORD(QVLINE, QVLINE_FIELDS, QVLINE_KEYS)
inline PTL_DEFINE_RECORD(QVLINE, QVLINE_FIELDS, QVLINE_KEYS, {.label = "LineQ", .prefix = "LN"})

// Fifteen wide text fields: more than the list shows side by side.
#define QVWIDE_FIELDS(F)                                                                           \
  F(A, ::ptl::String<30>, "@s30", "")                                                              \
  F(B, ::ptl::String<30>, "@s30", "") F(C, ::ptl::String<30>, "@s30", "")                          \
      F(D, ::ptl::String<30>, "@s30", "") F(E, ::ptl::String<30>, "@s30", "")
#define QVWIDE_KEYS(K)
PTL_DECLARE_RECORD(QVWIDE, QVWIDE_FIELDS, QVWIDE_KEYS)
inline PTL_DEFINE_RECORD(QVWIDE, QVWIDE_FIELDS, QVWIDE_KEYS, {.label = "WideQ", .prefix = "WQ"})

} // namespace ptl::qvtest

namespace ptl::test {

// `entries` entries of the mixed queue: codes K1.., dates from 1 March 2021, alternating amounts
// and counts from 70.
inline void fillMix(Queue<qvtest::QVMIX>& q, int entries) {
  for (int i = 0; i < entries; ++i) {
    q.buffer().Code = "K" + std::to_string(i + 1);
    q.buffer().Born = dateFromYmd(2021, 3, 1 + i % 28);
    q.buffer().Amount = *Number::parse(i % 2 ? "1234.5" : "17.25");
    q.buffer().Count = 70 + i;
    q.add();
  }
}

} // namespace ptl::test
