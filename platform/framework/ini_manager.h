#pragma once
// The program's settings file: named values by section, and the place of each window, kept
// between runs under a section named after the window's procedure.

#include <mutex>
#include <optional>
#include <string>

namespace ptl {

// Where a window stood when it was closed.
struct WindowPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
};

class IniManager {
public:
  explicit IniManager(std::string path);
  IniManager(const IniManager&) = delete;
  IniManager& operator=(const IniManager&) = delete;

  std::string path() const;
  void setPath(std::string path);

  // The value of `key` in `section`, or `defaultValue` when there is none.
  std::string fetch(const std::string& section, const std::string& key,
                    const std::string& defaultValue = "") const;

  // The whole number `key` in `section` holds, read as IniFile reads one (its leading digits, 0
  // for a text that starts with none, the nearest int for one beyond), or nothing when the key is
  // missing. A number of the settings file is read here: however the file was edited or damaged,
  // this never throws.
  std::optional<int> readInt(const std::string& section, const std::string& key) const;

  // Sets `key` in `section`. The file is rewritten only when the value differs from what it
  // holds. False when the file cannot be written.
  bool update(const std::string& section, const std::string& key, const std::string& value);

  // Reads the keys XPos, YPos, Width, Height and Maximize of section `procedureName` into
  // `place`; each key missing from the file leaves its member as it was. True when any was found.
  bool fetchWindow(const std::string& procedureName, WindowPlace& place) const;

  // Writes all five keys. False when the file cannot be written.
  bool updateWindow(const std::string& procedureName, const WindowPlace& place);

private:
  mutable std::mutex m_mutex; // guards m_path only: the file itself is written atomically
  std::string m_path;
};

} // namespace ptl
