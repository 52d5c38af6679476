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
      // granted. The table is looked for again after its record: another program may have made
      // both a moment ago.
      if (t.storedLayout() && t.check().status == DbStatus::Missing)
        return {DbStatus::Damaged,
                afrikaans ? "die tabel " + t.name() +
                                " ontbreek uit die stoor in die programvouer, dus is sy rekords "
                                "verlore: herstel 'n rugsteun van die programvouer"
                          : "the table " + t.name() +
                                " is missing from the store in the program folder, so its "
                                "records are lost: restore a backup of the program folder",
                0};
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
