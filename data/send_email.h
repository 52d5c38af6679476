#pragma once

namespace ptl {

class Session;

// E-mail is not offered: tells the user so and cancels the request.
void SENDEMAIL(Session& session);

} // namespace ptl
