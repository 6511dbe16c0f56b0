#include "engine/scan/tesseract_setup.h"

#include <cstdlib>
#include <omp.h>

namespace vornel {

std::string LanguageDataFolder() { return {}; }

// Debian's Tesseract runs OpenMP threads. The thread limit of the
// environment is read when the OpenMP library loads, so the same is asked
// for here.
void OneThreadPerPageUnlessAsked() {
  if (!std::getenv("OMP_THREAD_LIMIT")) omp_set_max_active_levels(0);
}

}  // namespace vornel
