/*
 * Declares six record layouts as field and key list macros, each passed to PTL_DECLARE_RECORD here
 * and to PTL_DEFINE_RECORD in files_transactions.cpp. An FLT01 document has DocumentNumber as its
 * primary key. FLT10 lines and FLT02 charges carry that number together with an animal code,
 * indexed by T10:DocNumKey and T02:DocumentNoKey. FLT10's composite keys walk one animal's lines
 * by date, document or transaction code, and one camp's lines by date. FLT90 and FLH01 each have a
 * primary key on their code or number, and FLT90 also has a unique key on its description; FLM01
 * holds only its month description, as its primary key.
 */
#pragma once
// The transaction files: documents (FLT01) and their per-animal lines (FLT10), shared charges
// (FLT02), the transaction types (FLT90), the months booked (FLM01) and the year-end closings
// (FLH01).

#include "platform/records/descriptor.h"

namespace ptl {

// KgFeed is a feeding document's total over all its animals and days, so it is wider than its
// layout bytes: a large group fed for a month passes 99,999.99 kg.
#define FLT01_FIELDS(F)                                                                            \
  F(DocumentNumber, ::ptl::ULONG, "@n13", "This is the transaction #")                             \
  F(TrCode, ::ptl::BYTE, "@n3", "The transaction code")                                            \
  F(TrDate, ::ptl::LONG, "@d17", "The transaction date", ::ptl::FieldUse::Date)                    \
  F(Description, ::ptl::String<25>, "@s25", "A description")                                       \
  F(TrDebit, PTL_DEC(7, 2), "@n15.2", "A debit amount")                                            \
  F(TrCredit, PTL_DEC(7, 2), "@n15.2", "A credit amount")                                          \
  F(AccCode, ::ptl::String<4>, "@s4", "The Account Code")                                          \
  F(MonthDesc, ::ptl::String<7>, "@s7", "The month description")                                   \
  F(AnimalCode, ::ptl::String<8>, "@s8", "The animal code")                                        \
  F(ProcessCode, ::ptl::String<6>, "@s6", "The processing code")                                   \
  F(PurchaseGroup, ::ptl::ULONG, "@n6", "The purchase group")                                      \
  F(SalesGroup, ::ptl::ULONG, "@n6", "The sales group code")                                       \
  F(NumberAnimals, ::ptl::LONG, "@n-14", "The number of animals")                                  \
  F(CostPerAnimal, PTL_DEC(7, 2), "@N15.2B", "The amount divided by the number of animals")        \
  F(TotalMass, ::ptl::ULONG, "@n13", "The total mass of the animals")                              \
  F(LookUpdate, ::ptl::String<8>, "@s8", "The converted date look field YYYYmmdd")                 \
  F(KgFeed, PTL_DEC(7, 2), "@N15.5", "The kilograms fed", ::ptl::FieldUse::Plain, 4)               \
  F(RationCode, ::ptl::String<4>, "@s4", "The Ration Code")                                        \
  F(FeedSpec, ::ptl::BYTE, "@n3", "Whether kg or %")                                               \
  F(TrEndDate, ::ptl::LONG, "@d17", "The end date of feeding", ::ptl::FieldUse::Date)              \
  F(Percentage, PTL_DEC(4, 2), "@N5.2", "The % of livemass OR interest percentage")                \
  F(TrNumber, ::ptl::ULONG, "@N10B", "Transaction's sequential number")                            \
  F(SplitOption, ::ptl::BYTE, "@n3", "Split by mass or number of animals")                         \
  F(AnimOutCount, ::ptl::LONG, "@n6", "The number of animals")
// LookUpdate holds the date as YYYYmmdd text, with the year first, so its text order is date
// order. The keys that pair it with an account, month, animal, group or transaction code therefore
// list that code's documents by date, while DateKey sorts on the LONG TrDate instead. SalesGroup
// has two keys, one with the date part and one without. TrNumberDocNo is unique over
// DocumentNumber and then TrNumber, so within one document no TrNumber can repeat.
#define FLT01_KEYS(K)                                                                              \
  K(DocumentNoKey, "T01:DocumentNoKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, DocumentNumber)      \
  K(AccCodeDateKey, "T01:AccCodeDateKey", ::ptl::KeyNoCase, AccCode, LookUpdate)                   \
  K(MonthDescKey, "T01:MonthDescKey", ::ptl::KeyNoCase, MonthDesc, LookUpdate)                     \
  K(AnimalCodeKey, "T01:AnimalCodeKey", ::ptl::KeyNoCase, AnimalCode, LookUpdate)                  \
  K(PurchaseGroupKey, "T01:PurchaseGroupKey", ::ptl::KeyNoCase, PurchaseGroup, LookUpdate)         \
  K(SalesgrLookupKey, "T01:SalesgrLookupKey", ::ptl::KeyNoCase, SalesGroup, LookUpdate)            \
  K(SalesGroupKey, "T01:SalesGroupKey", ::ptl::KeyNoCase, SalesGroup)                              \
  K(TrCodeKey, "T01:TrCodeKey", ::ptl::KeyNoCase, TrCode, LookUpdate)                              \
  K(LookUpDateKey, "T01:LookUpDateKey", ::ptl::KeyNoCase, LookUpdate)                              \
  K(DateKey, "T01:DateKey", ::ptl::KeyNoCase, TrDate)                                              \
  K(RationKey, "T01:RationKey", ::ptl::KeyNoCase, RationCode)                                      \
  K(TrNumberDocNo, "T01:TrNumberDocNo", ::ptl::KeyUnique | ::ptl::KeyNoCase, DocumentNumber,       \
    TrNumber)                                                                                      \
  K(PercentageKey, "T01:PercentageKey", ::ptl::KeyNoCase, Percentage)
// FLT10's AnimalCode and RationCode are 12 and 6 wide, against FLT01's 8 and 4. FLT01's
// 8-character LookUpdate is wider than FLT02's 6-character LookUpDate. A value moved from one of
// these records into another takes the width of the receiving field. FLT02 keeps KgFeed as a whole
// ULONG and Amount as an SREAL, where FLT01 and FLT10 keep kilograms and money as PTL_DEC values.
PTL_DECLARE_RECORD(FLT01, FLT01_FIELDS, FLT01_KEYS)

// A line's KgFeed is wider than its layout bytes too: the opening line of an upgraded animal
// states the kilograms of its whole stay.
#define FLT10_FIELDS(F)                                                                            \
  F(AnimalCode, ::ptl::String<12>, "@s12", "From FLA01")                                           \
  F(Date, ::ptl::LONG, "@d17", "The transaction date", ::ptl::FieldUse::Date)                      \
  F(DocumentNumber, ::ptl::ULONG, "@n13", "Reference to FLT01")                                    \
  F(CampCode, ::ptl::String<3>, "@s3", "From FLC10")                                               \
  F(Debit, PTL_DEC(7, 2), "@N15.2B", "A debit amount (Expense on animal)")                         \
  F(Credit, PTL_DEC(7, 2), "@N15.2B", "A credit amount (Income on animal)")                        \
  F(Weight, PTL_DEC(4, 2), "@N7.2B", "The animal's weight reading")                                \
  F(Dosage, PTL_DEC(4, 2), "@N8.2B", "The dosage applied")                                         \
  F(KgFeed, PTL_DEC(7, 2), "@N8.2B", "The kilograms fed", ::ptl::FieldUse::Plain, 4)               \
  F(TrCode, ::ptl::BYTE, "@n3", "The transaction code")                                            \
  F(AccountCode, ::ptl::String<6>, "@s6", "From FLA10")                                            \
  F(ProcessCode, ::ptl::String<6>, "@s6", "From FLP01")                                            \
  F(VetTreatCode, ::ptl::String<4>, "@s4", "The treatment code from FLV01")                        \
  F(RationCode, ::ptl::String<6>, "@s6", "From FLF02")                                             \
  F(CampChangedFrom, ::ptl::String<3>, "@s3", "The camp code previously used")                     \
  F(ADG, PTL_DEC(4, 2), "@N-7.3", "The Average Daily gain")                                        \
  F(PDG, PTL_DEC(4, 2), "@N-7.3", "The Period Daily gain")                                         \
  F(SalesGroup, ::ptl::LONG, "@N6B", "The sales group code")                                       \
  F(Removable, ::ptl::BYTE, "@n3", "Mark if animal is  Historic = 1, removable")
#define FLT10_KEYS(K)                                                                              \
  K(AnimDateKey, "T10:AnimDateKey", ::ptl::KeyNoCase, AnimalCode, Date)                            \
  K(AnimKey, "T10:AnimKey", ::ptl::KeyNoCase, AnimalCode)                                          \
  K(AnimDocKey, "T10:AnimDocKey", ::ptl::KeyNoCase, AnimalCode, DocumentNumber)                    \
  K(AnimDateDocKey, "T10:AnimDateDocKey", ::ptl::KeyNoCase, AnimalCode, Date, DocumentNumber)      \
  K(CampKey, "T10:CampKey", ::ptl::KeyNoCase, CampCode)                                            \
  K(TransKey, "T10:TransKey", ::ptl::KeyNoCase, TrCode)                                            \
  K(AccKey, "T10:AccKey", ::ptl::KeyNoCase, AccountCode)                                           \
  K(ProcessKey, "T10:ProcessKey", ::ptl::KeyNoCase, ProcessCode)                                   \
  K(VetTreatmentKey, "T10:VetTreatmentKey", ::ptl::KeyNoCase, VetTreatCode)                        \
  K(RationKey, "T10:RationKey", ::ptl::KeyNoCase, RationCode)                                      \
  K(DocNumKey, "T10:DocNumKey", ::ptl::KeyNoCase, DocumentNumber)                                  \
  K(SalesGroupKey, "T10:SalesGroupKey", ::ptl::KeyNoCase, SalesGroup)                              \
  K(SalegrAnimTrcdKey, "T10:SalegrAnimTrcdKey", ::ptl::KeyNoCase, SalesGroup, AnimalCode, TrCode)  \
  K(DateAnimalTrcodeKey, "T10:DateAnimalTrcodeKey", ::ptl::KeyNoCase, Date, AnimalCode, TrCode)    \
  K(DateKey, "T10:DateKey", ::ptl::KeyDup, Date)                                                   \
  K(AnimalTrCodeDateKey, "T10:AnimalTrCodeDateKey", ::ptl::KeyNoCase, AnimalCode, TrCode, Date)    \
  K(RemableKey, "T10:RemableKey", ::ptl::KeyDup, Removable, Date)                                  \
  K(CampDateAnimalKey, "T10:CampDateAnimalKey", ::ptl::KeyNoCase, CampCode, Date, AnimalCode)      \
  K(AnimDateTrCodeKey, "T10:AnimDateTrCodeKey", ::ptl::KeyDup, AnimalCode, Date, TrCode)           \
  K(CampDateTrCodeAnimalKey, "T10:CampDateTrCodeAnimalKey", ::ptl::KeyNoCase, CampCode, Date,      \
    TrCode, AnimalCode)
PTL_DECLARE_RECORD(FLT10, FLT10_FIELDS, FLT10_KEYS)

#define FLT02_FIELDS(F)                                                                            \
  F(DocumentNumber, ::ptl::ULONG, "@n13", "The document # coupled to")                             \
  F(AnimalCode, ::ptl::String<8>, "@s8", "The animal code it is for")                              \
  F(TrCode, ::ptl::BYTE, "@n3", "The transaction type code")                                       \
  F(TrDate, ::ptl::LONG, "@d17", "The transaction date", ::ptl::FieldUse::Date)                    \
  F(LookUpDate, ::ptl::String<6>, "@s6", "The date of the occurance")                              \
  F(KgFeed, ::ptl::ULONG, "@n8", "The kg feed booked")                                             \
  F(Amount, ::ptl::SREAL, "@n10.2", "The amount booked")
#define FLT02_KEYS(K)                                                                              \
  K(DocumentNoKey, "T02:DocumentNoKey", ::ptl::KeyNoCase, DocumentNumber)                          \
  K(AnimalDateKey, "T02:AnimalDateKey", ::ptl::KeyNoCase, AnimalCode, LookUpDate)
PTL_DECLARE_RECORD(FLT02, FLT02_FIELDS, FLT02_KEYS)

// Lies in the program directory, one copy per language; the disk name here is the base name.
#define FLT90_FIELDS(F)                                                                            \
  F(TrCode, ::ptl::BYTE, "@N4", "The transaction code")                                            \
  F(Description, ::ptl::String<25>, "@s25", "A description")                                       \
  F(Checked, ::ptl::BYTE, "@n3", "")
#define FLT90_KEYS(K)                                                                              \
  K(TrCodeKey, "T90:TrCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, TrCode)                      \
  K(TrDescKey, "T90:TrDescKey", ::ptl::KeyUnique | ::ptl::KeyNoCase, Description)
PTL_DECLARE_RECORD(FLT90, FLT90_FIELDS, FLT90_KEYS)

#define FLM01_FIELDS(F) F(MonthDesc, ::ptl::String<7>, "@s7", "The month description")
#define FLM01_KEYS(K)                                                                              \
  K(MonthDescKey, "M01:MonthDescKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, MonthDesc)
PTL_DECLARE_RECORD(FLM01, FLM01_FIELDS, FLM01_KEYS)

#define FLH01_FIELDS(F)                                                                            \
  F(YearEndNumber, ::ptl::ULONG, "@n13", "The year-end's number for identification")               \
  F(StartDate, ::ptl::LONG, "@d17", "The start of historic period", ::ptl::FieldUse::Date)         \
  F(EndDate, ::ptl::LONG, "@d17", "The end of historic period", ::ptl::FieldUse::Date)             \
  F(ClosedOff, ::ptl::BYTE, "@n3", "Closed off flag")
#define FLH01_KEYS(K)                                                                              \
  K(YearEndNumKey, "H01:YearEndNumKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, YearEndNumber)
PTL_DECLARE_RECORD(FLH01, FLH01_FIELDS, FLH01_KEYS)

} // namespace ptl
