#pragma once
// Leptonica's picture (Pix) owned by a unique_ptr, so that every page frees
// itself on every path.

#include <memory>

#include <leptonica/allheaders.h>

namespace vornel {

struct PixDeleter {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

}  // namespace vornel
