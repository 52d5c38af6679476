/*
 * Reads and writes the settings file through IniFile, opening it afresh at the current path on
 * each call, so nothing is cached between calls. A line-break default tells a missing key apart
 * from any stored value, and a write is skipped when the stored text already equals the new one.
 */
#include "platform/framework/ini_manager.h"

#include "platform/base/ini_file.h"

#include <optional>
#include <utility>

namespace ptl {
namespace {

// No stored value can hold a line break, so this default tells a missing key from any value.
const std::string kMissing = "\n";

// Two reads: the first only asks whether the key exists, and the second reads it as a number with
// 0 as the fallback.
std::optional<int> intIn(const IniFile& ini, const std::string& section, const std::string& key) {
  if (ini.get(section, key, kMissing) == kMissing)
    return std::nullopt;
  return ini.get(section, key, 0);
}

// A missing key reads as the line break and differs from the value, so it is written. An equal
// value returns true without touching the file.
bool putIfChanged(IniFile& ini, const std::string& section, const std::string& key,
                  const std::string& value) {
  if (ini.get(section, key, kMissing) == value)
    return true;
  return ini.put(section, key, value);
}

} // namespace

IniManager::IniManager(std::string path) : m_path(std::move(path)) {}

// Returns a copy under the lock, so a concurrent setPath cannot change the text while a file is
// being opened with it.
std::string IniManager::path() const {
  std::lock_guard lock(m_mutex);
  return m_path;
}

void IniManager::setPath(std::string path) {
  std::lock_guard lock(m_mutex);
  m_path = std::move(path);
}

std::string IniManager::fetch(const std::string& section, const std::string& key,
                              const std::string& defaultValue) const {
  return IniFile(path()).get(section, key, defaultValue);
}

std::optional<int> IniManager::readInt(const std::string& section, const std::string& key) const {
  return intIn(IniFile(path()), section, key);
}

bool IniManager::update(const std::string& section, const std::string& key,
                        const std::string& value) {
  IniFile ini(path());
  return putIfChanged(ini, section, key, value);
}

bool IniManager::fetchWindow(const std::string& procedureName, WindowPlace& place) const {
  IniFile ini(path());
  bool found = false;
  auto take = [&](const char* key, int& member) {
    if (auto v = intIn(ini, procedureName, key)) {
      member = *v;
      found = true;
    }
  };
  take("XPos", place.x);
  take("YPos", place.y);
  take("Width", place.width);
  take("Height", place.height);
  if (auto v = intIn(ini, procedureName, "Maximize")) {
    place.maximized = *v != 0;
    found = true;
  }
  return found;
}

bool IniManager::updateWindow(const std::string& procedureName, const WindowPlace& place) {
  IniFile ini(path());
  bool ok = putIfChanged(ini, procedureName, "XPos", std::to_string(place.x));
  ok = putIfChanged(ini, procedureName, "YPos", std::to_string(place.y)) && ok;
  ok = putIfChanged(ini, procedureName, "Width", std::to_string(place.width)) && ok;
  ok = putIfChanged(ini, procedureName, "Height", std::to_string(place.height)) && ok;
  // Each putIfChanged stands before `&& ok`, so all five keys are tried even after one fails. The
  // result is false if any of them failed.
  ok = putIfChanged(ini, procedureName, "Maximize", place.maximized ? "1" : "0") && ok;
  return ok;
}

} // namespace ptl
