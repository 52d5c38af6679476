/*
 * Declares the three animal record types through macro lists. Each FIELDS list applies F to a
 * field's name, type, display picture and description, with an optional use such as
 * FieldUse::Date; KgFeedIntake and AnimalVetCosts also take an extra trailing argument. Each KEYS
 * list applies K to a key's name, label, flags and component fields. PTL_DECLARE_RECORD turns each
 * pair into a type, and files_animals.cpp defines the descriptors from the same pairs. String
 * fields pair String<N> with an "@sN" picture, and neither FLA02 nor FLA03 has a key flagged
 * KeyPrimary.
 */
#pragma once
// The animal files: the animals themselves (FLA01), and the weighings (FLA02) and treatments
// (FLA03) that data sets of the earlier layout kept per animal.

#include "platform/records/descriptor.h"

namespace ptl {

// The running totals AnimalVetCosts and KgFeedIntake are wider than their layout bytes: postings
// add to them for the animal's whole stay, and a total must never be refused or cut.
#define FLA01_FIELDS(F)                                                                            \
  F(AnimalCode, ::ptl::String<8>, "@s8", "The animal code")                                        \
  F(PurchaseMass, PTL_DEC(4, 2), "@N7.2B", "The purchase mass")                                    \
  F(PurchasePrice, PTL_DEC(7, 2), "@n15.2", "The animals purchase price")                          \
  F(PurchaseDate, ::ptl::LONG, "@d17", "The purchase date", ::ptl::FieldUse::Date)                 \
  F(LastMass, PTL_DEC(4, 2), "@N7.2B", "The last mass")                                            \
  F(LastMassDate, ::ptl::LONG, "@d17", "The last date weighed", ::ptl::FieldUse::Date)             \
  F(PurchaseGroup, ::ptl::ULONG, "@n6", "The purchase group")                                      \
  F(SaleSiteCode, ::ptl::String<6>, "@s6", "The Sale Site Code")                                   \
  F(OutCode, ::ptl::String<2>, "@s2", "The out of herd code")                                      \
  F(OutDate, ::ptl::LONG, "@D17B", "The day the animal left the pastrel", ::ptl::FieldUse::Date)   \
  F(SalesGroup, ::ptl::ULONG, "@n6", "The sales group code")                                       \
  F(GradeCode, ::ptl::String<2>, "@s2", "The Grade Code")                                          \
  F(SlaughterMass, PTL_DEC(4, 2), "@N7.2B", "The slaughter-out mass")                              \
  F(AnimalNumber, ::ptl::ULONG, "@n_10", "The animals number")                                     \
  F(Sex, ::ptl::String<1>, "@s1", "The sex of the animal 1=Female 2=Male")                         \
  F(AnimalIncome, PTL_DEC(7, 2), "@n-15.2", "The animals total income")                            \
  F(AnimalFeedCosts, PTL_DEC(7, 2), "@n-15.2", "The animals feeding costs")                        \
  F(AnimalInterest, PTL_DEC(7, 2), "@n-15.2", "The animal interest costs")                         \
  F(AnimalOtherCosts, PTL_DEC(7, 2), "@N-15.2B", "Other costs for the animal")                     \
  F(SalesUnitPrice, PTL_DEC(7, 2), "@n15.2", "The sales unit price")                               \
  F(LastFeedDate, ::ptl::LONG, "@d17", "The last feeding date", ::ptl::FieldUse::Date)             \
  F(LastInterestDate, ::ptl::LONG, "@d17", "Date last interest calculated", ::ptl::FieldUse::Date) \
  F(KgFeedIntake, PTL_DEC(7, 2), "@n13.2", "Estimated kg feed intake", ::ptl::FieldUse::Plain, 5)  \
  F(AnimalVetCosts, PTL_DEC(7, 2), "@N(13.2)B", "The animals veterinary costs",                    \
    ::ptl::FieldUse::Plain, 4)                                                                     \
  F(CampCode, ::ptl::String<3>, "@s3", "The camp animal is in")                                    \
  F(Checked, ::ptl::BYTE, "@N3", "Mark for transactions")                                          \
  F(Breedcode, ::ptl::String<3>, "@s3", "The breed of animal")                                     \
  F(Status, ::ptl::BYTE, "@n3", "Active = 0, Inactive = 1, Out/Historic = 2")                      \
  F(NumberPrefix, ::ptl::String<3>, "@s3", "Any prefix to identify animals")                       \
  F(LastCampChangeDate, ::ptl::LONG, "@d17", "The transaction date of last camp change",           \
    ::ptl::FieldUse::Date)                                                                         \
  F(DateMass, PTL_DEC(4, 2), "@N7.2B", "The mass on a specific day for feeding transaction")       \
  F(SlaughterIncome, PTL_DEC(7, 2), "@N15.2B", "The total income on slaughter")                    \
  F(GradeDate, ::ptl::LONG, "@D17B", "The day the animal left the pastrel", ::ptl::FieldUse::Date) \
  F(YearEndNumber, ::ptl::ULONG, "@n13", "The year-end's number for identification")               \
  F(LastADG, PTL_DEC(4, 2), "@N-7.3", "The last average daily gain on the animal")                 \
  F(LastPDG, PTL_DEC(4, 2), "@N-7.3", "The last period daily gain on the animal")
// AnimalCodeKey is the only primary key. Five secondary keys (site, out code, sales group, grade
// and camp) end with AnimalCode, so records sharing the first field follow in animal-code order.
// AnimStatusKey and AnimCodeSexKey lead with AnimalCode instead. BreedcodeKey and StatusKey are
// the only keys flagged KeyDup, and they carry no KeyNoCase. Every label starts with "A01:", the
// descriptor's prefix.
#define FLA01_KEYS(K)                                                                              \
  K(AnimalCodeKey, "A01:AnimalCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, AnimalCode)          \
  K(AnimStatusKey, "A01:AnimStatusKey", ::ptl::KeyNoCase, AnimalCode, Status)                      \
  K(PurchaseGroupKey, "A01:PurchaseGroupKey", ::ptl::KeyNoCase, PurchaseGroup)                     \
  K(SaleSiteKey, "A01:SaleSiteKey", ::ptl::KeyNoCase, SaleSiteCode, AnimalCode)                    \
  K(OutCodeKey, "A01:OutCodeKey", ::ptl::KeyNoCase, OutCode, AnimalCode)                           \
  K(SalesGroupKey, "A01:SalesGroupKey", ::ptl::KeyNoCase, SalesGroup, AnimalCode)                  \
  K(GradeCodeKey, "A01:GradeCodeKey", ::ptl::KeyNoCase, GradeCode, AnimalCode)                     \
  K(CampCodeKey, "A01:CampCodeKey", ::ptl::KeyNoCase, CampCode, AnimalCode)                        \
  K(AnimCodeSexKey, "A01:AnimCodeSexKey", ::ptl::KeyNoCase, AnimalCode, Sex)                       \
  K(BreedcodeKey, "A01:BreedcodeKey", ::ptl::KeyDup, Breedcode)                                    \
  K(CheckedKey, "A01:CheckedKey", ::ptl::KeyNoCase, Checked)                                       \
  K(StatusKey, "A01:StatusKey", ::ptl::KeyDup, Status)                                             \
  K(YearEndKey, "A01:YearEndKey", ::ptl::KeyNoCase, YearEndNumber)                                 \
  K(LastADGKey, "A01:LastADGKey", ::ptl::KeyNoCase, LastADG)                                       \
  K(LastPDGKey, "A01:LastPDGKey", ::ptl::KeyNoCase, LastPDG)
// Yields the type FLA01, with desc() and its key names as members, in the way dictionary.cpp uses
// R::desc() and FLA10::AccCodeKey. FLA01 heads the Dictionary type list there.
PTL_DECLARE_RECORD(FLA01, FLA01_FIELDS, FLA01_KEYS)

#define FLA02_FIELDS(F)                                                                            \
  F(AnimalCode, ::ptl::String<8>, "@s8", "The animals code")                                       \
  F(WeighDate, ::ptl::LONG, "@d17", "The date weighed", ::ptl::FieldUse::Date)                     \
  F(Mass, ::ptl::USHORT, "@n4", "The animals mass")                                                \
  F(ADG, ::ptl::SREAL, "@n6.3", "The Average Daily gain")                                          \
  F(PDG, ::ptl::SREAL, "@n6.3", "The Period Daily gain")
#define FLA02_KEYS(K)                                                                              \
  K(AnimalDateKey, "A02:AnimalDateKey", ::ptl::KeyNoCase, AnimalCode, WeighDate)                   \
  K(AnimKey, "A02:AnimKey", ::ptl::KeyNoCase, AnimalCode)
PTL_DECLARE_RECORD(FLA02, FLA02_FIELDS, FLA02_KEYS)

#define FLA03_FIELDS(F)                                                                            \
  F(AnimalCode, ::ptl::String<8>, "@s8", "The animals code")                                       \
  F(TreatmentDate, ::ptl::LONG, "@d17", "The treatment date", ::ptl::FieldUse::Date)               \
  F(TreatmentCode, ::ptl::String<4>, "@s4", "The treatment code")                                  \
  F(Dosage, PTL_DEC(4, 2), "@N8.3B", "The dosage applied")                                         \
  F(Cost, ::ptl::REAL, "@N15.2B", "The cost of the")
#define FLA03_KEYS(K)                                                                              \
  K(AnimalDateKey, "A03:AnimalDateKey", ::ptl::KeyNoCase, AnimalCode, TreatmentDate)               \
  K(TreatmentCodeKey, "A03:TreatmentCodeKey", ::ptl::KeyNoCase, TreatmentCode)
PTL_DECLARE_RECORD(FLA03, FLA03_FIELDS, FLA03_KEYS)

} // namespace ptl
