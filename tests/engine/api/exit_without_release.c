/* A C program that reads with both engine handles and returns from main
 * without releasing them: the library's handles are destroyed at exit, and
 * with them pools whose blocks were handed out. Run under a memory checker
 * (valgrind, or a build with AddressSanitizer), it must exit cleanly. */

#include <zembrik/zembrik_web_engine.h>

#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void)
{
    static unsigned char pixels[480 * 640 * 3];
    char text[256];
    char folder[] = "/tmp/zembrik_exit_XXXXXX";
    int x, y;
    if (!mkdtemp(folder) || chdir(folder) != 0) return 2;
    initialize_zembrik_handle();
    initialize_scanner_handle();
    /* A dark box on white: its pixels come from the camera engine's pool. */
    memset(pixels, 230, sizeof pixels);
    for (y = 100; y < 380; ++y)
        for (x = 120; x < 520; ++x)
            if (y < 110 || y >= 370 || x < 130 || x >= 510) memset(pixels + ((ptrdiff_t)y * 640 + x) * 3, 20, 3);
    if (evaluate_zembrik_image(pixels, 640, 480, -1, 0, NULL, text, sizeof text) == THRESHOLD_READ) return 3;
    rmdir(folder);
    return 0;
}
