#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/owner_rights.h"

namespace platform {

namespace {

bool Fail(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return false;
}

constexpr char kTemporaryMark[] = ".tmp-";
constexpr size_t kTemporaryDigits = 8;

// Whether entry is a name CreateFileBeside gives for fileName: fileName + ".tmp-" and
// eight lower-case hex digits, nothing more.
bool IsTemporaryNameOf(const char* entry, const std::string& fileName) {
  const size_t markLength = sizeof kTemporaryMark - 1;
  if (std::strncmp(entry, fileName.c_str(), fileName.size()) != 0) return false;
  const char* rest = entry + fileName.size();
  if (std::strncmp(rest, kTemporaryMark, markLength) != 0) return false;
  const char* digits = rest + markLength;
  if (std::strlen(digits) != kTemporaryDigits) return false;
  for (const char* d = digits; *d; ++d)
    if (!((*d >= '0' && *d <= '9') || (*d >= 'a' && *d <= 'f'))) return false;
  return true;
}

// A new file of its own beside path, under a name no earlier write used: whatever
// stands under a fixed name there (a FIFO the open would wait on for ever, a link that
// would lead the bytes into another file) is never opened. Created exclusively, so a
// name that is taken, even by a dangling link, is passed over for the next one. The
// file is locked while it is open, which tells RemoveLeftoverTemporaryFiles in another
// running game that the write is alive. `mode` as for open, less the umask.
int CreateFileBeside(const std::string& path, mode_t mode, std::string* name) {
  static std::atomic<uint32_t> serial{0};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint32_t seed = static_cast<uint32_t>(now.tv_nsec) ^ (static_cast<uint32_t>(getpid()) << 16);
  for (int attempt = 0; attempt < 64; ++attempt) {
    const uint32_t n = seed + 0x9E3779B9u * serial.fetch_add(1);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%s%08x", kTemporaryMark, n);
    *name = path + suffix;
    const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return fd;
    // A sweep may have taken the new file before it was locked; it holds its own lock
    // only while it unlinks. A folder whose file system keeps no locks still takes the
    // write.
    struct stat st;
    if (flock(fd, LOCK_EX) == 0 && fstat(fd, &st) == 0 && st.st_nlink == 0) {
      close(fd);
      continue;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

// rename that never replaces what stands at `to`: -1 with EEXIST when a name is there.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system that cannot rename without replacing: look first. Only a file that
  // another process names there in between could be replaced.
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from.c_str(), to.c_str());
}

// The folder part of path: "." for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The name part of path, without its folder.
std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::atomic<FileStepHook> g_stepHook{nullptr};

void StepDone(const char* step) {
  if (const FileStepHook hook = g_stepHook.load()) hook(step);
}

// Makes a rename in the folder of path last through a power loss: the new name is in
// the folder's own blocks, which fsync on the file does not write. A file system that
// cannot sync a folder (EINVAL) keeps its names its own way.
bool SyncFolderOf(const std::string& path, std::string* why) {
  const std::string folder = FolderOf(path);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(why, "the folder " + folder + " could not be opened to sync it: " + std::strerror(errno));
  const bool ok = fsync(fd) == 0 || errno == EINVAL;
  const int err = errno;
  close(fd);
  if (!ok) return Fail(why, "the folder " + folder + " could not be synced: " + std::strerror(err));
  StepDone("synced");
  return true;
}

// A folder that root has just made in a folder of root's (a player's folder of another
// user's is made with that user's rights: see FolderOwnerRights) takes that folder's
// group, and its group's bits on top of its own: in a HOME the player may write only
// through its group (root:players 0775), a folder of root's own group and 0755 would
// take no save of the player's again. Never through a link: one put in the new folder's
// place meanwhile is left as it is.
void GiveFolderLikeParent(const std::string& folder) {
  struct stat parent, made;
  if (stat(FolderOf(folder).c_str(), &parent) != 0) return;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (fchown(fd, parent.st_uid, parent.st_gid) == 0 && fstat(fd, &made) == 0)
    (void)!fchmod(fd, (made.st_mode & 07777) | (parent.st_mode & 0070));
  close(fd);
}

// The text of the symbolic link at path; false when path is no link (errno EINVAL),
// is not there, or cannot be read.
bool ReadLinkText(const std::string& path, std::string* text) {
  for (size_t room = 256; room <= 65536; room *= 4) {
    text->resize(room);
    const ssize_t n = readlink(path.c_str(), &(*text)[0], room);
    if (n < 0) return false;
    if (static_cast<size_t>(n) < room) {
      text->resize(static_cast<size_t>(n));
      return true;
    }
  }
  errno = ENAMETOOLONG;
  return false;
}

// Writes all of data to fd; "" when it went, else why not.
std::string WriteBytes(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? std::strerror(errno) : "nothing more could be written";
    p += n;
    size -= static_cast<size_t>(n);
  }
  return "";
}

// Reads the open file to its end, or to `most` bytes; "" when it went, else why not.
std::string ReadUpTo(int fd, size_t most, std::string* bytes) {
  char buf[4096];
  while (bytes->size() < most) {
    const ssize_t n = read(fd, buf, std::min(sizeof buf, most - bytes->size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::strerror(errno);
    if (n == 0) break;
    bytes->append(buf, static_cast<size_t>(n));
  }
  return "";
}

// Why what a read found is no file to read.
const char* NotAFileReason(const struct stat& st) {
  return S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
}

// How many times a name that led to another regular file by the open than at the look (a
// save renaming its file over it meanwhile) is looked at again.
constexpr int kOpenTries = 4;

// Opens the regular file `name` (in the folder open as dirFd, or AT_FDCWD) to read it,
// without waiting and without taking it as a terminal; `flags` may add O_NOFOLLOW. The
// name is looked at first, and only a regular file is opened: an open alone can act (a
// FIFO's writer gets in, a serial line's modem lines change, some devices start work).
// What was opened is judged again, since the look may be old by then: a FIFO swapped in
// meanwhile is opened without being waited on and reported as no file. The descriptor,
// with the status of what it opened in *st; else -1, and *found says why: kMissing
// (nothing there, or a file where a folder on the way should be), kNotAFile (*st then
// says what is there: a folder, a FIFO, a device, a socket, or a link under O_NOFOLLOW)
// or kFailed, each with the reason in *why.
int OpenRegularFileAt(int dirFd, const char* name, int flags, struct stat* st, FileRead* found,
                      std::string* why) {
  const int lookFlags = (flags & O_NOFOLLOW) ? AT_SYMLINK_NOFOLLOW : 0;
  for (int tries = 0; tries < kOpenTries; ++tries) {
    struct stat looked;
    int fd = -1;
    if (fstatat(dirFd, name, &looked, lookFlags) != 0 ||
        (S_ISREG(looked.st_mode) &&
         (fd = openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags)) < 0)) {
      const int err = errno;
      *why = std::strerror(err);
      *found = err == ENOENT || err == ENOTDIR ? FileRead::kMissing : FileRead::kFailed;
      return -1;
    }
    if (fd < 0) {
      *st = looked;
      *why = S_ISLNK(looked.st_mode) ? "it is a symbolic link" : NotAFileReason(looked);
      *found = FileRead::kNotAFile;
      return -1;
    }
    if (fstat(fd, st) != 0) {
      *why = std::strerror(errno);
      *found = FileRead::kFailed;
      close(fd);
      return -1;
    }
    if (S_ISREG(st->st_mode) && st->st_dev == looked.st_dev && st->st_ino == looked.st_ino) {
      *found = FileRead::kRead;
      return fd;
    }
    close(fd);
    if (!S_ISREG(st->st_mode)) {
      *why = NotAFileReason(*st);
      *found = FileRead::kNotAFile;
      return -1;
    }
  }
  *why = "it was replaced again and again while it was being opened";
  *found = FileRead::kFailed;
  return -1;
}

// Gives the new file open as fd the owner, group and permission bits of the file `like`
// describes, where the game may: root gives any owner and group, another user keeps its
// own uid and gives a group it belongs to. Whatever could not be given is judged by what
// the file has after the attempt, not by the call's result (a file system that keeps no
// owners may say either). The bits keep no setuid, setgid or sticky bit, and always let
// the owner read and write: a file its owner cannot read is set aside at every start.
// Under another group than `like`'s, no one may read the file who could not read the
// other: the new group's members get nothing, and others (the old group's members among
// them now) no more than the old group had. "" when it went, else why not.
std::string TakeOwnerAndBits(int fd, const struct stat& like) {
  if (fchown(fd, like.st_uid, like.st_gid) != 0) (void)!fchown(fd, static_cast<uid_t>(-1), like.st_gid);
  struct stat now;
  if (fstat(fd, &now) != 0) return std::strerror(errno);
  mode_t bits = (like.st_mode & 0777) | 0600;
  if (now.st_gid != like.st_gid) bits = (bits & 0700) | (like.st_mode & (like.st_mode >> 3) & 07);
  if (fchmod(fd, bits) != 0) return std::strerror(errno);
  return "";
}

// A new temporary file beside path (CreateFileBeside, with `mode`) holding what `fill`
// writes into it, synced and closed, so that it is whole before the caller names it; its
// lock lives on in *lockFd until the caller has. On failure the file is gone and
// `reason` says why.
template <typename Fill>
bool WriteTemporaryBeside(const std::string& path, mode_t mode, Fill fill, std::string* tmp, int* lockFd,
                          std::string* reason) {
  const int fd = CreateFileBeside(path, mode, tmp);
  if (fd < 0) return Fail(reason, std::strerror(errno));
  *reason = fill(fd);
  // A full disk may only show at the flush or the close, so the close is checked too,
  // with the lock held through a second descriptor.
  if (fsync(fd) != 0 && reason->empty()) *reason = std::strerror(errno);
  *lockFd = dup(fd);
  if (close(fd) != 0 && reason->empty()) *reason = std::strerror(errno);
  if (reason->empty()) StepDone("written");
  if (reason->empty()) return true;
  unlink(tmp->c_str());
  if (*lockFd >= 0) close(*lockFd);
  *lockFd = -1;
  return false;
}

constexpr char kDamagedMark[] = ".damaged";

// The most digits of a copy's number that the scan reads (short of overflowing), and so
// the highest number a copy is given: one named past it would never be found again, and
// every start would keep one more.
constexpr size_t kDamagedDigits = 18;
constexpr unsigned long kMostDamagedNumber = 999999999999999999ul;

// The most bytes written out as a copy where no hard link can be made. A player's file
// is a few hundred bytes, a career 1080: a larger one is not the game's, and copying a
// file of any size (a sparse one, a device's image) could fill the disk.
constexpr off_t kMostCopiedBytes = 1 << 20;

std::string DamagedName(const std::string& path, unsigned long n) {
  return path + kDamagedMark + (n == 1 ? "" : "." + std::to_string(n));
}

// The number of a damaged copy's name that DamagedName gives for fileName (1 for the
// bare .damaged), else 0.
unsigned long DamagedNumberOf(const char* entry, const std::string& fileName) {
  const size_t markLength = sizeof kDamagedMark - 1;
  if (std::strncmp(entry, fileName.c_str(), fileName.size()) != 0) return 0;
  const char* rest = entry + fileName.size();
  if (std::strncmp(rest, kDamagedMark, markLength) != 0) return 0;
  rest += markLength;
  if (*rest == '\0') return 1;
  // ".N" with N from 2, written as DamagedName writes it, and short of overflowing.
  if (rest[0] != '.' || rest[1] < '1' || rest[1] > '9' || std::strlen(rest + 1) > kDamagedDigits) return 0;
  unsigned long n = 0;
  for (const char* d = rest + 1; *d; ++d) {
    if (*d < '0' || *d > '9') return 0;
    n = 10 * n + static_cast<unsigned long>(*d - '0');
  }
  return n >= 2 ? n : 0;
}

// Whether the open file begins with `bytes`.
bool BeginsWith(int fd, const std::string& bytes) {
  char buf[4096];
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = pread(fd, buf, std::min(sizeof buf, bytes.size() - at), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || std::memcmp(buf, bytes.data() + at, static_cast<size_t>(n)) != 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// Whether two open files of the same size hold the same bytes.
bool SameBytes(int a, int b, off_t size) {
  char bufA[4096], bufB[4096];
  for (off_t at = 0; at < size;) {
    const size_t want = static_cast<size_t>(std::min<off_t>(sizeof bufA, size - at));
    if (pread(a, bufA, want, at) != static_cast<ssize_t>(want) ||
        pread(b, bufB, want, at) != static_cast<ssize_t>(want) || std::memcmp(bufA, bufB, want) != 0)
      return false;
    at += static_cast<off_t>(want);
  }
  return true;
}

// Looks through the damaged copies kept beside path: the highest number taken goes to
// *taken, and the first of them that `holds` (called with the folder open, the copy's
// name and its own status, links not followed) to *earlier.
template <typename Holds>
bool FindDamagedCopies(const std::string& path, Holds holds, unsigned long* taken, std::string* earlier,
                       std::string* why) {
  const std::string folder = FolderOf(path);
  const std::string fileName = FileNameOf(path);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return Fail(why, folder + ": " + std::strerror(errno));
  const int dirFd = dirfd(dir);
  while (const dirent* e = readdir(dir)) {
    const unsigned long n = DamagedNumberOf(e->d_name, fileName);
    if (n == 0) continue;
    if (n > *taken) *taken = n;
    struct stat copy;
    if (!earlier->empty() || fstatat(dirFd, e->d_name, &copy, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (holds(dirFd, e->d_name, copy)) *earlier = DamagedName(path, n);
  }
  closedir(dir);
  return true;
}

// Names a new damaged copy of path by `make` (a link, a symbolic link or a rename, each
// of which fails with EEXIST rather than replace a name): numbered past `taken`, the
// highest number there, so that the newest copy has the highest; where the scan reads
// no number past it (a copy planted at the last), the lowest free one. -1 with errno
// when `make` fails otherwise.
template <typename Make>
int NameDamagedCopy(const std::string& path, unsigned long taken, Make make, std::string* aside) {
  unsigned long n = taken;
  for (unsigned long tried = 0; tried < kMostDamagedNumber; ++tried) {
    n = n >= kMostDamagedNumber ? 1 : n + 1;
    *aside = DamagedName(path, n);
    if (make(*aside) == 0) return 0;
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// A hard link named `to` of the file open as fd (or, when it could not be opened, of
// the file at path). Through /proc the link is of the very file opened; without /proc,
// of the name once it is seen to still lead there.
int LinkOpenFile(int fd, const std::string& path, const std::string& to) {
  if (fd < 0) return link(path.c_str(), to.c_str());
  char opened[32];
  std::snprintf(opened, sizeof opened, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, opened, AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return -1;
  struct stat a, b;
  if (fstat(fd, &a) != 0 || lstat(path.c_str(), &b) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino) {
    errno = EXDEV;  // the name leads elsewhere now: only a copy of the bytes can keep them
    return -1;
  }
  return link(path.c_str(), to.c_str());
}

// The bytes of the regular file open as fd (of status st) written beside path with the
// file's own owner, group and permission bits (TakeOwnerAndBits), and named as a damaged
// copy past `taken`. Nothing past kMostCopiedBytes is copied, not even of a file that
// grows while it is read.
bool CopyOpenFile(int fd, const struct stat& st, const std::string& path, unsigned long taken, std::string* aside,
                  std::string* reason) {
  std::string tmp;
  int lockFd = -1;
  auto fill = [fd, &st](int out) {
    // Created for its owner alone, then given the file's owner and bits: no more users may
    // read the copy than the file, at any moment.
    const std::string failed = TakeOwnerAndBits(out, st);
    if (!failed.empty()) return failed;
    char buf[4096];
    for (off_t at = 0;;) {
      const ssize_t n = pread(fd, buf, sizeof buf, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::string(std::strerror(errno));
      if (n == 0) return std::string();
      if (at + n > kMostCopiedBytes)
        return "it grew past the " + std::to_string(kMostCopiedBytes) + " bytes a copy is made of";
      const std::string failed = WriteBytes(out, buf, static_cast<size_t>(n));
      if (!failed.empty()) return failed;
      at += n;
    }
  };
  if (!WriteTemporaryBeside(path, 0600, fill, &tmp, &lockFd, reason)) return false;
  auto rename = [&tmp](const std::string& to) { return RenameWithoutReplacing(tmp, to); };
  const bool named = NameDamagedCopy(path, taken, rename, aside) == 0;
  if (!named) {
    *reason = std::strerror(errno);
    unlink(tmp.c_str());
  }
  close(lockFd);
  return named;
}

// A copy just named, or one found kept by an earlier start, is made to last before the
// save that follows may replace the file: that start may have been killed before its
// folder was synced.
bool CopyKept(const std::string& path, const std::string& aside, bool earlier, KeptCopy* kept, std::string* why) {
  if (!SyncFolderOf(path, why)) return false;
  *kept = {aside, earlier};
  if (!earlier) StepDone("kept");
  return true;
}

// Keeps the symbolic link at path, of text `target`, as a new link of the same text
// beside it; one kept before with that text is the copy. What the link leads to is not
// the player's folder's to name or copy: a hard link would pin an outside file in the
// folder (for whatever is later done to the folder), a copy would give its bytes to
// whoever may read the folder.
bool KeepLink(const std::string& path, const std::string& target, KeptCopy* kept, std::string* why) {
  auto holds = [&target](int dirFd, const char* name, const struct stat& copy) {
    if (!S_ISLNK(copy.st_mode)) return false;
    std::string text(target.size() + 1, '\0');
    return readlinkat(dirFd, name, &text[0], text.size()) == static_cast<ssize_t>(target.size()) &&
           text.compare(0, target.size(), target) == 0;
  };
  unsigned long taken = 0;
  std::string earlier;
  if (!FindDamagedCopies(path, holds, &taken, &earlier, why)) return false;
  if (!earlier.empty()) return CopyKept(path, earlier, true, kept, why);
  std::string aside;
  auto link = [&target](const std::string& to) { return symlink(target.c_str(), to.c_str()); };
  if (NameDamagedCopy(path, taken, link, &aside) != 0) return Fail(why, std::strerror(errno));
  return CopyKept(path, aside, false, kept, why);
}

// More than any user-dirs.dirs holds: a longer file is read only this far.
constexpr size_t kMostUserDirsBytes = 64 * 1024;

// Reads XDG_DOCUMENTS_DIR="$HOME/Docs" style lines; "" when absent. Read with the rights
// of the folder's owner, as the player's documents folder is made (see DocumentsFolder).
std::string XdgDocumentsDir(const std::string& home) {
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  const std::string file = (cfg && *cfg ? std::string(cfg) : home + "/.config") + "/user-dirs.dirs";
  std::string text;
  {
    const FolderOwnerRights rights(FolderOf(file));
    if (ReadWholeFile(file, kMostUserDirsBytes, &text, nullptr) != FileRead::kRead) return "";
  }
  std::string result;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const char* key = "XDG_DOCUMENTS_DIR=";
    if (line.compare(0, std::strlen(key), key) != 0) continue;
    std::string v = line.substr(std::strlen(key));
    if (!v.empty() && v.back() == '\r') v.pop_back();
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.compare(0, 5, "$HOME") == 0) v = home + v.substr(5);
    // A relative or empty entry is not a usable folder.
    if (!v.empty() && v[0] == '/') result = v;
  }
  return result;
}

}  // namespace

std::string DocumentsFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return "";
  std::string dir = XdgDocumentsDir(home);
  if (dir.empty()) dir = std::string(home) + "/Documents";
  const FolderOwnerRights rights(dir);
  MakeDirectories(dir);
  return dir;
}

bool MakeDirectories(const std::string& path, std::string* why) {
  if (path.empty()) return Fail(why, "no folder named");
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0755) == 0) {
      if (FilesAsRoot()) GiveFolderLikeParent(partial);
    } else if (errno != EEXIST) {
      return Fail(why, partial + ": " + std::strerror(errno));
    }
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return Fail(why, path + ": " + std::strerror(errno));
  // An existing file where a folder belongs makes mkdir report EEXIST; name it here.
  if (!S_ISDIR(st.st_mode)) return Fail(why, path + " is a file, not a folder");
  return true;
}

bool WriteFileAtomic(const std::string& path, const void* data, size_t size, std::string* why,
                     std::string* replacedLink) {
  std::string tmp, reason;
  int lockFd = -1;
  // The new file keeps the owner, group and permission bits of the one it replaces: a
  // player who made the file private keeps it so. A link is looked through for them, to
  // the file the player keeps elsewhere; nothing is written there. The file is made for
  // its owner alone until it has them; a new one is the game user's, as the umask makes
  // it.
  struct stat like;
  const bool replacesFile = stat(path.c_str(), &like) == 0 && S_ISREG(like.st_mode);
  auto fill = [data, size, replacesFile, &like](int fd) {
    if (!replacesFile && fstat(fd, &like) != 0) return std::string(std::strerror(errno));
    const std::string failed = TakeOwnerAndBits(fd, like);
    if (!failed.empty()) return failed;
    return WriteBytes(fd, data, size);
  };
  bool ok = WriteTemporaryBeside(path, replacesFile ? 0600 : 0644, fill, &tmp, &lockFd, &reason);
  // Looked at as late as can be: the rename replaces the link itself, and the file it
  // led to is left as it is.
  std::string linkText;
  const bool wasLink = ok && ReadLinkText(path, &linkText);
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
    reason = std::strerror(errno);
    ok = false;
    unlink(tmp.c_str());
  }
  if (replacedLink) *replacedLink = ok && wasLink ? linkText : "";
  if (lockFd >= 0) close(lockFd);
  // The file is in place now; a folder that cannot be synced may still lose the rename
  // to a power loss, and the caller is told so.
  if (ok && !SyncFolderOf(path, &reason)) ok = false;
  if (!ok && why) *why = reason;
  return ok;
}

FileRead ReadWholeFile(const std::string& path, size_t maxBytes, std::string* bytes, std::string* why) {
  bytes->clear();
  struct stat st;
  FileRead result = FileRead::kRead;
  std::string reason;
  const int fd = OpenRegularFileAt(AT_FDCWD, path.c_str(), 0, &st, &result, &reason);
  if (fd >= 0) {
    reason = ReadUpTo(fd, maxBytes + 1, bytes);
    if (!reason.empty()) result = FileRead::kFailed;
    close(fd);
  }
  if (why && result != FileRead::kRead) *why = reason;
  return result;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool KeepDamagedFile(const std::string& path, const std::string* judged, KeptCopy* kept, std::string* why) {
  std::string target;
  if (ReadLinkText(path, &target)) return KeepLink(path, target, kept, why);
  // Opened once, and everything after works on what was opened: another game saving
  // over the name meanwhile cannot slip its own file in as the damaged one. Never through
  // a link: one put there since the look is left for the next start.
  struct stat st;
  FileRead found = FileRead::kRead;
  std::string openWhy;
  const int fd = OpenRegularFileAt(AT_FDCWD, path.c_str(), O_NOFOLLOW, &st, &found, &openWhy);
  if (found == FileRead::kNotAFile)
    return Fail(why, S_ISLNK(st.st_mode) ? "it changed while it was being read" : "it is not a regular file");
  // A file that cannot be read is kept by its name alone.
  if (fd < 0 && judged) return Fail(why, openWhy);
  if (fd < 0 && lstat(path.c_str(), &st) != 0) return Fail(why, std::strerror(errno));
  if (fd < 0 && !S_ISREG(st.st_mode)) return Fail(why, "it is not a regular file");
  // Another game started at the same time may have saved its repair over the name since
  // the read: the bytes judged are then kept only if a copy of them is there already.
  const bool changed = fd >= 0 && judged && !BeginsWith(fd, *judged);
  auto holds = [&](int dirFd, const char* name, const struct stat& copy) {
    if (!S_ISREG(copy.st_mode)) return false;
    if (!changed && copy.st_dev == st.st_dev && copy.st_ino == st.st_ino) return true;
    struct stat opened;
    FileRead copyFound;
    std::string ignored;
    const int copyFd = OpenRegularFileAt(dirFd, name, O_NOFOLLOW, &opened, &copyFound, &ignored);
    if (copyFd < 0) return false;
    const bool same = changed ? static_cast<size_t>(copy.st_size) == judged->size() && BeginsWith(copyFd, *judged)
                              : fd >= 0 && copy.st_size == st.st_size && SameBytes(fd, copyFd, st.st_size);
    close(copyFd);
    return same;
  };
  unsigned long taken = 0;
  std::string earlier;
  const bool looked = FindDamagedCopies(path, holds, &taken, &earlier, why);
  if (!looked || !earlier.empty() || changed) {
    if (fd >= 0) close(fd);
    if (!looked) return false;
    if (earlier.empty()) return Fail(why, "it changed while it was being read");
    return CopyKept(path, earlier, true, kept, why);
  }
  // A hard link only of a file that has no other name: another may lie outside the
  // player's folder, and the link would pin that file in it.
  std::string reason;
  std::string aside;
  bool made = false;
  if (st.st_nlink == 1) {
    auto link = [fd, &path](const std::string& to) { return LinkOpenFile(fd, path, to); };
    made = NameDamagedCopy(path, taken, link, &aside) == 0;
    if (!made) reason = std::string("no hard link of it can be made (") + std::strerror(errno) + ")";
  } else {
    reason = "it has another name as well";
  }
  // No hard link (none on this file system, none allowed, or the name leads elsewhere
  // now): the bytes are written out instead, from the file as it was opened.
  if (!made && fd >= 0 && st.st_size > kMostCopiedBytes) {
    reason += ", and at " + std::to_string(st.st_size) + " bytes it is too large to copy: " +
              std::to_string(kMostCopiedBytes) + " at most";
  } else if (!made && fd >= 0) {
    made = CopyOpenFile(fd, st, path, taken, &aside, &reason);
  }
  if (fd >= 0) close(fd);
  if (!made) return Fail(why, reason);
  return CopyKept(path, aside, false, kept, why);
}

void SetFileStepHook(FileStepHook hook) { g_stepHook.store(hook); }

bool RemoveLeftoverTemporaryFiles(const std::string& path, std::string* why) {
  const std::string folder = FolderOf(path);
  const std::string fileName = FileNameOf(path);
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    // No folder yet: nothing was ever saved there.
    if (errno == ENOENT || errno == ENOTDIR) return true;
    return Fail(why, folder + ": " + std::strerror(errno));
  }
  const int dirFd = dirfd(dir);
  bool ok = true;
  while (const dirent* e = readdir(dir)) {
    if (!IsTemporaryNameOf(e->d_name, fileName)) continue;
    // Only a plain file is ours: a link, a FIFO or a folder under such a name was put
    // there by someone else, and nothing is followed to find out what it is.
    struct stat st;
    FileRead found;
    std::string ignored;
    const int fd = OpenRegularFileAt(dirFd, e->d_name, O_NOFOLLOW, &st, &found, &ignored);
    if (fd < 0) continue;
    // A file still locked belongs to a write going on in another running game.
    const bool alive = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!alive && unlinkat(dirFd, e->d_name, 0) != 0 && errno != ENOENT) {
      if (ok) Fail(why, folder + "/" + e->d_name + ": " + std::strerror(errno));
      ok = false;
    }
    close(fd);
  }
  closedir(dir);
  return ok;
}

}  // namespace platform
