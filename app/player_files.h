// The player's two files (menu.inf and career.inf): what happens when one cannot be
// read, cannot be used or cannot be written. A player's file is never replaced
// without its old bytes kept beside it, and no failure passes without a line naming
// the file and the reason. Each step is taken with the file rights of the folder's
// owner (platform::FolderOwnerRights), so a start as root leaves a player's folder as
// the player's own start would.
#pragma once

#include <cstddef>
#include <string>

// Reads the player's file at path. True with its bytes (at most maxBytes + 1, so an
// overlong file shows) when there is a file to decode. False when there is none
// (silently: the first start has none) or when it cannot be read, which gets a line;
// a file that cannot be read is set aside like a damaged one, and so is a symbolic link
// to a missing file, a FIFO, a folder or a device (an unmounted drive's file, say): its
// copy is a link of the same text, so the way to the file outlasts the save that puts
// the shipped copy in its place. A FIFO or folder that is the name itself is passed over
// with a line.
bool ReadPlayerFile(const char* name, const std::string& path, size_t maxBytes, std::string* bytes);

// A player's file that was read but cannot be used: a copy is kept beside it as
// path.damaged (or .damaged.N, numbered past the highest copy there, never over one; a
// linked file's copy is a link) while it stays at its name until the save that follows
// replaces it, and a line says why, where the copy is and what stands instead. `judged`
// holds the bytes that were read and found damaged (null when the file could not be
// read); a copy of the same bytes already kept there (by a start whose save then failed)
// is kept once only. When no copy can be made, the line says so and SavePlayerFile
// refuses that path from then on, for as long as the process runs.
void SetAsideDamaged(const char* name, const std::string& path, const std::string* judged, const std::string& why,
                     const char* instead);

// Writes a player's file atomically into the user's folder (made when missing). On
// failure, or for a file that could not be set aside, a line names the file and the
// reason, and the result is false. The file keeps the owner and group of the one it
// replaces where the game may give them, and its permission bits without setuid, setgid
// or sticky, always readable and writable by its owner; see platform::WriteFileAtomic. A
// symbolic link in the file's place is replaced by the file, which takes those of the
// file the link led to; nothing is written through the link, and a line names where it
// led.
bool SavePlayerFile(const char* name, const void* data, size_t size);

// Removes the temporary files that saves cut short (a kill, a power loss) left beside
// menu.inf and career.inf in the user's folder; a line for any that cannot be. Run at
// the start, before the files are read.
void RemoveLeftoverSaves();

// "holds N bytes, not the W of a <kind>" for a file read with ReadPlayerFile(maxBytes =
// W), which shows anything longer as W + 1 bytes.
std::string WrongSizeReason(size_t got, size_t want, const char* kind);
