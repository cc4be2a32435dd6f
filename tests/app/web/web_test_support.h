#pragma once
// Shared pieces of the web client tests: the English texts and an endpoint
// pointing at a loopback service.

#include "model/language_file.h"
#include "model/ui_text_tables.h"
#include "support/loopback_service.h"
#include "web/service_endpoint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zembrik::test {

inline void LoadEnglishTexts()
{
    ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_en.xml").ok);
}

inline ServiceEndpoint LoopbackEndpoint(const LoopbackService& service, const std::string& scheme = "http")
{
    ServiceEndpoint e;
    e.ServiceHost.setUtf8(service.host());
    e.ServicePath = u"qb/zembrik";
    e.Scheme = scheme;
    return e;
}

} // namespace zembrik::test
