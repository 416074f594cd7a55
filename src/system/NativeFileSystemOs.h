#pragma once

// What NativeFileSystem.cpp leaves to each system, in NativeFileSystemLinux.cpp and
// NativeFileSystemWindows.cpp. Internal to system/.

#include <memory>
#include <optional>
#include <string>

#include "system/FileSystem.h"

namespace ostra::native {

// The file at path, created or truncated, to be written in place and claimed against other
// writers; -1 when it cannot be created or is not a regular file (nothing there is changed
// then). FileBusy when another writer has it.
int OpenInPlace(const std::string& path);

// The regular file at path, created when missing, opened to add to its end and claimed against
// other writers. IoError when it cannot be opened or is not a regular file (NotAFile); FileBusy
// when another writer has it.
int OpenAppend(const std::string& path);

// Removes the file at path, if it can.
void RawRemove(const std::string& path);

// The file a chain of symbolic links at path ends at (path itself when it is none); nullopt
// when it cannot be followed.
std::optional<std::string> FollowLinks(const std::string& path);

// A replacement for target, the file that userPath leads to, as CreateReplacement describes
// it. unnamedAllowed false: its content goes into a named temporary file from the start.
std::unique_ptr<WritableFile> MakeReplacement(const std::string& userPath,
                                              const std::string& target, bool unnamedAllowed);

}  // namespace ostra::native
