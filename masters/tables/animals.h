#pragma once
// The checks of an animal edited directly in the animals file: its codes must name records of
// their own files.

#include "data/dictionary.h"
#include "platform/framework/file_manager.h"

namespace ptl {

// The check of one field of the animal in `animals`' buffer (numbered from 1): the camp, grade,
// left-herd reason, sale site, purchase group and sales group must each be blank (0 for a group)
// or found in their own file. A missing code is reported with the framework's message when
// `handleErrors`; the level is returned either way.
Level checkAnimalField(FileManager& animals, int field, bool handleErrors = true);

} // namespace ptl
