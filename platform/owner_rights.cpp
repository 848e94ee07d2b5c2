#include "platform/owner_rights.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// How many FolderOwnerRights live on this thread: only the outermost takes or gives back
// the rights.
thread_local int t_rightsDepth = 0;

constexpr uid_t kAskOnly = static_cast<uid_t>(-1);  // setfsuid/setfsgid change nothing, say what is

// The status of the nearest folder on path's way that exists; false when not even the
// top of the path is one.
bool NearestFolder(std::string path, struct stat* st) {
  for (;;) {
    if (stat(path.c_str(), st) == 0 && S_ISDIR(st->st_mode)) return true;
    if (path == "/" || path == "." || path.empty()) return false;
    const size_t slash = path.rfind('/');
    path = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  }
}

// The primary group and the groups of user `uid`, as a login of theirs has them. A user
// without an entry in the user database has the folder's group alone.
void GroupsOf(uid_t uid, gid_t folderGroup, gid_t* primary, std::vector<gid_t>* groups) {
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> text(16384);
  if (getpwuid_r(uid, &entry, text.data(), text.size(), &found) != 0 || !found) {
    *primary = folderGroup;
    *groups = {folderGroup};
    return;
  }
  *primary = entry.pw_gid;
  int count = 32;
  groups->resize(static_cast<size_t>(count));
  while (getgrouplist(entry.pw_name, entry.pw_gid, groups->data(), &count) < 0)
    groups->resize(static_cast<size_t>(count));  // count now says how many there are
  groups->resize(static_cast<size_t>(count));
}

// The calling thread's groups alone: glibc's setgroups gives them to every thread of the
// process, and the other threads go on as root.
int SetThreadGroups(const std::vector<gid_t>& groups) {
  return static_cast<int>(syscall(SYS_setgroups, groups.size(), groups.data()));
}

}  // namespace

FolderOwnerRights::FolderOwnerRights(const std::string& folder) {
  if (t_rightsDepth++ > 0 || geteuid() != 0) return;
  struct stat st;
  if (!NearestFolder(folder, &st) || st.st_uid == 0) return;
  gid_t primary = 0;
  std::vector<gid_t> groups;
  GroupsOf(st.st_uid, st.st_gid, &primary, &groups);
  const int count = getgroups(0, nullptr);
  if (count < 0) return;
  oldGroups_.resize(static_cast<size_t>(count));
  if (getgroups(count, oldGroups_.data()) != count || SetThreadGroups(groups) != 0) return;
  oldGroup_ = static_cast<gid_t>(setfsgid(primary));
  oldUser_ = static_cast<uid_t>(setfsuid(st.st_uid));
  taken_ = true;
  // setfsuid and setfsgid say what was, not whether the change took.
  if (static_cast<uid_t>(setfsuid(kAskOnly)) != st.st_uid || static_cast<gid_t>(setfsgid(kAskOnly)) != primary)
    GiveBack();
}

FolderOwnerRights::~FolderOwnerRights() {
  --t_rightsDepth;
  if (taken_) GiveBack();
}

void FolderOwnerRights::GiveBack() {
  setfsuid(oldUser_);
  setfsgid(oldGroup_);
  SetThreadGroups(oldGroups_);
  taken_ = false;
}

bool FilesAsRoot() { return setfsuid(kAskOnly) == 0; }

}  // namespace platform
