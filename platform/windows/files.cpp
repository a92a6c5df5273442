// Folder search over Windows' directory listing, through wide-character names.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>

#include "platform/sjis.h"
#include "platform/system.h"
#include "platform/windows/wide.h"

namespace platform {

std::vector<std::string> FindFiles(const std::string& engineFolder, const std::string& extension) {
    std::vector<std::string> names;
    std::string host = engineFolder.empty() ? std::string(".") : HostPath(engineFolder);
    if (host.back() != '\\') host += '\\';
    WIN32_FIND_DATAW e;
    const HANDLE h = FindFirstFileW(windows::Wide(host + "*").c_str(), &e);
    if (h == INVALID_HANDLE_VALUE) return names;
    const std::string ext = sjis::ToUtf8(extension);
    do {
        if (e.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
        const std::string name = windows::Utf8(e.cFileName);
        if (name.size() < ext.size()) continue;
        if (CompareStringOrdinal(windows::Wide(name.substr(name.size() - ext.size())).c_str(), -1,
                                 windows::Wide(ext).c_str(), -1, TRUE) != CSTR_EQUAL)
            continue;
        names.push_back(sjis::FromHostName(name));
    } while (FindNextFileW(h, &e));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

bool RemoveFile(const std::string& enginePath) {
    return DeleteFileW(windows::Wide(HostPath(enginePath)).c_str()) != 0;
}

}  // namespace platform
