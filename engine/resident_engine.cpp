#include "engine/resident_engine.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/scan/image_recognition.h"
#include "engine/scan/recogniser.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/locked_file.h"
#include "platform/process.h"
#include "platform/resident_service.h"

namespace vornel {
namespace {

constexpr const char* kRunFolderVariable = "VORNEL_RUN_FOLDER";
constexpr const char* kSlotVariable = "VORNEL_ENGINE_SLOT";
constexpr const char* kRunnerVariable = "VORNEL_RUNNER_PID";

// How often the resident engine looks whether its run is still there.
constexpr unsigned kWatchMs = 100;
// A resident engine without work for this long ends; the next image of its
// slot starts it again.
constexpr unsigned kIdleEndMs = 120000;
// How long a client waits for another client's start of the resident
// engine, and for the resident engine it started to listen.
constexpr unsigned kStartLockMs = 60000;
constexpr unsigned kListenWaitMs = 20000;

// Fields of a message, apart by zero bytes (no path, language list or word
// table holds one).
constexpr char kFieldSeparator = '\0';
constexpr std::string_view kRecognise = "recognise";
constexpr std::string_view kRecognised = "ok";
constexpr std::string_view kFailed = "error";

std::vector<std::string> Fields(const std::string& message) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = message.find(kFieldSeparator, start);
    fields.push_back(message.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

std::string Joined(const std::vector<std::string>& fields) {
  std::string message;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) message += kFieldSeparator;
    message += fields[i];
  }
  return message;
}

std::string Variable(const char* name) { return EnvironmentVariable(name).value_or(std::string()); }

bool IsSlotNumber(const std::string& slot) {
  return !slot.empty() && slot.size() <= 6 && slot.find_first_not_of("0123456789") == std::string::npos;
}

// The slot's number as the runner gave it, 1 when not given.
std::string SlotOfThisProcess() {
  const std::string slot = Variable(kSlotVariable);
  return IsSlotNumber(slot) ? slot : "1";
}

struct SlotFiles {
  std::string socket;
  std::string startLock;  // held by a client while it starts the resident engine
  std::string lifeLock;   // held by the resident engine while it runs
  std::string pid;        // the resident engine's process id, for those who end it
};

SlotFiles FilesOfSlot(const std::string& runFolder, const std::string& slot) {
  std::string folder = runFolder;
  if (folder.back() != kPathSeparator) folder += kPathSeparator;
  const std::string base = folder + "ocr-slot-" + slot;
  return {base + ".sock", base + ".start", base + ".lock", base + ".pid"};
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path.front() == kPathSeparator) return path;
  return CurrentDirectory() + kPathSeparator + path;
}

// Connects to the slot's resident engine; starts it first when none answers,
// one client at a time.
bool ConnectOrStart(const std::string& program, const std::string& runFolder, const std::string& slot,
                    ServiceConnection& connection) {
  const SlotFiles files = FilesOfSlot(runFolder, slot);
  if (connection.Connect(files.socket)) return true;
  ExclusiveFileLock starting;
  if (!starting.Take(files.startLock, kStartLockMs)) return false;
  // Another client may have started it while this one waited.
  if (connection.Connect(files.socket)) return true;
  DetachedProgram server;
  std::string error;
  if (!server.Start({program, kResidentEngineOption, slot}, runFolder, error)) return false;
  const std::uint32_t start = TickCount();
  while (TickCount() - start < kListenWaitMs) {
    if (connection.Connect(files.socket)) return true;
    if (!server.Running()) return false;
    SleepMs(10);
  }
  return false;
}

// The connection of the image being recognised, for the watch.
class CurrentClient {
 public:
  void Set(const ServiceConnection* client) {
    const std::lock_guard<std::mutex> lock(mutex_);
    client_ = client;
  }
  bool Gone() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return client_ && client_->OtherSideGone();
  }

 private:
  mutable std::mutex mutex_;
  const ServiceConnection* client_ = nullptr;
};

