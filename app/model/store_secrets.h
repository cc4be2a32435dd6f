#pragma once
// The texts that key the field cipher of the stores. They come from the
// settings; the defaults below are those of every installation, so a file
// written with other texts cannot be read with the defaults. Never log or
// show them.

#include <string>

namespace zembrik {

struct StoreSecrets {
    // Keys Users.xml and Settings.xml, and starts the database key text.
    std::u16string storePassPhrase;
    // The second half of the database key text.
    std::u16string databaseKeyPiece;

    // The database file's key text: the pass phrase followed by the piece.
    std::u16string databaseKeyText() const { return storePassPhrase + databaseKeyPiece; }
};

StoreSecrets DefaultStoreSecrets();

} // namespace zembrik
