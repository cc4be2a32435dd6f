#pragma once
// What a status bar shows while a client works with the web service.

#include "platform/http_client.h"

#include <QPointer>
#include <QStatusBar>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zembrik {

// The text for one event of a transfer with `host`; none when the event
// leaves the status bar as it is.
std::optional<std::u16string> HttpStatusText(const HttpEvent& event, std::u16string_view host);

// An event sink for HttpClient::start that shows each event's text on the
// bar; once the bar is gone it does nothing.
std::function<void(HttpEvent)> StatusBarRelay(QStatusBar* bar, std::u16string host);

// "'host' failure text", with a full stop for the main window's variant,
// then which limit ended the request when one did.
std::u16string WebFailureText(std::u16string_view host, bool fullStop, HttpLimit limit = HttpLimit::None);

// "'host' replied, but ...: why", for a reply that arrived whole and was
// not taken in for what it holds.
std::u16string WebReplyRefusedText(std::u16string_view host, std::u16string_view why, bool fullStop);

} // namespace zembrik
