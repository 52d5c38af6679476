#include "data/numbering.h"

#include "data/dictionary.h"
#include "platform/base/date_time.h"
#include "platform/framework/held_up.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"

#include <cstdio>
#include <limits>
#include <optional>

namespace ptl {

namespace {

// The number field of the last record in the order of `key`, nullopt when none was read. The
// buffer is left blank.
template <class R, class T> std::optional<T> lastNumber(Session& session, int key, T R::*field) {
  auto& fm = session.access<R>();
  fm.record.clear();
  fm.set(key);
  std::optional<T> last;
  if (fm.previous() == Level::Benign)
    last = fm.record.*field;
  fm.record.clear();
  return last;
}

// One more than `last`; 0 when the type holds no larger number.
template <class T> T following(T last) {
  return last == std::numeric_limits<T>::max() ? T{0} : static_cast<T>(last + 1);
}

// The current file decides while it holds a record; the history file only when it is empty.
template <class Cur, class Hist, class T>
T nextNumber(Session& session, int curKey, T Cur::*curField, int histKey, T Hist::*histField) {
  if (std::optional<T> last = lastNumber(session, curKey, curField)) {
    if (*last == std::numeric_limits<T>::max())
      return 0;
    // A current file whose highest number is -1 (a sales group) gives 0: ask the history.
    if (T candidate = following(*last); candidate != 0)
      return candidate;
  }
  std::optional<T> last = lastNumber(session, histKey, histField);
  return last ? following(*last) : T{1};
}

// The running number of the newest document of `code`, read backwards by document number.
template <class R>
std::optional<ULONG> lastTrNumber(Session& session, int key, BYTE R::*codeField,
                                  ULONG R::*numberField, BYTE code) {
  auto& fm = session.access<R>();
  fm.record.clear();
  fm.set(key);
  std::optional<ULONG> found;
  while (fm.previous() == Level::Benign) {
    if (fm.record.*codeField == code) {
      found = fm.record.*numberField;
      break;
    }
  }
  fm.record.clear();
  return found;
}

} // namespace

ULONG GETT01DOCNO(Session& session) {
  return nextNumber(session, FLT01::DocumentNoKey, &FLT01::DocumentNumber, FLHT01::DOCUMENTNOKEY,
                    &FLHT01::DOCUMENTNUMBER);
}

ULONG GETT01TRNUMBER(Session& session, BYTE trCode) {
  std::optional<ULONG> last =
      lastTrNumber(session, FLT01::DocumentNoKey, &FLT01::TrCode, &FLT01::TrNumber, trCode);
  if (!last)
    last = lastTrNumber(session, FLHT01::DOCUMENTNOKEY, &FLHT01::TRCODE, &FLHT01::TRNUMBER, trCode);
  return last ? following(*last) : 1;
}

ULONG GETB10NUMBER(Session& session) {
  return nextNumber(session, FLB10::PurchaseGroupKey, &FLB10::PurchaseGroup,
                    FLHB10::PURCHASEGROUPKEY, &FLHB10::PURCHASEGROUP);
}

LONG GETS10NUMBER(Session& session) {
  return nextNumber(session, FLS10::SalesGroupKey, &FLS10::SalesGroup, FLHS10::SALESGROUPKEY,
                    &FLHS10::SALESGROUP);
}

String<7> GETMONTHDESC(Session& session, LONG date) {
  const Ymd ymd = ymdFromDate(date);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d", ymd.year, ymd.month);
  const String<7> month(text);

  auto& m01 = session.access<FLM01>();
  m01.record.clear();
  m01.record.MonthDesc = month;
  if (m01.tryFetch(FLM01::MonthDescKey) == Level::Benign)
    return month;
  if (m01.useFile() != Level::Benign)
    return month; // the manager has reported why the file cannot be opened

  m01.record.clear();
  m01.record.MonthDesc = month;
  if (m01.tryInsert() == Level::Benign)
    return month;
  const DbResult failure = m01.database().lastError();
  // Another user may have added the same month a moment ago: then it is there, as wanted.
  if (m01.tryFetch(FLM01::MonthDescKey) == Level::Benign)
    return month;
  // Another user's writes held the set past the wait: told as every held-up write is, not as a
  // fault to stop on.
  if (failure.status == DbStatus::Busy && session.errors)
    tellHeldUp(*session.errors);
  else if (UserPort* port = session.userPort())
    port->stop(failure.text);
  return month;
}

} // namespace ptl
