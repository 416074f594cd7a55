#pragma once

#include <string>

namespace ostra {

// While a named temporary file of ours exists (a replacement on its way to its name), its name
// is noted here, so that a program that is interrupted can remove it before it ends.
void NoteTemporary(const std::string& path);
void ForgetTemporary();

// For a program without an event loop of its own (ostra-card): on SIGINT, SIGTERM or SIGHUP
// (Ctrl-C, Ctrl-Break or closing the console on Windows) the noted temporary file is removed
// and the program ends with 128 + the signal's number, as a shell reports a program that a
// signal ended.
void RemoveTemporaryOnInterrupt();

// For a program that ends its own work first (ostra-card provision): the first of those
// signals is only noted, for StopSignal to tell; a second one ends the program as above.
void StopOnInterrupt();
// The signal that asked the program to stop (SIGINT for Ctrl-C); 0 while none did.
int StopSignal();

}  // namespace ostra
