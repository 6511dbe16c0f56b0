/*
 * Checks a command line before any start and routes each public start into the platform's Launch.
 * Launch gets a null account for the current user and an empty edit list where the caller gives no
 * environment.
 */
#include "platform/process.h"

namespace vornel {

bool CommandLineCanStart(const std::string& commandLine, std::string& error) {
  // Blank means only spaces and tabs: "\t " fails, while " x" passes.
  if (commandLine.find_first_not_of(" \t") == std::string::npos) {
    error = "the command line is empty";
    return false;
  }
  if (commandLine.find('\0') != std::string::npos) {
    error = "the command line holds a zero byte";
    return false;
  }
  return true;
}

bool ChildProcess::Start(const std::string& commandLine, std::string& error) {
  return Launch(nullptr, commandLine, {}, error);
}

bool ChildProcess::Start(const std::string& commandLine, const std::vector<std::string>& environment,
                         std::string& error) {
  return Launch(nullptr, commandLine, environment, error);
}

bool ChildProcess::StartAs(const LoginAccount& account, const std::string& commandLine,
                           std::string& error) {
  return Launch(&account, commandLine, {}, error);
}

}  // namespace vornel
