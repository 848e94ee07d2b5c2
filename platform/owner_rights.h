// The player's file work done with the file rights of the folder's owner.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// While it lives, the calling thread reads, writes and makes files with the file rights
// of the owner of `folder` (of the nearest folder on its way that exists): that user's
// uid, primary group and groups, as that user's own start would. This only happens where
// the game runs as root and the folder belongs to another user (sudo keeping the player's
// HOME): without it, root would read files the player may not (a link to a root-only
// file) and leave files of its own in the player's folder that the player can never read
// or replace. The rights are the thread's own (its file-system user and group), so other
// threads go on as root meanwhile. One made while another lives on the same thread
// changes nothing. Where the rights cannot be taken, the thread stays root.
class FolderOwnerRights {
 public:
  explicit FolderOwnerRights(const std::string& folder);
  ~FolderOwnerRights();
  FolderOwnerRights(const FolderOwnerRights&) = delete;
  FolderOwnerRights& operator=(const FolderOwnerRights&) = delete;

 private:
  void GiveBack();

  bool taken_ = false;
  uid_t oldUser_ = 0;
  gid_t oldGroup_ = 0;
  std::vector<gid_t> oldGroups_;
};

// Whether the calling thread works on files as root now: false under FolderOwnerRights
// that took another user's rights, and for a game not run as root.
bool FilesAsRoot();

}  // namespace platform
