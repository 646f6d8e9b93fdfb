// Processes: started from an argument list with posix_spawn (never through a
// shell), waited for, and the system's process list.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/String.h"

namespace winapi {

// A process handle: the process id, 0 for none.
using THandle = intptr_t;

// A command text split as the Windows command-line rules split it. The
// program name runs to the closing quote when it opens with one, else to the
// first blank, backslashes taken literally. Then blanks separate arguments,
// double quotes group, 2n backslashes before a quote give n backslashes and a
// quote that groups, 2n+1 give n and a literal quote, other backslashes are
// literal; "" inside a quoted part is one quote.
std::vector<String> DecouperLigneCommande(rtl::StringView ligne);
// Parameters alone (no program name first), by the same argument rules.
std::vector<String> DecouperParametres(rtl::StringView ligne);

// Starts Arguments[0] (searched in PATH when it holds no "/") with the
// arguments; Repertoire, when not empty, is its working folder. 0 and err
// set when it could not start.
THandle LancerProcessus(const std::vector<String>& Arguments, rtl::StringView Repertoire, int& err);
// Waits for the end without a time limit; the exit code (128 + the signal
// for a process that a signal ended), -1 on failure. The handle is spent.
int64_t AttendreProcessus(THandle h);
// Gives the handle up: the process goes on and is reaped when it ends.
void LibererProcessus(THandle h);

// The shell's "open": an executable file (or a program found in PATH) is
// started with Parametres split into arguments; a document, folder or address
// goes to the desktop's opener (xdg-open) as one argument.
THandle OuvrirParLeShell(rtl::StringView Programme, rtl::StringView Parametres, rtl::StringView Repertoire, int& err);

// Executable file name of every running process.
std::vector<String> ListeProcessus();
// A debugger (tracer) is attached to this process.
bool DebogueurAttache();

}  // namespace winapi
