/*
 * Measures texts in pixels at 96 dpi, converts pixels to column widths and formats numbers as a
 * cell would show them. widthPx gets its font through two caches: byStyle_, indexed by style id,
 * points into fonts_, which is keyed by the font's attributes and owns the objects. Each font then
 * remembers the widths of texts already measured.
 */
#include "platform/text_measurer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zembrik {

namespace {

// Enough texts for a large report's distinct values; beyond it the cache
// starts over rather than grow without end.
constexpr std::size_t kMaxCachedTexts = 200000;

// Width of the digits of the default font (Calibri 11) in pixels, the unit
// of column widths, and the padding the spreadsheet keeps around a text.
constexpr double kDigitPx = 7.0;
constexpr double kPaddingPx = 7.0;

// Styles that differ only in other attributes share one key: bold Calibri at 11 points gives
// "Calibri|11|b-".
std::string FontKey(const CellStyle& s)
{
    std::string key = s.fontName;
    key += '|';
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, s.fontSize).ptr;
    key.append(buffer, end);
    key += s.bold ? "|b" : "|-";
    key += s.italic ? "i" : "-";
    return key;
}

} // namespace

// With is_transparent and equal_to<>, the width cache can be searched by string_view without
// building a string for each lookup.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct TextMeasurer::Font {
    std::unique_ptr<QFontMetricsF> metrics; // none without a GUI application
    double estimatePx = 0;                  // per character, when there are no metrics
    std::unordered_map<std::string, double, TextHash, std::equal_to<>> widths;
};

TextMeasurer::TextMeasurer() = default;
TextMeasurer::~TextMeasurer() = default;

QString TextMeasurer::resolvedFamily(const std::string& fontName)
{
    QString family = QString::fromUtf8(fontName.data(), static_cast<qsizetype>(fontName.size()));
    if (family.compare(QLatin1String("Verdana"), Qt::CaseInsensitive) == 0) return QStringLiteral("DejaVu Sans");
    return family;
}

// A known id returns before `style` is looked at, so an id must keep the same font for the
// measurer's lifetime.
TextMeasurer::Font& TextMeasurer::font(StyleId id, const CellStyle& style)
{
    if (id < byStyle_.size() && byStyle_[id]) return *byStyle_[id];
    if (id >= byStyle_.size()) byStyle_.resize(id + 1, nullptr);
    std::string key = FontKey(style);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return *(byStyle_[id] = it->second.get());

    auto font = std::make_unique<Font>();
    // Points to pixels, then 0.6 of the height per character: 11 points are 14.67 px, or 8.8 px a
    // character.
    font->estimatePx = style.fontSize * 96.0 / 72.0 * 0.6;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont qfont(resolvedFamily(style.fontName));
        qfont.setPointSizeF(style.fontSize > 0 ? style.fontSize : kDefaultFontSize);
        qfont.setBold(style.bold);
        qfont.setItalic(style.italic);
        // A 96 dpi device, whatever the screen says.
        static QImage device = [] {
            QImage image(1, 1, QImage::Format_RGB32);
            // 3780 dots per metre times 0.0254 is 96.01 dpi.
            image.setDotsPerMeterX(3780);
            image.setDotsPerMeterY(3780);
            return image;
        }();
        font->metrics = std::make_unique<QFontMetricsF>(qfont, &device);
    }
    byStyle_[id] = font.get();
    return *fonts_.emplace(std::move(key), std::move(font)).first->second;
}

double TextMeasurer::widthPx(StyleId id, const CellStyle& style, std::string_view utf8)
{
    if (utf8.empty()) return 0;
    Font& f = font(id, style);
    auto cached = f.widths.find(utf8);
    if (cached != f.widths.end()) return cached->second;

    double widest = 0;
    const QString all = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // A text with line breaks is as wide as its widest line.
    for (const QString& line : all.split(QLatin1Char('\n'))) {
        double w = f.metrics ? f.metrics->horizontalAdvance(line) : f.estimatePx * static_cast<double>(line.size());
        widest = std::max(widest, w);
    }
    // The cap applies to each font separately; clearing loses no result, only the saved work.
    if (f.widths.size() >= kMaxCachedTexts) f.widths.clear();
    f.widths.emplace(std::string(utf8), widest);
    return widest;
}

double ColumnWidthForTextPx(double px)
{
    // Rounded up to hundredths so the column is not narrower than the text: 50 px gives 57 / 7 =
    // 8.142..., hence 8.15. Widths stop at 255.
    double width = std::ceil((px + kPaddingPx) / kDigitPx * 100.0) / 100.0;
    return std::min(width, 255.0);
}

std::string ShownNumber(double value)
{
    char buffer[64];
    // General format shows at most about ten significant digits.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10);
    return std::string(buffer, result.ptr);
}

// Handles a leading 0, optional decimals and an optional quoted suffix: 2.5 with 0.00" kg" counts
// two decimals and gives "2.50 kg". Other patterns, such as #,##0 or 0.0%, fall back to the
// general form.
std::string ShownNumber(double value, std::string_view format)
{
    if (format.empty() || format.front() != '0') return ShownNumber(value);
    std::size_t at = 1;
    int decimals = 0;
    if (at < format.size() && format[at] == '.')
        for (++at; at < format.size() && format[at] == '0'; ++at) ++decimals;
    const std::string_view rest = format.substr(at);
    const bool quoted = rest.size() >= 2 && rest.front() == '"' && rest.back() == '"';
    if (!rest.empty() && !quoted) return ShownNumber(value);
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // The largest double has 309 digits before the point, so only a long run of decimals can
    // overflow the buffer; the general form is used then.
    if (result.ec != std::errc()) return ShownNumber(value);
    std::string shown(buffer, result.ptr);
    if (quoted) shown += rest.substr(1, rest.size() - 2);
    return shown;
}

} // namespace zembrik
