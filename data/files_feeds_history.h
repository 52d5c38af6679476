/*
 * Declares eight record types in the same X-macro form as data/files_control.h: a FIELDS list
 * calling F once per field, a KEYS list calling K once per key with its fields in order, and a
 * PTL_DECLARE_RECORD that takes both. data/files_feeds_history.cpp passes the same lists to
 * PTL_DEFINE_RECORD, so the header alone decides each record's fields and keys. Each of the four
 * history records ends with a YearEndNumber field and a YearEndKey over that field alone; the HB10
 * one carries KeyDup without KeyNoCase. Apart from YearEndNumber, every history field name is
 * upper case.
 */
#pragma once
// Feeds (FLF01), rations (FLF02) and their composition (FLF03), the feedings of the earlier layout
// (FLF10), and the history files a year-end closing fills: documents (FLHT01), transaction lines
// (FLHT10), purchase groups (FLHB10) and sales groups (FLHS10).

#include "platform/records/descriptor.h"

namespace ptl {

// FLF01 holds one feed with its prices and its analysis. FLF03 repeats the same six analysis
// fields, ProteinPerc through MegaJoules, for a feed within a ration, and FLF02 holds them again
// as ration totals; in all three records each of these fields has the same PTL_DEC arguments, so a
// value moves between them without a change of type. FeedCost and CostPerUnit are separate prices,
// the first per ton by its description and the second per the unit UnitCode names, with FeedCost
// the wider of the two.
#define FLF01_FIELDS(F)                                                                            \
  F(FeedCode, ::ptl::String<4>, "@s4", "The feed code")                                            \
  F(Description, ::ptl::String<25>, "@s25", "A description")                                       \
  F(FeedCost, PTL_DEC(7, 2), "@n15.2b", "The feed cost per ton")                                   \
  F(UnitCode, ::ptl::String<5>, "@s5", "The unit the feed works with")                             \
  F(CostPerUnit, PTL_DEC(5, 2), "@N13.2B", "Cost of a unit of feed")                               \
  F(ProteinPerc, PTL_DEC(4, 2), "@N5.2B", "The percentage protein in the feed")                    \
  F(CalciumPerc, PTL_DEC(5, 3), "@N6.3B", "The percentage calcium in the feed")                    \
  F(PhosphatePerc, PTL_DEC(5, 2), "@N6.3B", "The percentage phosphate in the feed")                \
  F(FibrePerc, PTL_DEC(4, 2), "@N5.2B", "The percentage fibre in the feed")                        \
  F(MoisturePerc, PTL_DEC(4, 2), "@N5.2B", "The percentage moisture in the feed")                  \
  F(MegaJoules, PTL_DEC(4, 2), "@N10.2B", "The amount of energy in feed")
// FeedCodeKey is the primary key on FeedCode alone, and FeedUnitKey is a KeyDup key on UnitCode.
// FLF03 also carries a FeedCode field and indexes it twice: as the second part of RationCodeKey,
// which is KeyUnique over RationCode then FeedCode, and alone in its KeyDup FeedCodeKey.
#define FLF01_KEYS(K)                                                                              \
  K(FeedCodeKey, "F01:FeedCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, FeedCode)                \
  K(FeedUnitKey, "F01:FeedUnitKey", ::ptl::KeyDup | ::ptl::KeyNoCase, UnitCode)
// Seven more records follow. FLF10 is keyed by a KeyAutoInc FeedingNo, and two of its keys end in
// LookUpDate, a String<6>, where FLHT01 keeps LOOKUPDATE as a String<8>. FLHT01 has fourteen keys,
// one primary on DOCUMENTNUMBER and one, TRNUMBERDOCNO, KeyUnique over DOCUMENTNUMBER then
// TRNUMBER. FLHT10 has sixteen keys, each of them KeyDup. FLHB10 is primary on PURCHASEGROUP, a
// ULONG, and FLHS10 on SALESGROUP, a LONG, the type FLHT10 also gives SALESGROUP, while FLHT01
// stores it as a ULONG.
PTL_DECLARE_RECORD(FLF01, FLF01_FIELDS, FLF01_KEYS)

#define FLF02_FIELDS(F)                                                                            \
  F(RationCode, ::ptl::String<4>, "@s4", "The Ration Code")                                        \
  F(Description, ::ptl::String<25>, "@s25", "A description")                                       \
  F(FeedCost, PTL_DEC(7, 2), "@N15.2B", "The cost of ration for own make-up")                      \
  F(RationCostPerTon, PTL_DEC(7, 2), "@n15.2b", "The cost of all the feeds in a ton of ration")    \
  F(RationTotalPercentage, PTL_DEC(3, 1), "@n5.1", "The total % in the ration")                    \
  F(RationTotalAmount, PTL_DEC(8, 4), "@N7.3B", "The total amounts in the ration")                 \
  F(ProteinPerc, PTL_DEC(4, 2), "@N5.2B", "The total percentage protein in the ration")            \
  F(CalciumPerc, PTL_DEC(5, 3), "@N6.3B", "The total percentage calcium in the ration")            \
  F(PhosphatePerc, PTL_DEC(5, 2), "@N6.2B", "The total percentage phosphate in the ration")        \
  F(FibrePerc, PTL_DEC(4, 2), "@N5.2B", "The total percentage fibre in the ration")                \
  F(MoisturePerc, PTL_DEC(4, 2), "@N5.2B", "The total percentage moisture in the ration")          \
  F(MegaJoules, PTL_DEC(4, 2), "@N10.2B", "The total amount of energy in ration")                  \
  F(CompType, ::ptl::BYTE, "@n3", "Composition type % = 0 Amount = 1")
#define FLF02_KEYS(K)                                                                              \
  K(RationCodeKey, "F02:RationCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, RationCode)
PTL_DECLARE_RECORD(FLF02, FLF02_FIELDS, FLF02_KEYS)

#define FLF03_FIELDS(F)                                                                            \
  F(RationCode, ::ptl::String<4>, "@s4", "The Ration Code")                                        \
  F(FeedCode, ::ptl::String<4>, "@s4", "The feed code")                                            \
  F(FeedPerc, PTL_DEC(3, 1), "@N5.1B", "The Feed % in the ration")                                 \
  F(FeedCost, PTL_DEC(7, 2), "@n15.2b", "The feed cost in the ration")                             \
  F(FeedAmount, PTL_DEC(5, 4), "@N9.4B", "The amount units in ration")                             \
  F(FeedTonAmount, PTL_DEC(8, 4), "@N8.4B", "The amount as a fraction of a ton")                   \
  F(ProteinPerc, PTL_DEC(4, 2), "@N5.2B", "The percentage protein in the feed in ration")          \
  F(CalciumPerc, PTL_DEC(5, 3), "@N6.3B", "The percentage calcium in the feed in ration")          \
  F(PhosphatePerc, PTL_DEC(5, 2), "@N6.3B", "The percentage phosphate in the feed in ration")      \
  F(FibrePerc, PTL_DEC(4, 2), "@N5.2B", "The percentage fibre in the feed in ration")              \
  F(MoisturePerc, PTL_DEC(4, 2), "@N5.2B", "The percentage moisture in the feed in ration")        \
  F(MegaJoules, PTL_DEC(4, 2), "@N10.2B", "The amount of energy in feed in ration")
#define FLF03_KEYS(K)                                                                              \
  K(RationCodeKey, "F03:RationCodeKey", ::ptl::KeyUnique | ::ptl::KeyNoCase, RationCode, FeedCode) \
  K(FeedCodeKey, "F03:FeedCodeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, FeedCode)
PTL_DECLARE_RECORD(FLF03, FLF03_FIELDS, FLF03_KEYS)

// Feedings of the earlier layout, numbered by the file manager; kept for old data sets.
#define FLF10_FIELDS(F)                                                                            \
  F(FeedingNo, ::ptl::ULONG, "@n13", "The auto feed #")                                            \
  F(StartFeedDate, ::ptl::LONG, "@d6", "The start date of feeding (Old FeedDate",                  \
    ::ptl::FieldUse::Date)                                                                         \
  F(EndFeedDate, ::ptl::LONG, "@d6", "The end date of feeding", ::ptl::FieldUse::Date)             \
  F(FeedSpec, ::ptl::BYTE, "@n3", "Whether kg or %")                                               \
  F(RationCode, ::ptl::String<4>, "@s4", "Which Ration Code")                                      \
  F(AccCode, ::ptl::String<4>, "@s4", "The account to book costs too")                             \
  F(KgFeed, PTL_DEC(4, 2), "@N10.2", "The kilograms fed")                                          \
  F(DocumentNumber, ::ptl::ULONG, "@n13", "The document # transferred to")                         \
  F(LookUpDate, ::ptl::String<6>, "@s6", "The converted look up date")                             \
  F(RationPerc, ::ptl::SREAL, "@N5.2", "The % of livemass to work on")                             \
  F(NumberAnimals, ::ptl::USHORT, "@n6", "The number of animals")
#define FLF10_KEYS(K)                                                                              \
  K(FeedingNoKey, "F10:FeedingNoKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase | ::ptl::KeyAutoInc,    \
    FeedingNo)                                                                                     \
  K(DocumentNoKey, "F10:DocumentNoKey", ::ptl::KeyDup | ::ptl::KeyNoCase, DocumentNumber)          \
  K(RationCodeKey, "F10:RationCodeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, RationCode, LookUpDate)  \
  K(AccCodeKey, "F10:AccCodeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, AccCode, LookUpDate)
PTL_DECLARE_RECORD(FLF10, FLF10_FIELDS, FLF10_KEYS)

// The history copies below keep everything their live twins hold. HT01:KGFEED is a feeding
// document's total kilograms: it is as wide as the live document's, while the layout still gives it
// 4 bytes.
#define FLHT01_FIELDS(F)                                                                           \
  F(DOCUMENTNUMBER, ::ptl::ULONG, "@n13", "")                                                      \
  F(TRCODE, ::ptl::BYTE, "@n3", "")                                                                \
  F(TRDATE, ::ptl::LONG, "@n-14", "", ::ptl::FieldUse::Date)                                       \
  F(DESCRIPTION, ::ptl::String<25>, "@s25", "")                                                    \
  F(TRDEBIT, PTL_DEC(7, 2), "@n-18.2", "")                                                         \
  F(TRCREDIT, PTL_DEC(7, 2), "@n-18.2", "")                                                        \
  F(ACCCODE, ::ptl::String<4>, "@s4", "")                                                          \
  F(MONTHDESC, ::ptl::String<7>, "@s7", "")                                                        \
  F(ANIMALCODE, ::ptl::String<8>, "@s8", "")                                                       \
  F(PROCESSCODE, ::ptl::String<6>, "@s6", "")                                                      \
  F(PURCHASEGROUP, ::ptl::ULONG, "@n13", "")                                                       \
  F(SALESGROUP, ::ptl::ULONG, "@n13", "")                                                          \
  F(NUMBERANIMALS, ::ptl::LONG, "@n-14", "")                                                       \
  F(COSTPERANIMAL, PTL_DEC(7, 2), "@n-18.2", "")                                                   \
  F(TOTALMASS, ::ptl::ULONG, "@n13", "")                                                           \
  F(LOOKUPDATE, ::ptl::String<8>, "@s8", "")                                                       \
  F(KGFEED, PTL_DEC(7, 2), "@n-10.2", "", ::ptl::FieldUse::Plain, 4)                               \
  F(RATIONCODE, ::ptl::String<4>, "@s4", "")                                                       \
  F(FEEDSPEC, ::ptl::BYTE, "@n3", "")                                                              \
  F(TRENDDATE, ::ptl::LONG, "@n-14", "", ::ptl::FieldUse::Date)                                    \
  F(PERCENTAGE, PTL_DEC(4, 2), "@n-10.2", "")                                                      \
  F(TRNUMBER, ::ptl::ULONG, "@n13", "")                                                            \
  F(SPLITOPTION, ::ptl::BYTE, "@n3", "")                                                           \
  F(ANIMOUTCOUNT, ::ptl::LONG, "@n-14", "")                                                        \
  F(YearEndNumber, ::ptl::ULONG, "@n13", "The year-end's number for identification")
#define FLHT01_KEYS(K)                                                                             \
  K(DOCUMENTNOKEY, "HT01:DOCUMENTNOKEY", ::ptl::KeyPrimary | ::ptl::KeyNoCase, DOCUMENTNUMBER)     \
  K(ACCCODEDATEKEY, "HT01:ACCCODEDATEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, ACCCODE, LOOKUPDATE)  \
  K(MONTHDESCKEY, "HT01:MONTHDESCKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, MONTHDESC, LOOKUPDATE)    \
  K(ANIMALCODEKEY, "HT01:ANIMALCODEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, ANIMALCODE, LOOKUPDATE) \
  K(PURCHASEGROUPKEY, "HT01:PURCHASEGROUPKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, PURCHASEGROUP,    \
    LOOKUPDATE)                                                                                    \
  K(SALESGRLOOKUPKEY, "HT01:SALESGRLOOKUPKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, SALESGROUP,       \
    LOOKUPDATE)                                                                                    \
  K(SALESGROUPKEY, "HT01:SALESGROUPKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, SALESGROUP)             \
  K(TRCODEKEY, "HT01:TRCODEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, TRCODE, LOOKUPDATE)             \
  K(LOOKUPDATEKEY, "HT01:LOOKUPDATEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, LOOKUPDATE)             \
  K(DATEKEY, "HT01:DATEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, TRDATE)                             \
  K(RATIONKEY, "HT01:RATIONKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, RATIONCODE)                     \
  K(TRNUMBERDOCNO, "HT01:TRNUMBERDOCNO", ::ptl::KeyUnique | ::ptl::KeyNoCase, DOCUMENTNUMBER,      \
    TRNUMBER)                                                                                      \
  K(PERCENTAGEKEY, "HT01:PERCENTAGEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, PERCENTAGE)             \
  K(YearEndKey, "HT01:YearEndKey", ::ptl::KeyDup | ::ptl::KeyNoCase, YearEndNumber)
PTL_DECLARE_RECORD(FLHT01, FLHT01_FIELDS, FLHT01_KEYS)

#define FLHT10_FIELDS(F)                                                                           \
  F(ANIMALCODE, ::ptl::String<12>, "@s12", "")                                                     \
  F(DATE, ::ptl::LONG, "@n-14", "", ::ptl::FieldUse::Date)                                         \
  F(DOCUMENTNUMBER, ::ptl::ULONG, "@n13", "")                                                      \
  F(CAMPCODE, ::ptl::String<3>, "@s3", "")                                                         \
  F(DEBIT, PTL_DEC(7, 2), "@n-18.2", "")                                                           \
  F(CREDIT, PTL_DEC(7, 2), "@n-18.2", "")                                                          \
  F(WEIGHT, PTL_DEC(4, 2), "@n-10.2", "")                                                          \
  F(DOSAGE, PTL_DEC(4, 2), "@n-10.2", "")                                                          \
  F(KGFEED, PTL_DEC(7, 2), "@n-10.2", "", ::ptl::FieldUse::Plain, 4)                               \
  F(TRCODE, ::ptl::BYTE, "@n3", "")                                                                \
  F(ACCOUNTCODE, ::ptl::String<6>, "@s6", "")                                                      \
  F(PROCESSCODE, ::ptl::String<6>, "@s6", "")                                                      \
  F(VETTREATCODE, ::ptl::String<4>, "@s4", "")                                                     \
  F(RATIONCODE, ::ptl::String<6>, "@s6", "")                                                       \
  F(CAMPCHANGEDFROM, ::ptl::String<3>, "@s3", "")                                                  \
  F(ADG, PTL_DEC(4, 2), "@n-10.2", "")                                                             \
  F(PDG, PTL_DEC(4, 2), "@n-10.2", "")                                                             \
  F(SALESGROUP, ::ptl::LONG, "@n-14", "")                                                          \
  F(REMOVABLE, ::ptl::BYTE, "@n3", "")                                                             \
  F(YearEndNumber, ::ptl::ULONG, "@n13", "The year-end's number for identification")
#define FLHT10_KEYS(K)                                                                             \
  K(ANIMDATEKEY, "HT10:ANIMDATEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, ANIMALCODE, DATE)           \
  K(ANIMKEY, "HT10:ANIMKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, ANIMALCODE)                         \
  K(ANIMDOCKEY, "HT10:ANIMDOCKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, ANIMALCODE, DOCUMENTNUMBER)   \
  K(ANIMDATEDOCKEY, "HT10:ANIMDATEDOCKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, ANIMALCODE, DATE,     \
    DOCUMENTNUMBER)                                                                                \
  K(CAMPKEY, "HT10:CAMPKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, CAMPCODE)                           \
  K(TRANSKEY, "HT10:TRANSKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, TRCODE)                           \
  K(ACCKEY, "HT10:ACCKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, ACCOUNTCODE)                          \
  K(PROCESSKEY, "HT10:PROCESSKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, PROCESSCODE)                  \
  K(VETTREATMENTKEY, "HT10:VETTREATMENTKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, VETTREATCODE)       \
  K(RATIONKEY, "HT10:RATIONKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, RATIONCODE)                     \
  K(DOCNUMKEY, "HT10:DOCNUMKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, DOCUMENTNUMBER)                 \
  K(SALESGROUPKEY, "HT10:SALESGROUPKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, SALESGROUP)             \
  K(SALEGRANIMTRCDKEY, "HT10:SALEGRANIMTRCDKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, SALESGROUP,     \
    ANIMALCODE, TRCODE)                                                                            \
  K(DATEANIMALTRCODEKEY, "HT10:DATEANIMALTRCODEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, DATE,       \
    ANIMALCODE, TRCODE)                                                                            \
  K(DATEKEY, "HT10:DATEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, DATE)                               \
  K(YearEndKey, "HT10:YearEndKey", ::ptl::KeyDup | ::ptl::KeyNoCase, YearEndNumber)
PTL_DECLARE_RECORD(FLHT10, FLHT10_FIELDS, FLHT10_KEYS)

// HB10:GROUPMASS and HB10:AUTOPREFIX are narrower in the layout than B10:GroupMass and
// B10:AutoPrefix; they take the live types so that a closing moves a group whole.
#define FLHB10_FIELDS(F)                                                                           \
  F(PURCHASEGROUP, ::ptl::ULONG, "@n13", "")                                                       \
  F(PURCHASEDATE, ::ptl::LONG, "@n-14", "", ::ptl::FieldUse::Date)                                 \
  F(PURCHASEPRICE, PTL_DEC(7, 2), "@n-18.2", "")                                                   \
  F(PRICESPLIT, ::ptl::String<1>, "@s1", "")                                                       \
  F(ADDCOSTS, PTL_DEC(7, 2), "@n-18.2", "")                                                        \
  F(BUYERSCODE, ::ptl::String<4>, "@s4", "")                                                       \
  F(SALESITECODE, ::ptl::String<6>, "@s6", "")                                                     \
  F(ACCCODE, ::ptl::String<4>, "@s4", "")                                                          \
  F(PROCESSCODE, ::ptl::String<6>, "@s6", "")                                                      \
  F(NUMBERANIMALS, ::ptl::LONG, "@n-14", "")                                                       \
  F(GROUPMASS, PTL_DEC(7, 2), "@n-10.2", "", ::ptl::FieldUse::Plain, 4)                            \
  F(AUTOPREFIX, ::ptl::String<3>, "@s1", "", ::ptl::FieldUse::Plain, 1)                            \
  F(AUTOSTARTNUMBER, ::ptl::USHORT, "@n6", "")                                                     \
  F(CAMP, ::ptl::String<3>, "@s3", "")                                                             \
  F(BREEDCODE, ::ptl::String<3>, "@s3", "")                                                        \
  F(GROUPGENDER, ::ptl::String<1>, "@s1", "")                                                      \
  F(DOCUMENTNUMBER, ::ptl::ULONG, "@n13", "")                                                      \
  F(COST, PTL_DEC(7, 2), "@n-18.2", "")                                                            \
  F(PRDOCUMENTNUMBER, ::ptl::ULONG, "@n13", "")                                                    \
  F(ANIMALCODE, ::ptl::String<8>, "@s8", "")                                                       \
  F(MASSPER, ::ptl::BYTE, "@n3", "")                                                               \
  F(PRICEPER, ::ptl::BYTE, "@n3", "")                                                              \
  F(ADDCOSTPER, ::ptl::BYTE, "@n3", "")                                                            \
  F(SEXPER, ::ptl::BYTE, "@n3", "")                                                                \
  F(CAMPPER, ::ptl::BYTE, "@n3", "")                                                               \
  F(BREEDPER, ::ptl::BYTE, "@n3", "")                                                              \
  F(PREFIXPER, ::ptl::BYTE, "@n3", "")                                                             \
  F(NUMBERPER, ::ptl::BYTE, "@n3", "")                                                             \
  F(ANIMOUTCOUNT, ::ptl::LONG, "@n-14", "")                                                        \
  F(YearEndNumber, ::ptl::ULONG, "@n13", "The year-end's number for identification")
#define FLHB10_KEYS(K)                                                                             \
  K(PURCHASEGROUPKEY, "HB10:PURCHASEGROUPKEY", ::ptl::KeyPrimary | ::ptl::KeyNoCase,               \
    PURCHASEGROUP)                                                                                 \
  K(BUYERSDATEKEY, "HB10:BUYERSDATEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, BUYERSCODE,             \
    PURCHASEDATE)                                                                                  \
  K(SALESITEDATEKEY, "HB10:SALESITEDATEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, SALESITECODE,       \
    PURCHASEDATE)                                                                                  \
  K(PROCESSDATEKEY, "HB10:PROCESSDATEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, PROCESSCODE,          \
    PURCHASEDATE)                                                                                  \
  K(ACCCODEKEY, "HB10:ACCCODEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, ACCCODE, PURCHASEDATE)        \
  K(DATEKEY, "HB10:DATEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, PURCHASEDATE)                       \
  K(YearEndKey, "HB10:YearEndKey", ::ptl::KeyDup, YearEndNumber)
PTL_DECLARE_RECORD(FLHB10, FLHB10_FIELDS, FLHB10_KEYS)

#define FLHS10_FIELDS(F)                                                                           \
  F(SALESGROUP, ::ptl::LONG, "@n-14", "")                                                          \
  F(OUTCODE, ::ptl::String<2>, "@s2", "")                                                          \
  F(OUTDATE, ::ptl::LONG, "@n-14", "", ::ptl::FieldUse::Date)                                      \
  F(CLIENTSCODE, ::ptl::String<6>, "@s6", "")                                                      \
  F(SOLDMASS, ::ptl::ULONG, "@n13", "")                                                            \
  F(NUMBERANIMALS, ::ptl::LONG, "@n-14", "")                                                       \
  F(SALESINCOME, PTL_DEC(7, 2), "@n-18.2", "")                                                     \
  F(ACCCODE, ::ptl::String<4>, "@s4", "")                                                          \
  F(DOCUMENTNUMBER, ::ptl::ULONG, "@n13", "")                                                      \
  F(TRANSPACCCODE, ::ptl::String<4>, "@s4", "")                                                    \
  F(TRANSPORTAMOUNT, PTL_DEC(7, 2), "@n-18.2", "")                                                 \
  F(TRANSPDOCUMENTNO, ::ptl::ULONG, "@n13", "")                                                    \
  F(SALESITECODE, ::ptl::String<6>, "@s6", "")                                                     \
  F(OUTTYPE, ::ptl::BYTE, "@n3", "")                                                               \
  F(PRICEPER, ::ptl::BYTE, "@n3", "")                                                              \
  F(PRICESPLIT, ::ptl::BYTE, "@n3", "")                                                            \
  F(REMARK, ::ptl::String<40>, "@s40", "")                                                         \
  F(ANIMOUTCOUNT, ::ptl::LONG, "@n-14", "")                                                        \
  F(YearEndNumber, ::ptl::ULONG, "@n13", "The year-end's number for identification")
#define FLHS10_KEYS(K)                                                                             \
  K(SALESGROUPKEY, "HS10:SALESGROUPKEY", ::ptl::KeyPrimary | ::ptl::KeyNoCase, SALESGROUP)         \
  K(CLIENTSDATEKEY, "HS10:CLIENTSDATEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, CLIENTSCODE, OUTDATE) \
  K(OUTCODEDATEKEY, "HS10:OUTCODEDATEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, OUTCODE, OUTDATE)     \
  K(ACCCODEKEY, "HS10:ACCCODEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, ACCCODE)                      \
  K(TRANSPACCCODEKEY, "HS10:TRANSPACCCODEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, TRANSPACCCODE)    \
  K(SALESITEKEY, "HS10:SALESITEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, SALESITECODE)               \
  K(OUTDATEKEY, "HS10:OUTDATEKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, OUTDATE)                      \
  K(YearEndKey, "HS10:YearEndKey", ::ptl::KeyDup | ::ptl::KeyNoCase, YearEndNumber)
PTL_DECLARE_RECORD(FLHS10, FLHS10_FIELDS, FLHS10_KEYS)

} // namespace ptl
