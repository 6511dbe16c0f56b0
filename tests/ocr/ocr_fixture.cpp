#include "tests/ocr/ocr_fixture.h"

#include <algorithm>
#include <filesystem>

namespace vornel::test {

namespace fs = std::filesystem;

void OcrProgramFixture::SetUp() {
  programs = InstallPrograms(root / "programs", {"Vornel", "FTYPE", "ASSOC", "vornel-ocr-engine", "vornel-watch"});
  hot = root / "hot";
  tmp = root / "tmp";
  for (const char* folder : {"hot", "tmp", "home", "config", "data", "cache", "system-data"}) {
    fs::create_directories(root / folder);
  }
  // (1) and (3): our file type opens with the relay, and ".htm" opens with it.
  const CommandResult ftype = Run({programs + "FTYPE", "HtmForVornel=" + programs + "Vornel", "%1"});
  ASSERT_EQ(ftype.exitCode, 0) << ftype.errors;
  const CommandResult assoc = Run({programs + "ASSOC", ".htm=HtmForVornel"});
  ASSERT_EQ(assoc.exitCode, 0) << assoc.errors;
}

CommandResult OcrProgramFixture::Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                                     unsigned limitMs) {
  std::vector<std::string> command = {"env",
                                      "-u", "DISPLAY",
                                      "-u", "WAYLAND_DISPLAY",
                                      "-u", "VORNEL_OCR_LANG",
                                      "HOME=" + (root / "home"),
                                      "XDG_CONFIG_HOME=" + (root / "config"),
                                      "XDG_DATA_HOME=" + (root / "data"),
                                      "XDG_CACHE_HOME=" + (root / "cache"),
                                      "XDG_DATA_DIRS=" + (root / "system-data"),
                                      "TMPDIR=" + tmp,
                                      "LC_ALL=C.UTF-8"};
  command.insert(command.end(), extraEnv.begin(), extraEnv.end());
  command.insert(command.end(), argv.begin(), argv.end());
  CommandResult result;
  std::string error;
  EXPECT_TRUE(RunCommand(command, limitMs, result, error)) << error;
  EXPECT_FALSE(result.timedOut) << argv[0] << " outlived " << limitMs << " ms";
  return result;
}

void OcrProgramFixture::RenderPage(const std::string& text, const std::string& path) {
  const std::string extension = fs::path(path).extension().string();
  std::vector<std::string> argv = {"convert", "-density", "300", "-units", "PixelsPerInch",
                                   "-background", "white", "-fill", "black", "-font", "DejaVu-Sans",
                                   "-pointsize", "12", "label:" + text,
                                   "-bordercolor", "white", "-border", "60",
                                   "-alpha", "remove", "-alpha", "off", "-type", "Grayscale", "-depth", "8"};
  // A grey page without transparency, 8 bits deep and an uncompressed BMP,
  // as scanners write them (Tesseract's image library reads neither 16-bit
  // TIFF text nor BMP with an alpha channel); JPEG gets visible compression.
  if (extension == ".bmp") argv.insert(argv.end(), {"-compress", "None"});
  if (extension == ".jpg") argv.insert(argv.end(), {"-quality", "75"});
  argv.push_back(path);
  CommandResult result;
  std::string error;
  ASSERT_TRUE(RunCommand(argv, 60000, result, error)) << error;
  ASSERT_EQ(result.exitCode, 0) << "convert failed for " << path << ": " << result.errors;
}

std::vector<std::string> OcrProgramFixture::TempFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(tmp)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// UTF-8 to code points; a broken sequence gives U+FFFD.
std::u32string Decode(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= utf8.size())) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    out += ok ? cp : U'\uFFFD';
    i += ok ? extra + 1 : 1;
  }
  return out;
}

bool IsWordChar(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
         (c >= 0x0400 && c <= 0x04FF);
}

char32_t Lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0x0410 && c <= 0x042F) return c + 32;  // А..Я
  if (c >= 0x0400 && c <= 0x040F) return c + 80;  // Ѐ..Џ, Ё among them
  return c;
}

}  // namespace

std::vector<std::u32string> WordsOf(const std::string& utf8) {
  std::vector<std::u32string> words;
  std::u32string word;
  for (char32_t c : Decode(utf8)) {
    if (IsWordChar(c)) {
      word += Lower(c);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::size_t MatchedWords(const std::vector<std::u32string>& expected, const std::vector<std::u32string>& actual) {
  std::vector<std::size_t> previous(actual.size() + 1, 0);
  std::vector<std::size_t> current(actual.size() + 1, 0);
  for (const auto& word : expected) {
    for (std::size_t j = 1; j <= actual.size(); ++j) {
      current[j] = word == actual[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], current[j - 1]);
    }
    std::swap(previous, current);
  }
  return previous[actual.size()];
}

std::vector<std::string> NonEmptyLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace vornel::test
