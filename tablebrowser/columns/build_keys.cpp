/*
 * Runs the key rebuild: run asks for confirmation through the user port, trades the file's usual
 * openings for one exclusive opening, and drives Table::rebuildKeys while feeding the Display a
 * key label and a bar. It then restores the openings and turns the store's result into an Outcome
 * with a message; barFor and keyLabel serve the progress callback.
 */
#include "tablebrowser/columns/build_keys.h"

#include "platform/framework/file_manager.h"

namespace ptl {

namespace {

constexpr const char* kConfirmText = "Build keys for file||- This is not supported by all the "
                                     "drivers||- The file requires exclusive access|";
constexpr const char* kNotExclusiveText =
    "||The file may be opened by another user or on another thread";
constexpr const char* kStoppedText = "stopped";

} // namespace

KeyBuild::KeyBuild(FileManager& file, const KeyQueue& keys, UserPort* port)
    : m_file(file), m_keys(keys), m_port(port) {}

// With no percentage the bar still moves: three calls with 0 give 1, 2, 3, and after 99 it comes
// back to 0.
int KeyBuild::barFor(int percent) {
  if (percent != 0)
    return percent;
  ++m_counter;
  return static_cast<int>(m_counter % 100);
}

// The browse's key list is asked first, then the file description's key name; an unknown key gives
// an empty label.
std::string KeyBuild::keyLabel(int key) const {
  for (const KEYQTYPE& k : m_keys)
    if (k.KEY == key)
      return std::string(k.KEYLABEL.clip());
  const auto& keys = m_file.desc().keys;
  return key >= 0 && key < static_cast<int>(keys.size()) ? keys[static_cast<std::size_t>(key)].name
                                                         : std::string();
}

void KeyBuild::say(const std::string& text, const std::string& caption, Icon icon) {
  if (m_port)
    m_port->message(text, caption, icon, ButtonOk, ButtonOk);
}

KeyBuild::Outcome KeyBuild::run(Display& display) {
  // With no user port nothing can be asked, so the tool counts as declined.
  if (!m_port || m_port->message(kConfirmText, "Confirm", Icon::Question, ButtonYes | ButtonNo,
                                 ButtonNo) != ButtonYes)
    return Outcome::Declined;

  // The window's own opening is given up for the exclusive one, and given back afterwards.
  const int mode = m_file.openCount();
  if (mode > 0)
    m_file.close();
  auto reopen = [&] {
    if (m_file.openedExclusive())
      m_file.close();
    // Opens until the count is back where it was (mode 2 gives two opens), stopping at the first
    // open that is not Benign so the loop cannot run forever.
    while (m_file.openCount() < mode && m_file.open() == Level::Benign) {
    }
  };

  std::string why;
  if (m_file.openExclusive(&why) != Level::Benign) {
    reopen();
    say(why + kNotExclusiveText, "Cannot open exclusively", Icon::Exclamation);
    return Outcome::NotExclusive;
  }

  display.start();
  display.showKey("Key:");
  display.showBar(0);
  const int keys = static_cast<int>(m_file.desc().keys.size());
  DbResult r = m_file.table().rebuildKeys([&](const Table::RebuildStep& step) {
    // With 3 keys and 2 done the bar shows 66.
    int done = keys > 0 ? step.keysDone * 100 / keys : 0;
    display.showBar(barFor(done));
    if (step.starting)
      display.showKey("Key: " + keyLabel(step.key));
    return !display.stopPressed();
  });
  if (r)
    display.showBar(100);
  display.finish();
  reopen();

  if (r) {
    say("Build completed", "Build", Icon::Information);
    return Outcome::Built;
  }
  // A stop is told apart from a failure only by the result's text.
  if (r.text == kStoppedText)
    return Outcome::Stopped;
  if (r.status == DbStatus::Busy) {
    say(r.text + kNotExclusiveText, "Cannot open exclusively", Icon::Exclamation);
    return Outcome::NotExclusive;
  }
  say(r.text, "Build File", Icon::Exclamation);
  return Outcome::Failed;
}

} // namespace ptl
