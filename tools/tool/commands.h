// The commands of rovoza-tool. Each returns the process exit code; argv[0] is the command name.
#pragma once
