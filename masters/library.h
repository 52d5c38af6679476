#pragma once
// The master-files library's start and end, and its procedures by name.

namespace ptl {

class ErrorHandler;
class IniManager;
class LibraryState;
class Services;

// At load: the library's own error handler and settings on "./PTL05.INI" are active, and its
// window procedures are known by name among `services`' procedures.
void loadMastersLibrary(Services& services);
ErrorHandler* mastersErrorHandler();
IniManager* mastersIniManager();
// The library's once-only state (its INIT and KILL, its own error handler and settings), for
// the reset between tests (testing/library_reset.h) only.
LibraryState& mastersLibraryState();

// Once only: adopts the caller's objects where given, then starts the transactions library and the
// data library with the same arguments.
void PTL05_INIT(ErrorHandler* errors, IniManager* ini);
// Once only: ends the translator object, then the transactions and data libraries.
void PTL05_KILL();

// The transactions library, which this one starts and ends, registers itself here (the two
// libraries call each other; each acts once).
void setTransactionsLibrary(void (*init)(ErrorHandler*, IniManager*), void (*kill)());

} // namespace ptl
