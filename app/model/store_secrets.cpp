/*
 * Supplies the default pass phrase and database key piece as one value.
 */
#include "model/store_secrets.h"

namespace zembrik {

StoreSecrets DefaultStoreSecrets()
{
    return StoreSecrets{
        u"Blue kettles hum at 9 sharp, Vornik tallies on",
        u"|zmbk-db:4f7c21",
    };
}

} // namespace zembrik
