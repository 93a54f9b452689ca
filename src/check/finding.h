// What a check of a show found: one line a person can act on, with the file as the person named
// it, the line it concerns and the show time it concerns. Shared by `rovoza-tool check`, `pack`
// and the rehearsal, which all print findings the same way.
#pragma once

#include <string>
#include <vector>

enum class FindingLevel { warning, error };

struct Finding {
    std::string file;     // as the user named it ("myshow/timing.txt")
    int line = 0;         // 1-based; 0 when the finding concerns no line
    FindingLevel level = FindingLevel::error;
    std::string text;
    double seconds = -1;  // show time it concerns; negative when none
};

using Findings = std::vector<Finding>;

// "FILE:LINE: error: text", or "FILE: warning: text" without a line (the compilers' form, which
// editors jump from).
std::string formatFinding(const Finding& f);

// How many findings of a level there are.
int countFindings(const Findings& findings, FindingLevel level);

// "N errors, M warnings" (singular where it is one).
std::string findingSummary(const Findings& findings);

// The findings as a JSON document: {"findings":[{file, line, level, text, seconds}...],
// "errors":N, "warnings":M}.
std::string findingsJson(const Findings& findings);

// printf into a std::string (longer results are cut at 1 KiB).
std::string formatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
