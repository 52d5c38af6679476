/*
 * Finds or makes the installation's key file, then computes, draws and checks one-time replies.
 * loadOneTimeKeys reads the 64-byte file. Only when that file does not exist does it make one,
 * through a temporary file and a hard link, and then read it again. The lock keeps its own copy of
 * the keys. CALC turns a challenge and minutes into a reply, challenge draws the number, and check
 * compares a typed reply with CALC and records a timed grant that grantHolds later tests against
 * now(). Buffers that held key bytes are wiped once used.
 */
#include "tablebrowser/guard/one_time_password.h"

#include "platform/base/store_files.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ptl {

namespace {

// The file is the two keys back to back, 2 × 32 = 64 bytes: the first half is PRESTRING and the
// second is POSTSTRING.
constexpr std::size_t kFileBytes = 2 * OneTimeKeys::kKeyBytes;
// Replies are reduced modulo 10^10, so they run from 0 to 9999999999, at most ten digits.
constexpr std::uint64_t kReplyRange = 10'000'000'000ULL;

bool fail(std::string* problem, const std::string& why) {
  if (problem)
    *problem = why;
  return false;
}

// Reads the whole key file; nullopt with the reason when it is missing (errno ENOENT) or bad.
std::optional<OneTimeKeys> readKeyFile(const std::string& path, std::string* problem,
                                       bool* missing) {
  *missing = false;
  const GatedFile file = GatedFile::open(path, O_RDONLY | O_NOFOLLOW);
  if (!file.refusal().empty()) {
    fail(problem, file.refusal());
    return std::nullopt;
  }
  if (!file.isOpen()) {
    *missing = file.error() == ENOENT;
    fail(problem, "The key file " + path + " cannot be read: " + std::strerror(file.error()));
    return std::nullopt;
  }
  const int fd = file.fd();
  // One byte more than a key file can be read, so a longer file is noticed: exactly 64 bytes give
  // keys, while 63 or 65 count as damaged.
  std::array<unsigned char, kFileBytes + 1> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  std::optional<OneTimeKeys> keys;
  if (got == kFileBytes) {
    keys.emplace();
    std::memcpy(keys->PRESTRING.data(), bytes.data(), OneTimeKeys::kKeyBytes);
    std::memcpy(keys->POSTSTRING.data(), bytes.data() + OneTimeKeys::kKeyBytes,
                OneTimeKeys::kKeyBytes);
  } else {
    fail(problem, "The key file " + path + " is damaged.");
  }
  sodium_memzero(bytes.data(), bytes.size());
  return keys;
}

// Makes the key file with fresh keys. A file another program made meanwhile is kept.
bool makeKeyFile(const std::string& path, std::string* problem) {
  std::array<unsigned char, 8> tag{};
  randombytes_buf(tag.data(), tag.size());
  // The temporary name is the path plus a dot and 16 hex digits from 8 random bytes; O_EXCL below
  // refuses a name that already exists.
  std::string temp = path + ".";
  for (unsigned char c : tag)
    temp += "0123456789abcdef"[c >> 4], temp += "0123456789abcdef"[c & 15];
  GatedFile made = GatedFile::openOwn(temp, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (!made.isOpen())
    return fail(problem, "The key file " + path + " cannot be made: " +
                             (made.refusedAs() ? made.refusal() : std::strerror(made.error())));
  const int fd = made.release();
  std::array<unsigned char, kFileBytes> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  bool written = ::fchmod(fd, 0600) == 0;
  std::size_t put = 0;
  while (written && put < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (n < 0 && errno == EINTR)
      continue;
    written = n > 0;
    if (written)
      put += static_cast<std::size_t>(n);
  }
  sodium_memzero(bytes.data(), bytes.size());
  // The file is linked into place only when the write, fsync and close all succeeded, so a partly
  // written file never appears under the key file's name.
  written = written && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  // A hard link never replaces a file: when two programs start at once, the first file stays.
  int linked = written ? ::link(temp.c_str(), path.c_str()) : -1;
  // errno is kept here because the unlink below may overwrite it.
  int why = errno;
  ::unlink(temp.c_str());
  if (!written)
    return fail(problem, "The key file " + path + " cannot be written.");
  // EEXIST means another program's file got there first; it counts as success, and the caller's
  // second read picks that file up.
  if (linked != 0 && why != EEXIST)
    return fail(problem, "The key file " + path + " cannot be made: " + std::strerror(why));
  return true;
}

} // namespace

OneTimeKeys::~OneTimeKeys() {
  // Each copy wipes its keys when it dies, the lock's copy and returned values alike.
  sodium_memzero(PRESTRING.data(), PRESTRING.size());
  sodium_memzero(POSTSTRING.data(), POSTSTRING.size());
}

std::optional<OneTimeKeys> loadOneTimeKeys(const std::string& programDir, std::string* problem) {
  if (sodium_init() < 0) {
    fail(problem, "The crypto library could not start.");
    return std::nullopt;
  }
  // A blank directory means the working directory.
  const std::string path =
      (programDir.empty() ? std::string(".") : programDir) + "/" + kOneTimeKeyFile;
  bool missing = false;
  if (auto keys = readKeyFile(path, problem, &missing))
    return keys;
  if (!missing || !makeKeyFile(path, problem))
    return std::nullopt;
  return readKeyFile(path, problem, &missing);
}

std::int64_t PROONETIMEPASSWORDCLASS::CALC(LONG number, LONG minutes) const {
  if (!m_keys)
    return -1;
  std::array<unsigned char, kFileBytes> key{};
  // Both keys form one 64-byte BLAKE2b key; this copy is wiped right after hashing.
  std::memcpy(key.data(), m_keys->PRESTRING.data(), OneTimeKeys::kKeyBytes);
  std::memcpy(key.data() + OneTimeKeys::kKeyBytes, m_keys->POSTSTRING.data(),
              OneTimeKeys::kKeyBytes);
  // The hashed text is challenge and minutes in decimal: number 4711 for 30 minutes hashes
  // "4711:30", and a single use hashes "4711:0".
  const std::string text = std::to_string(number) + ":" + std::to_string(minutes);
  std::array<unsigned char, 16> digest{};
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(text.data()), text.size(), key.data(),
                     key.size());
  sodium_memzero(key.data(), key.size());
  std::uint64_t value = 0;
  // The first 8 digest bytes are read big-endian into 64 bits before the reduction.
  for (int i = 0; i < 8; ++i)
    value = (value << 8) | digest[static_cast<std::size_t>(i)];
  return static_cast<std::int64_t>(value % kReplyRange);
}

