#pragma once
// The system's half of the secret files of platform/user_config.h: how one
// is read with its owner and mode checked, and how a fresh one is created.
// The rules around them are shared (platform/user_config.cpp).

#include <string>

namespace vornel {

enum class SecretRead { kRead, kMissing, kRefused };

// Reads the secret file at path; kRefused with error saying why (never the
// content) when it is not a private regular file of the user's.
SecretRead ReadSecretFile(const std::string& path, std::string& secret, std::string& error);

// Creates the folder and, unless a file is there already, the secret file
// holding fresh, never half-written. False with error when it cannot.
bool CreateSecretFile(const std::string& folder, const std::string& path, const std::string& fresh,
                      std::string& error);

}  // namespace vornel
