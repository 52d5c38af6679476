/*
 * Declares the code tables through the same F and K macro lists as the animal files, mostly as a
 * short code with its primary key, a description and a few values. The code widths match the
 * fields that point at them: for example, GradeCode is String<2> both here and in FLA01. CampCode
 * is String<3>, SaleSiteCode String<6>, OutCode String<2> and TreatmentCode String<4> on both
 * sides. Each key label begins with its table's descriptor prefix, as "S90:" does for FLS90.
 */
#pragma once
// The code tables: accounts (and the accounts under a second name), account types, buyers,
// clients, camps, grades, left-herd reasons, sale sites, treatments, treatment mixes and their
// composition, breeds, feed units and interest rates.

#include "platform/records/descriptor.h"

namespace ptl {

// FLA10A_FIELDS expands to this same list, so any change here also changes FLA10A.
// registerDictionary finds AccCode by name through fieldIndex("AccCode"), so renaming the field
// means changing those calls too. AccCode's width of 4 matches AccCode in FLP01 and FLS90, and
// AccType is a BYTE, like the primary-key AccType of FLA90.
#define FLA10_FIELDS(F)                                                                            \
  F(AccCode, ::ptl::String<4>, "@s4", "The Account Code")                                          \
  F(AccType, ::ptl::BYTE, "@n3", "The Account Type")                                               \
  F(Description, ::ptl::String<25>, "@s25", "A description")
// AccCodeKey is the primary key that checkCode fetches by, after it sets AccCode in FLA10's
// buffer. AccTypeKey carries KeyDup over AccType alone. FLA10A declares the same two keys over the
// same fields, with labels under its own "A10A:" prefix.
#define FLA10_KEYS(K)                                                                              \
  K(AccCodeKey, "A10:AccCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, AccCode)                   \
  K(AccTypeKey, "A10:AccTypeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, AccType)
// Yields the FLA10 type whose desc() and AccCodeKey the field checks name. The same pattern
// further on declares FLS90, whose RateNumberKey adds KeyAutoInc to the primary flags. FLS90's
// PercAccUniqueKey is flagged KeyUnique over InterestRate and AccCode, as FLA90's TypeDescKey is
// over Description.
PTL_DECLARE_RECORD(FLA10, FLA10_FIELDS, FLA10_KEYS)

// The accounts file under a second declaration, so that one record can join two accounts at once
// (a sales group's income and transport accounts).
#define FLA10A_FIELDS(F) FLA10_FIELDS(F)
#define FLA10A_KEYS(K)                                                                             \
  K(AccCodeKey, "A10A:AccCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, AccCode)                  \
  K(AccTypeKey, "A10A:AccTypeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, AccType)
PTL_DECLARE_RECORD(FLA10A, FLA10A_FIELDS, FLA10A_KEYS)

#define FLA90_FIELDS(F)                                                                            \
  F(AccType, ::ptl::BYTE, "@n3", "The Account Type")                                               \
  F(Description, ::ptl::String<25>, "@s25", "A description")
#define FLA90_KEYS(K)                                                                              \
  K(AccTypeKey, "A90:AccTypeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, AccType)                   \
  K(TypeDescKey, "A90:TypeDescKey", ::ptl::KeyUnique | ::ptl::KeyNoCase, Description)
PTL_DECLARE_RECORD(FLA90, FLA90_FIELDS, FLA90_KEYS)

#define FLB01_FIELDS(F)                                                                            \
  F(BuyersCode, ::ptl::String<4>, "@s4", "The buyers code")                                        \
  F(Name, ::ptl::String<30>, "@s30", "The buyers name")                                            \
  F(Add1, ::ptl::String<20>, "@s20", "Address 1")                                                  \
  F(Add2, ::ptl::String<20>, "@s20", "Address 2")                                                  \
  F(Add3, ::ptl::String<20>, "@s20", "Town or city")                                               \
  F(PostCode, ::ptl::String<4>, "@s4", "The post code")                                            \
  F(ContactName, ::ptl::String<20>, "@s20", "The contact name")                                    \
  F(TelNumber, ::ptl::String<20>, "@s20", "")                                                      \
  F(FaxNumber, ::ptl::String<20>, "@s20", "")                                                      \
  F(Email, ::ptl::String<30>, "@s30", "")
#define FLB01_KEYS(K)                                                                              \
  K(BuyersCodeKey, "B01:BuyersCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, BuyersCode)
PTL_DECLARE_RECORD(FLB01, FLB01_FIELDS, FLB01_KEYS)

// The clients' name keeps the buyers' description, as the layout has it.
#define FLC01_FIELDS(F)                                                                            \
  F(ClientsCode, ::ptl::String<6>, "@s6", "The clients code")                                      \
  F(Name, ::ptl::String<30>, "@s30", "The buyers name")                                            \
  F(Add1, ::ptl::String<20>, "@s20", "Address 1")                                                  \
  F(Add2, ::ptl::String<20>, "@s20", "Address 2")                                                  \
  F(Add3, ::ptl::String<20>, "@s20", "Town or city")                                               \
  F(PostCode, ::ptl::String<4>, "@s4", "The post code")                                            \
  F(ContactName, ::ptl::String<20>, "@s20", "The contact name")                                    \
  F(TelNumber, ::ptl::String<20>, "@s20", "")                                                      \
  F(FaxNumber, ::ptl::String<20>, "@s20", "")                                                      \
  F(Email, ::ptl::String<20>, "@s20", "")
#define FLC01_KEYS(K)                                                                              \
  K(ClientsCodeKey, "C01:ClientsCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, ClientsCode)
PTL_DECLARE_RECORD(FLC01, FLC01_FIELDS, FLC01_KEYS)

#define FLC10_FIELDS(F)                                                                            \
  F(CampCode, ::ptl::String<3>, "@s3", "The camp code")                                            \
  F(CampDesc, ::ptl::String<25>, "@s25", "The camp description")                                   \
  F(Checked, ::ptl::BYTE, "@n3", "Mark to select camps")
#define FLC10_KEYS(K)                                                                              \
  K(CampCodeKey, "C10:CampCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, CampCode)
PTL_DECLARE_RECORD(FLC10, FLC10_FIELDS, FLC10_KEYS)

#define FLG01_FIELDS(F)                                                                            \
  F(GradeCode, ::ptl::String<2>, "@s2", "The Grade Code")                                          \
  F(Description, ::ptl::String<25>, "@s25", "A description")                                       \
  F(SalesUnitPrice, PTL_DEC(7, 2), "@n15.2", "The sales unit price")
#define FLG01_KEYS(K)                                                                              \
  K(GradeCodeKey, "G01:GradeCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, GradeCode)
PTL_DECLARE_RECORD(FLG01, FLG01_FIELDS, FLG01_KEYS)

#define FLO01_FIELDS(F)                                                                            \
  F(OutCode, ::ptl::String<2>, "@s2", "The out of herd code")                                      \
  F(Description, ::ptl::String<25>, "@s25", "A description")                                       \
  F(OfficialCode, ::ptl::String<4>, "@s4", "")
#define FLO01_KEYS(K) K(OutCodeKey, "O01:OutCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, OutCode)
PTL_DECLARE_RECORD(FLO01, FLO01_FIELDS, FLO01_KEYS)

#define FLS01_FIELDS(F)                                                                            \
  F(SaleSiteCode, ::ptl::String<6>, "@s6", "The Sale Site Code")                                   \
  F(Description, ::ptl::String<25>, "@s25", "A description")                                       \
  F(ContactNumber, ::ptl::String<20>, "@s20", "Telephone number")
#define FLS01_KEYS(K)                                                                              \
  K(SaleSiteCodeKey, "S01:SaleSiteCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, SaleSiteCode)
PTL_DECLARE_RECORD(FLS01, FLS01_FIELDS, FLS01_KEYS)

#define FLV01_FIELDS(F)                                                                            \
  F(TreatmentCode, ::ptl::String<4>, "@s4", "The treatment code")                                  \
  F(TreatDesc, ::ptl::String<25>, "@s25", "The treatment description")                             \
  F(Cost, ::ptl::REAL, "@N13.2B", "The total cost")                                                \
  F(Units, ::ptl::SREAL, "@N8.1B", "The number of units inpackage")                                \
  F(UnitCost, PTL_DEC(4, 2), "@N13.2B", "The unit cost")
#define FLV01_KEYS(K)                                                                              \
  K(TreatmentCodeKey, "V01:TreatmentCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, TreatmentCode)
PTL_DECLARE_RECORD(FLV01, FLV01_FIELDS, FLV01_KEYS)

#define FLP01_FIELDS(F)                                                                            \
  F(ProcessCode, ::ptl::String<6>, "@s6", "The processing code")                                   \
  F(Description, ::ptl::String<25>, "@s25", "A description")                                       \
  F(Cost, PTL_DEC(7, 2), "@n15.2", "The cost")                                                     \
  F(AccCode, ::ptl::String<4>, "@s4", "The Account Code")
#define FLP01_KEYS(K)                                                                              \
  K(ProcessCodeKey, "P01:ProcessCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, ProcessCode)       \
  K(AccCodeKey, "P01:AccCodeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, AccCode)
PTL_DECLARE_RECORD(FLP01, FLP01_FIELDS, FLP01_KEYS)

#define FLP02_FIELDS(F)                                                                            \
  F(ProcessCode, ::ptl::String<6>, "@s6", "")                                                      \
  F(TreatCode, ::ptl::String<4>, "@s4", "")                                                        \
  F(Quantity, PTL_DEC(4, 2), "@N-10.2B", "")                                                       \
  F(Cost, PTL_DEC(6, 2), "@N-13.2B", "")
#define FLP02_KEYS(K)                                                                              \
  K(KeyProcess, "P02:KeyProcess", ::ptl::KeyDup | ::ptl::KeyNoCase, ProcessCode)                   \
  K(KeyTreatment, "P02:KeyTreatment", ::ptl::KeyDup | ::ptl::KeyNoCase, TreatCode)                 \
  K(KeyProcessComp, "P02:KeyProcessComp", ::ptl::KeyPrimary | ::ptl::KeyNoCase, ProcessCode,       \
    TreatCode)
PTL_DECLARE_RECORD(FLP02, FLP02_FIELDS, FLP02_KEYS)

#define FLR01_FIELDS(F)                                                                            \
  F(BreedCode, ::ptl::String<3>, "@s3", "")                                                        \
  F(BreedDesc, ::ptl::String<20>, "@s20", "Breed description")
#define FLR01_KEYS(K)                                                                              \
  K(KeyBreedCode, "R01:KeyBreedCode", ::ptl::KeyPrimary | ::ptl::KeyNoCase, BreedCode)
PTL_DECLARE_RECORD(FLR01, FLR01_FIELDS, FLR01_KEYS)

#define FLU01_FIELDS(F)                                                                            \
  F(UnitCode, ::ptl::String<5>, "@s5", "")                                                         \
  F(Description, ::ptl::String<20>, "@s20", "")                                                    \
  F(UnitsPerTon, PTL_DEC(7, 4), "@N13.4", "")
#define FLU01_KEYS(K)                                                                              \
  K(UnitCodeKey, "U01:UnitCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, UnitCode)
PTL_DECLARE_RECORD(FLU01, FLU01_FIELDS, FLU01_KEYS)

// The rates are numbered by the file manager (highest stored number plus 1); one byte holds at
// most 255 of them.
#define FLS90_FIELDS(F)                                                                            \
  F(RateNumber, ::ptl::BYTE, "@N4", "Interest rate number")                                        \
  F(InterestRate, ::ptl::SREAL, "@N5.2", "The interest rate to charge")                            \
  F(AccCode, ::ptl::String<4>, "@s4", "The interest charged account code")
#define FLS90_KEYS(K)                                                                              \
  K(RateNumberKey, "S90:RateNumberKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase | ::ptl::KeyAutoInc,  \
    RateNumber)                                                                                    \
  K(AccCodeKey, "S90:AccCodeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, AccCode)                       \
  K(PercAccUniqueKey, "S90:PercAccUniqueKey", ::ptl::KeyUnique | ::ptl::KeyNoCase, InterestRate,   \
    AccCode)                                                                                       \
  K(RateKey, "S90:RateKey", ::ptl::KeyDup | ::ptl::KeyNoCase, InterestRate)
PTL_DECLARE_RECORD(FLS90, FLS90_FIELDS, FLS90_KEYS)

} // namespace ptl
