#pragma once
// The language texts of the web service client.

#include "model/store_status.h"

namespace zembrik {

inline constexpr UiTextRef kWebConnectedText{"NoForm", "Message", 3};
inline constexpr UiTextRef kWebDisconnectedText{"NoForm", "Message", 5};
inline constexpr UiTextRef kWebResolvingText{"NoForm", "Message", 6};
inline constexpr UiTextRef kWebStatusText{"NoForm", "Message", 7};
inline constexpr UiTextRef kWebBytesReadText{"NoForm", "Message", 8};
inline constexpr UiTextRef kWebBytesWrittenText{"NoForm", "Message", 9};
inline constexpr UiTextRef kWebFailedText{"NoForm", "Message", 10};
inline constexpr UiTextRef kWebUploadPartText{"NoForm", "Message", 39};
// The host, then why its reply was not taken in.
inline constexpr UiTextRef kWebReplyRefusedText{"NoForm", "Message", 123, "ss"};

} // namespace zembrik
