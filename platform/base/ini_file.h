#pragma once
// Settings files of "[Section]" and "key=value" lines (the workstation's settings and window
// places): names match without regard to case, and a write changes only the line it must,
// leaving comments, order and unknown lines alone.

#include <optional>
#include <string>
#include <vector>

namespace ptl {

// The settings file of the program directory and of every data set: one name for every program.
inline constexpr const char* kSettingsFile = "Orvan.ini";

// The settings file of `folder`. An existing file whose name matches kSettingsFile in any case is
// taken (an older install may have written "Orvan.Ini"), so reads find it and writes go to it;
// without one, the folder followed by kSettingsFile, where a new file is written.
std::string settingsFileIn(const std::string& folder);

// Why the settings file `path` cannot be read, naming it, in the user's language: the gate
// refuses it (a pipe, a folder, a store's file under its name), or the system cannot read it.
// Nothing when it can be read, or is not there. A program that goes by what it says is told so,
// rather than taking the file for an empty one.
std::optional<std::string> settingsUnreadable(const std::string& path);

// The names of the settings files (*.ini, any case) in a folder, sorted: what a backup of a data
// set takes beside its store.
std::vector<std::string> iniFilesIn(const std::string& folder);

class IniFile {
public:
  explicit IniFile(std::string path) : m_path(std::move(path)) {}

  const std::string& path() const { return m_path; }

  // The value of `key` in `section`, or `defaultValue` when the file, section or key is missing.
  // Every call reads the file again: other programs change it while we run.
  std::string get(const std::string& section, const std::string& key,
                  const std::string& defaultValue = "") const;

  // The value read as a whole number: leading blanks, an optional sign, then digits; anything
  // after the digits is ignored, and a value without digits reads as 0. A missing key gives
  // `defaultValue`.
  int get(const std::string& section, const std::string& key, int defaultValue) const;

  // Sets `key` in `section`, adding the key at the end of its section or the section at the end of
  // the file. False when the file cannot be written (the old file then stays as it was) or when a
  // name or value cannot be stored on one line.
  bool put(const std::string& section, const std::string& key, const std::string& value);

  // Removes the key; true when it is gone afterwards (also when it was never there).
  bool removeKey(const std::string& section, const std::string& key);

  // Removes the section header with all its lines up to the next section.
  bool removeSection(const std::string& section);

  // Section names in file order, as spelt in the file (the first spelling of a repeated name).
  std::vector<std::string> sections() const;

  // Key names of `section` in file order, as spelt in the file.
  std::vector<std::string> keys(const std::string& section) const;

private:
  std::string m_path;
};

} // namespace ptl
