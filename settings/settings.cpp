/*
 * Gives the default engine command line by returning DefaultEngineCommandLine's result unchanged.
 */
#include "settings/settings.h"

#include "platform/default_engine.h"

namespace vornel {

std::string DefaultEngineCommand() { return DefaultEngineCommandLine(); }

}  // namespace vornel
