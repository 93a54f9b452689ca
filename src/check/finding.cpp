/*
 * Turns findings into text for people and JSON for programs. The summary and the JSON document
 * take their totals from the same counting function, so the two agree for the same list. File
 * names and messages are joined by string addition and stay out of formatText, whose fixed buffer
 * would cut long ones.
 */
#include "check/finding.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

std::string formatFinding(const Finding& f)
{
    std::string out = f.file;
    if (f.line > 0) out += ":" + std::to_string(f.line);
    out += f.level == FindingLevel::error ? ": error: " : ": warning: ";
    return out + f.text;
}

int countFindings(const Findings& findings, FindingLevel level)
{
    int n = 0;
    for (const Finding& f : findings) n += f.level == level;
    return n;
}

std::string findingSummary(const Findings& findings)
{
    const int errors = countFindings(findings, FindingLevel::error);
    const int warnings = countFindings(findings, FindingLevel::warning);
    return formatText("%d error%s, %d warning%s", errors, errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
}

// Quotes, backslashes and control characters escaped; bytes above 127 as \u00XX (read as
// Latin-1), so the document is valid JSON whatever the files held.
static std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\')
            out += std::string("\\") + char(c);
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c >= 0x7f)
            out += formatText("\\u%04x", c);
        else
            out += char(c);
    }
    return out + "\"";
}

std::string findingsJson(const Findings& findings)
{
    std::string out = "{\"findings\":[";
    for (size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        // The separator goes before an entry, so an empty list still gives a valid array and no
        // comma trails the last one.
        out += i ? ",\n" : "\n";
        // JSON has no NaN or infinity, so such a time is written as -1, like a negative one.
        out += "{\"file\":" + jsonString(f.file) + ",\"line\":" + std::to_string(f.line) + ",\"level\":\"" +
               (f.level == FindingLevel::error ? "error" : "warning") + "\",\"text\":" + jsonString(f.text) +
               ",\"seconds\":" + (std::isfinite(f.seconds) && f.seconds >= 0 ? formatText("%.9g", f.seconds) : "-1") +
               "}";
    }
    return out + formatText("],\n\"errors\":%d,\"warnings\":%d}\n", countFindings(findings, FindingLevel::error),
                            countFindings(findings, FindingLevel::warning));
}

std::string formatText(const char* fmt, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    // Writes at most 1023 characters and the closing NUL.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}
