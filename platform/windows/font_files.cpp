// Listing the font folders.
#include "platform/windows/font_files.h"

#include <windows.h>

#include <cstdlib>

#include "platform/host/build_host.h"
#include "platform/windows/wide.h"

namespace platform::windows {
namespace {

// Builds one list of font file paths by scanning several folders in a fixed order, without
// descending into subfolders. Each folder goes through AddFolder, which skips an empty name or one
// that cannot be searched and appends its matches to the shared list. Folder order therefore
// carries into the result, and a folder reached twice has its files listed twice.
bool IsFontFile(const std::wstring& name) {
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) return false;
    const std::wstring ext = name.substr(dot);
    for (const wchar_t* e : {L".ttf", L".ttc", L".otf"})
        if (CompareStringOrdinal(ext.c_str(), -1, e, -1, TRUE) == CSTR_EQUAL) return true;
    return false;
}

void AddFolder(std::string folder, std::vector<std::string>* files) {
    if (folder.empty()) return;
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    WIN32_FIND_DATAW e;
    const HANDLE h = FindFirstFileW(Wide(folder + "*").c_str(), &e);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        if (!(e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsFontFile(e.cFileName))
            files->push_back(folder + Utf8(e.cFileName));
    } while (FindNextFileW(h, &e));
    FindClose(h);
}

}  // namespace

std::vector<std::string> FontFiles() {
    std::vector<std::string> files;
    if (const char* dirs = std::getenv("OX_FONT_DIRS"); dirs && *dirs) {
        std::string all = dirs;
        // An empty piece, as after a trailing ';', is dropped by AddFolder. For "C:\a;D:\b" the
        // pieces start at 0 and 5, then at becomes 10, past the size of 9, and the loop ends.
        for (size_t at = 0; at <= all.size();) {
            size_t end = all.find(';', at);
            if (end == std::string::npos) end = all.size();
            AddFolder(all.substr(at, end - at), &files);
            at = end + 1;
        }
    }
    const std::string program = detail::ProgramHostPath();
    const size_t slash = program.rfind('\\');
    // The + 1 keeps the separator: "C:\app\ox.exe" gives "C:\app\fonts".
    if (slash != std::string::npos) AddFolder(program.substr(0, slash + 1) + "fonts", &files);
    std::string windowsFonts = KnownFolder("fonts");
    if (windowsFonts.empty())
        if (const char* w = std::getenv("WINDIR"); w && *w) windowsFonts = std::string(w) + "\\Fonts";
    AddFolder(windowsFonts, &files);
    const std::string local = KnownFolder("localappdata");
    if (!local.empty()) AddFolder(local + "\\Microsoft\\Windows\\Fonts", &files);
    return files;
}

}  // namespace platform::windows
