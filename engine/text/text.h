// oxText: fonts, plain and boxed text, the debug print, the frame-rate line.
#pragma once

namespace oxText {

void Init();
void Release();

}  // namespace oxText
