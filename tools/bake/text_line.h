// A printf-formatted line appended to a text the baker writes (scene files, the timing script).
#pragma once

#include <cstdarg>
#include <string>

// Appends the formatted text and a newline, at whatever length it formats to.
void appendLineV(std::string& text, const char* fmt, va_list args);
void appendLine(std::string& text, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
