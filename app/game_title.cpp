// The title of a game that states none of its own: the prototype's. Kept in a
// file of its own, so that a game's GameTitle takes its place at link time.
#include "app/shell.h"

// "ぺけらんぽす（まだ切替が出来てねぇよバカヤロウ）": 48 bytes of Shift-JIS.
const char* GameTitle() {
    return "\x82\xD8\x82\xAF\x82\xE7\x82\xF1\x82\xDB\x82\xB7\x81\x69\x82\xDC\x82\xBE\x90\xD8\x91\xD6\x82\xAA\x8F\x6F"
           "\x97\x88\x82\xC4\x82\xCB\x82\xA5\x82\xE6\x83\x6F\x83\x4A\x83\x84\x83\x8D\x83\x45\x81\x6A";
}
