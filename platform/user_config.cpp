#include "platform/user_config.h"

#include "platform/user_config_system.h"

namespace vornel {

bool ReadUserSecret(const std::string& name, std::string& secret, std::string& error) {
  const std::string path = UserConfigFolder() + name;
  switch (ReadSecretFile(path, secret, error)) {
    case SecretRead::kRead:
      return true;
    case SecretRead::kMissing:
      error = "\"" + path + "\" does not exist";
      return false;
    case SecretRead::kRefused:
      return false;
  }
  return false;
}

bool LoadOrCreateUserSecret(const std::string& name, const std::string& fresh,
                            std::string& secret, std::string& error) {
  const std::string folder = UserConfigFolder();
  const std::string path = folder + name;
  const SecretRead first = ReadSecretFile(path, secret, error);
  if (first == SecretRead::kRead) return true;
  if (first == SecretRead::kRefused) return false;
  // When two processes race, the second one's file is not put in place and
  // it reads what the first one wrote.
  if (!CreateSecretFile(folder, path, fresh, error)) return false;
  return ReadSecretFile(path, secret, error) == SecretRead::kRead;
}

}  // namespace vornel
