#pragma once
// What a data set's folder shows of the set, for the programs that open it: whether a set was
// used there, and what the user is told when its store file is gone. Only a set just added gets
// a new store; one that lost its store is restored from its backups, never made again empty
// beside them.

#include <string>

namespace ptl {

// Whether `folder` shows a data set that was used: its settings file, its backups (".zip"
// archives), or what is left of its store (its log, or its copy set aside by a restore).
bool holdsDataSet(const std::string& folder);

// What the user is told when the data set in `folder` has lost its store file: that nothing is
// made in its place, and to restore it from its backups. In Afrikaans for language 2, else in
// English; "|" starts a new line.
std::string lostStoreMessage(const std::string& folder, int language);

} // namespace ptl
