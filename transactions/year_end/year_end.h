#pragma once
// The year-end closing: the yard's financial years (FLH01) and the moves that close one off into
// the history files (FLHB10, FLHS10, FLHT01, FLHT10), recall the last one closed, and purge the
// oldest one for good. Free of windows: transactions/year_end/year_end_windows.h shows it.
//
// Every move is all or nothing: the records of a close-off, a recall or a purge, the animals'
// year-end numbers and the period's own flag are written in one transaction, so a failure half
// way leaves every file as it was.

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/base/message_texts.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ptl {

class Session;

// The messages of the closing window, in English; yearEndText gives each in the user's language.
inline constexpr const char* kYearEndBackupFirst =
    messageEnglish("Please make a back-up of your data before continuing!");
inline constexpr const char* kYearEndLinesBeforeStart =
    messageEnglish("Transactions before start date. Invalid start date!");
inline constexpr const char* kYearEndActiveAnimals =
    messageEnglish("Still active animals with transactions between dates!");
inline constexpr const char* kYearEndNotGraded =
    messageEnglish("There are animals that are not graded yet!");
// Every slaughtered animal of the period is graded, but a sales group waits to be moved to history.
inline constexpr const char* kYearEndNotMoved =
    messageEnglish("Every slaughtered animal of the period is graded, but not every sales group is "
                   "moved to history yet.|In Transactions > Grading highlight each graded group "
                   "and press \"Move to Historic\", then close off again.");
inline constexpr const char* kYearEndPurgeQuestion =
    messageEnglish("All transactions will be deleted from historic and animals in historic "
                   "removed.|Are you sure you want to delete the year-end?");

// One of the closing window's messages above in the user's language.
std::string yearEndText(const char* english);
// The caption of the purge's question, in the user's language.
std::string yearEndPurgeCaption();
// The refusal of a move while another program has the data set open, in the user's language.
std::string yearEndInUseText();
// Said with kYearEndBackupFirst, in its one message: the close-off was cancelled, in the user's
// language.
std::string yearEndCancelledText();
// What a close-off, a recall and a purge did, told once each has landed, in the user's language:
// "Year-end 1 (01/03/2024 - 28/02/2025) is closed off: 1,250 records moved to the history files."
std::string closedOffText(const FLH01& period, std::int64_t moved);
std::string recalledText(const FLH01& period, std::int64_t moved);
std::string purgedText(const FLH01& period, std::int64_t deleted);
// The questions before a close-off and a recall, saying what moves, in the user's language.
std::string closeOffQuestion(const FLH01& period);
std::string recallQuestion(const FLH01& period);

// What the list of periods knows after reading all of them in number order (0: none such).
struct YearEndFacts {
  ULONG firstClosed = 0; // the oldest closed-off period
  ULONG lastClosed = 0;  // the newest closed-off period
  ULONG last = 0;        // the last period of all
  ULONG firstOpen = 0;   // the first period not closed off
};
YearEndFacts yearEndFacts(Session& session);

// Which buttons of the closing window act on the highlighted period.
struct YearEndActions {
  bool edit = false;
  bool remove = false;
  bool closeOff = false;
  bool recall = false;
};
// Periods are closed off and recalled strictly in number order; only the last period may be
// edited or deleted while open, and only the oldest closed-off one purged. Number 0 (an empty
// list) allows none of them.
YearEndActions yearEndActions(const YearEndFacts& facts, ULONG number, bool closedOff);

// The number and start date the next new period gets: after the last period, starting the day
// after its end (number 1 and no start date for the first).
struct NewYearEnd {
  ULONG number = 1;
  LONG startDate = 0;
};
NewYearEnd nextYearEnd(Session& session);

// Whether the transaction lines are still as many as the last good backup counted (W90:
// LastTransaction of the first scale-program record; 0 when there is none).
bool backupIsCurrent(Session& session);

// The period form's check of the dates of `period` (its number, start and end), in the user's
// language: Posted when they may be saved. Refused, naming what is wrong, for a start or an end
// date left empty, an end before the start, dates that overlap another period (open or closed
// off: "The dates overlap year-end 1 (01/03/2024 - 28/02/2025)."), or a transaction line dated
// before the start. Failed when the periods or the lines cannot be read (quietly when a file could
// not be opened: its handler told why): dates that could not be checked are never valid.
PostingResult checkYearEndDates(Session& session, const FLH01& period);

// Reports how many of how many records a move has done.
using YearEndProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Every move needs the data set alone, as a restore does: while another program has it open
// (on either store) it is Refused with yearEndInUseText(), and while it runs no other program
// opens a set kept in a file. Each asks before it moves anything, after its checks.
//
// Posted when the move (or purge) was written; Refused with the text of the check that refused
// it; Stopped when the user said no; Failed with the driver's text when a write failed (everything
// rolled back), or without one when a file could not be read (reported). Nothing was written
// unless it was Posted - or, for a recall, Failed by the recount that follows it. Nothing is
// shown: the window shows the result, then the follow-up.
// A move or purge that landed is Posted with the text of what it did (closedOffText and the like).
struct YearEndResult {
  PostingResult posting{PostingResult::Outcome::Failed, {}};
  std::int64_t moved = 0; // records moved or deleted (groups, documents and lines)
};

// Closes the period off: the backup test, the recount of the out animals, the checks of its lines
// and of the ungraded animals, the data set alone and the user's yes (closeOffQuestion), then
// every purchase group, sales group, document and line dated up to its end date goes to the
// history files with its number, each moved line's animal is stamped with the number, and the
// period is marked closed off.
YearEndResult closeOffYearEnd(Session& session, ULONG number, const YearEndProgress& progress = {});

// After the data set alone and the user's yes (recallQuestion), moves the period's history
// records back into the current files (tags cleared, the animals' year-end number 0), marks it
// open and recounts the out animals (RESETCOUNTERS, whose failure is the result's once the recall
// landed).
YearEndResult recallYearEnd(Session& session, ULONG number, const YearEndProgress& progress = {});

// Purges the (oldest closed-off) period: after the backup test, the data set alone and the user's
// yes, deletes its
// history records, the animals whose last close-off it was, and the period itself.
YearEndResult purgeYearEnd(Session& session, ULONG number);

} // namespace ptl
