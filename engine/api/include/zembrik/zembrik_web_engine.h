/* The form-reading engine's flat C interface: the exported functions and the
 * records that cross the library boundary. Texts cross as NUL-terminated
 * UTF-8; every function catches its own failures and answers with its
 * documented result. */
#ifndef ZEMBRIK_WEB_ENGINE_H
#define ZEMBRIK_WEB_ENGINE_H

#include <stddef.h>

#if defined(ZEMBRIK_ENGINE_BUILD)
#define ZEMBRIK_API __attribute__((visibility("default")))
#else
#define ZEMBRIK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- String cipher of the web exchange ------------------------------------
 * One process-wide cipher, safe to use from several threads. Each
 * initialize_cipher_handle is matched by one release_cipher_handle; the
 * cipher lives while any caller holds it. */
ZEMBRIK_API void initialize_cipher_handle(void);
ZEMBRIK_API void release_cipher_handle(void);

/* Write the cipher text of `in` (or the plain text of the cipher text `in`)
 * with its terminator into `out`, which holds `outSize` bytes. Without a
 * cipher `out` becomes the empty text. On failure (malformed cipher text, a
 * result that does not fit) `out` is left as it was and a line is appended
 * to ./encryptString.txt or ./decryptString.txt. Returns `out`. */
ZEMBRIK_API char* encryptString(const char* in, char* out, size_t outSize);
ZEMBRIK_API char* decryptString(const char* in, char* out, size_t outSize);

#ifdef __cplusplus
}
#endif

#endif
