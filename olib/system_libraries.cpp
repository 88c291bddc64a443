// System libraries: none of the Windows components exist here (see the header).
#include "olib/system_libraries.h"

void* GetKernel32() {
    return nullptr;
}

void* GetMlang() {
    return nullptr;
}

int SetDllDirectoryA(const char*) {
    return 0;
}

void* LoadShcore() {
    return nullptr;
}
