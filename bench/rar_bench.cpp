// Decoding speed of the archive reader on the real compressed fixtures (unpack 15, unpack 20,
// the audio mode, both ciphers), against the official unrar (node-unrar-js: one node process,
// archives in memory) and Debian's unar, measured in the same run. Each reader decodes the set
// over and over until at least 50 MB came out. Prints MB/s and the ratios. Then the header walk:
// listing a solid archive of 400,000 version-1.5 headers against four times 100,000 (1x when the
// walk is linear).
#include "rar/rar.h"
#include "rar/rar_internal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

const char* const archives[] = {
    "rar/Rar15.rar",
    "rar/Rar2.rar",
    "rar-more/BoatModernEnglish-audio-text-unpack20.rar",
    "rar-more/BoatModernEnglish-regular-unpack20.rar",
    "rar-more/BoatModernEnglish-regular-unpack15-dos.rar",
    "rar-more/rar15-password-compressed.rar",
    "rar-more/rar20-password-compressed.rar",
};
const char* const password = "password";
const double minBytes = 50e6;

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string shellQuote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::vector<unsigned char> readFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

// MB/s of our reader; -1 on a decoding failure.
double ourReader(const std::vector<std::vector<unsigned char>>& data)
{
    double bytes = 0, start = now();
    bool ok = true;
    while (bytes < minBytes && ok) {
        for (const auto& d : data) {
            RarArchive a;
            if (rarOpenMemory(a, d.data(), d.size()) != RarStatus::Ok) return -1;
            rarExtractAll(a, password, [&](size_t, RarStatus st, const std::vector<unsigned char>& out) {
                ok = ok && st == RarStatus::Ok;
                bytes += double(out.size());
                return true;
            });
        }
    }
    return ok ? bytes / 1e6 / (now() - start) : -1;
}

// The reference reader lives in the build tree; it is installed from the pinned lock file of
// tests/oracle when missing.
std::string oracleScript()
{
    std::string oracle = std::string(ROVOZA_BIN_DIR) + "/../oracle";
    // The source tree by its configured path (__FILE__ can be relative, e.g. under ccache).
    const std::string source = std::string(ROVOZA_SOURCE_DIR) + "/tests/oracle";
    std::string install = "mkdir -p " + shellQuote(oracle) + " && cp " + shellQuote(source + "/package.json") + " " +
                          shellQuote(source + "/package-lock.json") + " " + shellQuote(source + "/unrar.js") + " " +
                          shellQuote(oracle) + " && { [ -d " + shellQuote(oracle + "/node_modules/node-unrar-js") +
                          " ] || (cd " + shellQuote(oracle) + " && npm ci --no-audit --no-fund --loglevel=error >/dev/null); }";
    if (std::system(install.c_str()) != 0) return {};
    return oracle + "/unrar.js";
}

double nodeUnrar(const std::vector<std::string>& paths)
{
    std::string script = oracleScript();
    if (script.empty()) return -1;
    std::string cmd = "node " + shellQuote(script) + " bench " + std::to_string(long(minBytes)) + " " + password;
    for (const auto& p : paths) cmd += " " + shellQuote(p);
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    double bytes = 0, seconds = 0;
    int got = std::fscanf(pipe, "%lf %lf", &bytes, &seconds);
    if (pclose(pipe) != 0 || got != 2 || seconds <= 0) return -1;
    return bytes / 1e6 / seconds;
}

// unar extracts to files, one process per archive, as a user would run it. Its start-up takes
// most of the time, so it stops after unarSeconds even short of 50 MB (the rate is per byte out).
const double unarSeconds = 20;
double unarBytes = 0;

double unar(const std::vector<std::string>& paths, const std::vector<double>& sizes)
{
    char dir[] = "/tmp/rovoza-rar-bench-XXXXXX";
    if (!mkdtemp(dir)) return -1;
    double bytes = 0, start = now();
    while (bytes < minBytes && now() - start < unarSeconds) {
        for (size_t i = 0; i < paths.size(); i++) {
            std::string cmd = std::string("unar -q -f -D -p ") + password + " -o " + dir + " " + shellQuote(paths[i]) +
                              " >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0) return -1;
            bytes += sizes[i];
        }
    }
    double rate = bytes / 1e6 / (now() - start);
    unarBytes = bytes;
    std::system((std::string("rm -rf ") + dir).c_str());
    return rate;
}

