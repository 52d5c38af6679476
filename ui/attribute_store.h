#pragma once
// A named group of settings kept as attribute and value pairs, both texts, in memory and in an
// XML file of its own ("setting_<name>.xml" in the group's folder). A caller INITs the object
// with a group name and folder, ADDs every attribute with its default, SAVEs (which writes the
// file the first time or when a default was missing), reads and changes values by name and SAVEs
// after changes. The file is written only when the pairs differ from what was last loaded or
// saved. A maintainer can VIEW the pairs or EDIT them in a small window
// (attribute_store_windows.h), which the window library provides through uiWindows().
//
// The method names are in capitals because the rest of the application refers to them that way.

#include "platform/base/fixed_string.h"
#include "platform/base/types.h"
#include "platform/framework/queue.h"
#include "ui/queue_files.h"

#include <memory>
#include <string>
#include <string_view>

namespace ptl {

// The pairs; in the file each pair is an entry with the elements "attribute" and "value".
#define ATTRIBUTEPAIR_FIELDS(F)                                                                    \
  F(ATTRIBUTE, ::ptl::String<30>, "@s30", "The attribute's name")                                  \
  F(VALUE, ::ptl::String<255>, "@s255", "Its value as text")
#define ATTRIBUTEPAIR_KEYS(K)
PTL_DECLARE_RECORD(ATTRIBUTEPAIR, ATTRIBUTEPAIR_FIELDS, ATTRIBUTEPAIR_KEYS)

class PROATTRIBUTECLASS {
public:
  // `port` shows the messages; null drops them.
  explicit PROATTRIBUTECLASS(UserPort* port = nullptr);
  virtual ~PROATTRIBUTECLASS();
  PROATTRIBUTECLASS(const PROATTRIBUTECLASS&) = delete;
  PROATTRIBUTECLASS& operator=(const PROATTRIBUTECLASS&) = delete;

  // SAVE first shows its change test in a message.
  BYTE DEBUGON = 0;
  String<40> NAME;
  // The file's folder, ending with "/", or blank for the current directory. Kept whole: a
  // folder may be longer than the 262 characters older systems allowed.
  std::string SAVEPATH;
  // The pairs in ascending order of their names (compared exactly, case included); made on first
  // need, gone after KILL.
  std::unique_ptr<Queue<ATTRIBUTEPAIR>> ATTRIBUTEQ;
  // The change stamp of the pairs as last loaded or saved.
  LONG QUEUEHASH = 0;

  // Adds the pair unless one of that name exists, which keeps its value.
  virtual void ADD(std::string_view name, std::string_view value = {});
  // Opens the window "Attributes" on the pairs as the file holds them; nothing without the window
  // library.
  virtual void EDIT();
  // The file's full name.
  virtual std::string FILENAME() const;
  // Names the group and its folder, then LOADs. Without a folder the program's own folder is
  // taken.
  virtual void INIT(std::string_view name, std::string_view folder = {});
  // Drops the pairs.
  virtual void KILL();
  // Replaces the pairs by those in the file; none when there is no file.
  virtual void LOAD();
  // Writes the file when the pairs changed.
  virtual void SAVE();
  // Sets the pair's value, adding the pair when missing.
  virtual void SET(std::string_view name, std::string_view value);
  // The pair's value, clipped; blank when there is none.
  virtual std::string VALUE(std::string_view name) const;
  // Shows the pairs in the queue viewer; nothing without the window library.
  virtual void VIEW();

  // The queue utility the store reads and writes with.
  PROQCLASS& queues() { return m_queues; }

private:
  Queue<ATTRIBUTEPAIR>& pairs();
  // The 0-based index of the pair, -1 when there is none.
  std::int64_t find(std::string_view name) const;

  UserPort* m_port;
  PROQCLASS m_queues;
};

} // namespace ptl
