/*
 * Builds two XML documents as strings: the template with its fields, and the list of forms that
 * names it. The template's text follows the layout's items first, then the label areas, then the
 * crop areas. Both documents take the template's id, name and picture name from the same
 * constants, which keeps them in step. Text is inserted without escaping, so names and labels have
 * to be free of characters such as & and <.
 */
#include "sheetgen/generic_template_xml.h"

#include <charconv>
#include <map>
#include <utility>

#include "sheetgen/sheet_geometry.h"

namespace zembrik::sheetgen {

namespace {

const char* modeName(int mode)
{
    switch (mode) {
    case kModeQuestion:
        return "QUESTION";
    case kModeNumber:
        return "NUMBER";
    case kModeSet:
        return "SET";
    case kModeBinary:
        return "BINARY";
    case kModeSession:
        return "SESSION";
    case kModeLetters:
        return "LETTERS";
    // A mode without a name here can still be told apart, because the MODE element also carries
    // its number as id.
    default:
        return "OTHER";
    }
}

// Locale-independent, shortest round-trip text with at least one decimal.
std::string decimal(double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    // to_chars writes a whole number without a point, so 12 becomes "12" and then "12.0", while
    // 0.25 stays "0.25".
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
}

} // namespace

std::string genericTemplatesXml()
{
    const Layout fields = sheet::fieldsLayout();
    std::string x;
    x += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    x += "<GenericTemplatesDB>\n <GenericTemplates>\n  <GenericTemplate>\n";
    x += "   <TID>1</TID>\n";
    x += "   <INSTANCE_ID>0</INSTANCE_ID>\n";
    x += "   <TEMPLATE_ID>" + std::to_string(sheet::kTemplateId) + "</TEMPLATE_ID>\n";
    x += "   <TEMPLATE_MAX_QUESTIONS>" + std::to_string(sheet::kQuestionCount) + "</TEMPLATE_MAX_QUESTIONS>\n";
    x += std::string("   <TEMPLATE_NAME>") + kGenericTemplateName + "</TEMPLATE_NAME>\n";
    x += std::string("   <TEMPLATE_FILE_NAME>") + kGenericTemplateFormPicture + "</TEMPLATE_FILE_NAME>\n";
    x += "   <TEMPLATE_XML>\n";
    // Items of one mode are grouped under one MODE element, in the order they first appear.
    std::size_t i = 0;
    while (i < fields.items.size()) {
        const int mode = fields.items[i].mode;
        x += std::string("    <MODE name=\"") + modeName(mode) + "\" id=\"" + std::to_string(mode) + "\">\n";
        // Continues with the outer loop's index, and takes at least one item each time, so the
        // outer loop ends. Only neighbours are grouped: items with modes A, A, B, A would give
        // three MODE elements, the last one repeating A, so the layout has to keep items of one
        // mode together.
        for (; i < fields.items.size() && fields.items[i].mode == mode; ++i) {
            const Item& item = fields.items[i];
            x += "     <ITEM id=\"" + std::to_string(item.number) + "\">";
            for (const Choice& c : item.choices)
                x += "<CHOICE x=\"" + std::to_string(c.gridX) + "\" y=\"" + std::to_string(c.gridY) + "\">" + c.label +
                     "</CHOICE>";
            x += "</ITEM>\n";
        }
        x += "    </MODE>\n";
    }
    for (const sheet::LabelArea& a : sheet::labelAreas()) {
        x += "    <LABEL id=\"" + std::to_string(a.type) + "\">";
        // The order of this table is the order of the child elements in the output.
        const std::pair<const char*, int> values[] = {{"x", a.x}, {"y", a.y},         {"w", a.w},
                                                      {"h", a.h}, {"fs", a.fontSize}, {"fc", a.fontColour}};
        for (const auto& [name, value] : values)
            x += std::string("<") + name + ">" + std::to_string(value) + "</" + name + ">";
        x += "</LABEL>\n";
    }
    for (const sheet::CropArea& c : sheet::cropAreas()) {
        x += "    <CROP qid=\"" + std::to_string(c.qid) + "\">";
        // Crop corners are doubles, unlike the label values, and so go through decimal instead of
        // std::to_string.
        const std::pair<const char*, double> values[] = {{"x1", c.x1}, {"y1", c.y1}, {"x2", c.x2}, {"y2", c.y2}};
        for (const auto& [name, value] : values)
            x += std::string("<") + name + ">" + decimal(value) + "</" + name + ">";
        x += "</CROP>\n";
    }
    x += "   </TEMPLATE_XML>\n  </GenericTemplate>\n </GenericTemplates>\n</GenericTemplatesDB>\n";
    return x;
}

// Writes a single fixed record. The instance id 0 is a literal here and in genericTemplatesXml, so
// a change to it has to be made in both.
std::string genericTemplateFormsXml()
{
    std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GenericTemplatesFormData>\n\t<GenericTemplateForm>\n";
    x += "\t\t<INSTANCE_ID>0</INSTANCE_ID>\n";
    x += "\t\t<TEMPLATE_ID>" + std::to_string(sheet::kTemplateId) + "</TEMPLATE_ID>\n";
    x += std::string("\t\t<TEMPLATE_NAME>") + kGenericTemplateName + "</TEMPLATE_NAME>\n";
    x += "\t\t<FORM_VALID>1</FORM_VALID>\n";
    x += std::string("\t\t<TEMPLATE_FILE_NAME>") + kGenericTemplateFormPicture + "</TEMPLATE_FILE_NAME>\n";
    x += "\t</GenericTemplateForm>\n</GenericTemplatesFormData>\n";
    return x;
}

} // namespace zembrik::sheetgen
