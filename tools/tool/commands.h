// The commands of rovoza-tool. Each returns the process exit code; argv[0] is the command name.
#pragma once
int sceneCommand(int argc, char** argv); // scene FILE: an ASE scene as JSON
