#pragma once
// The engine resident for a runner's slot: started once by the first image
// of the slot, it loads the languages once and recognises the images its
// slot's engine commands hand it, one at a time, so that an image costs no
// model load. The runner names a private folder of its run in
// VORNEL_RUN_FOLDER; the resident engine of slot N (VORNEL_ENGINE_SLOT, else
// 1) listens there at "ocr-slot-N.sock". It ends by itself when that folder
// is gone, when the runner (VORNEL_RUNNER_PID) is gone, or after a while
// without work; it runs in a session of its own, so the runner does not wait
// for it as for a running engine.
//
// The engine command stays what it was: it hands the image over, gets the
// word tables back, and writes and hands over the page itself. Whatever
// fails on the way, it recognises the image in its own process.

#include <string>
#include <vector>

#include "engine/image_format.h"

namespace vornel {

// The option that makes the engine program the resident engine of a slot.
inline constexpr const char* kResidentEngineOption = "--resident-slot";

// The word table of each page of the image (and its format) from the
// resident engine of this process's slot, started first when none answers.
// False when there is no run folder, no resident engine on this system, or
// anything failed: the caller then recognises the image itself.
bool RecogniseThroughResidentEngine(const std::string& program, const std::string& languages,
                                    const std::string& image, ImageFormat& format,
                                    std::vector<std::string>& pageTables);

// Runs the resident engine of the slot until it has reason to end; the exit
// code of the process.
int ServeAsResidentEngine(const std::string& slot);

}  // namespace vornel
