#pragma once
// How the store operations report: a status-bar message named by its UI
// text (form, object, number) with the values that go around it, and a
// result that tells the caller whether the operation did its work and why
// not.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

struct UiTextRef {
    std::string_view form;
    std::string_view object;
    int number = 0;
    // The conversions the text carries, in order, as FormatUiText reads them
    // ("" for a text shown as it stands, "s", "ds" ...).
    std::string_view conversions = {};

    friend bool operator==(const UiTextRef&, const UiTextRef&) = default;
};

// How the shown line is put together from the UI text and the arguments.
enum class StatusLayout {
    PathThenText,       // args[0] immediately followed by the text
    QuotedHostThenText, // "'%s' %s." with args[0] and the text
    TextThenPath,       // the text, a blank, args[0]
};

struct StatusMessage {
    UiTextRef text;
    StatusLayout layout = StatusLayout::PathThenText;
    std::vector<std::u16string> args;
};

using StatusSink = std::function<void(const StatusMessage&)>;

struct StoreResult {
    bool ok = false;
    // Why it failed, for logs and tests (never holds a secret).
    std::string error;
    // Not ok, yet no failure either: there was nothing to write, so the file
    // was left as it was (a caller that meant to empty it must say so).
    bool nothingWritten = false;

    explicit operator bool() const { return ok; }
    static StoreResult success() { return {true, {}, false}; }
    static StoreResult failure(std::string why) { return {false, std::move(why), false}; }
    static StoreResult skipped(std::string why) { return {false, std::move(why), true}; }
};

} // namespace zembrik
