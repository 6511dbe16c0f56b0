#pragma once
// The five commands that set up and undo the ".htm" association.

#include "settings/front_end.h"

namespace vornel {

void ButtonFTYPEClick(FrontEnd& frontEnd);        // (1) our own file type
void ButtonSaveAssClick(FrontEnd& frontEnd);      // (2) save the old association
void ButtonAppAssClick(FrontEnd& frontEnd);       // (3) ".htm" opens with our type
void ButtonRestoreAssClick(FrontEnd& frontEnd);   // (4) restore the saved association
void ButtonASSOCHtmClick(FrontEnd& frontEnd);     // reset to the system's type

}  // namespace vornel
