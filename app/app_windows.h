#pragma once
// The program's main windows, set once when they are created and never
// cleared. Windows and workers post or send their messages to them.

class CStart;
class CLogin;
class CMainDlg;

extern CStart* g_pStart;      // the start window, whose loop is the program's
extern CLogin* g_pLogin;      // the login window
extern CMainDlg* g_pMainDlg;  // the main window
