// oxSystem: errors and boxes, the debug log, the quit sequence, timing and wait
// slots, paths and value files, environment queries and cursor control.
#pragma once
#include <cstdint>

namespace oxSystem {

// ---- shell state and frame ----
void InitState();                       // start-up defaults of every engine state
int CheckInstance(const char* title);   // 1 only instance; 0 another runs (raised)
void ResetFrameTimer();                 // frame delta 0, last-frame time now
void EnableIME(int flag);
const char* GetCommandLine();           // the saved 255-byte copy
void SetActive(int flag);
int Init();                             // wait slots, capture off, Alt mode 0; returns 1
int GetDepth();                         // bits per pixel of the display: the full-screen mode's, else the desktop's
int IsWindowed();                       // 1 when not full screen

// ---- errors, boxes, log, quit ----
int Error(const char* context, const char* message, int32_t code = 0);  // always 0
int GetError();
int QuitOnError();                      // error flag; runs the quit sequence when set
void Message(const char* format, ...) __attribute__((format(printf, 1, 2)));
int Ask(const char* format, ...) __attribute__((format(printf, 1, 2)));   // 1 Yes
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
int Quit();                             // the quit sequence, once; returns 1

// ---- timing ----
int SetWait(int n, uint32_t milliseconds);  // 1, or 0 after an error box (n outside 1-10)
int InitWait(int n);
int IsWaitOver(int n);                  // 0 also for n outside 1-10
void Wait(uint32_t milliseconds);       // spins, then resets the frame timer
void MeasureFrame();

// ---- paths and value files ----
const char* GetPath(int flag);          // 0 program folder, 1 data path; "" when too long
void SetDataFolder(const char* fileName);
void SaveValue(const char* fileName, int value);
int LoadValue(const char* fileName);    // 0 when missing or not a number
void SaveValue2(const char* fileName, int value);
int LoadValue2(const char* fileName);
uint32_t GetDiskFree(char driveLetter); // 0xFFFFFFFF when above 4 GiB

// ---- environment and cursor ----
void ClipCursorRect(int left, int top, int right, int bottom);
void ConfineCursor();
void FreeCursor();
int IsCursorConfined();
int SetMousePos(int x, int y);
char* GetDate(int* year, int* month, int* day, char* weekday /* 3 bytes */);
void GetTime(int* hour, int* minute, int* second);
uint32_t GetFreeMemory();               // 0xFFFFFFFF when above 4 GiB
int GetOSVersion();
// The version table as a function of the record (platform, major, minor).
int OSVersionCode(uint32_t platformId, uint32_t major, uint32_t minor);

}  // namespace oxSystem
