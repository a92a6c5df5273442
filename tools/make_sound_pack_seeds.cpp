// Builds sound packs for the fuzz seeds with the engine's own converter:
//   make_sound_pack_seeds <pack file> <folder of WAVE files> [--append]
// Both paths are taken relative to the working folder, which stands in for
// the program folder; every *.WAV of the folder goes in, in byte order.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/sound/sound.h"
#include "platform/sjis.h"
#include "platform/system.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--append") != 0)) {
        std::fprintf(stderr, "usage: make_sound_pack_seeds <pack file> <folder of WAVE files> [--append]\n");
        return 2;
    }
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return 1;
    std::string program = platform::sjis::FromUtf8(std::string(cwd) + "/make_sound_pack_seeds");
    for (char& c : program)
        if (c == '/') c = '\\';
    platform::SetProgramPathForTest(program);
    return oxSound::Convert(argv[1], argv[2], argc == 3) == 1 ? 0 : 1;
}
