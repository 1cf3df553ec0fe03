// The Windows DLL's entry point, in place of mingw's start-up code: that code would bring in a
// heap and stdio of its own, and the plug-in allocates only through the host and keeps no
// state to set up, so loading and unloading have nothing to do.
#include <windows.h>

extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
