#include "transactions/year_end/feed_upgrade_windows.h"

#include "platform/windows/progress_window.h"
#include "transactions/year_end/feed_upgrade.h"

#include <cstdint>

namespace ptl {

std::unique_ptr<ProcedureWindow> makeConvertFeedsWindow(Session& session) {
  WindowIdentity id{"ConvFeeds", "Convert Feeds", "Window", "PTL08", ""};
  // A failed upgrade leaves the window's response cancelled, so the data set is upgraded again
  // when it is next opened.
  return std::make_unique<ProgressWindow>(
      session, id,
      [&session](const ProgressWindow::Progress& progress) {
        const std::int64_t total = feedUpgradeRecordCount(session);
        std::int64_t done = 0;
        return upgradeFeedData(session, [&] { progress(++done, total); }).posting;
      },
      [&session](const PostingResult& upgraded) {
        showPostingResult(session.userPort(), upgraded);
      });
}

void CONVFEEDS(Session& session) {
  makeConvertFeedsWindow(session)->run();
}

void registerFeedUpgradeProcedures(ProcedureRegistry& registry) {
  registry.add("CONVFEEDS", CONVFEEDS);
}

} // namespace ptl
