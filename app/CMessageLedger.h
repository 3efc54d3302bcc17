#pragma once
// What the program and its modules posted or sent to the main window with the main window's
// own message numbers. Any program on the desktop can post those numbers to the window with
// anything in wParam and lParam, and the window takes texts, records and a box from them: it
// acts only on a message this ledger holds, or on a direct call of its own thread.
//  - The modules' messages are recorded by their own imports: the host points a module's
//    imported PostMessage, SendMessage and SendMessageTimeout of user32 here when it loads
//    it, so the modules speak as they always did.
//  - What the program's code, the modules' included, posts or sends through the platform
//    layer's CWnd is recorded too: while a window is guarded, CWnd's route leads here.
//  - The program's own posts go through Post.
//  - A posted message is checked as its thread takes it from the queue, in whatever loop
//    runs then (a message box's or a menu's too): one the ledger does not hold becomes
//    WM_NULL. A message sent from another thread is checked by the window (Admits).
// Each entry is taken once, by a message of its kind (a post's by a post), and the ledger
// holds as many of a kind as a window's queue does. The ledger is the process's one: the
// modules' imports are plain functions that can reach nothing else.
#include "platform/Win32.h"

class CMessageLedger
{
public:
    // Which message numbers of a guarded window the ledger answers for.
    typedef bool (*PFN_ISGUARDED)(UINT nMessage);

    // operations
    // The program's own post, recorded once the queue took it.
    static BOOL Post(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    // Points the module's imports of user32's posting and sending functions at the ledger;
    // FALSE when the module's import table cannot be read or written.
    static BOOL InterposeOn(HMODULE hModule);
    // Points them back at user32's, before the module is freed: a module that stays loaded
    // (someone else holds it too) then calls nothing of a program that may be ending.
    static void Withdraw(HMODULE hModule);
    // From now on, the window's messages of the numbers pfnIsGuarded names are checked, on
    // the thread that calls this (the window's own); Unguard ends it and forgets what was
    // recorded for the window.
    static void Guard(HWND hWnd, PFN_ISGUARDED pfnIsGuarded);
    static void Unguard(HWND hWnd);
    // The window's check of a guarded message now reaching it: a message of its own thread
    // (a direct call, or a post the queue check let through) is admitted; one sent from
    // another thread only when the ledger holds it, which it then takes.
    static bool Admits(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    // Entries recorded and not yet taken (a test's view).
    static size_t GetPendingCount();
};
