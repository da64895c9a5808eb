// SPDX-License-Identifier: MIT
#include "runtime_startup.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

// The MinGW C runtime expands wildcards in the arguments when this is set;
// POSIX shells do it before the program starts.
extern "C" {
int _dowildcard = -1;
}

void runtime_startup() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _fmode = _O_BINARY;
}
#else
void runtime_startup() {}
#endif
