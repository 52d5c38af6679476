#pragma once
// How a piece of work that can fail ended: done, or the failure's text as the user is to read it.
// Writing a file (ReplacingFile), a document (the report writers) and the like return one. A check
// that may object to something returns its objection instead: std::optional<std::string>, nothing
// when there is nothing against it.

#include <iosfwd>
#include <string>
#include <utility>

namespace ptl {

struct [[nodiscard]] Attempt {
  bool ok = true;
  std::string failure; // why not; empty when done
  // The failure is a refusal worded whole for the user (the store gate's, naming the file and
  // what to do): whoever shows it shows it as it is, with nothing put around it.
  bool refusal = false;

  static Attempt done() { return {}; }
  static Attempt failedWith(std::string why) { return {false, std::move(why)}; }
  static Attempt refusedWith(std::string why) { return {false, std::move(why), true}; }
  // A failure with nothing more to tell: a file's error handler has reported it already, or
  // there was nothing the user asked for. Whoever shows an attempt shows only a failure's text.
  static Attempt failedQuietly() { return {false, {}}; }

  explicit operator bool() const { return ok; }
  bool operator==(const Attempt&) const = default;
};

// "done", or "failed: " and the failure's text (what a test shows).
std::ostream& operator<<(std::ostream& out, const Attempt& attempt);

} // namespace ptl
