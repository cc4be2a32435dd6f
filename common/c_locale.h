#pragma once
// Qt puts the desktop's locale into the C library, and a Turkish one makes
// every library that prints or parses numbers with it (cairo, libxlsxwriter,
// printf, strtod) write and read "1,5". Such a library is called inside a
// CLocaleScope, on the thread that calls it.

#include <locale.h>

namespace zembrik {

// The C locale, made once for the process and never freed.
locale_t CLocale();

// The calling thread uses the C locale until the scope ends, then the one it
// had before (scopes nest).
class CLocaleScope {
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_ = nullptr;
};

} // namespace zembrik
