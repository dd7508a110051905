#include "video/video_writer.h"

#ifndef MOVEPLATE_NO_VIDEO_PLUGIN
#include <dlfcn.h>
#endif
#include <unistd.h>

#include <climits>
#include <mutex>
#include <vector>

#include "io/output_file.h"
#include "video/video_plugin.h"

namespace mp {

namespace {

struct Plugin {
  const MoveplateVideoApi* api = nullptr;
  std::string where;  // the file
  Reason why;         // why it is not loaded
};

Reason Of(const MoveplateVideoWhy& why) {
  switch (why.code) {
    case kMoveplateVideoNoEncoder: return Reason(ReasonCode::NoVideoEncoder);
    case kMoveplateVideoOutOfMemory: return Reason(ReasonCode::OutOfMemory);
    case kMoveplateVideoCannotConvert: return Reason(ReasonCode::CannotConvertPictures);
    default: return Reason(ReasonCode::Text, {why.words});
  }
}

#ifdef MOVEPLATE_NO_VIDEO_PLUGIN
// Built without the plugin (no FFmpeg, or a static runner, which loads no
// code): `video` says so.
Plugin Find() {
  Plugin plugin;
  plugin.why = Reason(ReasonCode::VideoNotInstalled, {kMoveplateVideoPluginName});
  return plugin;
}
#else
std::string FolderOfProgram() {
  std::string self(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
  if (n <= 0) return {};
  self.resize(static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/'));
}

// The folder of the file this code was loaded from: the program, or the
// Python module that holds the core.
std::string FolderOfThisCode() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<const void*>(&FolderOfProgram), &info) == 0 || !info.dli_fname) return {};
  const std::string file = info.dli_fname;
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// Beside the program (or the module holding this code), where an installed
// program keeps its own libraries, and where this build put it. Never a path
// from the environment: what code the program loads is not for outside input
// to decide.
Plugin Find() {
  Plugin plugin;
  std::vector<std::string> places;
  for (const std::string& folder : {FolderOfProgram(), FolderOfThisCode()}) {
    if (folder.empty()) continue;
    places.push_back(folder + "/" + kMoveplateVideoPluginName);
    places.push_back(folder + "/../lib/moveplate/" + kMoveplateVideoPluginName);
  }
#ifdef MOVEPLATE_PLUGIN_DIR
  // The build folder, only for code run from inside it: an installed copy
  // never looks there.
  const std::string build = MOVEPLATE_PLUGIN_DIR;
  const auto inside = [&build](const std::string& folder) { return folder == build || folder.rfind(build + "/", 0) == 0; };
  if (inside(FolderOfProgram()) || inside(FolderOfThisCode())) places.push_back(build + "/" + kMoveplateVideoPluginName);
#endif
  Reason reasons;
  for (const std::string& place : places) {
    if (::access(place.c_str(), F_OK) != 0) continue;
    void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      reasons = Reason(ReasonCode::Text, {::dlerror()});
      continue;
    }
    using Entry = const MoveplateVideoApi* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "moveplate_video_api"));
    const MoveplateVideoApi* api = entry ? entry() : nullptr;
    if (!api || api->version != kMoveplateVideoApiVersion) {
      reasons = Reason(ReasonCode::VideoNotThisVersion, {place});
      ::dlclose(handle);
      continue;
    }
    plugin.api = api;  // kept loaded for the life of the program
    plugin.where = place;
    return plugin;
  }
  plugin.why = reasons.Empty() ? Reason(ReasonCode::VideoNotInstalled, {kMoveplateVideoPluginName})
                               : reasons.Within(ReasonCode::VideoCannotLoad);
  return plugin;
}
#endif

const Plugin& TheVideoPlugin() {
  static const Plugin plugin = Find();
  return plugin;
}

}  // namespace

struct VideoWriter::State {
  const MoveplateVideoApi* api = nullptr;
  MoveplateVideo* video = nullptr;
  OutputFile file;
  std::string path;
  std::int64_t frames = 0;

  ~State() {
    if (video) api->discard(video);
  }
};

bool LoadVideoPlugin(std::string& path, Reason& why) {
  const Plugin& plugin = TheVideoPlugin();
  path = plugin.where;
  why = plugin.why;
  return plugin.api != nullptr;
}

VideoWriter::VideoWriter() = default;

VideoWriter::~VideoWriter() {
  Reason why;
  if (IsOpen()) Close(why);
}

bool VideoWriter::IsOpen() const { return state_ != nullptr; }
const std::string& VideoWriter::Path() const {
  static const std::string none;
  return state_ ? state_->path : none;
}
std::int64_t VideoWriter::Frames() const { return state_ ? state_->frames : 0; }
std::string VideoWriter::Encoder() const { return state_ ? state_->api->encoder(state_->video) : std::string(); }

bool VideoWriter::Open(const std::string& path, int width, int height, int framesPerSecond, Reason& why) {
  if (IsOpen() && !Close(why)) return false;
  const Plugin& plugin = TheVideoPlugin();
  if (!plugin.api) {
    why = plugin.why;
    return false;
  }
  auto s = std::make_unique<State>();
  s->api = plugin.api;
  s->path = path;
  if (!s->file.Open(path, why)) return false;
  MoveplateVideoWhy reason{};
  s->video = s->api->open(s->file.WritingPath().c_str(), width, height, framesPerSecond, &reason);
  if (!s->video) {
    why = Of(reason);
    return false;  // the output is abandoned with the state
  }
  state_ = std::move(s);
  return true;
}

bool VideoWriter::Add(const std::uint32_t* pixels, Reason& why) {
  MoveplateVideoWhy reason{};
  if (state_->api->add(state_->video, pixels, &reason)) {
    ++state_->frames;
    return true;
  }
  why = Of(reason);
  state_.reset();
  return false;
}

bool VideoWriter::Close(Reason& why) {
  if (!state_) return true;
  std::unique_ptr<State> s = std::move(state_);
  MoveplateVideoWhy reason{};
  MoveplateVideo* video = s->video;
  s->video = nullptr;
  if (!s->api->close(video, &reason)) {
    why = Of(reason);
    return false;
  }
  return s->file.Commit(why);
}

}  // namespace mp
