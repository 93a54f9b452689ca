// Entry point of the show: hands over to the start-up sequence in shell/demo.cpp and ends
// through exitProcess, so the normal way out tears down like every other.
#include "platform/exit.h"
#include "shell/demo.h"

int main(int argc, char** argv) { exitProcess(runDemo(argc, argv)); }
