// The commands of rovoza-tool. Each returns the process exit code; argv[0] is the command name.
#pragma once
int timingCommand(int argc, char** argv); // timing FILE: a timing script as JSON
