/*
 * Declares the purchase-group and sales-group record layouts as X-macro lists. Each F entry gives
 * a field's name, its storage type, an @ code and a description, with an optional field use. Each
 * K entry gives a key's name, its label, its flags and its fields in order. PTL_DECLARE_RECORD
 * here and PTL_DEFINE_RECORD in files_groups.cpp take the same list macros, so an entry added to a
 * list reaches both. In each record only the group-number key is primary, and every other key is
 * marked KeyDup.
 */
#pragma once
// Purchase groups (FLB10) and sales groups (FLS10): one record per purchase into the yard and per
// departure of animals from it.

#include "platform/records/descriptor.h"

namespace ptl {

// The eight ...Per bytes hold 1 when a value is set for the whole group and 0 when it is set per
// animal. PriceSplit keeps its mass-or-count choice as a one-character string, so it is compared
// with the characters '1' and '2'. In FLS10, PriceSplit is a BYTE, and its PricePer uses 2 rather
// than 0 for per animal. AutoStartNumber is a USHORT, so automatic numbering can start no higher
// than 65535.
#define FLB10_FIELDS(F)                                                                            \
  F(PurchaseGroup, ::ptl::ULONG, "@N6B", "The purchase group")                                     \
  F(PurchaseDate, ::ptl::LONG, "@d17", "The purchase date", ::ptl::FieldUse::Date)                 \
  F(PurchasePrice, PTL_DEC(7, 2), "@n15.2", "The animals purchase price")                          \
  F(PriceSplit, ::ptl::String<1>, "@s1", "Split between mass = 1 # of animals = 2")                \
  F(AddCosts, PTL_DEC(7, 2), "@n15.2b", "Additional costs")                                        \
  F(BuyersCode, ::ptl::String<4>, "@s4", "The buyers code")                                        \
  F(SaleSiteCode, ::ptl::String<6>, "@s6", "The Sale Site Code")                                   \
  F(AccCode, ::ptl::String<4>, "@s4", "The Account Code")                                          \
  F(ProcessCode, ::ptl::String<6>, "@s6", "The processing code")                                   \
  F(NumberAnimals, ::ptl::LONG, "@n-14", "The number of animals")                                  \
  F(GroupMass, PTL_DEC(7, 2), "@N11.2B", "The purchase mass")                                      \
  F(AutoPrefix, ::ptl::String<3>, "@s3", "Any prefix to identify animals")                         \
  F(AutoStartNumber, ::ptl::USHORT, "@n_5", "The starting number for auto")                        \
  F(Camp, ::ptl::String<3>, "@s3", "The camp code")                                                \
  F(BreedCode, ::ptl::String<3>, "@s3", "The breed code")                                          \
  F(GroupGender, ::ptl::String<1>, "@s1", "The sex of the animal 1=Female 2=Male")                 \
  F(DocumentNumber, ::ptl::ULONG, "@n13", "This is the transaction #")                             \
  F(Cost, PTL_DEC(7, 2), "@n15.2", "The cost")                                                     \
  F(PrDocumentNumber, ::ptl::ULONG, "@n13", "The processing document no")                          \
  F(AnimalCode, ::ptl::String<8>, "@s8", "The animal code")                                        \
  F(MassPer, ::ptl::BYTE, "@n3", "Group = 1 Animal = 0")                                           \
  F(PricePer, ::ptl::BYTE, "@n3", "Group = 1 Animal = 0")                                          \
  F(AddCostPer, ::ptl::BYTE, "@n3", "Group = 1 Animal = 0")                                        \
  F(SexPer, ::ptl::BYTE, "@n3", "Group = 1 Animal = 0")                                            \
  F(CampPer, ::ptl::BYTE, "@n3", "Group = 1 Animal = 0")                                           \
  F(BreedPer, ::ptl::BYTE, "@n3", "Group = 1 Animal = 0")                                          \
  F(PrefixPer, ::ptl::BYTE, "@n3", "Group = 1 Animal = 0")                                         \
  F(NumberPer, ::ptl::BYTE, "@n3", "Group = 1 Animal = 0")                                         \
  F(AnimOutCount, ::ptl::LONG, "@n-14", "The number of animals out")                               \
  F(Mark, ::ptl::BYTE, "@n3", "")
// Each key label is the record prefix B10 set in files_groups.cpp, a colon and the key name.
// PurchaseGroupKey is the only primary key. In the two-field keys the code comes first and
// PurchaseDate second, so one buyer's, sale site's, process's or account's purchases can be walked
// in date order. The camp and breed keys have no date part.
#define FLB10_KEYS(K)                                                                              \
  K(PurchaseGroupKey, "B10:PurchaseGroupKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, PurchaseGroup) \
  K(BuyersDateKey, "B10:BuyersDateKey", ::ptl::KeyDup | ::ptl::KeyNoCase, BuyersCode,              \
    PurchaseDate)                                                                                  \
  K(SaleSiteDateKey, "B10:SaleSiteDateKey", ::ptl::KeyDup | ::ptl::KeyNoCase, SaleSiteCode,        \
    PurchaseDate)                                                                                  \
  K(ProcessDateKey, "B10:ProcessDateKey", ::ptl::KeyDup | ::ptl::KeyNoCase, ProcessCode,           \
    PurchaseDate)                                                                                  \
  K(AccCodeKey, "B10:AccCodeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, AccCode, PurchaseDate)         \
  K(DateKey, "B10:DateKey", ::ptl::KeyDup | ::ptl::KeyNoCase, PurchaseDate)                        \
  K(CampCodeKey, "B10:CampCodeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, Camp)                        \
  K(BreedCodeKey, "B10:BreedCodeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, BreedCode)
// FLB10's PurchaseGroup is a ULONG, like FLT01's PurchaseGroup, so the group number passes between
// a purchase group and its documents with no change of sign. FLS10 below has the same shape,
// except that its AccCodeKey has no date part, unlike FLB10's.
PTL_DECLARE_RECORD(FLB10, FLB10_FIELDS, FLB10_KEYS)

// S10:SalesGroup is signed here (and in the transaction lines); the animals and the documents
// hold the same number unsigned.
#define FLS10_FIELDS(F)                                                                            \
  F(SalesGroup, ::ptl::LONG, "@n6", "The sales group code")                                        \
  F(OutCode, ::ptl::String<2>, "@s2", "The out of herd code")                                      \
  F(OutDate, ::ptl::LONG, "@d17", "The day the animal left the pastrel", ::ptl::FieldUse::Date)    \
  F(ClientsCode, ::ptl::String<6>, "@s6", "The clients code")                                      \
  F(SoldMass, ::ptl::ULONG, "@n8", "The sold mass")                                                \
  F(NumberAnimals, ::ptl::LONG, "@n-14", "The number of animals")                                  \
  F(SalesIncome, PTL_DEC(7, 2), "@n-15.2", "The group sales income")                               \
  F(AccCode, ::ptl::String<4>, "@s4", "The Account Code")                                          \
  F(DocumentNumber, ::ptl::ULONG, "@n13", "This is the transaction #")                             \
  F(TranspAccCode, ::ptl::String<4>, "@s4", "The transport account code")                          \
  F(TransportAmount, PTL_DEC(7, 2), "@n15.2b", "The transport amount")                             \
  F(TranspDocumentNo, ::ptl::ULONG, "@n13", "The transport document number")                       \
  F(SaleSiteCode, ::ptl::String<6>, "@s6", "The Sale Site Code")                                   \
  F(OutType, ::ptl::BYTE, "@n3", "1=Left 2=Sold 3=Slaugh")                                         \
  F(PricePer, ::ptl::BYTE, "@n3", "Group = 1 Animal = 2")                                          \
  F(PriceSplit, ::ptl::BYTE, "@n3", "Between Mass = 1 # of animals = 2")                           \
  F(Remark, ::ptl::String<40>, "@s40", "Any notes for Left herd animals")                          \
  F(AnimOutCount, ::ptl::LONG, "@n-14", "The number of animals")                                   \
  F(Checked, ::ptl::BYTE, "@n3", "Mark to select groups")
#define FLS10_KEYS(K)                                                                              \
  K(SalesGroupKey, "S10:SalesGroupKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, SalesGroup)          \
  K(ClientsDateKey, "S10:ClientsDateKey", ::ptl::KeyDup | ::ptl::KeyNoCase, ClientsCode, OutDate)  \
  K(OutCodeDateKey, "S10:OutCodeDateKey", ::ptl::KeyDup | ::ptl::KeyNoCase, OutCode, OutDate)      \
  K(AccCodeKey, "S10:AccCodeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, AccCode)                       \
  K(TranspAccCodeKey, "S10:TranspAccCodeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, TranspAccCode)     \
  K(SaleSiteKey, "S10:SaleSiteKey", ::ptl::KeyDup | ::ptl::KeyNoCase, SaleSiteCode)                \
  K(OutdateKey, "S10:OutdateKey", ::ptl::KeyDup | ::ptl::KeyNoCase, OutDate)
PTL_DECLARE_RECORD(FLS10, FLS10_FIELDS, FLS10_KEYS)

} // namespace ptl
