#pragma once
// The fields of our scanner sheet as a generic template (template 50 on base layout 70), in the
// store format the program keeps in db/GenericTemplatesData.xml.

#include <string>

namespace zembrik::sheetgen {

inline constexpr const char* kGenericTemplateFormPicture = "zembrik_form_70_300dpi.png";

std::string genericTemplatesXml();

} // namespace zembrik::sheetgen
