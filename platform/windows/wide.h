// UTF-8 host paths and Windows' wide-character forms, for every host file
// call of the Windows build. No <windows.h> here.
#pragma once
#include <string>

namespace platform::windows {

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::wstring Wide(const std::string& utf8);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8(const std::wstring& wide);
// A known folder of the user's ("appdata", "pictures", "localappdata",
// "fonts") as a UTF-8 host path; "" when Windows does not say.
std::string KnownFolder(const char* which);
// The errno that stands for a Windows error code (GetLastError), EIO for
// those without one.
int ErrnoOf(unsigned long error);

}  // namespace platform::windows