bool PROONETIMEPASSWORDCLASS::grantHolds() const {
  return NOOFMINUTES != 0 && now() <= EXPIRETIME;
}

LONG PROONETIMEPASSWORDCLASS::challenge() const {
  // With an empty or reversed range, or no crypto library, the lowest number is the challenge.
  if (sodium_init() < 0 || RANDOMMAX <= RANDOMMIN)
    return RANDOMMIN;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(RANDOMMAX) - RANDOMMIN);
  // A span of UINT32_MAX would make span + 1 wrap to 0, so the whole 32-bit random value is taken
  // instead. Example: MIN 1000 and MAX 9999 give span 8999, and uniform(9000) yields 0 to 8999, so
  // the challenge is 1000 to 9999.
  if (span == UINT32_MAX)
    return static_cast<LONG>(randombytes_random());
  return static_cast<LONG>(RANDOMMIN + static_cast<std::int64_t>(randombytes_uniform(span + 1)));
}

PROONETIMEPASSWORDCLASS::CheckResult
PROONETIMEPASSWORDCLASS::check(LONG number, PasswordType type, LONG minutes, std::int64_t reply) {
  if (type == ForMinutes && minutes <= 0)
    return CheckResult::NeedMinutes;
  // A single use is computed with 0 minutes, so a reply given for 30 minutes fails when "once
  // only" is chosen, and the reverse.
  const LONG m = type == ForMinutes ? minutes : 0;
  const std::int64_t expected = CALC(number, m);
  // A lock without keys always answers Wrong; sodium_memcmp compares all 8 bytes without stopping
  // at the first difference.
  if (expected < 0 || sodium_memcmp(&expected, &reply, sizeof reply) != 0)
    return CheckResult::Wrong;
  // A single use sets NOOFMINUTES to 0, so grantHolds is false afterwards; EXPIRETIME is then left
  // as it was.
  NOOFMINUTES = m;
  if (m > 0)
    EXPIRETIME = now() + std::chrono::minutes(m);
  return CheckResult::Accepted;
}

} // namespace ptl
