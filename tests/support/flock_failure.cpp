// flock as the C library gives it, unless ZEMBRIK_TEST_FLOCK_ERRNO names an
// error number: then every flock fails with it, as on a file system that
// takes no lock (ENOLCK) or one that fails. Preloaded into a child process,
// or linked into a test program, whose engine then calls this flock.

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>

extern "C" int flock(int fd, int operation)
{
    if (const char* error = std::getenv("ZEMBRIK_TEST_FLOCK_ERRNO")) {
        errno = std::atoi(error);
        return -1;
    }
    using Flock = int (*)(int, int);
    static const auto real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    return real(fd, operation);
}
