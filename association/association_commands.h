#pragma once
// The five commands that set up and undo the ".htm" association.

#include <string>

#include "settings/front_end.h"

namespace vornel {

void RegisterOwnFileType(FrontEnd& frontEnd);      // (1) our own file type
void SaveHtmAssociation(FrontEnd& frontEnd);       // (2) save the old association
void AssociateHtmWithOwnType(FrontEnd& frontEnd);  // (3) ".htm" opens with our type
void RestoreHtmAssociation(FrontEnd& frontEnd);    // (4) restore the saved association
void ResetHtmAssociation(FrontEnd& frontEnd);      // reset to the system's type

// (1) for the executable in programFolder (with its trailing separator)
// instead of the running one's folder.
void RegisterOwnFileType(FrontEnd& frontEnd, const std::string& programFolder);

// How long each association batch may run.
inline constexpr int kAssociationLimitSeconds = 10;

}  // namespace vornel