// A solid archive of `count` stored one-byte members with version-1.5 headers, the kind whose
// solid flag follows from the members before.
std::vector<unsigned char> version15Archive(size_t count)
{
    std::vector<std::string> names(count);
    std::vector<RarWriteMember> members(count);
    static const unsigned char byte = 'x';
    for (size_t i = 0; i < count; i++) {
        names[i] = "f" + std::to_string(i);
        members[i].name = names[i];
        members[i].data = &byte;
        members[i].size = 1;
    }
    std::vector<unsigned char> v;
    if (!rarWriteArchive(v, members, nullptr)) return {};
    auto reseal = [&v](size_t at, size_t size) {
        uint32_t crc = rarimpl::crc32Of(v.data() + at + 2, size - 2) & 0xFFFF;
        v[at] = uint8_t(crc);
        v[at + 1] = uint8_t(crc >> 8);
    };
    v[10] |= 0x08; // solid archive
    reseal(7, 13);
    size_t at = 20;
    for (size_t i = 0; i < count; i++) {
        size_t headSize = v[at + 5] | (v[at + 6] << 8);
        v[at + 24] = 15;
        reseal(at, headSize);
        at += headSize + 1;
    }
    return v;
}

// Processor seconds to list the archive once, averaged over runs of at least 0.5 s in all
// (processor time, so that other work on the machine does not count).
double listSeconds(const std::vector<unsigned char>& bytes)
{
    auto cpuNow = [] {
        timespec t;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    int runs = 0;
    double start = cpuNow(), spent = 0;
    while (spent < 0.5) {
        RarArchive a;
        if (rarOpenMemory(a, bytes.data(), bytes.size()) != RarStatus::Ok) return -1;
        runs++;
        spent = cpuNow() - start;
    }
    return spent / runs;
}

} // namespace

int main()
{
    std::vector<std::string> paths;
    std::vector<std::vector<unsigned char>> data;
    std::vector<double> sizes;
    for (const char* name : archives) {
        paths.push_back(std::string(ROVOZA_FIXTURES) + "/" + name);
        data.push_back(readFile(paths.back()));
        RarArchive a;
        if (rarOpenMemory(a, data.back().data(), data.back().size()) != RarStatus::Ok) {
            std::fprintf(stderr, "rar_bench: cannot read %s\n", paths.back().c_str());
            return 1;
        }
        double total = 0;
        for (const RarMember& m : a.members) total += double(m.unpSize);
        sizes.push_back(total);
    }
    double ours = ourReader(data);
    double official = nodeUnrar(paths);
    double other = unar(paths, sizes);
    std::printf("rar decode, %zu compressed archives, >= %.0f MB out per reader\n", paths.size(), minBytes / 1e6);
    std::printf("  rovoza reader       %8.1f MB/s\n", ours);
    std::printf("  node-unrar-js       %8.1f MB/s%s\n", official, official < 0 ? " (not available)" : "");
    std::printf("  unar (per process)  %8.1f MB/s%s", other, other < 0 ? " (not available)" : "");
    if (other > 0 && unarBytes < minBytes) std::printf(" (stopped after %.0f s at %.1f MB)", unarSeconds, unarBytes / 1e6);
    std::printf("\n");
    if (official > 0) std::printf("  ratio rovoza / node-unrar-js  %.2fx (target >= 2x)\n", ours / official);
    if (other > 0) std::printf("  ratio rovoza / unar           %.2fx\n", ours / other);

    // Freed memory stays with the process, so that both sizes measure the walk rather than the
    // kernel handing out fresh pages.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const std::vector<unsigned char> small = version15Archive(100000), large = version15Archive(400000);
    double smallSeconds = listSeconds(small), largeSeconds = listSeconds(large);
    std::printf("rar list, solid archive of version-1.5 headers (processor time)\n");
    std::printf("  100,000 headers  %8.4f s\n", smallSeconds);
    std::printf("  400,000 headers  %8.4f s\n", largeSeconds);
    if (smallSeconds > 0 && largeSeconds > 0)
        std::printf("  ratio 400,000 / (4 x 100,000)  %.2fx (linear: about 1x; a walk that rescans is 4x)\n",
                    largeSeconds / (4 * smallSeconds));
    return ours > 0 && largeSeconds > 0 ? 0 : 1;
}
