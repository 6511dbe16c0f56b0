/*
 * Seals secrets with the user's data-protection API, passing the 32-byte key as extra entropy, so
 * opening needs the same user and the same key. Keys come from the system's preferred random
 * generator, and LocalBlob frees the buffers the API allocates.
 */
#include "platform/data_protection.h"

#include <windows.h>
// After windows.h, which they build on.
#include <bcrypt.h>
#include <wincrypt.h>

namespace vornel {
namespace {

constexpr std::size_t kKeySize = 32;

// Frees what CryptProtectData and CryptUnprotectData hand back.
class LocalBlob {
 public:
  LocalBlob() = default;
  ~LocalBlob() {
    if (blob.pbData) LocalFree(blob.pbData);
  }
  LocalBlob(const LocalBlob&) = delete;
  LocalBlob& operator=(const LocalBlob&) = delete;
  std::string Bytes() const { return std::string(reinterpret_cast<const char*>(blob.pbData), blob.cbData); }

  // Stays empty until the API fills it, so the destructor frees only a buffer the API handed back.
  DATA_BLOB blob{0, nullptr};
};

// A blob that reads text; the functions take it as input only.
DATA_BLOB InputBlob(const std::string& text) {
  // An empty input gets this static byte with length zero, so the blob never points into an empty
  // string.
  static BYTE empty = 0;
  DATA_BLOB blob;
  blob.cbData = static_cast<DWORD>(text.size());
  // DATA_BLOB holds a non-const pointer; the const_cast is harmless because these blobs are only
  // read.
  blob.pbData = text.empty() ? &empty : reinterpret_cast<BYTE*>(const_cast<char*>(text.data()));
  return blob;
}

}  // namespace

std::size_t SealKeySize() { return kKeySize; }

std::optional<std::string> NewSealKey() {
  std::string key(kKeySize, '\0');
  // A nonzero status means the generator failed, and no key is returned.
  if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(key.data()), static_cast<ULONG>(key.size()),
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    return std::nullopt;
  }
  return key;
}

std::optional<std::string> SealBytes(const std::string& bytes, const std::string& key) {
  if (key.size() != kKeySize) return std::nullopt;
  DATA_BLOB input = InputBlob(bytes);
  DATA_BLOB entropy = InputBlob(key);
  LocalBlob output;
  // CRYPTPROTECT_UI_FORBIDDEN makes the call fail instead of showing a prompt.
  if (!CryptProtectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                        &output.blob)) {
    return std::nullopt;
  }
  return output.Bytes();
}

std::optional<std::string> OpenSealedBytes(const std::string& sealed, const std::string& key) {
  if (key.size() != kKeySize || sealed.empty()) return std::nullopt;
  DATA_BLOB input = InputBlob(sealed);
  DATA_BLOB entropy = InputBlob(key);
  LocalBlob output;
  if (!CryptUnprotectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &output.blob)) {
    return std::nullopt;
  }
  return output.Bytes();
}

}  // namespace vornel
