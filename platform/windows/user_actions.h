#pragma once
// The user's actions as the windows' error handler counts them: each key pressed, click made or
// wheel turned in a window begins a new action, so that what is told once per action (a data
// set's server out of reach) is told again at the next one. An answer given in a message box
// belongs to the action that asked, and begins none.

namespace ptl {

// Watches the application's input for the error handler of the window services
// (window_services.h), from now until the application ends; once, whoever asks first.
void watchUserActions();

} // namespace ptl
