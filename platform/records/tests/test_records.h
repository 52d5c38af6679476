/*
 * Declares three record files for tests, each built from two X-macro lists that PTL_DECLARE_RECORD
 * expands. Each F entry gives a field's name, type, format string, description and, for dates, its
 * use. Each K entry gives a key's name, its stored name, its flags and the fields it orders by.
 * TLINE mixes the kinds the shape tests check: a case-insensitive key over text and date, a
 * duplicate key over a byte, a fixed-point Debit and a real Mass.
 */
#pragma once
// Small record files for the store's tests.

#include "platform/records/descriptor.h"

namespace ptltest {

#define TCAMP_FIELDS(F)                                                                            \
  F(CampCode, ::ptl::String<3>, "@s3", "The camp code")                                            \
  F(CampDesc, ::ptl::String<25>, "@s25", "The camp description")                                   \
  F(Capacity, ::ptl::USHORT, "@n6", "Head it holds")
// The only key is primary and ignores case, so codes that differ only in case collide. The shape
// test relies on this to see a unique rebuild refused.
#define TCAMP_KEYS(K)                                                                              \
  K(CampCodeKey, "TC:CampCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, CampCode)
// Expands both lists into the TCAMP record type, which the tests use through TCAMP::desc() and its
// fields. The matching definition is in test_records.cpp.
PTL_DECLARE_RECORD(TCAMP, TCAMP_FIELDS, TCAMP_KEYS)

#define TLINE_FIELDS(F)                                                                            \
  F(AnimalCode, ::ptl::String<8>, "@s8", "The animal")                                             \
  F(TrDate, ::ptl::LONG, "@d17", "The date", ::ptl::FieldUse::Date)                                \
  F(TrCode, ::ptl::BYTE, "@n3", "The transaction code")                                            \
  F(Debit, PTL_DEC(7, 2), "@n-18.2", "Debit")                                                      \
  F(Mass, ::ptl::SREAL, "@n10.2", "Mass")                                                          \
  F(Note, ::ptl::CString<11>, "@s10", "A note")
#define TLINE_KEYS(K)                                                                              \
  K(AnimDateKey, "TL:AnimDateKey", ::ptl::KeyNoCase, AnimalCode, TrDate)                           \
  K(CodeKey, "TL:CodeKey", ::ptl::KeyDup, TrCode)
PTL_DECLARE_RECORD(TLINE, TLINE_FIELDS, TLINE_KEYS)

// Lines with a key of each kind: without regard to case, by case over a column that the other
// key reads without regard to case, and a single number, all with duplicates.
#define TSEEK_FIELDS(F)                                                                            \
  F(AnimalCode, ::ptl::String<8>, "@s8", "The animal")                                             \
  F(TrDate, ::ptl::LONG, "@d17", "The date", ::ptl::FieldUse::Date)                                \
  F(TrCode, ::ptl::BYTE, "@n3", "The transaction code")                                            \
  F(Debit, PTL_DEC(7, 2), "@n-18.2", "Debit")
#define TSEEK_KEYS(K)                                                                              \
  K(AnimDateKey, "TS:AnimDateKey", ::ptl::KeyNoCase, AnimalCode, TrDate)                           \
  K(AnimCodeKey, "TS:AnimCodeKey", ::ptl::KeyDup, AnimalCode, TrCode, TrDate)                      \
  K(CodeKey, "TS:CodeKey", ::ptl::KeyDup, TrCode)
PTL_DECLARE_RECORD(TSEEK, TSEEK_FIELDS, TSEEK_KEYS)

} // namespace ptltest
