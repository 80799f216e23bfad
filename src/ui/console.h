// What a program started from a command line needs of the system: its
// arguments, as UTF-8, and standard streams that reach whoever started it.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name. Windows hands a program its
// command line in UTF-16, and `argv` in the ANSI code page, which cannot
// hold every character; elsewhere `argv` is what the shell gave.
std::vector<std::string> command_arguments(int argc, char** argv);

// Makes standard output and error reach the console or the pipe that the
// command was started from, where the toolkit's programs have none of their
// own (a Windows program of the GUI subsystem).
void connect_standard_streams();
