// Folder search over the host's directory listing.
#include "platform/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/sjis.h"
#include "platform/system.h"

namespace platform {

std::vector<std::string> FindFiles(const std::string& engineFolder, const std::string& extension) {
    std::vector<std::string> names;
    std::string host;
    if (!engineFolder.empty()) host = HostPath(engineFolder);
    if (host.empty()) host.assign(1, '.');
    DIR* d = opendir(host.c_str());
    if (!d) return names;
    const std::string ext = sjis::ToUtf8(extension);
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() < ext.size()) continue;
        if (strcasecmp(name.c_str() + name.size() - ext.size(), ext.c_str()) != 0) continue;
        struct stat st;
        std::string full = host;
        if (full.back() != '/') full += '/';
        full += name;
        if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.push_back(sjis::FromHostName(name));
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool RemoveFile(const std::string& enginePath) { return std::remove(HostPath(enginePath).c_str()) == 0; }

}  // namespace platform
