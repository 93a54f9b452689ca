// The commands of rovoza-tool. Each returns the process exit code; argv[0] is the command name.
#pragma once

#include <map>
#include <string>
#include <vector>

int runArchiveList(int argc, char** argv);    // archive_commands.cpp
int runArchiveExtract(int argc, char** argv); // archive_commands.cpp
int runArchivePack(int argc, char** argv);    // archive_commands.cpp
int runArchiveUnpack(int argc, char** argv);  // archive_commands.cpp
int timingCommand(int argc, char** argv);     // timing_command.cpp
int sceneCommand(int argc, char** argv);      // scene_command.cpp
int manifestCommand(int argc, char** argv);   // manifest_command.cpp
int importCommand(int argc, char** argv);     // import_command.cpp
int pictureCommand(int argc, char** argv);    // picture_command.cpp
int checkCommand(int argc, char** argv);      // check_command.cpp

// True (with the reason and the converting command on standard error) when a member named
// NAME.jpg is not a picture the show loads. pack_picture_check.cpp
bool packPictureRefused(const char* path, const std::string& memberName, const std::vector<unsigned char>& bytes);

// True (with the findings and the summary on standard error) when the files, member name to
// path, are a show (the archive is named demo.dat, or they hold its timing script: the whole show)
// or a part of one (they hold a scene file: only what is there is checked) and the show's check
// finds errors in them. pack_check.cpp
bool packCheckRefused(const char* archivePath, const std::map<std::string, std::string>& members, const char* password);

// Runs read(path) in a child process under a memory bound and a time limit; false (with the
// reason) when the child does not come back from it; when it does, this process takes the same
// memory bound. model_probe.cpp
bool readsInChild(void (*read)(const char* path), const char* path, std::string& why);

// The one FILE argument of scene and timing ("CMD FILE" or "CMD -- FILE"); null for anything
// else, such as an option, so "--help" is not taken for a file name.
const char* toolFileArgument(int argc, char** argv); // tool_main.cpp
