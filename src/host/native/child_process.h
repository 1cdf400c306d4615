// A program run as a child process and fed through one pipe: started with an argument vector (no
// shell) in a process group of its own, its error stream kept, watched without ever blocking.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace host {

class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();  // still running: killed and waited for
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    enum class Start {
        kRunning,
        kNoPipe,      // no pipe could be made (why: the system's words)
        kNotOnPath,   // no such program on the PATH
        kNotStarted,  // the program could not be started (why: the system's words)
    };
    // Starts arguments[0], found on the PATH, with stdin and stdout on /dev/null, stderr into a
    // pipe of this program's (messages) and the pipe this program writes to as its descriptor
    // `input` (3 or above). From the moment it exists until it has been waited for, its group
    // is the host's debris: a signal that ends this program kills it.
    Start start(const std::vector<std::string>& arguments, int input, std::string* why);

    struct Piece {
        const void* data;
        std::size_t bytes;
    };
    // Every byte of the pieces to the child's input, in order, in as few writes as the pipe
    // takes. No write blocks: while the pipe is full, each look of up to a tenth of a second
    // for room reads the child's messages and is followed by a call of `waiting`, which may
    // throw to give up. False when the child has closed its input (it has ended, or is about
    // to); true at once when this program has closed it.
    bool write_all(std::span<const Piece> pieces, const std::function<void()>& waiting);
    // How long the pipe has been full since it last took a byte, counting each look at most
    // for its own length (time this program spent suspended is not the child's).
    std::chrono::steady_clock::duration stalled() const { return stalled_; }
    // The end of the child's input: it finishes its work and ends.
    void close_input();

    enum class State { kNone, kRunning, kStopped, kEnded };
    // Looks at the child without waiting: an ended one is waited for and its ending kept.
    // kNone: never started.
    State look();
    // Up to a tenth of a second for the child's messages, which are then read.
    void wait_for_messages();
    // Reads what the child has said since the last read; its last few kilobytes are kept.
    void read_messages();
    const std::string& messages() const { return messages_; }
    // After kStopped: "stopped by signal 19, Stopped (signal)".
    std::string how_stopped() const;
    // After kEnded: whether it exited with status 0, and else how it ended ("exit status 1",
    // "ended by signal 9, Killed"; empty when the system says neither).
    bool ended_well() const;
    std::string how_ended() const;
    // Kills the child's group and waits for it; nothing when none runs.
    void kill();
    // Both pipes closed: nothing more goes to the child or comes from it.
    void close();

  private:
    int pid_ = -1;
    bool ended_ = false;
    int status_ = 0;  // of its end, or of its stop
    int input_fd_ = -1, messages_fd_ = -1;
    std::string messages_;
    std::chrono::steady_clock::duration stalled_{};
};

}  // namespace host
