// The demo shell: command line, start-up sequence, frame loop and exit.
#pragma once

// Runs the whole program and returns the process exit code, for exitProcess (platform/exit.h):
// ways out from inside start-up end the process there themselves, after the same teardown.
int runDemo(int argc, char** argv);
