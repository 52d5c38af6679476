#pragma once
// "Build keys" of the browse window's Tools menu: every key of the browsed table rebuilt from its
// records. The browse's file is closed and opened again for this manager alone (refused while the
// table is open in another window of the program); the store then rebuilds the keys and checks
// the table in one write transaction, so other programs on the data set may read the table but
// not write to the store meanwhile (see Table::rebuildKeys). Afterwards the file is opened again
// as often as it was open before.

#include "platform/base/types.h"
#include "platform/framework/user_port.h"
#include "tablebrowser/catalogue/pro_dictionary.h"

#include <string>

namespace ptl {

class FileManager;

class KeyBuild {
public:
  // The progress window, as the rebuild sees it.
  class Display {
  public:
    virtual ~Display() = default;
    // The window opens before the rebuild starts and closes after it ends, however it ends.
    virtual void start() = 0;
    virtual void finish() = 0;
    // "Key: " and the label of the key being rebuilt.
    virtual void showKey(const std::string& text) = 0;
    // The bar, 0 to 100.
    virtual void showBar(int percent) = 0;
    // Lets the window take its events; true once "Stop" has been pressed.
    virtual bool stopPressed() = 0;
  };

  enum class Outcome {
    Declined,     // not confirmed
    NotExclusive, // the file is open elsewhere, or another program is writing to the store
    Built,
    Failed, // the rebuild or its check failed; nothing was changed
    Stopped // "Stop" pressed; nothing was changed
  };

  // `keys` gives the labels the window shows (the browse's key list).
  KeyBuild(FileManager& file, const KeyQueue& keys, UserPort* port);

  // The whole tool: the question, the exclusive opening, the rebuild with its window, the
  // messages, and the file opened again as before.
  Outcome run(Display& display);

  // The bar for a progress event: the completed percentage when the store gives one (not 0),
  // otherwise a counter moved on by one, modulo 100.
  int barFor(int percent);

private:
  std::string keyLabel(int key) const;
  void say(const std::string& text, const std::string& caption, Icon icon);

  FileManager& m_file;
  const KeyQueue& m_keys;
  UserPort* m_port;
  LONG m_counter = 0;
};

} // namespace ptl
