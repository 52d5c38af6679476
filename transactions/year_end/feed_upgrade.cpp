#include "transactions/year_end/feed_upgrade.h"

#include "data/dictionary.h"
#include "platform/framework/open_files.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"
#include "transactions/setup/breeds_units.h"

#include <utility>

namespace ptl {

namespace {

// The three files, open for the length of the upgrade.
class FeedFiles {
public:
  explicit FeedFiles(Session& session)
      : feeds(session.access<FLF01>()), rations(session.access<FLF02>()),
        lines(session.access<FLF03>()), m_open{&feeds, &rations, &lines} {}
  bool ok() const { return m_open.ok(); }

  FileManagerT<FLF01>& feeds;
  FileManagerT<FLF02>& rations;
  FileManagerT<FLF03>& lines;

private:
  OpenFiles m_open;
};

// Every record of a file in the order of `key`, with its position: read first, so that the
// rewrites never disturb the reading.
template <class R>
DbResult allRecords(FileManager& file, int key, std::vector<std::pair<std::int64_t, R>>& out) {
  Cursor c(file.table(), key);
  DbResult r;
  R rec;
  while (readNext(c, &rec, r))
    out.emplace_back(c.position(), rec);
  return r;
}

// Rewrites the records `convert` changes; false after a failed read or write (its result in `r`).
template <class R, class Convert>
bool convertFile(FileManager& file, int key, const std::function<void()>& step, int& converted,
                 DbResult& r, Convert convert) {
  std::vector<std::pair<std::int64_t, R>> records;
  if (r = allRecords<R>(file, key, records); !r)
    return false;
  for (auto& [position, rec] : records) {
    if (step)
      step();
    if (!convert(rec))
      continue;
    r = file.table().update(position, &rec);
    if (!r)
      return false;
    ++converted;
  }
  return true;
}

} // namespace

int feedUpgradeRecordCount(Session& session) {
  FeedFiles files(session);
  if (!files.ok())
    return 0;
  return static_cast<int>(files.feeds.records() + files.rations.records() + files.lines.records());
}

FeedUpgradeResult upgradeFeedData(Session& session, const std::function<void()>& step) {
  FeedUpgradeResult result;
  FeedFiles files(session);
  if (!files.ok()) {
    result.posting = PostingResult::failedQuietly();
    return result;
  }
  auto counted = [&step, &result] {
    ++result.records;
    if (step)
      step();
  };
  const PostingResult done = runPosting(files.feeds.database(), [&]() {
    // The files in turn; the first failure stops the run and is left in `r`.
    DbResult r;
    convertFile<FLF01>(files.feeds, FLF01::FeedCodeKey, counted, result.feeds, r,
                       [&result](FLF01& f) {
                         if (!f.UnitCode.blank())
                           return false;
                         // A cost per ton wider than the cost per unit holds stays
                         // unconverted.
                         if (!f.CostPerUnit.tryAssign(f.FeedCost.value())) {
                           result.feedsTooDear.push_back(f.FeedCode.str());
                           return false;
                         }
                         f.UnitCode = kTonUnit;
                         return true;
                       }) &&
        convertFile<FLF02>(files.rations, FLF02::RationCodeKey, counted, result.rations, r,
                           [](FLF02& ration) {
                             if (!ration.RationCostPerTon.isZero())
                               return false;
                             ration.RationCostPerTon = ration.FeedCost.value();
                             return true;
                           }) &&
        convertFile<FLF03>(files.lines, FLF03::RationCodeKey, counted, result.lines, r,
                           [](FLF03& line) {
                             if (!line.FeedAmount.isZero())
                               return false;
                             // A percentage below 100 always fits the amount's places.
                             line.FeedAmount = line.FeedPerc.value() / Number(100);
                             line.FeedTonAmount = line.FeedAmount.value();
                             return true;
                           });
    return r;
  });
  if (!done) {
    FeedUpgradeResult failed;
    failed.records = result.records;
    failed.posting = done;
    return failed;
  }
  for (FileManager* f :
       std::initializer_list<FileManager*>{&files.feeds, &files.rations, &files.lines})
    f->forgetPosition();
  return result;
}

} // namespace ptl
