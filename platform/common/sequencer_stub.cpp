// Placeholder until the sequencer lands.
#include "platform/sequencer.h"
namespace platform::mci {
uint32_t SendString(const char*, char* answer, size_t answerSize) {
    if (answer && answerSize) answer[0] = 0;
    return 263;
}
}  // namespace platform::mci
