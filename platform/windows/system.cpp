// Files and environment queries on Windows, in the engine's terms: Shift-JIS
// paths with '\' separators outside, UTF-8 host paths with '\' inside, and
// every file call through the wide-character form of the host path.
#include "platform/system.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/host/build_host.h"
#include "platform/host/fixed_values.h"
#include "platform/sjis.h"
#include "platform/windows/wide.h"

namespace platform {
namespace {
// Splits at separators outside double-byte characters, converting each name.
template <class Convert>
std::string EachName(const std::string& path, bool sjisSide, Convert convert) {
    std::string out, name;
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (sjisSide && sjis::IsLeadByte(c) && i + 1 < path.size()) {
            name += path[i];
            name += path[++i];
        } else if (c == '\\' || c == '/') {
            out += convert(name);
            out += '\\';
            name.clear();
        } else {
            name += path[i];
        }
    }
    return out + convert(name);
}
}  // namespace

std::string EnginePathOf(const std::string& hostPath) {
    // Name by name, so that a name's own characters never become separators.
    return EachName(hostPath, false, [](const std::string& n) { return sjis::FromHostName(n); });
}

std::string SystemFolder() {
    if (const char* env = std::getenv("OX_SYSTEM_DIR"); env && *env) return EnginePathOf(env);
    // The roaming application data folder, where an installed game keeps its saves.
    std::string appData = windows::KnownFolder("appdata");
    if (appData.empty())
        if (const char* env = std::getenv("APPDATA"); env && *env) appData = env;
    return EnginePathOf(appData);
}

std::string HostPath(const std::string& enginePath) {
    // Windows' names are case-insensitive already: no search for the case.
    return EachName(enginePath, true, [](const std::string& n) { return sjis::ToHostName(n); });
}

FILE* OpenFile(const std::string& enginePath, const char* mode) {
    // Text modes of the engine's callers ("rt", "wt", "at") mean plain files here:
    // binary, no line-end translation.
    std::wstring m;
    for (const char* c = mode; *c; ++c)
        if (*c != 't' && *c != 'b') m += static_cast<wchar_t>(*c);
    m += L'b';
    // Reading goes through the one opener of outside files: never blocking,
    // regular files only.
    if (m.find(L'r') != std::wstring::npos && m.find(L'+') == std::wstring::npos) return OpenForReading(enginePath);
    return _wfopen(windows::Wide(HostPath(enginePath)).c_str(), m.c_str());
}

uint64_t DiskFreeBytes(char) {
    if (uint64_t fixed; detail::FixedDiskFree(&fixed)) return fixed;
    // The volume of the program's folder, what a save there can use.
    std::string dir = HostPath(ProgramPath());
    const size_t slash = dir.rfind('\\');
    dir = slash == std::string::npos ? std::string(".\\") : dir.substr(0, slash + 1);
    ULARGE_INTEGER avail{};
    if (!GetDiskFreeSpaceExW(windows::Wide(dir).c_str(), &avail, nullptr, nullptr)) return 0;
    return avail.QuadPart;
}

uint64_t FreePhysicalMemory() {
    if (uint64_t fixed; detail::FixedFreeMemory(&fixed)) return fixed;
    return detail::SystemFreeMemory();
}

OsVersionInfo GetOsVersion() {
    // GetVersionEx answers as the manifest allows; ntdll's own call tells the
    // running system. The NT family is platform id 2.
    OsVersionInfo v{VER_PLATFORM_WIN32_NT, 0, 0, 0};
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        auto get = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
        if (get && get(&info) == 0)
            v = OsVersionInfo{info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
    }
    return v;
}

LocalTime GetLocalTime() {
    if (LocalTime fixed; detail::FixedLocalTime(&fixed)) return fixed;
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    return LocalTime{st.wYear, st.wMonth, st.wDay, st.wDayOfWeek, st.wHour, st.wMinute, st.wSecond,
                     st.wMilliseconds};
}

}  // namespace platform
