// The one way the program and its tools write a file: under a temporary name beside the target,
// made afresh (never through a link found there), and given the target's name only when all is
// written, so that a run that fails, is interrupted or is ended by a signal leaves the target
// as it was. A target that the run reads, or that is no regular file, is refused.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/machine/input_files.h"

namespace host {

// Why `target` cannot be replaced by a complete file of the run's: it is there but is no regular
// file (a folder, a fifo, a device), or it is one of `inputs`; empty when it can.
std::string unwritable_target(const std::string& target, const InputFiles& inputs);

class Outputs;

// One file being written. Destroyed before commit, it removes its temporary file.
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Empty, or why `target` cannot be written (unwritable_target, or why no file can be made
    // beside it: the system's words, "no such file or directory"). With `outputs`, the file is
    // one of the run's and is checked and committed with the others. `to_disk`: close waits
    // until the bytes are on the disk (for files many at a time, such as frames, it does not).
    std::string open(const std::string& target, const InputFiles& inputs,
                     Outputs* outputs = nullptr, bool to_disk = true);
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& target() const { return target_; }
    const std::string& temporary() const { return temporary_; }

    // Every byte, however many writes it takes; false (and error() says why) once one failed.
    bool write(const void* bytes, std::size_t size);
    // Records a failure found by the owner (a failed pwrite, say) with the system's error number.
    void fail(int error);
    const std::string& error() const { return error_; }

    // The file closed, its bytes on the disk first unless opened otherwise (a full disk may only
    // show there); empty or why not.
    std::string close();
    // Closed if need be, checked once more against the inputs (some are read after the file was
    // opened), and renamed to its target. Empty, or why not (the temporary file is removed).
    // kKeep takes the target's name only if nothing has it ("it is there already" otherwise).
    enum Existing { kReplace, kKeep };
    std::string commit(Existing existing = kReplace);
    // Nothing kept: the temporary file removed.
    void discard();

  private:
    friend class Outputs;
    int fd_ = -1;
    bool closed_ = false;
    bool to_disk_ = true;
    std::string target_, temporary_;
    const InputFiles* inputs_ = nullptr;
    Outputs* outputs_ = nullptr;
    int debris_slot_ = -1;
    std::string error_;
};

// The files a run is writing that are kept only if the whole run succeeds: checked together
// once every input has been read, and committed together at the end.
class Outputs {
  public:
    // The first of them that cannot be written, as "Cannot write FILE: WHY"; empty when none.
    std::string check() const;
    // Each committed in the order they were opened; the first failure as "Cannot write FILE:
    // WHY" (the ones after it are not kept).
    std::string commit();

  private:
    friend class OutputFile;
    std::vector<OutputFile*> files_;
};

// "Cannot write FILE: WHY", the file's name escaped for the console.
std::string cannot_write(const std::string& target, const std::string& why);

// A folder for outputs: `path` made with the folders above it that are missing. Empty, or why not
// (the system's words; "not a folder" where something else has the name).
std::string make_folder(const std::string& path);
// The names in the folder at `path`, in the order the system lists them. Empty, or why they
// cannot be read.
std::string folder_names(const std::string& path, std::vector<std::string>& names);

}  // namespace host
