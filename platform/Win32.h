#pragma once
// The one way Windows headers are included in this code base. windows.h renames many
// functions by macro (SendMessage, GetClassName, CreateDialog...); including it the same
// way everywhere keeps member names consistent across every library and module.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <ole2.h>
#include <olectl.h>
#include <tchar.h>
