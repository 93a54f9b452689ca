// The demo shell: command line, start-up sequence, frame loop and exit.
#pragma once

// Runs the whole program and returns the process exit code.
int runDemo(int argc, char** argv);
