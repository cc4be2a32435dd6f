#pragma once

class QApplication;

namespace zembrik {

// The program's look: Qt's Fusion style under a light silver palette.
void applySilverStyle(QApplication& app);

} // namespace zembrik
