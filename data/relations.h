#pragma once
// The relations between the dictionary's files and their integrity rules.

namespace ptl {

// Registers every relation once per process (done with the dictionary).
void registerRelations();

} // namespace ptl
