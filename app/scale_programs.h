#pragma once
// The scale-program specifications (FLW90): the two common scales every data set starts with, which
// rows may be edited or run, the form's switch between a program with fixed columns and a
// comma-separated file, running a scale program and handing a specification to the scale-file
// import. UI-free, so the browse "MainExtProgs" and its form "EditExternal" only gather input.

#include "data/files_control.h"
#include "platform/base/process.h"

#include <optional>
#include <string>

namespace ptl {

class ErrorHandler;
class ProcedureRegistry;
class Session;
class UserPort;

// Numbers up to this one are the seeded specifications: never edited or deleted.
inline constexpr USHORT kLastProtectedScaleProgram = 2;

// A record that names no program: the one a backup keeps its count of the lines in when the file
// had none (tools/backup).
bool holdsNoScaleProgram(const FLW90& scale);

// Adds the two seeded specifications when the file holds no program, in one transaction: a record
// that holds only a backup's count of the lines becomes the first of them, keeping the count. A
// failed add shows the stop message (UserPort::stop) with the driver's error text. Returns how
// many were seeded.
int seedScalePrograms(Session& session);

bool isProtectedScaleProgram(const FLW90& scale);
// Only a program whose export file has fixed columns is run from the list.
bool mayRunScaleProgram(const FLW90& scale);

// Which parts of the form take input for an import type.
struct ScaleFormState {
  bool programEnabled = true;      // path and name with its look-up button
  bool positionsEnabled = true;    // ID and mass start positions and lengths
  bool fieldNumbersEnabled = true; // ID and mass field numbers
};
// The form's check box "ASCII file import" changed to `comma`: clears what the other kind of
// import would use and says which controls take input.
ScaleFormState switchImportType(FLW90& scale, bool comma);

// The numbers a field of a specification (by its index in FLW90) takes for the import its import
// type chooses: the start line always 0 to 999 (0 and 1 both read from the first line), the
// positions 1 to 999 and lengths 1 to 99 of fixed columns, the field numbers 1 to 99 of a
// comma-separated line. Nothing for a field the import does not read (the form clears it to 0)
// or one that is no number of the import.
struct ScaleFieldRange {
  int low = 0;
  int high = 0;
};
std::optional<ScaleFieldRange> scaleFieldRange(const FLW90& scale, int field);
// The refusal of the number `scale` holds in `field` when its import cannot read with it, naming the
// field as `name` and the numbers it takes, in the user's language; nothing for a number it takes.
// The form refuses it on OK and the reading up front with the same words.
std::optional<std::string> scaleNumberRefusal(const FLW90& scale, int field,
                                              const std::string& name);
// Why a file cannot be read with `scale` (saved before its numbers were checked, or written by
// another program): the first field, in the form's order, holding a number its import cannot use.
std::optional<std::string> scaleSpecificationRefusal(const FLW90& scale);

// Runs the scale-program entry's program by its path (no shell, no arguments) in the data set's
// folder and waits until it ends. A program that cannot be started or that fails is reported
// through `port`. Returns true when it ran and ended with 0.
bool runScaleProgram(const FLW90& scale, const std::string& dataDir, UserPort* port);
// The text a failed run is reported with; nothing for a run that succeeded.
std::optional<std::string> scaleRunFailure(const FLW90& scale, const RunResult& result);

// Hands `scale` to the scale-file import: it goes into the session's FLW90 record buffer, where the
// import reads it, and IMPORTRUDDSCALE runs in that session. False when no import is registered
// (reported as "Procedure not defined"). A specification its import cannot read with is refused
// through the session's user port before anything is read (scaleSpecificationRefusal).
bool readScaleFile(Session& session, const FLW90& scale, ProcedureRegistry& registry,
                   ErrorHandler* errors);

} // namespace ptl
