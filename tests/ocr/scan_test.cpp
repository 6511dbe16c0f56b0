// Scans as users have them, made here with ImageMagick's convert: every
// variant of the four formats that scanners and image tools write, pages as
// they come from a scanner (grey paper, speckle, low contrast, skew, low
// resolution), multi-page TIFF, odd sizes, and files that are no whole
// image. Each page goes through the Tesseract adapter as the hot folder runs
// it, and the text it hands over is scored for word accuracy.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "html/to_text.h"
#include "tests/ocr/ocr_fixture.h"
#include "tools/bench_scans.h"

namespace vornel::test {
namespace {

const std::string kPage =
    "The quick brown fox jumps over the lazy dog.\n"
    "Invoice 2041 was paid on 14 March for 385 pounds.\n"
    "Every page is read into a plain text file.";

class OcrScans : public OcrProgramFixture {
 protected:
  // Runs convert with the arguments; fails the test when it fails.
  void Convert(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"convert"};
    argv.insert(argv.end(), args.begin(), args.end());
    CommandResult result;
    std::string error;
    ASSERT_TRUE(RunCommand(argv, 120000, result, error)) << error;
    ASSERT_EQ(result.exitCode, 0) << "convert failed: " << result.errors;
  }

  // Renders text as a page in the colours and resolution given (8-bit grey
  // PNG without transparency).
  void RenderOn(const std::string& text, const std::string& path, const std::string& paper, const std::string& ink,
                int dpi = 300) {
    Convert({"-density", std::to_string(dpi), "-units", "PixelsPerInch", "-background", paper, "-fill", ink, "-font",
             "DejaVu-Sans", "-pointsize", "12", "label:" + text, "-bordercolor", paper, "-border",
             std::to_string(dpi / 5), "-alpha", "off", path});
  }

  // The width of a picture in pixels.
  int TextWidth(const std::string& picture) {
    CommandResult result;
    std::string error;
    EXPECT_TRUE(RunCommand({"identify", "-format", "%w", picture}, 60000, result, error)) << error;
    return std::atoi(result.output.c_str());
  }

  // The engine's text for the image: its page, handed to the relay, turned
  // into text as the running copy does. Page, picture and "Flag.txt" are
  // removed again.
  std::string TextOf(const std::string& image, const std::string& what) {
    std::remove(flagFile().c_str());
    const CommandResult run = Run({engine(), "--lang", "eng", image});
    EXPECT_EQ(run.exitCode, 0) << what << ": " << run.errors;
    std::string flag = ReadFile(flagFile());
    EXPECT_GE(flag.size(), 2u) << what << ": no page handed over";
    std::string text;
    if (flag.size() >= 2) text = RenderBodyText(ReadFile(flag.substr(0, flag.size() - 2)));
    for (const auto& name : TempFiles()) std::filesystem::remove(tmp + "/" + name);
    std::remove(flagFile().c_str());
    return text;
  }

