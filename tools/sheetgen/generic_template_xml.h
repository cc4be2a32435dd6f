#pragma once
// The fields of our scanner sheet as a generic template (template 50 on base layout 70), in the
// store format the program keeps in db/GenericTemplatesData.xml.

#include <string>

namespace zembrik::sheetgen {

inline constexpr const char* kGenericTemplateFormPicture = "zembrik_form_70_300dpi.png";

std::string genericTemplatesXml();

// The program's list of generic template forms (db/GenericTemplatesFormData.xml): our template,
// valid, with its picture's name in the working folder's ourforms folder.
inline constexpr const char* kGenericTemplateName = "Zembrik 120";
std::string genericTemplateFormsXml();

} // namespace zembrik::sheetgen
