// Whole files read with a limit on their size, and the files read so far: an output the program
// writes must never be one of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace host {

// The system's words for an error number, begun in lower case to follow "Cannot read PATH: ".
std::string error_text(int error);
// Why a file that is not a regular one cannot be read or written whole: "it is a folder",
// "not a regular file (a fifo)", "... (a device)", "... (a socket)" (st_mode bits).
std::string not_regular(unsigned mode);

// A file as the system knows it, whatever name or link reaches it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Reads the whole file at path, of at most max_bytes. Only a regular file is read: a folder, a
// fifo (which could block for ever) or a device is kUnreadable, and so is a file that cannot be
// opened for a reason other than not being there (permission, a loop of links, too many open
// files). A file larger than max_bytes is refused before any byte is read. `identity`, when
// given, receives the identity of the file opened.
platform::FileRead read_file(const std::string& path, std::uint64_t max_bytes,
                             FileIdentity* identity = nullptr);

// The identity of the file at path, following links; nullopt when there is none.
std::optional<FileIdentity> identity_of(const std::string& path);

// Whether two paths name one file: the same place however written ("./a", "b/../a", "a/"), or,
// both there, the same file by another name (a link).
bool same_file(const std::string& a, const std::string& b);

// The files a program has read, so that an output it writes is never one of them.
class InputFiles {
  public:
    // `reader` names who reads them in the line that refuses an output: "the show", a tool.
    explicit InputFiles(std::string reader = "the show") : reader_(std::move(reader)) {}
    const std::string& reader() const { return reader_; }
    void add(const FileIdentity& identity, const std::string& path);
    // When path names one of them, that file's path as it was read.
    std::optional<std::string> find(const std::string& path) const;

  private:
    std::string reader_;
    std::vector<std::pair<FileIdentity, std::string>> files_;
};

}  // namespace host
