#include "text_line.h"

#include <cstdio>

void appendLineV(std::string& text, const char* fmt, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    if (length > 0) {
        const size_t at = text.size();
        text.resize(at + size_t(length) + 1); // room for the terminator vsnprintf writes
        std::vsnprintf(text.data() + at, size_t(length) + 1, fmt, args);
        text.resize(at + size_t(length));
    }
    text += '\n';
}

void appendLine(std::string& text, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    appendLineV(text, fmt, args);
    va_end(args);
}
