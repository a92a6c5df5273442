// The POSIX calls compat.h names, in Windows' terms, and the converter
// stand-in for the pairs the code page 932 converter leaves to the library.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>

#include "compat/iconv.h"
// The library's own names here, not compat.h's redirection to the converter.
#undef iconv_open
#undef iconv
#undef iconv_close
#include "platform/windows/wide.h"

extern "C" ssize_t ox_windows_pread(int fd, void* buf, size_t bytes, off_t offset) {
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    // The stream's own position is reset by the caller's next seek; the
    // offset goes in the OVERLAPPED, as pread's does in its argument.
    OVERLAPPED at{};
    const uint64_t off = static_cast<uint64_t>(offset);
    at.Offset = static_cast<DWORD>(off);
    at.OffsetHigh = static_cast<DWORD>(off >> 32);
    DWORD got = 0;
    const DWORD want = bytes > 0x7fffffffu ? 0x7fffffffu : static_cast<DWORD>(bytes);
    if (!ReadFile(h, buf, want, &got, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(got);
}

extern "C" iconv_t iconv_open(const char*, const char*) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}

extern "C" size_t iconv(iconv_t, char**, size_t*, char**, size_t*) {
    errno = EBADF;
    return static_cast<size_t>(-1);
}

extern "C" int iconv_close(iconv_t) { return 0; }

extern "C" int ox_windows_mkdir(const char* utf8Path, unsigned) {
    return _wmkdir(platform::windows::Wide(utf8Path).c_str());
}

extern "C" FILE* ox_windows_fmemopen(void* buf, size_t size, const char* mode) {
    if (!mode || mode[0] != 'r') {
        errno = EINVAL;
        return nullptr;
    }
    FILE* f = std::tmpfile();
    if (!f) return nullptr;
    if (std::fwrite(buf, 1, size, f) != size || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}
