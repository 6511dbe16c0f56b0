// The headless runner: the hot-folder pipeline without a window, for servers
// and scripts. It reads the same "ops.txt" as the window and prints the log
// as it is written.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "pipeline/headless_front_end.h"
#include "pipeline/hot_folder.h"
#include "platform/program_start.h"
#include "platform/working_folder.h"
#include "pipeline/front_end_settings.h"

namespace {

// The working folder's words are the system's.
std::string Usage() {
  return "Usage: vornel-watch [--once] [--verbose]\n"
         "       vornel-watch --help\n"
         "\n"
         "Recognises the images of the hot folder into text files without a window,\n"
         "with the settings the window keeps in \"ops.txt\" in the working folder: the\n"
         "folder of this executable when you may write to it and it is not an\n"
         "installed copy, else " + vornel::UserWorkingFolderWords() + ".\n"
         "It changes into the working folder first, so that it meets the \"Flag.txt\"\n"
         "that the relay writes there; a relative hot folder is therefore taken\n"
         "relative to the working folder, as in the window.\n"
         "\n"
         "  --once     one pass over the hot folder, then exit\n"
         "  (default)  pass after pass until SIGINT or SIGTERM (on Windows Ctrl-C,\n"
         "             Ctrl-Break or closing the console), which end the run: the\n"
         "             engines still at work are ended and their images kept, with\n"
         "             a line each (a second signal ends the program at once; the\n"
         "             next start ends what it left). A missing hot folder is\n"
         "             polled too.\n"
         "  --verbose  also write the status line to standard error\n"
         "  --help     this text\n"
         "\n"
         "Log lines go to standard output as they happen: on Linux in the locale's\n"
         "character set; on Windows a console shows them as they are and a file or\n"
         "pipe gets them in UTF-8. The engine's own output is not shown. Exit\n"
         "status: 0 after a finished run or a stop, 1 when an error ended the run\n"
         "(the message goes to standard error), 2 for a bad command line.\n";
}

volatile std::sig_atomic_t stopSignal = 0;

void OnStopRequest() { stopSignal = 1; }

// Prints the log as it is written instead of keeping it, so that a long
// unattended run does not grow.
class ConsoleFrontEnd : public vornel::HeadlessFrontEnd {
 public:
  explicit ConsoleFrontEnd(bool verbose) : verbose_(verbose) {}

  void AddLog(const std::string& line) override {
    vornel::WriteText(stdout, line + "\n");
  }
  void SetStatus(const std::string& text) override {
    HeadlessFrontEnd::SetStatus(text);
    if (!verbose_) return;
    vornel::WriteText(stderr, text + "\n");
  }
  void ShowPage(const std::string&) override {}
  // Nobody can close a box here: the message goes to standard error and the
  // run goes on, as it does after the box is closed.
  void ShowMessage(const std::string& text) override {
    vornel::WriteText(stderr, "vornel-watch: " + text + "\n");
  }

 private:
  bool verbose_;
};

// Looked at between two turns of the run.
void SeeStopSignal(vornel::FrontEnd& frontEnd) {
  if (!stopSignal) return;
  // The program ends with the run: its engines end with it.
  frontEnd.CurrentRun().endEnginesAtStop = true;
  vornel::RequestStop(frontEnd);
}

}  // namespace

int main(int argc, char** argv) {
  bool once = false;
  bool verbose = false;
  for (const std::string& argument : vornel::ProgramArguments(argc, argv)) {
    if (argument == "--help" || argument == "-h") {
      vornel::WriteText(stdout, Usage());
      return 0;
    }
    if (argument == "--once") {
      once = true;
    } else if (argument == "--verbose") {
      verbose = true;
    } else {
      vornel::WriteText(stderr, "vornel-watch: unknown argument \"" + argument + "\"\n\n" + Usage());
      return 2;
    }
  }

  std::string error;
  if (!vornel::EnterWorkingFolder(error)) {
    vornel::WriteText(stderr, "vornel-watch: " + error + "\n");
    return 1;
  }

  vornel::InstallStopRequestHandler(OnStopRequest);

  ConsoleFrontEnd frontEnd(verbose);
  try {
    vornel::SettingsStore store;
    vornel::LoadSettingsInto(frontEnd, store, vornel::WorkingFolder());
    vornel::HiddenEngineRunner engine;
    const vornel::Workspace workspace = vornel::ProgramWorkspace();
    vornel::HotFolderRun run(frontEnd, workspace, engine, once ? vornel::RunMode::Once : vornel::RunMode::Loop);
    vornel::DriveToEnd(run, [&frontEnd] { SeeStopSignal(frontEnd); });
  } catch (const std::exception& failure) {
    vornel::WriteText(stderr, std::string("vornel-watch: ") + failure.what() + "\n");
    return 1;
  }
  return 0;
}
