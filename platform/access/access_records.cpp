#include "platform/access/access_records.h"

namespace ptl {

PTL_DEFINE_RECORD(SECUSERS, SECUSERS_FIELDS, SECUSERS_KEYS,
                  {.label = "SECUSERS",
                   .prefix = "SEU",
                   .description = "The users who may log in",
                   .diskName = kUsersTable,
                   .home = FileHome::ProgramDir})

PTL_DEFINE_RECORD(SECRIGHTS, SECRIGHTS_FIELDS, SECRIGHTS_KEYS,
                  {.label = "SECRIGHTS",
                   .prefix = "SER",
                   .description = "The users' rights to procedures",
                   .diskName = kRightsTable,
                   .home = FileHome::ProgramDir})

Table usersTable(const std::shared_ptr<Database>& db) {
  return Table(db, SECUSERS::desc(), kUsersTable);
}

Table rightsTable(const std::shared_ptr<Database>& db) {
  return Table(db, SECRIGHTS::desc(), kRightsTable);
}

DbResult ensureAccessTables(const std::shared_ptr<Database>& db, bool afrikaans) {
  for (Table t : {usersTable(db), rightsTable(db)}) {
    DbResult r = t.check();
    if (r.status == DbStatus::Missing) {
      // A table the store recorded making and has lost is not made again, empty: with no users
      // the first to come would become supervisor, with no rights what was denied would be
      // granted.
      if (std::optional<DbResult> lost = t.lostFromStore(afrikaans))
        return *lost;
      r = t.create();
    }
    if (!r)
      return r;
  }
  return DbResult::ok();
}

std::string_view trimmedName(std::string_view name) {
  auto first = name.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  auto last = name.find_last_not_of(" \t");
  return name.substr(first, last - first + 1);
}

} // namespace ptl
