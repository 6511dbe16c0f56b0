#include "engine/scan/recogniser.h"

#include <tesseract/baseapi.h>

#include "engine/scan/tesseract_setup.h"

namespace vornel {
namespace {

// Pages smaller than this cannot hold a letter; Tesseract would only
// complain about them.
constexpr int kSmallestPage = 3;

}  // namespace

Recogniser::Recogniser() : api_(std::make_unique<tesseract::TessBaseAPI>()) {}

Recogniser::~Recogniser() {
  if (api_) api_->End();
}

bool Recogniser::Load(const std::string& languages, std::string& error) {
  OneThreadPerPageUnlessAsked();
  // Tesseract's own chatter (resolution estimates, empty pages) stays out of
  // the engine's messages, which name the image and the reason.
  api_->SetVariable("debug_file", "/dev/null");
  const std::string dataFolder = LanguageDataFolder();
  if (api_->Init(dataFolder.empty() ? nullptr : dataFolder.c_str(), languages.c_str(), tesseract::OEM_DEFAULT) != 0) {
    error = "tesseract cannot load the languages \"" + languages + "\" (is its language data installed?)";
    return false;
  }
  // As Tesseract's command line does: find the page's layout on its own.
  api_->SetPageSegMode(tesseract::PSM_AUTO);
  return true;
}

bool Recogniser::Recognise(Pix* page, int pageNumber, std::string& tsv, std::string& error) {
  tsv.clear();
  if (pixGetWidth(page) < kSmallestPage || pixGetHeight(page) < kSmallestPage) return true;  // no text on it
  api_->SetImage(page);
  const int resolution = pixGetYRes(page);
  // Without a credible resolution Tesseract estimates one from the letters.
  if (resolution >= 70) api_->SetSourceResolution(resolution);
  if (api_->Recognize(nullptr) != 0) {
    error = "tesseract could not recognise page " + std::to_string(pageNumber);
    api_->Clear();
    return false;
  }
  std::unique_ptr<char[]> text(api_->GetTSVText(pageNumber - 1));
  if (text) tsv = text.get();
  api_->Clear();
  return true;
}

}  // namespace vornel
