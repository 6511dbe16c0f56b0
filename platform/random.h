#pragma once
// Unpredictable names: from the system's cryptographic random source, so
// that nobody can make a folder of that name ahead of the program or guess
// an engine run's identity.

#include <cstddef>
#include <string>

namespace vornel {

// byteCount random bytes as lower-case hexadecimal digits (two a byte).
std::string RandomHex(std::size_t byteCount);

}  // namespace vornel
