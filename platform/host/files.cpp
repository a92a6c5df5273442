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
    return FindFiles(engineFolder, std::vector<std::string>{extension});
}

std::vector<std::string> FindFiles(const std::string& engineFolder, const std::vector<std::string>& extensions) {
    std::vector<std::string> names;
    std::string host;
    if (!engineFolder.empty()) host = HostPath(engineFolder);
    if (host.empty()) host.assign(1, '.');
    DIR* d = opendir(host.c_str());
    if (!d) return names;
    std::vector<std::string> exts;
    for (const std::string& x : extensions) exts.push_back(sjis::ToUtf8(x));
    auto endsInOne = [&exts](const std::string& name) {
        for (const std::string& ext : exts)
            if (name.size() >= ext.size() && strcasecmp(name.c_str() + name.size() - ext.size(), ext.c_str()) == 0)
                return true;
        return false;
    };
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (!endsInOne(name)) continue;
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
