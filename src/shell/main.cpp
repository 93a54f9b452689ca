// Entry point of the show: hands over to the start-up sequence in shell/demo.cpp.
#include "shell/demo.h"

int main(int argc, char** argv) { return runDemo(argc, argv); }
