/*
 * Keeps named faults that are armed with a count and used up by Hit, all under one lock.
 */
#include "platform/faults.h"

#include <map>
#include <mutex>

namespace platform::faults {
namespace {
std::mutex LOCK;
std::map<std::string, int> ARMED;  // name -> remaining hits, -1 = until cleared
}  // namespace

void Set(const std::string& name, int count) {
    std::lock_guard<std::mutex> g(LOCK);
    ARMED[name] = count;
}

void Clear(const std::string& name) {
    std::lock_guard<std::mutex> g(LOCK);
    ARMED.erase(name);
}

void ClearAll() {
    std::lock_guard<std::mutex> g(LOCK);
    ARMED.clear();
}

bool Hit(const std::string& name) {
    std::lock_guard<std::mutex> g(LOCK);
    auto it = ARMED.find(name);
    if (it == ARMED.end()) return false;
    // Armed with 2, two calls hit and the second erases the entry; a count of 0 or below is never
    // decremented, so it lasts until cleared.
    if (it->second > 0 && --it->second == 0) ARMED.erase(it);
    return true;
}

}  // namespace platform::faults
