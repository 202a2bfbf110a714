/*
 * Gives the shared window pointers their storage, null at program start.
 */
#include "app/app_windows.h"

CStart* g_pStart = nullptr;
CLogin* g_pLogin = nullptr;
CMainDlg* g_pMainDlg = nullptr;
