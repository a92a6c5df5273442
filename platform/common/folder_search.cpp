#include "platform/folder_search.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/sjis.h"
#include "platform/system.h"

namespace platform {
namespace {

bool EndsWithNoCase(const std::string& name, const std::string& suffix) {
    if (name.size() < suffix.size()) return false;
    const size_t at = name.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i) {
        char a = name[at + i], b = suffix[i];
        if (a >= 'a' && a <= 'z') a = char(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = char(b - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> FindFiles(const std::string& engineFolder, const std::string& suffix) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    const std::string host = HostPath(engineFolder);
    std::error_code ec;
    fs::directory_iterator it(host.empty() ? fs::path(".") : fs::path(host), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = sjis::FromUtf8(it->path().filename().string());
        if (EndsWithNoCase(name, suffix)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool RemoveFile(const std::string& enginePath) { return std::remove(HostPath(enginePath).c_str()) == 0; }

}  // namespace platform
