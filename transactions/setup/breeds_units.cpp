#include "transactions/setup/breeds_units.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/base/message_texts.h"
#include "platform/framework/open_files.h"
#include "platform/framework/user_port.h"

#include <optional>

namespace ptl {

namespace {

// The units a new set starts with, described in the language of the user who made the set.
struct DefaultUnit {
  const char* code;
  const char* description;
  int perTon;
};
constexpr DefaultUnit kDefaultUnits[] = {{kTonUnit, messageEnglish("Ton"), 1},
                                         {"kg", messageEnglish("Kilogram"), 1000},
                                         {"50kg", messageEnglish("50 kilogram bag"), 20}};

} // namespace

DefaultUnitsResult addDefaultUnits(Session& session) {
  auto& units = session.access<FLU01>();
  OpenFiles opened({&units});
  if (!opened.ok())
    return {PostingResult::failedQuietly()};
  if (units.records() > 0)
    return {};
  UserPort* port = session.userPort();
  int added = 0;
  // Stopped by the user, once a failed add was put to them.
  std::optional<PostingResult> stopped;
  PostingResult posted = runPosting(units.database(), [&] {
    for (const DefaultUnit& d : kDefaultUnits) {
      FLU01 u;
      u.clear();
      u.UnitCode = d.code;
      u.Description = userText(d.description); // the texts: messageEnglish
      u.UnitsPerTon = Number(d.perTon);
      DbResult r = units.table().insert(&u);
      if (r) {
        ++added;
      } else if (r.status == DbStatus::Busy) {
        return r; // held up by another user: given up whole, and told so once
      } else if (!port || !port->stop(r.text)) {
        stopped = PostingResult::stopped();
        return r; // the runner rolls every row back
      }
    }
    return DbResult{};
  });
  posted = stopped.value_or(posted);
  if (!posted)
    return {posted};
  units.forgetPosition();
  return {posted, added};
}

bool unitRowComplete(const FLU01& unit) {
  return !unit.UnitCode.blank() && !unit.Description.blank() &&
         unit.UnitsPerTon.value() > Number(0);
}

} // namespace ptl