// Ends this process when its run is over: the run folder gone, or the
// runner gone (its id taken by another process shows as another start time).
// Also when the engine command it works for is gone (the runner killed it at
// its limit): the image may be one that never ends, and the slot's next
// image must not wait behind it; the next command starts a new resident
// engine. A thread of its own looks, so that it ends also in the middle of
// a page.
void EndWithTheRun(const std::string& runFolder, const SlotFiles& files, const CurrentClient& client) {
  int runnerPid = 0;
  std::uint64_t runnerStart = 0;
  const std::string runner = Variable(kRunnerVariable);
  if (!runner.empty() && runner.size() < 10 && runner.find_first_not_of("0123456789") == std::string::npos) {
    runnerPid = std::atoi(runner.c_str());
    runnerStart = ProcessStartTime(runnerPid);
  }
  std::thread([runFolder, files, runnerPid, runnerStart, &client] {
    for (;;) {
      SleepMs(kWatchMs);
      if (!DirectoryExists(runFolder)) std::_Exit(0);
      if ((runnerPid > 0 && (runnerStart == 0 || ProcessStartTime(runnerPid) != runnerStart)) || client.Gone()) {
        DeleteFileOnce(files.socket);
        DeleteFileOnce(files.pid);
        std::_Exit(0);
      }
    }
  }).detach();
}

// One request: the word tables of the image, or the reason it failed.
std::string Answer(Recogniser& recogniser, std::string& loadedLanguages, const std::string& request) {
  const std::vector<std::string> fields = Fields(request);
  if (fields.size() != 3 || fields[0] != kRecognise) return Joined({std::string(kFailed), "unknown request"});
  const std::string& languages = fields[1];
  const std::string& image = fields[2];
  std::string error;
  if (languages != loadedLanguages) {
    loadedLanguages.clear();
    if (!recogniser.Load(languages, error)) return Joined({std::string(kFailed), error});
    loadedLanguages = languages;
  }
  ImageFormat format = ImageFormat::Unknown;
  std::vector<std::string> tables;
  if (!RecogniseImage(recogniser, image, format, tables, error)) return Joined({std::string(kFailed), error});
  std::vector<std::string> answer = {std::string(kRecognised), std::to_string(static_cast<int>(format))};
  answer.insert(answer.end(), tables.begin(), tables.end());
  return Joined(answer);
}

}  // namespace

bool RecogniseThroughResidentEngine(const std::string& program, const std::string& languages,
                                    const std::string& image, ImageFormat& format,
                                    std::vector<std::string>& pageTables) {
  pageTables.clear();
  const std::string runFolder = Variable(kRunFolderVariable);
  if (runFolder.empty() || !ResidentServicesAvailable()) return false;
  // Under another account the run's folder is not this account's to use.
  if (!DirectoryExists(runFolder) || !FolderWritable(runFolder)) return false;
  ServiceConnection connection;
  if (!ConnectOrStart(program, runFolder, SlotOfThisProcess(), connection)) return false;
  std::string answer;
  if (!connection.Send(Joined({std::string(kRecognise), languages, AbsolutePath(image)})) ||
      !connection.Receive(answer)) {
    return false;
  }
  const std::vector<std::string> fields = Fields(answer);
  if (fields.size() < 2 || fields[0] != kRecognised) return false;
  format = static_cast<ImageFormat>(std::atoi(fields[1].c_str()));
  pageTables.assign(fields.begin() + 2, fields.end());
  return true;
}

int ServeAsResidentEngine(const std::string& slot) {
  const std::string runFolder = Variable(kRunFolderVariable);
  if (runFolder.empty() || !DirectoryExists(runFolder) || !IsSlotNumber(slot)) return 1;
  const SlotFiles files = FilesOfSlot(runFolder, slot);
  // One resident engine a slot: a second one started by mistake leaves.
  ExclusiveFileLock alone;
  if (!alone.Take(files.lifeLock, 0)) return 0;
  ServiceListener listener;
  std::string error;
  if (!listener.Listen(files.socket, error)) return 1;
  WriteWholeFile(files.pid, std::to_string(CurrentProcessId()) + "\n");
  // Lives as long as the process: the watch's thread looks at it.
  static CurrentClient current;
  EndWithTheRun(runFolder, files, current);
  Recogniser recogniser;
  std::string loadedLanguages;
  std::uint32_t lastWork = TickCount();
  for (;;) {
    ServiceConnection client;
    if (!listener.Accept(client, kWatchMs)) {
      if (TickCount() - lastWork < kIdleEndMs) continue;
      // Idle: a client that connects from now on finds no one and
      // recognises its image itself.
      DeleteFileOnce(files.socket);
      DeleteFileOnce(files.pid);
      return 0;
    }
    std::string request;
    if (client.Receive(request)) {
      current.Set(&client);
      const std::string answer = Answer(recogniser, loadedLanguages, request);
      current.Set(nullptr);
      client.Send(answer);
    }
    lastWork = TickCount();
  }
}

}  // namespace vornel
