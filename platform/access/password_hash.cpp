#include "platform/access/password_hash.h"

#include <sodium.h>

#include <array>
#include <mutex>
#include <stdexcept>

namespace ptl {

void initPasswordHashing() {
  // sodium_init is safe to call again; it returns 1 when already done.
  if (sodium_init() < 0)
    throw std::runtime_error("the password library could not start");
}

std::optional<std::string> hashPassword(std::string_view password) {
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str(out.data(), password.data(), password.size(),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return std::nullopt;
  return std::string(out.data());
}

bool verifyPassword(const std::string& hash, std::string_view password) {
  if (hash.empty())
    return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool hashNeedsRenewal(const std::string& hash) {
  // -1 (not a hash we understand) also asks for renewal; the caller only renews after a
  // successful check, so that cannot lock anyone out.
  return crypto_pwhash_str_needs_rehash(hash.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

void verifyAgainstDummy(std::string_view password) {
  static std::once_flag once;
  static std::string dummy;
  std::call_once(once, [] {
    std::array<unsigned char, 32> random{};
    randombytes_buf(random.data(), random.size());
    dummy =
        hashPassword(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()))
            .value_or(std::string());
    sodium_memzero(random.data(), random.size());
  });
  (void)verifyPassword(dummy, password);
}

void wipe(std::string& secret) {
  if (!secret.empty())
    sodium_memzero(secret.data(), secret.size());
  secret.clear();
}

} // namespace ptl
