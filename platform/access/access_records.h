#pragma once
// The access tables, kept in the program directory's store: who may log in, and which procedures
// each user may run.

#include "platform/records/descriptor.h"
#include "platform/records/store.h"

#include <memory>

namespace ptl {

// Longest user name and procedure name the tables hold, in bytes of UTF-8.
inline constexpr std::size_t kUserNameWidth = 32;
inline constexpr std::size_t kProcedureWidth = 64;

// One user. PassHash is an argon2id hash string (self-describing: salt and costs included); the
// password itself is never stored.
#define SECUSERS_FIELDS(F)                                                                         \
  F(UserName, ::ptl::String<::ptl::kUserNameWidth>, "@s32", "The user's log-in name")              \
  F(PassHash, ::ptl::String<128>, "@s128", "The password's hash")                                  \
  F(Supervisor, ::ptl::BYTE, "@n1", "1 when the user may edit access rights")
#define SECUSERS_KEYS(K)                                                                           \
  K(UserNameKey, "SEU:UserNameKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, UserName)
PTL_DECLARE_RECORD(SECUSERS, SECUSERS_FIELDS, SECUSERS_KEYS)

// One user's right to one procedure. A procedure without a row for the user is not restricted.
#define SECRIGHTS_FIELDS(F)                                                                        \
  F(UserName, ::ptl::String<::ptl::kUserNameWidth>, "@s32", "The user's log-in name")              \
  F(Procedure, ::ptl::String<::ptl::kProcedureWidth>, "@s64", "The procedure's name")              \
  F(Allowed, ::ptl::BYTE, "@n1", "1 when the user may run the procedure")
#define SECRIGHTS_KEYS(K)                                                                          \
  K(UserProcKey, "SER:UserProcKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, UserName, Procedure)
PTL_DECLARE_RECORD(SECRIGHTS, SECRIGHTS_FIELDS, SECRIGHTS_KEYS)

inline constexpr const char* kUsersTable = "SECUSERS";
inline constexpr const char* kRightsTable = "SECRIGHTS";

} // namespace ptl

namespace ptl {

// The tables over an open store (they must exist: see ensureAccessTables).
Table usersTable(const std::shared_ptr<Database>& db);
Table rightsTable(const std::shared_ptr<Database>& db);
// Creates the access tables in a store that has none yet; one the store had and lost is refused,
// told in the user's language.
DbResult ensureAccessTables(const std::shared_ptr<Database>& db, bool afrikaans);

// A user or procedure name as kept: without leading and trailing spaces.
std::string_view trimmedName(std::string_view name);

} // namespace ptl
