#pragma once
// A program with a window of its own that the system asks to end (SIGTERM when the session
// closes or a supervisor stops it, SIGINT, SIGHUP) ends as when its window is closed: the event
// loop stops and the program goes on with what follows it, keeping its settings and giving its
// own exit status. A request that came while the signals were blocked, or before the event loop
// ran, is acted on as soon as the loop runs.

namespace ptl {

// Call once, after the application object is made.
void quitEventLoopOnTermination();

} // namespace ptl
