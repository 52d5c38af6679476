#pragma once
// Password hashing for the access tables: argon2id strings that carry their own salt and costs.

#include <optional>
#include <string>
#include <string_view>

namespace ptl {

// Makes sure the crypto library is ready; throws std::runtime_error when it cannot start.
void initPasswordHashing();
// The hash string of a password, or nullopt when hashing failed (out of memory).
std::optional<std::string> hashPassword(std::string_view password);
// Whether the password matches the hash string. Works in time independent of where they differ.
bool verifyPassword(const std::string& hash, std::string_view password);
// Whether a hash was made with other costs than the current ones (then it is renewed at log-in).
bool hashNeedsRenewal(const std::string& hash);
// Spends the time a real check takes, so a missing user cannot be told from a wrong password.
void verifyAgainstDummy(std::string_view password);
// Overwrites the text's bytes before it is released.
void wipe(std::string& secret);

} // namespace ptl
