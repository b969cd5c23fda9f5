// Exits with the width of its pointers in bits: run by the i686 loader, 32
// tells the tests that 32-bit Wine runs here.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return int(sizeof(void*) * 8);
}
