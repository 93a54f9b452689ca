#include "shell/demo.h"

int runDemo(int, char**) { return 0; }
