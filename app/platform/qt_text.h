#pragma once
// Conversions between the model's UTF-16 texts and Qt's.

#include "model/wtext.h"

#include <QString>

namespace zembrik {

inline QString toQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

template <std::size_t N>
QString toQString(const WText<N>& text)
{
    return toQString(text.view());
}

inline std::u16string toU16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

// The string's own UTF-16, valid while it lives and is not changed.
inline std::u16string_view toU16View(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

template <std::size_t N>
void assign(WText<N>& into, const QString& text)
{
    into.assign(toU16(text));
}

} // namespace zembrik
