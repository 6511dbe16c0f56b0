#pragma once
// Tesseract, linked: the languages are loaded once and every page of an
// image is recognised in this process, with no program start, no second
// reading of the image and no temporary file per page.

#include <memory>
#include <string>

#include "engine/scan/pix.h"

namespace tesseract {
class TessBaseAPI;
}

namespace vornel {

class Recogniser {
 public:
  Recogniser();
  ~Recogniser();
  Recogniser(const Recogniser&) = delete;
  Recogniser& operator=(const Recogniser&) = delete;

  // Loads the languages (Tesseract's names joined by "+"). False with a
  // one-line reason when one of them is not installed.
  bool Load(const std::string& languages, std::string& error);

  // Tesseract's word table ("tsv") of one page; pageNumber (from 1) goes
  // into its page column. False with a reason when recognition failed.
  bool Recognise(Pix* page, int pageNumber, std::string& tsv, std::string& error);

 private:
  std::unique_ptr<tesseract::TessBaseAPI> api_;
};

}  // namespace vornel
