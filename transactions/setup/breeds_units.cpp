#include "transactions/setup/breeds_units.h"

#include "data/dictionary.h"
#include "platform/framework/user_port.h"

namespace ptl {

namespace {

struct DefaultUnit {
  const char* code;
  const char* description;
  int perTon;
};
constexpr DefaultUnit kDefaultUnits[] = {
    {kTonUnit, "Ton", 1}, {"kg", "Kilogram", 1000}, {"50kg", "50 kilogram bag", 20}};

// Opens a file for the length of a scope.
class OpenFile {
public:
  explicit OpenFile(FileManager& file) : m_file(file), m_ok(file.open() == Level::Benign) {}
  ~OpenFile() {
    if (m_ok)
      m_file.close();
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool ok() const { return m_ok; }

private:
  FileManager& m_file;
  bool m_ok;
};

bool goOnAfter(Session& session, const DbResult& r) {
  UserPort* port = session.userPort();
  return port && port->stop(r.text);
}

} // namespace

DefaultUnitsResult addDefaultUnits(Session& session) {
  auto& units = session.access<FLU01>();
  OpenFile opened(units);
  if (!opened.ok() || units.records() > 0)
    return {};
  DefaultUnitsResult result;
  Transaction tx(units.database());
  if (!tx.began()) {
    goOnAfter(session, tx.began());
    return {0, true};
  }
  for (const DefaultUnit& d : kDefaultUnits) {
    FLU01 u;
    u.clear();
    u.UnitCode = d.code;
    u.Description = d.description;
    u.UnitsPerTon = Number(d.perTon);
    if (DbResult r = units.table().insert(&u); r)
      ++result.added;
    else if (!goOnAfter(session, r))
      return {0, true}; // the transaction rolls every row back
  }
  if (DbResult r = tx.commit(); !r) {
    goOnAfter(session, r);
    return {0, true};
  }
  units.forgetPosition();
  return result;
}

bool unitRowComplete(const FLU01& unit) {
  return !unit.UnitCode.blank() && !unit.Description.blank() && !unit.UnitsPerTon.isZero();
}

} // namespace ptl
