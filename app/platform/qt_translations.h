#pragma once
// Qt's own texts (file dialogs, the buttons of every question) in the
// program's language, from the translations Qt ships.

#include <string_view>

namespace zembrik {

// Puts Qt's translations for the language `code` ("tr", "en", ...) in place
// of the ones installed before; English is Qt's own and needs none. The
// translator belongs to the running application. False when there is no
// application or no translation for the code (Qt then speaks English).
bool InstallQtTranslations(std::string_view code);

} // namespace zembrik
