#include "data/clear_work_file.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"

#include <string>

namespace ptl {

namespace {

constexpr std::size_t kErrorTextWidth = 32;

void reportFailure(Session& session, const std::string& errorText) {
  UserPort* port = session.userPort();
  if (!port)
    return;
  // The error text takes a fixed width, cut or padded, so the message keeps one length.
  std::string text = errorText.substr(0, kErrorTextWidth);
  text.resize(kErrorTextWidth, ' ');
  port->message("Transaction Error - " + text, "", Icon::None, ButtonOk, ButtonOk);
}

} // namespace

void FCCLEARW01(Session& session) {
  auto& w01 = session.access<FLW01>();
  w01.record.clear();
  if (w01.useFile() != Level::Benign)
    return; // the manager has reported why the file cannot be opened

  // No row is deleted unless all are.
  const PostingResult r = runPosting(w01.database(), [&] { return w01.table().removeAll(); });
  w01.forgetPosition();
  if (!r)
    reportFailure(session, r.message);
}

} // namespace ptl
