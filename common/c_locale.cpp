/*
 * Switches the thread to a lazily made C locale and back; both steps are skipped when newlocale
 * failed.
 */
#include "common/c_locale.h"

namespace zembrik {

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

CLocaleScope::CLocaleScope()
{
    if (const locale_t c = CLocale()) previous_ = uselocale(c);
}

CLocaleScope::~CLocaleScope()
{
    if (previous_) uselocale(previous_);
}

} // namespace zembrik
