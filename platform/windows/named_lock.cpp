// The named mutex and the knock event. "Local\" keeps copies of other users'
// sessions apart; the name is hashed so that any lock name makes a valid
// object name.
#include "platform/windows/named_lock.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/windows/wide.h"

namespace platform::windows {
namespace {

struct LockState {
    HANDLE mutex = nullptr;
    HANDLE knock = nullptr;  // auto-reset: set once per second copy
    HANDLE stop = nullptr;   // ends the watcher
    std::thread watcher;
    std::atomic<int> pending{0};  // knocks taken, not yet seen by the main thread
    int taken = 0;                // knocks the main thread has seen
};
LockState LOCK;

std::wstring ObjectName(const char* kind, const std::string& nameUtf8) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : nameUtf8) h = (h ^ c) * 1099511628211ull;
    return Wide(std::string("Local\\ox-") + kind + "-" + std::to_string(h));
}

}  // namespace

int AcquireNamedLock(const std::string& nameUtf8, void (*wake)()) {
    HANDLE m = CreateMutexW(nullptr, FALSE, ObjectName("instance", nameUtf8).c_str());
    if (!m) return 1;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(m);
        if (HANDLE e = OpenEventW(EVENT_MODIFY_STATE, FALSE, ObjectName("raise", nameUtf8).c_str())) {
            // Only a program that has the foreground may hand it over.
            AllowSetForegroundWindow(ASFW_ANY);
            SetEvent(e);
            CloseHandle(e);
        }
        return 0;
    }
    LOCK.mutex = m;
    LOCK.knock = CreateEventW(nullptr, FALSE, FALSE, ObjectName("raise", nameUtf8).c_str());
    LOCK.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (LOCK.knock && LOCK.stop && wake) {
        LOCK.watcher = std::thread([wake] {
            HANDLE both[2] = {LOCK.knock, LOCK.stop};
            while (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0) {
                ++LOCK.pending;
                wake();
            }
        });
    }
    return 1;
}

void ReleaseNamedLock() {
    if (LOCK.watcher.joinable()) {
        SetEvent(LOCK.stop);
        LOCK.watcher.join();
    }
    for (HANDLE* h : {&LOCK.knock, &LOCK.stop, &LOCK.mutex}) {
        if (*h) CloseHandle(*h);
        *h = nullptr;
    }
}

int TakeKnocks() {
    const int n = LOCK.pending.exchange(0);
    LOCK.taken += n;
    return n;
}

int KnocksTaken() { return LOCK.taken; }

}  // namespace platform::windows
