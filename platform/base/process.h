#pragma once
// Starting other programs (the zip program for backups, viewers, helpers). Programs get an
// argument vector and never go through a shell, so names, paths and quotes reach them verbatim.

#include <string>
#include <vector>

namespace ptl {

struct RunResult {
  bool started = false; // false: the program could not be started at all, see `error`
  int exitCode = 0;     // the exit status; 128 + the signal number when a signal ended it
  std::string error;    // why the program did not start
  std::string output;   // standard output and error, interleaved, when captured
};

struct RunOptions {
  std::string workingDir; // the child's current directory; empty: ours
  std::string programDir; // searched before PATH for a bare program name
  bool captureOutput = false;
};

// The folder of the running program's file, whatever the current directory; empty when the
// system will not tell.
std::string ownProgramFolder();

// The absolute path `name` stands for: a name containing "/" is taken as given (relative to our
// current directory); a bare name is looked for in `programDir` (when given), then beside the
// running program (its companion programs lie there), then along PATH. Empty when no executable
// file is found.
std::string findProgram(const std::string& name, const std::string& programDir = "");

// Runs the program and waits until it ends.
RunResult runAndWait(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workingDir = "", const std::string& programDir = "");
RunResult runAndWait(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options);

// Runs a command line given as its words (the program first) and waits: the program's exit code,
// or -1 when it could not be started.
int runCommand(const std::vector<std::string>& command, const std::string& workingDir = "");

// Starts the program and returns at once; the program lives on by itself, in a session of its own,
// and leaves no zombie behind, also where its orphan comes back to us (we are a sub-reaper or the
// first process of a container): then a thread of ours collects it when it ends. Output is never
// captured.
RunResult startDetached(const std::string& program, const std::vector<std::string>& args,
                        const std::string& workingDir = "", const std::string& programDir = "");
RunResult startDetached(const std::string& program, const std::vector<std::string>& args,
                        const RunOptions& options);

} // namespace ptl
