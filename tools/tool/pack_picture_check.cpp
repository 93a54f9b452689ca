// pack's check of picture members: a member named NAME.jpg is a picture the show decodes at
// start-up, so one it cannot load (progressive, CMYK, PNG bytes, too large) is refused with the
// command that converts it, and one cut short with the advice to save it again.
#include "commands.h"
#include "picture_codec.h"

#include <cstdio>
#include <cstring>

bool packPictureRefused(const char* path, const std::string& memberName, const std::vector<unsigned char>& bytes)
{
    const size_t n = memberName.size();
    if (n < 4 || memberName.compare(n - 4, 4, ".jpg") != 0) return false;
    const std::string problem = jpegLoadProblem(bytes.data(), bytes.size());
    if (problem.empty() && jpegCutShort(bytes.data(), bytes.size())) {
        std::fprintf(stderr,
                     "rovoza-tool: cannot pack %s: the JPEG is cut short (the file ends before the picture does, "
                     "the rest would show grey); save it again from its source\n",
                     path);
        return true;
    }
    if (problem.empty()) return false;
    std::fprintf(stderr,
                 "rovoza-tool: cannot pack %s: the show loads only baseline JPEG pictures, and %s; convert it with\n"
                 "  rovoza-tool picture %s %s --no-mask\n",
                 path, problem.c_str(), path, path);
    return true;
}