  // Word accuracy of the text against kPage, printed with its name.
  double Accuracy(const std::string& text, const std::string& what) {
    const auto expected = WordsOf(kPage);
    const double accuracy =
        100.0 * static_cast<double>(MatchedWords(expected, WordsOf(text))) / static_cast<double>(expected.size());
    std::printf("word accuracy %5.1f%% %s\n", accuracy, what.c_str());
    return accuracy;
  }
};

// Writes a bottom-up BMP (what every tool writes) as the same picture
// stored top-down: negative height, rows in reverse order.
std::string TopDown(const std::string& bmp) {
  auto read32 = [&](std::size_t at) {
    return static_cast<std::int32_t>(static_cast<std::uint8_t>(bmp[at]) | static_cast<std::uint8_t>(bmp[at + 1]) << 8 |
                                     static_cast<std::uint8_t>(bmp[at + 2]) << 16 |
                                     static_cast<std::uint32_t>(static_cast<std::uint8_t>(bmp[at + 3])) << 24);
  };
  const std::size_t pixels = static_cast<std::size_t>(read32(10));
  const std::int32_t width = read32(18);
  const std::int32_t height = read32(22);
  const int bits = static_cast<std::uint8_t>(bmp[28]) | static_cast<std::uint8_t>(bmp[29]) << 8;
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  std::string out = bmp;
  const std::uint32_t negative = static_cast<std::uint32_t>(-height);
  for (int i = 0; i < 4; ++i) out[22 + i] = static_cast<char>(negative >> (8 * i));
  for (std::int32_t row = 0; row < height; ++row) {
    out.replace(pixels + row * stride, stride, bmp, pixels + (height - 1 - row) * stride, stride);
  }
  return out;
}

// A white 1-bit BMP of 10,000 x 14,000 pixels with the rows of a 1-bit
// picture (packed rows, 1 for white, as convert's "gray:" writes them) near
// its top left corner.
std::string HugeBilevelBmp(const std::string& pictureBits, int pictureWidth) {
  constexpr std::uint32_t kWidth = 10000;
  constexpr std::uint32_t kHeight = 14000;
  constexpr std::uint32_t kStride = (kWidth + 31) / 32 * 4;
  constexpr std::uint32_t kPixels = 14 + 40 + 8;
  std::string bmp;
  auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp += static_cast<char>(value >> (8 * i));
  };
  bmp += "BM";
  put(kPixels + kStride * kHeight, 4);
  put(0, 4);
  put(kPixels, 4);
  put(40, 4);
  put(kWidth, 4);
  put(kHeight, 4);
  put(1, 2);   // planes
  put(1, 2);   // bits per pixel
  put(0, 4);   // no compression
  put(kStride * kHeight, 4);
  put(11811, 4);  // 300 dpi
  put(11811, 4);
  put(2, 4);
  put(0, 4);
  put(0x00000000, 4);  // colour 0: black
  put(0x00FFFFFF, 4);  // colour 1: white
  std::string pixels(static_cast<std::size_t>(kStride) * kHeight, '\xFF');
  const std::size_t pictureStride = (static_cast<std::size_t>(pictureWidth) + 7) / 8;
  const std::size_t pictureRows = pictureBits.size() / pictureStride;
  constexpr std::size_t kTop = 600;
  constexpr std::size_t kLeftByte = 75;
  for (std::size_t row = 0; row < pictureRows; ++row) {
    const std::size_t bottomUpRow = kHeight - 1 - (kTop + row);
    pixels.replace(bottomUpRow * kStride + kLeftByte, pictureStride, pictureBits, row * pictureStride,
                   pictureStride);
  }
  return bmp + pixels;
}

TEST_F(OcrScans, EveryVariantOfTheFourFormatsGivesItsText) {
  const std::string clean = hot + "/clean.png";
  RenderPage(kPage, clean);
  struct Variant {
    std::string name;
    std::string file;
    std::vector<std::string> args;  // convert's options between input and output
  };
  const std::vector<Variant> variants = {
      {"TIFF 16-bit grey, Deflate", "g16.tif", {"-depth", "16", "-compress", "Zip"}},
      {"TIFF 1-bit, CCITT G4", "g4.tif", {"-type", "Bilevel", "-compress", "Group4"}},
      {"TIFF 1-bit, CCITT G3", "g3.tif", {"-type", "Bilevel", "-compress", "Fax"}},
      {"TIFF 2-bit grey, uncompressed", "d2.tif", {"-depth", "2", "-compress", "None"}},
      {"TIFF 4-bit grey, PackBits", "d4.tif", {"-depth", "4", "-compress", "RLE"}},
      {"TIFF 8-bit palette, LZW", "palette.tif", {"-type", "Palette", "-compress", "LZW"}},
      {"TIFF RGB 16-bit, LZW tiles", "tiles.tif",
       {"-type", "TrueColor", "-depth", "16", "-define", "tiff:tile-geometry=256x256", "-compress", "LZW"}},
      {"TIFF RGBA, JPEG-in-TIFF", "rgba.tif", {"-type", "TrueColorAlpha", "-compress", "JPEG"}},
      {"TIFF resolution 0", "nodpi.tif", {"-density", "0"}},
      {"BMP 1-bit", "d1.bmp", {"-type", "Bilevel"}},
      {"BMP 4-bit palette, RLE", "rle4.bmp", {"-type", "Palette", "-colors", "16", "-compress", "RLE"}},
      {"BMP 8-bit palette, RLE", "rle8.bmp", {"-type", "Palette", "-compress", "RLE"}},
      {"BMP 8-bit palette, old header", "bmp3.bmp", {"-type", "Palette", "-compress", "None", "BMP3:"}},
      {"BMP 16-bit, bit-field masks", "d16.bmp", {"-type", "TrueColor", "-define", "bmp:subtype=RGB565"}},
      {"BMP 24-bit", "d24.bmp", {"-type", "TrueColor", "-compress", "None"}},
      {"BMP 32-bit, bit-field masks", "d32.bmp", {"-type", "TrueColorAlpha", "-compress", "None"}},
      {"BMP without resolution", "nodpi.bmp", {"-units", "Undefined", "-density", "0", "-compress", "None"}},
      {"JPEG grey", "grey.jpg", {"-quality", "80"}},
      {"JPEG progressive", "progressive.jpg", {"-interlace", "JPEG"}},
      {"JPEG CMYK", "cmyk.jpg", {"-colorspace", "CMYK"}},
      {"PNG 1-bit", "d1.png", {"-type", "Bilevel"}},
      {"PNG 2-bit grey", "d2.png", {"-depth", "2"}},
      {"PNG 16-bit grey", "g16.png", {"-depth", "16", "-define", "png:bit-depth=16", "-define", "png:color-type=0"}},
      {"PNG grey and alpha", "ga.png", {"-define", "png:color-type=4"}},
      {"PNG 8-bit palette", "palette.png", {"PNG8:"}},
      {"PNG RGBA 16-bit", "rgba16.png", {"-type", "TrueColorAlpha", "PNG64:"}},
      {"PNG interlaced", "interlaced.png", {"-interlace", "PNG"}},
      {"PNG without resolution", "nodpi.png", {"+set", "density", "-units", "Undefined", "-strip"}},
  };
  for (const auto& variant : variants) {
    std::vector<std::string> args = {clean};
    std::string out = hot + "/" + variant.file;
    for (const auto& arg : variant.args) {
      if (!arg.empty() && arg.back() == ':') {
        out = arg + out;  // a format prefix names the output
      } else {
        args.push_back(arg);
      }
    }
    args.push_back(out);
    Convert(args);
    const std::string text = TextOf(hot + "/" + variant.file, variant.name);
    EXPECT_GE(Accuracy(text, variant.name), 95.0) << variant.name << " gave:\n" << text;
  }

  // Stored top-down, as some scanners write a BMP.
  Convert({clean, "-type", "TrueColor", "-compress", "None", hot + "/bottom-up.bmp"});
  WriteFile(hot + "/top-down.bmp", TopDown(ReadFile(hot + "/bottom-up.bmp")));
  const std::string text = TextOf(hot + "/top-down.bmp", "BMP 24-bit, top-down");
  EXPECT_GE(Accuracy(text, "BMP 24-bit, top-down"), 95.0) << text;
}

