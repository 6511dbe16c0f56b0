#pragma once
// The hand-off between the relay and the running copy: one file that holds
// the path of the engine's page as its only line.

#include <string>

namespace vornel {

// Writes pagePath as the only line of handOffFile; false when that failed
// after the retries.
bool HandOverPage(const std::string& pagePath, const std::string& handOffFile);

}  // namespace vornel
