// Files the game writes in its folder are kept across page reloads: the
// folder's own files (values, settings) are copied into an IndexedDB-backed
// folder and synced soon after each change, and copied back before the game
// starts. The game's packed data (bmp/ and the like) is the page's and is
// never copied.
#include <emscripten.h>
#include <sys/stat.h>

#include <dirent.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/web/web_saves.h"

namespace platform::web {
namespace {

constexpr double kCheckMs = 200;  // how often the game's folder is looked at

struct SaveState {
    std::string folder;                      // the IndexedDB-backed folder
    bool ready = false;                      // the saved files are back
    std::map<std::string, long long> seen;   // file name -> size and time last synced
    double lastCheck = 0;                    // ms
    int syncsDone = 0;                       // finished syncs to IndexedDB
};
SaveState SV;

EM_JS(void, MountSaves, (const char* dir), {
    const d = UTF8ToString(dir);
    Module.oxSavesLoaded = false;
    try { FS.mkdirTree(d); } catch (e) {}
    FS.mount(IDBFS, {}, d);
    FS.syncfs(true, (err) => {
        if (err) console.warn('ox: saved files cannot be read back (' + err + ')');
        Module.oxSavesLoaded = true;
    });
});
EM_JS(int, SavesLoaded, (), { return Module.oxSavesLoaded ? 1 : 0; });
EM_JS(void, SyncSaves, (), {
    FS.syncfs(false, (err) => {
        if (err) console.warn('ox: saved files cannot be kept (' + err + ')');
        else Module._ox_web_synced();
    });
});

// Regular files directly in dir, with a stamp of their size and time.
std::map<std::string, long long> FilesIn(const std::string& dir) {
    std::map<std::string, long long> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string path = dir + "/" + e->d_name;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            out[e->d_name] = static_cast<long long>(st.st_mtime) * 1000003LL + st.st_size;
    }
    closedir(d);
    return out;
}

bool Copy(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    bool ok = out != nullptr;
    char buf[8192];
    size_t n;
    while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = std::fwrite(buf, 1, n, out) == n;
    std::fclose(in);
    if (out) ok = std::fclose(out) == 0 && ok;
    return ok;
}

// The IndexedDB database is named after the folder it is mounted on: each
// game has its own, so games served from one site never read each other's
// files. The falling-block game keeps the folder its saves have always had.
std::string SavesFolderFor(const std::string& programDir) {
    const std::string game = programDir.substr(programDir.find_last_of('/') + 1);
    return game == "blocks" ? std::string("/ox/saves") : "/ox/saves-" + game;
}

}  // namespace

void RestoreSaves(const std::string& programDir) {
    SV.folder = SavesFolderFor(programDir);
    MountSaves(SV.folder.c_str());
    while (!SavesLoaded()) emscripten_sleep(5);
    for (auto& [name, stamp] : FilesIn(SV.folder)) Copy(SV.folder + "/" + name, programDir + "/" + name);
    SV.seen = FilesIn(programDir);
    SV.ready = true;
}

void KeepSaves(const std::string& programDir) {
    if (!SV.ready) return;
    const double now = emscripten_get_now();
    if (now - SV.lastCheck < kCheckMs) return;
    SV.lastCheck = now;
    auto files = FilesIn(programDir);
    bool changed = false;
    for (auto& [name, stamp] : files) {
        auto it = SV.seen.find(name);
        if (it != SV.seen.end() && it->second == stamp) continue;
        changed = Copy(programDir + "/" + name, SV.folder + "/" + name) || changed;
    }
    for (auto& [name, stamp] : SV.seen)
        if (!files.count(name)) changed = std::remove((SV.folder + "/" + name).c_str()) == 0 || changed;
    SV.seen = std::move(files);
    if (changed) SyncSaves();
}

}  // namespace platform::web

extern "C" EMSCRIPTEN_KEEPALIVE void ox_web_synced() { ++platform::web::SV.syncsDone; }
extern "C" EMSCRIPTEN_KEEPALIVE int ox_web_syncs() { return platform::web::SV.syncsDone; }
