// Environment and directories.
#pragma once
#include <string>

namespace platform {

// The value of an environment variable, empty when unset.
std::string getEnv(const char* name);
// The current directory (empty on failure).
std::string currentDirectory();
// Makes `path` current; returns the I/O result (0 = done).
int changeDirectory(const std::string& path);
// The full path of the running program (empty when it cannot be found).
std::string executablePath();
// True when standard output is a terminal.
bool stdoutIsTerminal();
// True when standard input is a terminal.
bool stdinIsTerminal();

enum class KeyWait { Pressed, EndOfInput, Failed };
// Waits for one key on the terminal at standard input and takes it (with the
// rest of its escape sequence), without echo and without waiting for Enter.
// Ctrl-C still raises its signal; an interrupted wait gives Failed. The
// terminal's settings are restored before returning.
KeyWait waitForTerminalKey();

}  // namespace platform
