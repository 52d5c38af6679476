#pragma once
// Connects the main program's translator calls to the data library's translator, and makes every
// window translated when it opens.

namespace ptl {

void connectTranslator();

} // namespace ptl
