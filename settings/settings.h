#pragma once
// The settings a run works with, each with its design default. The pipeline,
// the headless runner and the window read them through the front end at the
// moment they need a value, so edits made during a run take effect at the
// next read. The settings store (settings_store.cpp) keeps them in "ops.txt"
// under the window controls' names.

#include <string>

#include "settings/default_engine.h"

namespace vornel {

inline constexpr int kDefaultLimitSeconds = 120;
// How long an image that no writer is known for must keep its size and time
// before it is taken; 0 takes it at once.
inline constexpr int kDefaultImageSettleSeconds = 1;

struct Settings {
  // The command line that recognises one image; "%ImgF%" stands for it.
  std::string engineCommand = DefaultEngineCommandLine();
  // The folder watched for images.
  std::string hotFolder;
  // An image is deleted once its text is stored (and not empty).
  bool deleteImages = false;
  // Each result page is copied with its pictures into a folder per image
  // below archiveFolder.
  bool archivePages = false;
  std::string archiveFolder;
  // The image's folder in the archive goes below one named after the
  // image's first two characters.
  bool archiveByFirstTwoLetters = false;
  // A page whose image already has a folder in the archive is not archived
  // again.
  bool skipPagesAlreadyArchived = false;
  // How long the engine may take for one image, in seconds.
  int limitSeconds = kDefaultLimitSeconds;
  // The account the engine runs under; an empty user name: the current one.
  std::string otherAccountDomain;
  std::string otherAccountUser;
  std::string otherAccountPassword;
  // Folders where the engine writes its pages, separated by ";"; empty: the
  // temporary folder of the account it runs under. Kept in "ops.txt" only.
  std::string enginePageFolders;
  int imageSettleSeconds = kDefaultImageSettleSeconds;
  // How many images are in the engine at once; 0: the default (see
  // EngineSlotCount). Kept in "ops.txt" only.
  int engineSlots = 0;
  // How the texts of pages are written: "UTF-8" for UTF-8 with a byte-order
  // mark; otherwise (empty) the ANSI code page (see TextEncodingNamed). Kept
  // in "ops.txt" only.
  std::string textEncoding;
};

}  // namespace vornel
