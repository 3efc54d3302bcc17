#pragma once
// What the program and its modules post or send to the main window with the main window's
// own message numbers. Any program on the desktop can post or send those numbers to the
// window with anything in wParam and lParam, and the window takes texts, records and boxes
// from them: it acts on one of them only inside a direct call that the ledger makes on the
// window's own thread.
//  - A post to a guarded window is recorded and reaches the window as the ledger's carrier
//    message, whose numbers are a token no other program can guess; as the window takes the
//    carrier, the ledger looks the token up, forgets it, and calls the window with the
//    message recorded. The queue keeps the posts' order, and whatever loop dispatches the
//    carrier (the program's own, a message box's, a menu's, the move loop, OLE's drag and
//    drop, a module's) hands the window its message.
//  - A send from the window's own thread is that direct call already; one from another
//    thread is carried as a post is, and its answer goes back to the sender.
//  - The modules' messages are recorded by their own imports: the host points a module's
//    imported PostMessage, SendMessage and SendMessageTimeout of user32 here when it loads
//    it, so the modules speak as they always did. What the program's code, the modules'
//    included, posts or sends through the platform layer's CWnd is recorded too: while a
//    window is guarded, CWnd's route leads here.
// An entry is forgotten only when its carrier was taken, when the carrier could not be
// queued, or when its window goes: never while its message may still be in a queue. The
// ledger holds as many posts, and as many sends, as a window's queue does; a post or send
// beyond that is not made, and its caller learns so (FALSE or 0, ERROR_NOT_ENOUGH_QUOTA)
// and frees what it allocated, as it would for a full queue. The ledger is the process's
// one: the modules' imports are plain functions that can reach nothing else.
#include "platform/Win32.h"

class CMessageLedger
{
public:
    // Which message numbers of a guarded window the ledger answers for.
    typedef bool (*PFN_ISGUARDED)(UINT nMessage);

    // As many posts (and as many sends) as a window's queue holds.
    static constexpr size_t kMaxEntriesOfAKind = 10000;

    // operations
    // The program's own post; FALSE when it could not be made.
    static BOOL Post(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    // The program's own send; 0 when it could not be made.
    static LRESULT Send(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    // Points the module's imports of user32's posting and sending functions at the ledger;
    // FALSE when the module's import table cannot be read or written.
    static BOOL InterposeOn(HMODULE hModule);
    // Points them back at user32's, before the module is freed: a module that stays loaded
    // (someone else holds it too) then calls nothing of a program that may be ending.
    static void Withdraw(HMODULE hModule);
    // From now on, the window's messages of the numbers pfnIsGuarded names go through the
    // ledger; Unguard ends it and forgets what was recorded for the window (its queue goes
    // with it).
    static void Guard(HWND hWnd, PFN_ISGUARDED pfnIsGuarded);
    static void Unguard(HWND hWnd);
    // The guarded window's procedure asks this first, for every message it takes, with the
    // numbers it guards. True when the ledger answered for the message (lResult): a carrier
    // was delivered (or named nothing the ledger holds), or a guarded number came outside
    // the ledger's direct call and is passed over. False: the window handles the message.
    static bool Screen(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, PFN_ISGUARDED pfnIsGuarded,
        LRESULT& lResult);
    // Entries recorded and not yet taken (a test's view).
    static size_t GetPendingCount();
};
