#pragma once
// Resource ids of the program file.
#define IDD_KESTRAVA_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_DRAG_FIRST 142
#define IDC_DRAG_LAST 160
