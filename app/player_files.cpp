#include "app/player_files.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "app/settings.h"
#include "platform/files.h"
#include "platform/owner_rights.h"

namespace {

// The player's files this game writes, in the order the start reads them.
constexpr const char* kPlayerFileNames[] = {"menu.inf", "career.inf"};

// The player's files that could not be set aside: the bytes there are the only copy
// left, so no save replaces them until the game starts again and tries once more.
std::mutex g_heldMutex;
std::vector<std::string> g_heldPaths;

void HoldFile(const std::string& path) {
  const std::lock_guard<std::mutex> lock(g_heldMutex);
  for (const std::string& p : g_heldPaths)
    if (p == path) return;
  g_heldPaths.push_back(path);
}

bool IsHeld(const std::string& path) {
  const std::lock_guard<std::mutex> lock(g_heldMutex);
  for (const std::string& p : g_heldPaths)
    if (p == path) return true;
  return false;
}

// The folder a player's file is in: every step on the file is taken with the rights of
// the folder's owner, so that a game run as root leaves the player's folder as the
// player's own start would (platform::FolderOwnerRights).
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

bool ReadPlayerFile(const char* name, const std::string& path, size_t maxBytes, std::string* bytes) {
  const platform::FolderOwnerRights rights(FolderOf(path));
  std::string why;
  const platform::FileRead read = platform::ReadWholeFile(path, maxBytes, bytes, &why);
  // A link to nothing that can be read now (a drive not mounted, a FIFO, a folder) is the
  // player's way to the file, and its text is in no other place: the save that follows
  // puts the shipped copy in its place, so it is kept first as a damaged file's link is.
  if ((read == platform::FileRead::kMissing || read == platform::FileRead::kNotAFile) &&
      platform::IsSymbolicLink(path)) {
    SetAsideDamaged(name, path, nullptr, "cannot be read through its link (" + why + ")",
                    "the shipped copy is used");
    return false;
  }
  switch (read) {
    case platform::FileRead::kRead: return true;
    case platform::FileRead::kMissing: return false;
    case platform::FileRead::kNotAFile:
      // Not ours to move: the save after this reports that it cannot write there.
      std::printf("%s: %s cannot be read: %s; the shipped copy is used\n", name, path.c_str(), why.c_str());
      std::fflush(stdout);
      return false;
    case platform::FileRead::kFailed: break;
  }
  SetAsideDamaged(name, path, nullptr, "cannot be read (" + why + ")", "the shipped copy is used");
  return false;
}

void SetAsideDamaged(const char* name, const std::string& path, const std::string* judged, const std::string& why,
                     const char* instead) {
  const platform::FolderOwnerRights rights(FolderOf(path));
  std::string keepWhy;
  platform::KeptCopy kept;
  if (platform::KeepDamagedFile(path, judged, &kept, &keepWhy)) {
    std::printf("%s: %s %s; %s as %s, %s\n", name, path.c_str(), why.c_str(), kept.earlier ? "already kept" : "kept",
                kept.path.c_str(), instead);
  } else {
    // It stays where it is, and no save may take its place: a folder that refused the
    // copy may take a save later (its mode changed, a disk remounted).
    HoldFile(path);
    std::printf("%s: %s %s; it could not be set aside (%s) and is not saved over while the game runs; %s\n",
                name, path.c_str(), why.c_str(), keepWhy.c_str(), instead);
  }
  std::fflush(stdout);
}

bool SavePlayerFile(const char* name, const void* data, size_t size) {
  const std::string path = UserFilePath(name, false);
  if (path.empty()) {
    std::printf("%s: cannot be saved: there is no home folder (HOME is not set)\n", name);
    std::fflush(stdout);
    return false;
  }
  if (IsHeld(path)) {
    std::printf("%s: not saved to %s: the file there could not be set aside and is kept as it is while the game runs\n",
                name, path.c_str());
    std::fflush(stdout);
    return false;
  }
  const std::string folder = FolderOf(path);
  const platform::FolderOwnerRights rights(folder);
  std::string why, link;
  const bool ok = platform::MakeDirectories(folder, &why) && platform::WriteFileAtomic(path, data, size, &why, &link);
  // The player may have put the file elsewhere on purpose: the link is gone now, and what
  // it led to no longer follows the game.
  if (!link.empty())
    std::printf("%s: %s was a link to %s; saved as a file in its place\n", name, path.c_str(), link.c_str());
  if (!ok) std::printf("%s: cannot be saved to %s: %s\n", name, path.c_str(), why.c_str());
  std::fflush(stdout);
  return ok;
}

std::string WrongSizeReason(size_t got, size_t want, const char* kind) {
  const std::string held = got > want ? "more than " + std::to_string(want) : std::to_string(got);
  return "holds " + held + " bytes, not the " + std::to_string(want) + " of " + kind;
}

void RemoveLeftoverSaves() {
  for (const char* name : kPlayerFileNames) {
    const std::string path = UserFilePath(name, false);
    if (path.empty()) continue;
    const platform::FolderOwnerRights rights(FolderOf(path));
    std::string why;
    if (!platform::RemoveLeftoverTemporaryFiles(path, &why)) {
      std::printf("%s: a leftover temporary save cannot be removed: %s\n", name, why.c_str());
      std::fflush(stdout);
    }
  }
}
