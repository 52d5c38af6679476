/*
 * Declares five record types in the X-macro form: each record has a FIELDS list that calls its
 * argument once per field and a KEYS list that calls its argument once per key, and
 * PTL_DECLARE_RECORD receives both lists. data/files_control.cpp hands the same two lists to
 * PTL_DEFINE_RECORD together with a descriptor giving label, prefix, description, disk name and
 * home, so a field or key added here reaches the definition without a second edit. A KEYS list may
 * expand to nothing, as those of OVSY01 and FLW02 do. Only OVS90 is given FileHome::ProgramDir,
 * only FLW02 names a driver, and only OVSY01 sets a messageName.
 */
#pragma once
// Files that serve the system itself: the register of data sets (OVS90), the backup register
// (OVSY01), the scale-program specifications (FLW90), the work file (FLW01) and the import text
// file (FLW02).

#include "platform/records/descriptor.h"

namespace ptl {

// Each F entry passes, in order, the field name, its ::ptl type, a picture string and a
// description; entries in later lists may add a FieldUse value as a fifth argument and a layout
// byte count as a sixth, and no OVS90 field uses either. F is called in the order the entries are
// written, so moving a line reorders the expansion wherever this list is used. DataSetNumber is
// the only field under DataSetNumberKey and SetName the only one under SetNameKey; the remaining
// six fields carry no key.
#define OVS90_FIELDS(F)                                                                            \
  F(DataSetNumber, ::ptl::USHORT, "@n6", "The auto data set number")                               \
  F(SetName, ::ptl::String<40>, "@s40", "Th set name")                                             \
  F(SetDirectory, ::ptl::String<128>, "@s128", "Where the data is stored")                         \
  F(Add1, ::ptl::String<25>, "@s25", "The address 1")                                              \
  F(Add2, ::ptl::String<25>, "@s25", "The address 2")                                              \
  F(PCode, ::ptl::String<10>, "@s10", "The post code")                                             \
  F(Telephone, ::ptl::String<40>, "@s40", "The telephone number")                                  \
  F(FaxNumber, ::ptl::String<40>, "@s40", "The fax number")
// Each K entry passes the key name, a label string, flags combined with |, and then the fields the
// key is built from, in order. The text before the colon in every label in this header matches the
// prefix that the record's PTL_DEFINE_RECORD call sets, OV90 here, W90 for FLW90 and W01 for
// FLW01, so a prefix changed in the .cpp leaves these labels out of step unless they are edited
// too. DataSetNumberKey is the one key here with KeyPrimary and KeyAutoInc, while SetNameKey takes
// KeyUnique.
#define OVS90_KEYS(K)                                                                              \
  K(DataSetNumberKey, "OV90:DataSetNumberKey",                                                     \
    ::ptl::KeyPrimary | ::ptl::KeyNoCase | ::ptl::KeyAutoInc, DataSetNumber)                       \
  K(SetNameKey, "OV90:SetNameKey", ::ptl::KeyUnique | ::ptl::KeyNoCase, SetName)
// The first argument is the record name that PTL_DEFINE_RECORD in data/files_control.cpp also
// receives, together with the same OVS90_FIELDS and OVS90_KEYS lists. The four records below
// repeat the three steps of field list, key list and declaration. FLW90 keys on ProgNumber with
// KeyPrimary and KeyAutoInc but without KeyNoCase. FLW01 lists eight keys, each of them KeyDup and
// KeyNoCase; four of them end in TrDate, and MonthTypeAccKey orders MonthDesc, then AccType, then
// AccCode.
PTL_DECLARE_RECORD(OVS90, OVS90_FIELDS, OVS90_KEYS)

// A scratch list without keys.
#define OVSY01_FIELDS(F)                                                                           \
  F(BACKUPNUMBER, ::ptl::USHORT, "@n6", "")                                                        \
  F(BACKUPNAME, ::ptl::String<13>, "@s13", "")                                                     \
  F(BACKUPDATE, ::ptl::LONG, "@n-14", "", ::ptl::FieldUse::Date)                                   \
  F(BACKUPTIME, ::ptl::LONG, "@n-14", "", ::ptl::FieldUse::Time)                                   \
  F(SIZE, ::ptl::LONG, "@n-14", "")                                                                \
  F(BACKUPSUCCESS, ::ptl::BYTE, "@n3", "")
#define OVSY01_KEYS(K)
PTL_DECLARE_RECORD(OVSY01, OVSY01_FIELDS, OVSY01_KEYS)

#define FLW90_FIELDS(F)                                                                            \
  F(ProgNumber, ::ptl::USHORT, "@n6", "The program number")                                        \
  F(ProgDescription, ::ptl::String<40>, "@s40", "The program description")                         \
  F(ProgName, ::ptl::CString<129>, "@s128", "The programe name")                                   \
  F(FileExt, ::ptl::String<3>, "@s3", "The file extension")                                        \
  F(IdStart, ::ptl::USHORT, "@n4", "The ID Start position")                                        \
  F(IDLength, ::ptl::USHORT, "@n4", "The length of the ID field")                                  \
  F(MassStart, ::ptl::USHORT, "@n4", "The Mass Start Position")                                    \
  F(MassLength, ::ptl::USHORT, "@n4", "The length of the mass field")                              \
  F(LastTransaction, ::ptl::LONG, "@n14", "")                                                      \
  F(ImportType, ::ptl::BYTE, "@n3", "Import type, program of ASCII file")                          \
  F(LineStart, ::ptl::USHORT, "@n6", "The line number where the data starts")                      \
  F(IDFieldNo, ::ptl::USHORT, "@n6", "The field number of the ID field in the csv file")           \
  F(MassFieldNo, ::ptl::USHORT, "@n6", "The field number of the mass in the csv file")
#define FLW90_KEYS(K)                                                                              \
  K(ProgNumberKey, "W90:ProgNumberKey", ::ptl::KeyPrimary | ::ptl::KeyAutoInc, ProgNumber)
PTL_DECLARE_RECORD(FLW90, FLW90_FIELDS, FLW90_KEYS)

// Wider than their layout bytes, so that a report never loses them: W01:AnimalVetCosts, a sum of
// the animals' veterinary costs, and W01:DMPerc, a whole stay's feed intake against one mass.
#define FLW01_FIELDS(F)                                                                            \
  F(AccCode, ::ptl::String<4>, "@s4", "The Account Code")                                          \
  F(AccType, ::ptl::BYTE, "@n3", "The Account Type")                                               \
  F(AnimalCode, ::ptl::String<8>, "@s8", "The animal code")                                        \
  F(BuyersCode, ::ptl::String<4>, "@s4", "The buyers code")                                        \
  F(ClientsCode, ::ptl::String<6>, "@s6", "The clients code")                                      \
  F(DocumentNumber, ::ptl::ULONG, "@n13", "This is the transaction #")                             \
  F(GradeCode, ::ptl::String<2>, "@s2", "The Grade Code")                                          \
  F(PurchaseGroup, ::ptl::ULONG, "@n6", "The purchase group")                                      \
  F(SalesGroup, ::ptl::ULONG, "@n6", "The sales group code")                                       \
  F(SaleSiteCode, ::ptl::String<6>, "@s6", "The Sale Site Code")                                   \
  F(OutCode, ::ptl::String<2>, "@s2", "The out of herd code")                                      \
  F(TrDate, ::ptl::LONG, "@d17", "The transaction date", ::ptl::FieldUse::Date)                    \
  F(MonthDesc, ::ptl::String<7>, "@s7", "The month description")                                   \
  F(PurchaseDate, ::ptl::LONG, "@d17", "The purchase date", ::ptl::FieldUse::Date)                 \
  F(SoldMass, ::ptl::ULONG, "@n13", "The sold mass")                                               \
  F(SlaugterMass, ::ptl::ULONG, "@n13", "The slaughter mass")                                      \
  F(TotalMass, ::ptl::ULONG, "@n13", "The total mass of the animals")                              \
  F(TrDebit, PTL_DEC(7, 2), "@n15.2", "A debit amount")                                            \
  F(TrCredit, PTL_DEC(7, 2), "@n15.2", "A credit amount")                                          \
  F(TrCode, ::ptl::BYTE, "@n3", "The transaction code")                                            \
  F(OutDate, ::ptl::LONG, "@n-13", "The day the animal left the pastrel", ::ptl::FieldUse::Date)   \
  F(Amount, ::ptl::SREAL, "@n10.2", "The amount booked")                                           \
  F(Cost, PTL_DEC(7, 2), "@n15.2", "The cost")                                                     \
  F(Description, ::ptl::String<25>, "@s25", "A description")                                       \
  F(SalesUnitPrice, PTL_DEC(7, 2), "@n15.2", "The sales unit price")                               \
  F(PurchaseMass, ::ptl::ULONG, "@n13", "The purchase mass")                                       \
  F(PurchasePrice, PTL_DEC(7, 2), "@n-18.2", "The purchase price")                                 \
  F(AnimalIncome, PTL_DEC(7, 2), "@n-18.2", "The animal income")                                   \
  F(AnimalFeedCosts, PTL_DEC(7, 2), "@n-18.2", "The animal feed costs")                            \
  F(AnimalInterest, PTL_DEC(7, 2), "@n-18.2", "The interest charges per animal")                   \
  F(AnimalOtherCosts, PTL_DEC(7, 2), "@n-18.2", "The other charges per animal")                    \
  F(KgFeedIntake, ::ptl::ULONG, "@n13", "The feed intake per animal")                              \
  F(NumberAnimals, ::ptl::ULONG, "@n13", "The # of animals")                                       \
  F(DaysIn, ::ptl::ULONG, "@n13", "The number of days in")                                         \
  F(AnimalVetCosts, PTL_DEC(7, 2), "@N(13.2)B", "The animals veterinary costs",                    \
    ::ptl::FieldUse::Plain, 4)                                                                     \
  F(Sex, ::ptl::String<1>, "@s1", "")                                                              \
  F(Profit, PTL_DEC(7, 2), "@n-15.2", "")                                                          \
  F(LastInterestDate, ::ptl::LONG, "@n-14", "", ::ptl::FieldUse::Date)                             \
  F(LastMass, PTL_DEC(4, 2), "@n-10.2", "")                                                        \
  F(LastADG, PTL_DEC(4, 2), "@n-10.2", "")                                                         \
  F(SlaugPerc, PTL_DEC(3, 1), "@n-6.1", "")                                                        \
  F(DMPerc, PTL_DEC(7, 2), "@n-7.2", "", ::ptl::FieldUse::Plain, 3)
#define FLW01_KEYS(K)                                                                              \
  K(AccCodeKey, "W01:AccCodeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, AccCode, TrDate)               \
  K(AnimalCodeKey, "W01:AnimalCodeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, AnimalCode)              \
  K(AnimCodeTrDateKey, "W01:AnimCodeTrDateKey", ::ptl::KeyDup | ::ptl::KeyNoCase, AnimalCode,      \
    TrDate)                                                                                        \
  K(BuyersCodeKey, "W01:BuyersCodeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, BuyersCode)              \
  K(ClientsCodeKey, "W01:ClientsCodeKey", ::ptl::KeyDup | ::ptl::KeyNoCase, ClientsCode, TrDate)   \
  K(MonthDescKey, "W01:MonthDescKey", ::ptl::KeyDup | ::ptl::KeyNoCase, MonthDesc, AccCode,        \
    TrDate)                                                                                        \
  K(MonthTypeAccKey, "W01:MonthTypeAccKey", ::ptl::KeyDup | ::ptl::KeyNoCase, MonthDesc, AccType,  \
    AccCode)                                                                                       \
  K(PurchaseGroupKey, "W01:PurchaseGroupKey", ::ptl::KeyDup | ::ptl::KeyNoCase, PurchaseGroup)
PTL_DECLARE_RECORD(FLW01, FLW01_FIELDS, FLW01_KEYS)

// A text file: one record per line.
#define FLW02_FIELDS(F) F(TxtLine, ::ptl::String<250>, "@s250", "The text line")
#define FLW02_KEYS(K)
PTL_DECLARE_RECORD(FLW02, FLW02_FIELDS, FLW02_KEYS)

} // namespace ptl
