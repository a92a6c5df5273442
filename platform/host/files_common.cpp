// The parts of the outside files' services every host shares: the error
// line and the folder search's one-extension form.
#include <cstdio>

#include "platform/files.h"
#include "platform/system.h"

namespace platform {

void ReportHostFileProblem(const std::string& hostPath, const std::string& reason) {
    if (hostPath.empty()) std::fprintf(stderr, "ox: %s\n", reason.c_str());
    else std::fprintf(stderr, "ox: %s: %s\n", hostPath.c_str(), reason.c_str());
}

void ReportFileProblem(const std::string& enginePath, const std::string& reason) {
    ReportHostFileProblem(HostPath(enginePath), reason);
}

std::vector<std::string> FindFiles(const std::string& engineFolder, const std::string& extension) {
    return FindFiles(engineFolder, std::vector<std::string>{extension});
}

}  // namespace platform
