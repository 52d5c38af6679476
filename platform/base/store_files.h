#pragma once
// The names of a folder's store of records and of the files the store keeps beside it while it is
// open (its write-ahead log and the log's index). The record layer alone opens them: on Linux,
// closing any descriptor of a file drops every lock this process holds on it, the store's
// included, and another program may then take the store's log from under this one. So nothing
// else reads, writes, replaces or sniffs them, even when the user names one.

#include <optional>
#include <string>

namespace ptl {

inline constexpr const char* kStoreFileName = "pastrel.db";

// What a refusal to read, write or replace one of them says.
inline constexpr const char* kStoreFileText = "the file belongs to a store of records";

// True when `path` names a store file or a file the store keeps beside it, directly or through a
// symbolic link.
bool isStoreFile(const std::string& path);

// kStoreFileText when `path` is such a file, else nothing.
std::optional<std::string> storeFileReason(const std::string& path);

} // namespace ptl