TEST_F(OcrScans, DegradedPagesReadAsWellAsCleanOnes) {
  const std::vector<bench::DegradedPage>& pages = bench::DegradedPages();
  for (const auto& page : pages) {
    const std::string rendered = hot + "/rendered.png";
    RenderOn(kPage, rendered, page.paper, page.ink, page.dpi);
    std::vector<std::string> args = {rendered};
    args.insert(args.end(), page.degrade.begin(), page.degrade.end());
    const std::string image = hot + "/degraded.png";
    args.push_back(image);
    Convert(args);
    const std::string text = TextOf(image, page.name);
    EXPECT_GE(Accuracy(text, page.name), 95.0) << page.name << " gave:\n" << text;
  }
}

TEST_F(OcrScans, MultiPageTiffGivesEveryPageInOrderWithABlankLineBetween) {
  const std::vector<std::string> texts = {"First page of the letter.", "Second page with the invoice.",
                                          "Third page signed by the buyer."};
  std::vector<std::string> args;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string page = hot + "/page" + std::to_string(i + 1) + ".png";
    RenderPage(texts[i], page);
    args.push_back(page);
  }
  args.insert(args.end(), {"-compress", "Group4", "-type", "Bilevel", hot + "/letter.tif"});
  Convert(args);

  const std::string text = TextOf(hot + "/letter.tif", "3-page TIFF");
  const auto lines = NonEmptyLines(text);
  ASSERT_EQ(lines.size(), texts.size()) << text;
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(lines[i], texts[i]) << text;
  EXPECT_NE(text.find(texts[0] + "\r\n\r\n" + texts[1] + "\r\n\r\n" + texts[2]), std::string::npos) << text;
}

TEST_F(OcrScans, TinyAndHugeImagesWorkWithoutCrashOrHang) {
  Convert({"-size", "1x1", "xc:white", hot + "/dot.png"});
  EXPECT_EQ(TextOf(hot + "/dot.png", "1x1 PNG"), "");
  // A page of 10,000 x 14,000 bilevel pixels (a large drawing scanned at a
  // high resolution) with a line of text near its top, written here as a
  // 1-bit BMP: ImageMagick's own limits keep convert from making one.
  const std::string text = hot + "/text.png";
  RenderPage("A large drawing scanned at a high resolution.", text);
  Convert({text, "-type", "Bilevel", "-depth", "1", "gray:" + hot + "/text.raw"});
  const std::string textBits = ReadFile(hot + "/text.raw");
  WriteFile(hot + "/huge.bmp", HugeBilevelBmp(textBits, TextWidth(text)));
  const std::string huge = TextOf(hot + "/huge.bmp", "10000x14000 1-bit BMP");
  EXPECT_NE(huge.find("large drawing scanned"), std::string::npos) << huge;
}

}  // namespace
}  // namespace vornel::test
