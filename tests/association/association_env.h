#pragma once
// A private desktop for one test: temporary HOME and XDG folders with a
// "system" default browser for text/html, no display and no desktop session,
// the real Vornel, FTYPE and ASSOC in a program folder of their own, and the
// current directory there (the association files are relative to it).
// Everything it changes in the process is put back when it goes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell.h"
#include "tests/support/test_support.h"

namespace vornel::test {

// Sets or removes environment variables and restores them on destruction.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void Set(const std::string& name, const std::string& value) {
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(const std::string& name) {
    Save(name);
    unsetenv(name.c_str());
  }

 private:
  void Save(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Writes an executable shell script.
inline void WriteScript(const std::string& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

class AssociationEnvironment {
 public:
  // programSubfolder names the program folder below the test's root.
  explicit AssociationEnvironment(const std::string& programSubfolder = "prog") {
    home = root / "home";
    system = root / "system";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(system + "/applications");
    std::filesystem::create_directories(root / "system-config");
    program = InstallPrograms(root / programSubfolder, {"Vornel", "FTYPE", "ASSOC"});

    // The system's own browser records what it was asked to open.
    browserRecord = root / "browser.txt";
    WriteScript(root / "browser", "printf '%s\\n' \"$1\" > " + *QuoteArgument(browserRecord) + "\n");
    WriteFile(system + "/applications/browser.desktop",
              "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + root / "browser" +
                  " %u\nMimeType=text/html;\n");
    WriteFile(system + "/applications/mimeapps.list", "[Default Applications]\ntext/html=browser.desktop\n");

    env.Set("HOME", home);
    env.Set("XDG_CONFIG_HOME", home + "/.config");
    env.Set("XDG_DATA_HOME", home + "/.local/share");
    env.Set("XDG_DATA_DIRS", system);
    env.Set("XDG_CONFIG_DIRS", root / "system-config");
    env.Set("PATH", program + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                             "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                             "LXQT_SESSION_CONFIG", "DBUS_SESSION_BUS_ADDRESS", "BROWSER", "MAILCAPS",
                             "XDG_MENU_PREFIX", "XDG_RUNTIME_DIR", "VORNEL_ANSI_CODEPAGE",
                             "VORNEL_OEM_CODEPAGE"})
      env.Unset(name);
    cwd.emplace(program);
  }

  // Opens a file through the system as the engine does, optionally with a
  // display set (xdg-open then takes the MIME defaults, not the mailcap).
  int XdgOpen(const std::string& path, bool display) {
    std::vector<std::string> extra;
    if (display) extra = {"DISPLAY=:97", "MAILCAPS=" + root / "no-mailcap"};
    return RunProgram({"xdg-open", path}, extra);
  }

  std::string QueryDefault() {
    std::string output;
    RunProgram({"xdg-mime", "query", "default", "text/html"}, {}, {}, &output);
    return output;
  }

  std::string Flag() const { return program + "Flag.txt"; }

  TempDir root;
  std::string home;
  std::string system;
  std::string program;
  std::string browserRecord;
  ScopedEnvironment env;
  std::optional<ScopedCurrentDirectory> cwd;
};

}  // namespace vornel::test
