// What the program leaves on the machine while it works and must never outlive it: temporary
// files and the encoder's processes. Their owners remove them on every way out they see; the
// signal handlers remove them when a signal ends the program.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace host {

// A temporary file to remove if the program ends before its owner is done with it. The slot it
// returns is given back with forget_temporary; -1 when every slot is taken (then only the owner
// removes it).
int remember_temporary(const std::string& path);
void forget_temporary(int slot);

// A process group to kill if the program ends before it has been waited for.
void remember_process_group(pid_t group);
void forget_process_group(pid_t group);

// Kills every remembered process group and removes every remembered file. Async-signal-safe:
// only kill and unlink.
void clean_up_debris();

// While one lives, the signals that end the program wait: a file or a process comes into being
// together with its record here, never one without the other.
class SignalsHeld {
  public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t before_;
};

}  // namespace host
