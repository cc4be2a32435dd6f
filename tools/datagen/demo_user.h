#pragma once
// The demo folder's cached user: every right, administrator, allowed to log
// in offline for about ten years from a fixed login time, so that a fresh
// working folder opens without the web service.

#include <filesystem>
#include <string>
#include <string_view>

namespace zembrik::datagen {

inline constexpr std::u16string_view kDemoUserName = u"demo";
inline constexpr std::u16string_view kDemoPassword = u"Zembrik.Demo1";
// 2025-12-06; the user stays valid until early 2036.
inline constexpr int kDemoLoginTime = 1'765'000'000;
inline constexpr int kDemoLoginDays = 3650;

// Writes Users.xml with the demo user alone (its password hashed); the
// error text, or empty.
std::string WriteDemoUsers(const std::filesystem::path& file);

// The demo folder's service endpoint: a host under the reserved "invalid"
// domain, so an online attempt fails at once and the offline login follows.
inline constexpr std::string_view kDemoServiceHost = "service.zembrik.invalid";

// Writes InternetConnections.xml with that host, the service path and no
// proxy; the error text, or empty.
std::string WriteDemoInternetConnections(const std::filesystem::path& file);

} // namespace zembrik::datagen
