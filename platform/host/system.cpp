// Files and environment queries on Linux, in the engine's terms: Shift-JIS
// paths with '\' separators outside, host UTF-8 paths inside. What the
// desktop and a page answer differently comes from build_host.h.
#include "platform/system.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/faults.h"
#include "platform/host/build_host.h"
#include "platform/files.h"
#include "platform/host/fixed_values.h"
#include "platform/sjis.h"

namespace platform {
namespace {
bool Exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Finds the entry of dir whose name equals name ignoring case.
bool MatchCase(const std::string& dir, const std::string& name, std::string* found) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            *found = e->d_name;
            ok = true;
            break;
        }
    }
    closedir(d);
    return ok;
}
}  // namespace

std::string EnginePathOf(const std::string& hostPath) {
    // Lossless: HostPath gives back hostPath, whatever its folders are named.
    std::string s = sjis::FromHostName(hostPath);
    for (char& c : s)
        if (c == '/') c = '\\';  // never a trail byte, which starts at 0x40
    return s;
}

std::string SystemFolder() {
    const char* env = std::getenv("OX_SYSTEM_DIR");
    if (env && *env) return EnginePathOf(env);
    env = std::getenv("XDG_CONFIG_HOME");
    if (env && *env) return EnginePathOf(env);
    const char* home = std::getenv("HOME");
    return EnginePathOf(std::string(home ? home : "") + "/.config");
}

std::string HostPath(const std::string& enginePath) {
    // Separators first, on the Shift-JIS form: there 0x5C may be the second
    // byte of a character, and a '\\' inside a host name is an escape unit.
    std::string e = enginePath;
    for (size_t i = 0; i < e.size(); ++i) {
        if (sjis::IsLeadByte(static_cast<unsigned char>(e[i])) && i + 1 < e.size()) ++i;
        else if (e[i] == '\\') e[i] = '/';
    }
    std::string p = sjis::ToHostName(e);
    if (p.empty() || Exists(p)) return p;
    // Game file names are case-insensitive, as on Windows: resolve each
    // component that does not exist as written.
    std::string out = p[0] == '/' ? "/" : "";
    size_t i = p[0] == '/' ? 1 : 0;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string part = p.substr(i, j - i);
        if (!part.empty()) {
            std::string candidate = out + part;
            std::string found;
            if (!Exists(candidate) && MatchCase(out, part, &found)) candidate = out + found;
            out = candidate;
            if (j < p.size()) out += '/';
        }
        i = j + 1;
    }
    return out;
}

FILE* OpenFile(const std::string& enginePath, const char* mode) {
    // Windows text modes ("rt", "wt", "at") mean plain files here.
    std::string m;
    for (const char* c = mode; *c; ++c)
        if (*c != 't') m += *c;
    // Reading goes through the one opener of outside files: never blocking,
    // regular files only.
    if (m.find('r') != std::string::npos && m.find('+') == std::string::npos) return OpenForReading(enginePath);
    return std::fopen(HostPath(enginePath).c_str(), m.c_str());
}

uint64_t DiskFreeBytes(char) {
    if (uint64_t fixed; detail::FixedDiskFree(&fixed)) return fixed;
    std::string dir = HostPath(ProgramPath());
    size_t slash = dir.rfind('/');
    if (slash != std::string::npos) dir.resize(slash + 1);
    struct statvfs v;
    if (statvfs(dir.empty() ? "." : dir.c_str(), &v) != 0) return 0;
    return static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
}

uint64_t FreePhysicalMemory() {
    if (uint64_t fixed; detail::FixedFreeMemory(&fixed)) return fixed;
    // MemAvailable is what a program can still get without swapping.
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kb = 0;
        bool found = false;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
                found = true;
                break;
            }
        std::fclose(f);
        if (found) return kb * 1024ull;
    }
    return detail::SystemFreeMemory();
}

OsVersionInfo GetOsVersion() {
    // Not one of the Windows platform families: platform id 3.
    OsVersionInfo v{3, 0, 0, 0};
    if (FILE* f = std::fopen("/proc/sys/kernel/osrelease", "r")) {
        unsigned a = 0, b = 0, c = 0;
        if (std::fscanf(f, "%u.%u.%u", &a, &b, &c) >= 2) v = OsVersionInfo{3, a, b, c};
        std::fclose(f);
    }
    return v;
}

LocalTime GetLocalTime() {
    if (LocalTime fixed; detail::FixedLocalTime(&fixed)) return fixed;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    time_t t = tv.tv_sec;
    struct tm tm;
    localtime_r(&t, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                     tm.tm_hour,        tm.tm_min,     tm.tm_sec,  static_cast<int>(tv.tv_usec / 1000)};
}

}  // namespace platform
