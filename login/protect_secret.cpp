/*
 * Encrypts passwords for the settings and decrypts them again, with a key kept in a file of this
 * user. Both directions go through LoadKey, which finds the key folder, checks the file and, for
 * encryption only, makes a missing key. The encrypted box is the nonce, then the authentication
 * tag and cipher text, all turned into one Base64 text. IsProtectedForm and UnprotectSecret decide
 * by the same decoding and minimum length whether a value is such a text.
 */
#include "login/protect_secret.h"

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "store/unique_fd.h"
#include "store/user_folder.h"

namespace {

constexpr const char* kKeyFolder = "orvik-player/";
constexpr const char* kKeyFile = "secret.key";
// 24 bytes of nonce and 16 of tag make 40, the size of the box for an empty secret and so the
// least a protected value can hold.
constexpr size_t kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;

// Key bytes are wiped when they go out of scope.
struct SecretKey {
  unsigned char bytes[crypto_secretbox_KEYBYTES];
  SecretKey() = default;
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;
  ~SecretKey() { sodium_memzero(bytes, sizeof bytes); }
};

// The folder comes back with a slash at its end, so names can be appended directly. It is empty
// when neither the environment nor the user database gives one.
std::string ConfigHome() {
  // Only an absolute XDG_CONFIG_HOME counts; a relative one is ignored.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    std::string folder = config;
    if (folder.back() != '/') folder += '/';
    return folder;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return std::string(home) + "/.config/";
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return std::string(entry->pw_dir) + "/.config/";
  }
  return {};
}

std::string KeyFolder() {
  const std::string home = ConfigHome();
  // An empty home stays empty; appending to it would give a relative path, and the key would
  // depend on the working directory.
  return home.empty() ? std::string() : home + kKeyFolder;
}

// The key folder exists, belongs to this user and is theirs alone.
bool MakeKeyFolder(const std::string& folder) {
  if (folder.empty() || !MakePrivateFolder(folder, true)) return false;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
  return (info.st_mode & 07777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
}

// A single read may return fewer bytes than asked for, so it repeats until the buffer is full.
// Reaching the end of the file earlier is a failure.
bool ReadAll(int fd, unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads an existing key file: a regular file of this user holding exactly
// one key. Access by others is taken away.
bool ReadKeyFile(const std::string& path, SecretKey& key) {
  // O_NOFOLLOW refuses a symbolic link as the last part of the path. The checks below use the open
  // descriptor, so they apply to the very file the key is read from.
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) return false;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      info.st_size != static_cast<off_t>(sizeof key.bytes)) {
    return false;
  }
  if ((info.st_mode & 07777) != 0600 && ::fchmod(file.get(), 0600) != 0) return false;
  return ReadAll(file.get(), key.bytes, sizeof key.bytes);
}

// Makes a new key file. It is written whole under a temporary name and then
// linked into place, so no reader ever sees a part of it; when another
// process made one first, that one is used.
bool MakeKeyFile(const std::string& folder, const std::string& path, SecretKey& key) {
  // The temporary file is in the key's own folder because a hard link cannot cross file systems.
  std::string temporary = folder + ".secret.key.XXXXXX";
  bool written = false;
  {
    const UniqueFd file(::mkostemp(temporary.data(), O_CLOEXEC));  // mode 0600
    if (!file.valid()) return false;
    randombytes_buf(key.bytes, sizeof key.bytes);
    written = ::fchmod(file.get(), 0600) == 0 && WriteAll(file.get(), key.bytes, sizeof key.bytes) &&
              ::fsync(file.get()) == 0;
  }
  // link() fails when the name exists, where rename() would replace another process's key.
  const bool linked = written && ::link(temporary.c_str(), path.c_str()) == 0;
  // Kept before unlink() can change errno.
  const int linkError = errno;
  ::unlink(temporary.c_str());
  if (linked) return true;
  return written && linkError == EEXIST && ReadKeyFile(path, key);
}

bool LoadKey(SecretKey& key, bool makeWhenMissing) {
  if (sodium_init() < 0) return false;
  const std::string folder = KeyFolder();
  if (folder.empty()) return false;
  const std::string path = folder + kKeyFile;
  // Decryption never makes a key, since a new one could not open anything stored earlier.
  if (!makeWhenMissing) return ReadKeyFile(path, key);
  if (!MakeKeyFolder(folder)) return false;
  if (ReadKeyFile(path, key)) return true;
  struct stat info {};
  // Only a file that does not exist leads to a new key. One that exists but failed the checks is
  // left as it is, and the call fails.
  if (::lstat(path.c_str(), &info) == 0 || errno != ENOENT) return false;  // there, but unusable
  return MakeKeyFile(folder, path, key);
}

bool DecodeBase64(const std::string& text, std::vector<unsigned char>& bytes) {
  if (text.empty() || sodium_init() < 0) return false;
  // Four characters carry three bytes, and the extra three cover a remainder: 56 characters
  // reserve 45 bytes and decode to at most 42.
  bytes.resize(text.size() / 4 * 3 + 3);
  size_t length = 0;
  const char* end = nullptr;
  // Because `end` is passed, the decoder may stop at a foreign character and still report success;
  // comparing it with the end of the text rejects such input.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end, kBase64) != 0 ||
      end != text.data() + text.size()) {
    return false;
  }
  bytes.resize(length);
  return true;
}

}  // namespace

std::string SecretKeyPath() { return KeyFolder() + kKeyFile; }

std::optional<std::string> ProtectSecret(const std::string& secret) {
  SecretKey key;
  if (!LoadKey(key, true)) return std::nullopt;
  std::vector<unsigned char> box(kOverhead + secret.size());
  unsigned char* nonce = box.data();
  // A new random nonce for each call, so the same secret gives a different text every time.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(secret.data()),
                        secret.size(), nonce, key.bytes);
  // The encoded length includes a terminating zero: a secret of 8 bytes makes a box of 48, which
  // needs 64 characters and the zero, 65 in all.
  std::string text(sodium_base64_ENCODED_LEN(box.size(), kBase64), '\0');
  sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), kBase64);
  text.pop_back();  // the terminating zero
  return text;
}

bool IsProtectedForm(const std::string& stored) {
  std::vector<unsigned char> box;
  return DecodeBase64(stored, box) && box.size() >= kOverhead;
}

std::optional<std::string> UnprotectSecret(const std::string& stored) {
  std::vector<unsigned char> box;
  // Decided before the key is loaded, so a value in the clear comes back even when there is no
  // key.
  if (!DecodeBase64(stored, box) || box.size() < kOverhead) return stored;
  SecretKey key;
  if (!LoadKey(key, false)) return std::nullopt;
  std::vector<unsigned char> plain(box.size() - kOverhead);
  const unsigned char* nonce = box.data();
  if (crypto_secretbox_open_easy(plain.data(), box.data() + crypto_secretbox_NONCEBYTES,
                                 box.size() - crypto_secretbox_NONCEBYTES, nonce, key.bytes) != 0) {
    return std::nullopt;
  }
  std::string secret(plain.begin(), plain.end());
  sodium_memzero(plain.data(), plain.size());
  return secret;
}
