// The user's folders and file writes that survive a crash.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The user's documents folder: XDG_DOCUMENTS_DIR from ~/.config/user-dirs.dirs, else
// $HOME/Documents; created when missing. Empty when there is no HOME at all.
std::string DocumentsFolder();

// mkdir -p; true when the folder exists afterwards. A folder made with root's file
// rights takes the owner and group of the folder it is made in, and that group's bits
// on top of its own (see FolderOwnerRights for the player's folders of another user's).
// On failure `why` (when given) says which part of the path is in the way and how.
bool MakeDirectories(const std::string& path, std::string* why = nullptr);

// Writes the bytes to a temporary file beside path (path.tmp-XXXXXXXX, eight hex
// digits) and renames it over path, so a crash mid-write leaves the old file whole; the
// folder is synced after the rename, so the new name outlasts a power loss too. The
// temporary file is created anew under a name of its own: nothing already in the
// folder is opened, followed or waited on. False on any failure, with the system's
// reason in `why` when given: the old file is then untouched, except when only the
// folder's sync failed, which leaves the new file in place but not sure to last. The
// file keeps what the file it replaces has, looked at through a symbolic link at path
// (the regular file it leads to): the owner and group where the game may give them (root
// any, another user its own uid and a group it belongs to), and the permission bits
// without setuid, setgid or sticky, with read and write for the owner always; under
// another group than the old file's, the group's bits go and others get no more than the
// old group had. A new file (nothing regular was there) is the game user's, 0644 less the
// umask, read and write for the owner always. The temporary file is its owner's alone
// until it has all that. A symbolic link at path is replaced by the file, and what it led
// to is not written; its text goes to `replacedLink` (when given; "" when no link was
// replaced).
bool WriteFileAtomic(const std::string& path, const void* data, size_t size, std::string* why = nullptr,
                     std::string* replacedLink = nullptr);

// Removes the temporary files that writes to path left when they were cut short
// between creating and renaming them (a kill, a power loss): plain files named
// path.tmp-XXXXXXXX, and only those no running write still holds. A link, FIFO or
// folder under such a name is left, and no link is followed. False with the first
// leftover that could not be removed and why; a missing folder has none.
bool RemoveLeftoverTemporaryFiles(const std::string& path, std::string* why);

// How reading a whole file went.
enum class FileRead { kRead, kMissing, kNotAFile, kFailed };

// Reads at most maxBytes + 1 bytes of the file at path (so a file longer than any
// valid one shows as longer), following links. The name is looked at first and only a
// regular file is opened, without waiting: a folder, a FIFO, a device or a socket there
// or behind a link is never opened. What was opened is judged again (still a regular
// file, the same one), so a FIFO swapped in at the last moment never holds the read.
// kMissing when nothing is there, kNotAFile for a folder, FIFO or device, kFailed for a
// file that cannot be read; the reason goes to `why` for each.
FileRead ReadWholeFile(const std::string& path, size_t maxBytes, std::string* bytes, std::string* why);

// Whether path names a symbolic link (the name itself, not followed).
bool IsSymbolicLink(const std::string& path);

// How a player's file that cannot be used was kept.
struct KeptCopy {
  std::string path;      // where its bytes stand beside it
  bool earlier = false;  // a copy kept before (by a start whose save then failed) holds them already
};

// Keeps a copy of a player's file that cannot be used beside it, as path.damaged (or
// path.damaged.N, N one past the highest number there; where no number of at most 18
// digits is left past it, the lowest free one), while the file stays at its name until a
// save replaces it: a kill, a full disk or a power loss between the two leaves the
// damaged file where it was, never nothing. A symbolic link's copy is a link with the
// same text: nothing it leads to is linked or copied (so a link to what cannot be read,
// a missing file, a FIFO, a folder, is kept too). A file's copy is a hard link where the
// file has no other name and the file system allows one; else its bytes, for a file of
// at most 1 MiB, written with the owner, group and bits a save over the file would keep
// (see WriteFileAtomic: no one may read the copy who could not read the file) and
// synced. The folder is synced after, and also when an earlier copy is found. An earlier
// copy is never replaced, and one that is the same file, holds the same bytes or is a
// link of the same text is the copy: no second is made. `judged` is what the caller read
// and found damaged (null when it could not be read): a file that no longer begins with
// those bytes changed since (another game saved over it), and counts as kept only where
// a copy of those bytes stands. False with the reason in `why` when no copy could be
// made.
bool KeepDamagedFile(const std::string& path, const std::string* judged, KeptCopy* kept, std::string* why);

// Tests only: called with "kept" once KeepDamagedFile's new copy is in place, with
// "written" once a temporary file (WriteFileAtomic's, or a copy's where no hard link can
// be made) is whole, before its rename, and with "synced" once a folder is synced after
// a rename or a copy, so that a test can end the process exactly between the steps or
// see that one was taken. Null (the default) calls nothing.
using FileStepHook = void (*)(const char* step);
void SetFileStepHook(FileStepHook hook);

}  // namespace platform
