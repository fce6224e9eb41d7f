#pragma once

#include <QString>
#include <cstdio>

// A secret given on the command line is readable by every local user
// (ps, /proc/PID/cmdline) for as long as the process runs. These read it
// and take it out of sight.
namespace hiddenarguments {

// Overwrites, in the process's own argument memory, the value of every
// "--option VALUE" and "--option=VALUE" with '*'. Returns how many were
// hidden. Call after the arguments were read.
int hide(int argc, char **argv, const char *option);

// One line of at most maxBytes from a stream, without its line end: for
// "--account -", so the address is never an argument at all.
QString readLine(std::FILE *from, int maxBytes = 8192);

} // namespace hiddenarguments
