// Linked into every test program of the Windows build. The C runtime there buffers standard
// output written to a pipe until the program ends, so a program that ended early would show
// nothing at all; unbuffered, a test program's output shows how far it got.

#include <cstdio>

namespace {

const int kUnbuffered = std::setvbuf(stdout, nullptr, _IONBF, 0);

}  // namespace
