/*
 * Keeps the armed write-fault rules in one process-wide map keyed by number, along with the
 * two-argument SQL function a trigger calls with a rule's number and the value written. The
 * function returns NULL to let the write through. It raises the rule's text as an error once
 * `after` matching writes have passed. The counts of seen and failed writes live with each rule,
 * under one mutex.
 */
#include "platform/records/sqlite/write_faults.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string_view>

namespace ptl::detail {

namespace {

struct Rule {
  WriteFaultRule rule;
  int seen = 0;
  int failed = 0;
};

std::mutex g_mutex;
std::map<int, Rule> g_rules;
std::atomic<int> g_lastId{0};

std::string_view withoutTrailingSpaces(std::string_view s) {
  while (!s.empty() && s.back() == ' ')
    s.remove_suffix(1);
  return s;
}

// _ptl_fail_write(rule, value): fails the statement when the rule says this write is refused.
void failWrite(sqlite3_context* context, int, sqlite3_value** args) {
  const int id = sqlite3_value_int(args[0]);
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[1]));
  std::string_view value(text ? text : "", text ? sqlite3_value_bytes(args[1]) : 0);
  std::lock_guard lock(g_mutex);
  auto it = g_rules.find(id);
  if (it == g_rules.end()) {
    sqlite3_result_null(context);
    return;
  }
  Rule& r = it->second;
  // Trailing spaces are dropped first, so a value padded with blanks still matches its rule.
  if (r.rule.matchValue && withoutTrailingSpaces(value) != r.rule.value) {
    sqlite3_result_null(context);
    return;
  }
  // The first `after` matching writes pass. With after 2, the third and every later matching write
  // fail.
  if (++r.seen <= r.rule.after) {
    sqlite3_result_null(context);
    return;
  }
  ++r.failed;
  sqlite3_result_error(context, r.rule.text.c_str(), static_cast<int>(r.rule.text.size()));
}

} // namespace

void registerWriteFaults(sqlite3* db) {
  sqlite3_create_function_v2(db, kWriteFaultFunction, 2, SQLITE_UTF8, nullptr, failWrite, nullptr,
                             nullptr, nullptr);
}

int armWriteFault(WriteFaultRule rule) {
  const int id = ++g_lastId;
  std::lock_guard lock(g_mutex);
  g_rules[id] = Rule{std::move(rule)};
  return id;
}

void disarmWriteFault(int id) {
  std::lock_guard lock(g_mutex);
  g_rules.erase(id);
}

int writeFaultsFailed(int id) {
  std::lock_guard lock(g_mutex);
  auto it = g_rules.find(id);
  return it == g_rules.end() ? 0 : it->second.failed;
}

} // namespace ptl::detail
