/*
 * Asks the system for this computer's name and the user's login name, giving an empty string
 * rather than failing when nothing answers.
 */
#include "platform/base/host.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace ptl {

std::string hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // Truncation may leave the buffer unterminated; the last byte stays zero either way.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string loginName() {
  char login[LOGIN_NAME_MAX + 1] = {};
  if (::getlogin_r(login, sizeof login) == 0 && login[0] != '\0') return login;

  const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it sets no limit, and 16384 bytes are used then.
  std::vector<char> buffer(hint > 0 ? std::size_t(hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name && found->pw_name[0] != '\0')
    return found->pw_name;

  if (const char* user = std::getenv("USER"); user && *user) return user;
  return {};
}

} // namespace ptl
