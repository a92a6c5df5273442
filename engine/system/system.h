// oxSystem: errors and boxes, the debug log, the quit sequence, timing and wait
// slots, paths and value files, environment queries and cursor control.
#pragma once
#include <cstdint>

namespace oxSystem {

// ---- shell state and frame ----
void ResetFrameTimer();                 // frame delta 0, last-frame time now
void EnableIME(int flag);               // 1 input method on, 0 off; remembered
const char* GetCommandLine();           // the saved 255-byte copy
int GetDepth();                         // bits per pixel of the display: the full-screen mode's, else the desktop's
int IsWindowed();                       // 1 when not full screen

// ---- errors, boxes, log, quit ----
int Error(const char* context, const char* message, int32_t code = 0);  // always 0
int GetError();                         // 1 after an error box, until the next Screen
int QuitOnError();                      // error flag; runs the quit sequence when set
void Message(const char* format, ...) __attribute__((format(printf, 1, 2)));  // an information box
int Ask(const char* format, ...) __attribute__((format(printf, 1, 2)));   // 1 Yes
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));      // one line appended to DEBUG.TXT
int Quit();                             // the quit sequence, once; returns 1

// ---- timing ----
int SetWait(int n, uint32_t milliseconds);  // 1, or 0 after an error box (n outside 1-10)
int InitWait(int n);                    // slot n never over (999999999 ms); 1, or 0 after an error box
int IsWaitOver(int n);                  // 0 also for n outside 1-10
void Wait(uint32_t milliseconds);       // spins, then resets the frame timer
void MeasureFrame();                    // frame delta := s since the last frame time, which becomes now

// ---- paths and value files ----
const char* GetPath(int flag);          // 0 program folder, 1 data path; "" when too long
void SetDataFolder(const char* fileName);  // the data folder named in that file of the Windows folder
void SaveValue(const char* fileName, int value);  // value as decimal text at the data path + fileName
int LoadValue(const char* fileName);    // 0 when missing or not a number
void SaveValue2(const char* fileName, int value);  // as SaveValue
int LoadValue2(const char* fileName);              // as LoadValue
uint32_t GetDiskFree(char driveLetter); // 0xFFFFFFFF when above 4 GiB

// ---- environment and cursor ----
void ClipCursorRect(int left, int top, int right, int bottom);  // screen px, right/bottom exclusive
void ConfineCursor();                   // to the screen (full screen) or the client area
void FreeCursor();                      // the cursor goes anywhere again
int IsCursorConfined();                 // 1 between a confinement and FreeCursor
int SetMousePos(int x, int y);          // client px; the platform's result
char* GetDate(int* year, int* month, int* day, char* weekday /* 3 bytes */);  // local date; weekday "日" .. "土"
void GetTime(int* hour, int* minute, int* second);  // local time
uint32_t GetFreeMemory();               // 0xFFFFFFFF when above 4 GiB
int GetOSVersion();                     // the version code of the system's version record

}  // namespace oxSystem
