/*
 * Composes the status bar texts for a transfer: its progress events, its failure and a reply that
 * was not taken in. StatusBarRelay wraps HttpStatusText as an event sink that owns its copy of the
 * host name and so can outlive the caller's string.
 */
#include "web/http_status_text.h"

#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "web/web_texts.h"

#include <QString>

namespace zembrik {

std::optional<std::u16string> HttpStatusText(const HttpEvent& event, std::u16string_view host)
{
    const std::u16string h(host);
    switch (event.kind) {
    case HttpEvent::Kind::Connected:
        return u"'" + h + u"' " + GetText(kWebConnectedText);
    case HttpEvent::Kind::Disconnected:
        return GetText(kWebDisconnectedText);
    case HttpEvent::Kind::Status:
        // The quote before the host stays open, as the users know it.
        if (event.status == HttpEvent::kResolving) return u"'" + h + u" " + GetText(kWebResolvingText);
        if (event.status == HttpEvent::kStatusText) return u"'" + h + u" " + GetText(kWebStatusText);
        // Any other status number yields no text, and the relay then leaves the previous message
        // standing.
        return std::nullopt;
    case HttpEvent::Kind::Work: {
        const std::string count = std::to_string(event.count);
        // to_string gives plain ASCII digits, so widening them one by one yields valid UTF-16.
        return std::u16string(count.begin(), count.end()) +
               GetText(event.workMode == 0 ? kWebBytesReadText : kWebBytesWrittenText);
    }
    }
    return std::nullopt;
}

std::function<void(HttpEvent)> StatusBarRelay(QStatusBar* bar, std::u16string host)
{
    // QPointer turns null when the bar is destroyed, which is what lets a late event be dropped.
    QPointer<QStatusBar> target(bar);
    return [target, host = std::move(host)](HttpEvent event) {
        if (!target) return;
        if (const auto text = HttpStatusText(event, host))
            target->showMessage(QString::fromUtf16(text->data(), static_cast<qsizetype>(text->size())));
    };
}

std::u16string WebFailureText(std::u16string_view host, bool fullStop, HttpLimit limit)
{
    std::u16string text = u"'";
    text.append(host).append(u"' ").append(GetText(kWebFailedText));
    if (fullStop) text.push_back(u'.');
    if (limit != HttpLimit::None) {
        // Entry 47 goes with the total limit, 48 with a stall and 49 with the remaining limit; the
        // sentence follows the full stop, if there is one.
        const int entry = limit == HttpLimit::Total ? 47 : limit == HttpLimit::Stall ? 48 : 49;
        text.append(u" ").append(GetText("NoForm", "ImportDetails", entry));
    }
    return text;
}

std::u16string WebReplyRefusedText(std::u16string_view host, std::u16string_view why, bool fullStop)
{
    std::u16string text = FormatUiText(GetText(kWebReplyRefusedText), {std::u16string(host), std::u16string(why)});
    if (fullStop) text.push_back(u'.');
    return text;
}

} // namespace zembrik
