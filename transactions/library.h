#pragma once
// The transactions library's start and end, and its procedures by name.

namespace ptl {

class ErrorHandler;
class IniManager;
class LibraryState;
class Services;

// At load: the library's own error handler and settings on "./PTL08.INI" are active, its window
// procedures are known by name among `services`' procedures, and the master-files library knows
// how to start and end it.
void loadTransactionsLibrary(Services& services);
ErrorHandler* transactionsErrorHandler();
// The library's once-only state (its INIT and KILL, its own error handler and settings), for
// the reset between tests (testing/library_reset.h) only.
LibraryState& transactionsLibraryState();

// Once only: adopts the caller's objects where given, then starts the master-files library and the
// data library with the same arguments.
void PTL08_INIT(ErrorHandler* errors, IniManager* ini);
// Once only: ends the translator object, then the master-files and data libraries.
void PTL08_KILL();

} // namespace ptl
