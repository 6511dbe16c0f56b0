#pragma once
// Unpredictable names: from the system's cryptographic random source, so
// that nobody can make a folder of that name ahead of the program or guess
// an engine run's identity.

#include <cstddef>
#include <string>
#include <vector>

namespace vornel {

// byteCount bytes from the system's cryptographic random source; empty when
// it gives none.
std::vector<unsigned char> RandomBytes(std::size_t byteCount);

// byteCount random bytes as lower-case hexadecimal digits (two a byte).
std::string RandomHex(std::size_t byteCount);

}  // namespace vornel
