/*
 * Moves form masks, form changes and generic template forms between XML files and memory, and
 * judges whether a piece of markup is well-formed. Loading has two steps: a Read function turns a
 * whole file into plain data and throws on bad input, and only then are the live lists or form
 * columns replaced. The Load functions join both steps and turn an exception into a StoreResult
 * and a status message. Saving masks or changes goes the other way: the live lists are copied, a
 * Text function builds the XML, and a Save function hands it to WriteFileAtomically. Element names
 * must agree between a Read function and its Text function.
 */
#include "model/template_stores.h"

#include "model/atomic_file.h"
#include "model/list_registry.h"
#include "model/store_xml.h"
#include "model/utf.h"
#include "model/xml_line_writer.h"

#include <tinyxml2.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zembrik {

using tinyxml2::XMLElement;

// Adds one row across five parallel columns. Index i must mean the same form in each of them,
// since MasksDataText and ValidMaskFormNames read by index, so a new column has to be filled here
// as well.
void MaskFormVectors::push(int id, std::u16string name, std::u16string hiRes, std::u16string loRes, bool valid)
{
    MaskFormIds.push_back(id);
    MaskFormNames.push_back(std::move(name));
    MaskFormHiResNames.push_back(std::move(hiRes));
    MaskFormLoResNames.push_back(std::move(loRes));
    MaskFormValid.push_back(valid);
}

// Assigning a fresh object resets the columns together, so they cannot end up with different
// lengths.
void MaskFormVectors::clear() { *this = {}; }

// Both ids are plain ints, so the compiler won't notice a swap: the template id comes first, the
// instance id second.
void GenericFormVectors::push(int templateId, int instanceId, std::u16string name, std::u16string fileName, bool valid)
{
    GenericFormTemplateIds.push_back(templateId);
    GenericFormInstanceIds.push_back(instanceId);
    GenericFormNames.push_back(std::move(name));
    GenericFormFileNames.push_back(std::move(fileName));
    GenericFormValid.push_back(valid);
}

void GenericFormVectors::clear() { *this = {}; }

// The first call builds the object and later calls return that same one, so a change made through
// the reference is seen by every caller. Nothing here locks it against use from several threads.
TemplateFormVectors& DownloadedForms()
{
    static TemplateFormVectors forms;
    return forms;
}

namespace {

bool Is(const XMLElement* e, std::string_view name) { return name == e->Name(); }

std::u16string Text(const XMLElement* e) { return Utf8ToUtf16(StoreValue(e)); }

// The low 8 bits of a number, as the signed byte the records keep.
std::int8_t LowByte(int v) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF)); }

// Keeps the low byte of the first UTF-16 unit and ignores whatever follows. An empty element gives
// 0, which matches how ChangesDataText writes a 0.
char CtoOf(const XMLElement* e)
{
    const std::u16string text = Text(e);
    return text.empty() ? char(0) : static_cast<char>(static_cast<std::uint8_t>(text[0] & 0xFF));
}

// The returned element belongs to doc, so the caller keeps doc alive while walking it. It is never
// null, because LoadStoreDocument throws when there is no document element; the readers rely on
// that and don't test it.
const XMLElement* LoadRoot(tinyxml2::XMLDocument& doc, const std::filesystem::path& path)
{
    LoadStoreDocument(doc, path);
    return doc.RootElement();
}

StatusMessage FailureStatus(std::u16string_view host)
{
    return {kTemplateStoreFailedText, StatusLayout::QuotedHostThenText, {std::u16string(host)}};
}

// Runs read and maps its outcome: a normal return is success, a std::exception becomes a failure
// that carries the exception's text. The status message holds just the fixed text and the host, so
// the detailed reason reaches the caller through StoreResult alone. An empty sink is allowed.
template <class Read>
StoreResult LoadReporting(std::u16string_view host, const StatusSink& status, Read read)
{
    try {
        read();
        return StoreResult::success();
    } catch (const std::exception& e) {
        if (status) status(FailureStatus(host));
        return StoreResult::failure(e.what());
    }
}

} // namespace

// Builds the result without touching any live list, so a throw halfway leaves nothing to undo.
// Unknown elements are passed over, fields may come in any order, and when a field is repeated the
// last one wins.
MasksStoreData ReadMasksData(const std::filesystem::path& path)
{
    tinyxml2::XMLDocument doc;
    const XMLElement* root = LoadRoot(doc, path);
    MasksStoreData data;
    for (const XMLElement* part = root->FirstChildElement(); part; part = part->NextSiblingElement()) {
        if (Is(part, "Masks")) {
            for (const XMLElement* m = part->FirstChildElement("Mask"); m; m = m->NextSiblingElement("Mask")) {
                FormMask mask{};
                for (const XMLElement* f = m->FirstChildElement(); f; f = f->NextSiblingElement()) {
                    if (Is(f, "TID"))
                        mask.TID = StoreInt(f);
                    else if (Is(f, "MID"))
                        mask.MID = StoreInt(f);
                    else if (Is(f, "QID"))
                        mask.QID = StoreInt(f);
                    else if (Is(f, "MAXC"))
                        mask.MAXC = StoreInt(f);
                }
                // A mask whose QID is 0 or negative is dropped silently, whereas a number that
                // cannot be read makes StoreInt throw and fails the whole file.
                if (mask.QID > 0) data.masks.push_back(mask);
            }
        } else if (Is(part, "HavremontForms")) {
            for (const XMLElement* h = part->FirstChildElement("HavremontForm"); h;
                 h = h->NextSiblingElement("HavremontForm")) {
                int id = 0;
                std::u16string name, hiRes, loRes;
                bool valid = false;
                for (const XMLElement* f = h->FirstChildElement(); f; f = f->NextSiblingElement()) {
                    if (Is(f, "MaskId"))
                        id = StoreInt(f);
                    else if (Is(f, "MaskName"))
                        name = Text(f);
                    else if (Is(f, "HiResName"))
                        hiRes = Text(f);
                    else if (Is(f, "LoResName"))
                        loRes = Text(f);
                    else if (Is(f, "FormValid"))
                        valid = StoreInt(f) != 0;
                }
                // Form rows have no such filter: even one without a MaskId is kept, with id 0 and
                // not valid unless FormValid says otherwise.
                data.forms.push(id, std::move(name), std::move(hiRes), std::move(loRes), valid);
            }
        }
    }
    return data;
}

// Change and Label elements may be mixed inside Changes; each kind keeps its file order in its own
// vector. The byte-sized fields keep the low 8 bits as a signed value: a LBLID of 200 is held as
// -56, and reading -56 gives -56 again.
ChangesStoreData ReadChangesData(const std::filesystem::path& path)
{
    tinyxml2::XMLDocument doc;
    const XMLElement* root = LoadRoot(doc, path);
    ChangesStoreData data;
    for (const XMLElement* part = root->FirstChildElement("Changes"); part;
         part = part->NextSiblingElement("Changes")) {
        for (const XMLElement* c = part->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (Is(c, "Change")) {
                FormChange change{};
                for (const XMLElement* f = c->FirstChildElement(); f; f = f->NextSiblingElement()) {
                    if (Is(f, "TID"))
                        change.TID = StoreInt(f);
                    else if (Is(f, "CID"))
                        change.CID = StoreInt(f);
                    else if (Is(f, "XSTART"))
                        change.XSTART = StoreInt(f);
                    else if (Is(f, "XEND"))
                        change.XEND = StoreInt(f);
                    else if (Is(f, "YSTART"))
                        change.YSTART = StoreInt(f);
                    else if (Is(f, "YEND"))
                        change.YEND = StoreInt(f);
                    else if (Is(f, "TYPE"))
                        change.TYPE = LowByte(StoreInt(f));
                    else if (Is(f, "CTO"))
                        change.CTO = CtoOf(f);
                }
                // Records without a positive CID are left out; the same test guards the labels
                // below.
                if (change.CID > 0) data.changes.push_back(change);
            } else if (Is(c, "Label")) {
                ChangeLabel label{};
                for (const XMLElement* f = c->FirstChildElement(); f; f = f->NextSiblingElement()) {
                    if (Is(f, "TID"))
                        label.TID = StoreInt(f);
                    else if (Is(f, "CID"))
                        label.CID = StoreInt(f);
                    else if (Is(f, "LBLID"))
                        label.LBLID = LowByte(StoreInt(f));
                    else if (Is(f, "TYPE"))
                        label.TYPE = LowByte(StoreInt(f));
                    else if (Is(f, "FONTSZ"))
                        label.FONTSZ = StoreInt(f);
                    else if (Is(f, "FONTCL"))
                        label.FONTCL = StoreInt(f);
                }
                if (label.CID > 0) data.labels.push_back(label);
            }
        }
    }
    return data;
}

// Rows are kept whatever their ids, and missing fields stay 0, empty or false. Being a plain
// return value, the result can replace the caller's columns in a single assignment once the whole
// file has been read.
GenericFormVectors ReadGenericTemplatesFormData(const std::filesystem::path& path)
{
    tinyxml2::XMLDocument doc;
    const XMLElement* root = LoadRoot(doc, path);
    GenericFormVectors forms;
    for (const XMLElement* g = root->FirstChildElement("GenericTemplateForm"); g;
         g = g->NextSiblingElement("GenericTemplateForm")) {
        int templateId = 0, instanceId = 0;
        std::u16string name, fileName;
        bool valid = false;
        for (const XMLElement* f = g->FirstChildElement(); f; f = f->NextSiblingElement()) {
            if (Is(f, "INSTANCE_ID"))
                instanceId = StoreInt(f);
            else if (Is(f, "TEMPLATE_ID"))
                templateId = StoreInt(f);
            else if (Is(f, "TEMPLATE_NAME"))
                name = Text(f);
            else if (Is(f, "TEMPLATE_FILE_NAME"))
                fileName = Text(f);
            else if (Is(f, "FORM_VALID"))
                valid = StoreInt(f) != 0;
        }
        forms.push(templateId, instanceId, std::move(name), std::move(fileName), valid);
    }
    return forms;
}

// Replaces the old contents instead of merging: the list is cleared first, then refilled in the
// order of data.masks. Just the four data fields are copied into each record, so the links of a
// copied mask never reach the live list.
void ApplyMasksData(ListRegistry& lists, MaskFormVectors& forms, MasksStoreData data)
{
    ClearFormMasks(lists);
    for (const FormMask& m : data.masks) {
        FormMask* record = NewFormMask();
        record->TID = m.TID;
        record->MID = m.MID;
        record->QID = m.QID;
        record->MAXC = m.MAXC;
        AppendFormMask(lists, record);
    }
    forms = std::move(data.forms);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the callers hand over what they read.
void ApplyChangesData(ListRegistry& lists, ChangesStoreData data)
{
    // Changes are put in before the labels, each in file order. This clearing comes first, so the
    // lookups further down run against the refilled lists and not the former changes.
    ClearFormChanges(lists);
    for (const FormChange& c : data.changes) {
        FormChange* record = NewFormChange();
        *record = c;
        // The assignment above also copied the links held in c; they are reset so that the record
        // enters the list with no neighbours of its own.
        record->next = record->prev = nullptr;
        AppendFormChange(lists, record);
    }
    for (const ChangeLabel& l : data.labels) {
        // Labels are matched by four keys: TID, CID, LBLID and TYPE. When an item is found, it is
        // reused and only its font values change, so of two labels that resolve to the same item,
        // with FONTSZ 10 and then 12, the item ends with 12.
        ChangeLabel* item = FindChangeItem(lists, l.TID, l.CID, l.LBLID, l.TYPE);
        if (item == nullptr) {
            item = NewChangeItem();
            item->TID = l.TID;
            item->CID = l.CID;
            item->LBLID = l.LBLID;
            item->TYPE = l.TYPE;
            AppendChangeItem(lists, item);
        }
        item->FONTSZ = l.FONTSZ;
        item->FONTCL = l.FONTCL;
    }
}

// ReadMasksData is evaluated as an argument, before the body of ApplyMasksData starts. A broken
// file therefore throws before ClearFormMasks runs, and both the list and the form columns stay as
// they were. LoadChangesData relies on the same order.
StoreResult LoadMasksData(const std::filesystem::path& path, ListRegistry& lists, TemplateFormVectors& forms,
                          std::u16string_view host, const StatusSink& status)
{
    return LoadReporting(host, status, [&] { ApplyMasksData(lists, forms.masks, ReadMasksData(path)); });
}

StoreResult LoadChangesData(const std::filesystem::path& path, ListRegistry& lists, std::u16string_view host,
                            const StatusSink& status)
{
    return LoadReporting(host, status, [&] { ApplyChangesData(lists, ReadChangesData(path)); });
}

// If the read throws, the assignment never happens and the former rows remain.
StoreResult LoadGenericTemplatesFormData(const std::filesystem::path& path, TemplateFormVectors& forms,
                                         std::u16string_view host, const StatusSink& status)
{
    return LoadReporting(host, status, [&] { forms.generic = ReadGenericTemplatesFormData(path); });
}

// Loads whichever of the three files exist. A missing file is no error and leaves the matching
// data in memory unchanged. The results are not looked at: a failed load reports itself through
// status, and the next file is still tried, so one broken store doesn't hold back the others.
void LoadTemplateStores(const std::filesystem::path& dbFolder, ListRegistry& lists, TemplateFormVectors& forms,
                        std::u16string_view host, const StatusSink& status)
{
    // With an error code, exists does not throw on a file system error but returns false, so a
    // file that cannot be examined is treated like a missing one.
    std::error_code ec;
    if (std::filesystem::exists(dbFolder / "MasksData.xml", ec))
        LoadMasksData(dbFolder / "MasksData.xml", lists, forms, host, status);
    if (std::filesystem::exists(dbFolder / "ChangesData.xml", ec))
        LoadChangesData(dbFolder / "ChangesData.xml", lists, host, status);
    if (std::filesystem::exists(dbFolder / "GenericTemplatesFormData.xml", ec))
        LoadGenericTemplatesFormData(dbFolder / "GenericTemplatesFormData.xml", forms, host, status);
}

// Produces the shape ReadMasksData takes: masks first, then form rows. The number after each
// element name is its nesting depth. Nothing is filtered here, so a mask with QID 0 would be
// written and then dropped on the next read.
std::string MasksDataText(const MasksStoreData& data)
{
    XmlLineWriter out;
    out.declaration();
    out.open("MasksDB", 0);
    out.open("Masks", 1);
    for (const FormMask& m : data.masks) {
        out.open("Mask", 2);
        out.integer("TID", 3, m.TID);
        out.integer("MID", 3, m.MID);
        out.integer("QID", 3, m.QID);
        out.integer("MAXC", 3, m.MAXC);
        out.close("Mask", 2);
    }
    out.close("Masks", 1);
    out.open("HavremontForms", 1);
    const MaskFormVectors& f = data.forms;
    for (std::size_t i = 0; i < f.size(); ++i) {
        out.open("HavremontForm", 2);
        out.integer("MaskId", 3, f.MaskFormIds[i]);
        out.text("MaskName", 3, f.MaskFormNames[i]);
        out.text("HiResName", 3, f.MaskFormHiResNames[i]);
        out.text("LoResName", 3, f.MaskFormLoResNames[i]);
        // Written as 1 or 0, while the reader takes any number other than 0 as true.
        out.integer("FormValid", 3, f.MaskFormValid[i] ? 1 : 0);
        out.close("HavremontForm", 2);
    }
    out.close("HavremontForms", 1);
    out.close("MasksDB", 0);
    return out.take();
}

// Changes and labels share the one Changes element, as ReadChangesData expects, and the two kinds
// are told apart by element name alone.
std::string ChangesDataText(const ChangesStoreData& data)
{
    XmlLineWriter out;
    out.declaration();
    out.open("ChangesDB", 0);
    out.open("Changes", 1);
    for (const FormChange& c : data.changes) {
        out.open("Change", 2);
        out.integer("TID", 3, c.TID);
        out.integer("CID", 3, c.CID);
        out.integer("XSTART", 3, c.XSTART);
        out.integer("XEND", 3, c.XEND);
        out.integer("YSTART", 3, c.YSTART);
        out.integer("YEND", 3, c.YEND);
        out.integer("TYPE", 3, c.TYPE);
        // Plain char may be signed or unsigned depending on the platform; the cast settles it, so
        // byte 0xE9 is -23 everywhere. Three cases follow: 1 to 31 is written as a numeric
        // reference, 32 to 127 as text, and 0 or a negative code as an empty element, which CtoOf
        // reads as 0.
        const auto code = static_cast<signed char>(c.CTO);
        if (code > 0 && code < 0x20)
            // A control character only survives as a reference.
            out.plain("CTO", 3, "&#" + std::to_string(code) + ";");
        else if (code > 0)
            out.text("CTO", 3, std::u16string(1, static_cast<char16_t>(code)));
        else
            out.plain("CTO", 3, {});
        out.close("Change", 2);
    }
    for (const ChangeLabel& l : data.labels) {
        out.open("Label", 2);
        out.integer("TID", 3, l.TID);
        out.integer("CID", 3, l.CID);
        out.integer("LBLID", 3, l.LBLID);
        out.integer("TYPE", 3, l.TYPE);
        out.integer("FONTSZ", 3, l.FONTSZ);
        out.integer("FONTCL", 3, l.FONTCL);
        out.close("Label", 2);
    }
    out.close("Changes", 1);
    out.close("ChangesDB", 0);
    return out.take();
}

// Takes a snapshot in list order. The links are cleared in each copy so that the data holds no
// pointers to live records, which may be freed while the snapshot is still in use.
MasksStoreData MasksDataOf(const ListRegistry& lists, const MaskFormVectors& forms)
{
    MasksStoreData data;
    for (const FormMask* m = lists.FormMasks.head; m; m = m->next) {
        FormMask copy = *m;
        copy.next = copy.prev = nullptr;
        data.masks.push_back(copy);
    }
    data.forms = forms;
    return data;
}

ChangesStoreData ChangesDataOf(const ListRegistry& lists)
{
    ChangesStoreData data;
    for (const FormChange* c = lists.FormChanges.head; c; c = c->next) {
        FormChange copy = *c;
        copy.next = copy.prev = nullptr;
        data.changes.push_back(copy);
    }
    for (const ChangeLabel* l = lists.ChangeLabels.head; l; l = l->next) {
        ChangeLabel copy = *l;
        copy.next = copy.prev = nullptr;
        data.labels.push_back(copy);
    }
    return data;
}

// Only the masks decide whether to write: form rows without any mask leave the file alone. The
// skipped result also tests as false, so a caller has to look at nothingWritten to tell it from a
// failure.
StoreResult SaveMasksData(const std::filesystem::path& path, const MasksStoreData& data)
{
    if (data.masks.empty()) return StoreResult::skipped("no mask to write");
    return WriteFileAtomically(path, MasksDataText(data));
}

// Follows the same rule as SaveMasksData, with the changes deciding; labels alone do not cause a
// write.
StoreResult SaveChangesData(const std::filesystem::path& path, const ChangesStoreData& data)
{
    if (data.changes.empty()) return StoreResult::skipped("no change to write");
    return WriteFileAtomically(path, ChangesDataText(data));
}

// An empty list still gives a complete document with an empty container. TEMPLATE_XML goes in as
// markup and is not checked here, so it has to be well-formed beforehand or the whole document
// breaks.
std::string GenericTemplatesDataText(const std::vector<GenericTemplateEntry>& templates)
{
    XmlLineWriter out;
    out.declaration();
    out.open("GenericTemplatesDB", 0);
    out.open("GenericTemplates", 1);
    for (const GenericTemplateEntry& t : templates) {
        out.open("GenericTemplate", 2);
        out.integer("TID", 3, t.TID);
        out.integer("INSTANCE_ID", 3, t.INSTANCE_ID);
        out.integer("TEMPLATE_ID", 3, t.TEMPLATE_ID);
        // The engine takes the question count read before the markup.
        out.integer("TEMPLATE_MAX_QUESTIONS", 3, t.TEMPLATE_MAX_QUESTIONS);
        out.text("TEMPLATE_NAME", 3, t.TEMPLATE_NAME);
        out.text("TEMPLATE_FILE_NAME", 3, t.TEMPLATE_FILE_NAME);
        out.plain("TEMPLATE_XML", 3, t.TEMPLATE_XML);
        out.close("GenericTemplate", 2);
    }
    out.close("GenericTemplates", 1);
    out.close("GenericTemplatesDB", 0);
    return out.take();
}

// Writes the shorter form rows, without markup or question count, in the shape
// ReadGenericTemplatesFormData takes. Here the rows sit directly under the root, hence depths 1
// and 2 instead of 2 and 3.
std::string GenericTemplatesFormDataText(const std::vector<GenericTemplateEntry>& templates)
{
    XmlLineWriter out;
    out.declaration();
    out.open("GenericTemplatesFormData", 0);
    for (const GenericTemplateEntry& t : templates) {
        out.open("GenericTemplateForm", 1);
        out.integer("INSTANCE_ID", 2, t.INSTANCE_ID);
        out.integer("TEMPLATE_ID", 2, t.TEMPLATE_ID);
        out.text("TEMPLATE_NAME", 2, t.TEMPLATE_NAME);
        out.integer("FORM_VALID", 2, t.FORM_VALID ? 1 : 0);
        out.text("TEMPLATE_FILE_NAME", 2, t.TEMPLATE_FILE_NAME);
        out.close("GenericTemplateForm", 1);
    }
    out.close("GenericTemplatesFormData", 0);
    return out.take();
}

// Builds in memory the same columns that the form data file describes, so the caller needn't write
// it and read it back.
GenericFormVectors GenericFormsOf(const std::vector<GenericTemplateEntry>& templates)
{
    GenericFormVectors forms;
    for (const GenericTemplateEntry& t : templates)
        forms.push(t.TEMPLATE_ID, t.INSTANCE_ID, t.TEMPLATE_NAME, t.TEMPLATE_FILE_NAME, t.FORM_VALID);
    return forms;
}

namespace {

// Every "&" starts a reference that any XML reader takes without a
// document type: one of the five predefined entities, or a character
// reference to a character XML allows. tinyxml2 lets others pass.
bool ReferencesAreWhole(std::string_view markup)
{
    for (std::size_t i = markup.find('&'); i != std::string_view::npos; i = markup.find('&', i + 1)) {
        // The nearest semicolon ends the name, so a bare ampersand swallows the text up to it: "a
        // & b;" gives the name " b", which matches no entity and is refused.
        const std::size_t end = markup.find(';', i);
        if (end == std::string_view::npos) return false;
        const std::string_view name = markup.substr(i + 1, end - i - 1);
        if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") continue;
        if (name.size() < 2 || name[0] != '#') return false;
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        // Eight digits at most keep the sum within 32 bits, the least an unsigned long has, so
        // code cannot overflow. For the reference name "#x41" the digits are "41" and code becomes
        // 4 * 16 + 1 = 65.
        if (digits.empty() || digits.size() > 8) return false;
        unsigned long code = 0;
        for (const char c : digits) {
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0) return false;
            code = code * (hex ? 16 : 10) + static_cast<unsigned long>(d);
        }
        const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                             (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
        if (!allowed) return false;
    }
    return true;
}

// No "<" inside an attribute value: XML forbids it there, tinyxml2 takes it.
// Comments, CDATA sections and processing instructions may hold one.
bool AttributeValuesHoldNoLt(std::string_view markup)
{
    constexpr std::pair<std::string_view, std::string_view> kSkipped[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    std::size_t i = 0;
    while ((i = markup.find('<', i)) != std::string_view::npos) {
        bool skipped = false;
        for (const auto& [open, close] : kSkipped) {
            if (!markup.substr(i).starts_with(open)) continue;
            const std::size_t end = markup.find(close, i + open.size());
            // An unclosed section counts as a failure at once; otherwise the scan resumes just
            // behind its end mark, and quotes or brackets inside it have no effect.
            if (end == std::string_view::npos) return false;
            i = end + close.size();
            skipped = true;
            break;
        }
        if (skipped) continue;
        char quote = 0;
        // Walks one tag from just after its opening bracket. The quote variable remembers which
        // mark opened the value, so a closing bracket or the other kind of quote inside a value
        // does not end it. On leaving the loop i rests on the bracket that stopped it, so a new
        // tag starting there is still found by the outer search.
        for (++i; i < markup.size(); ++i) {
            const char c = markup[i];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
                else if (c == '<')
                    return false;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>' || c == '<') {
                break;
            }
        }
    }
    return true;
}

// Nodes that only a document may hold (a declaration, a document type) or
// that tinyxml2 keeps without knowing them.
bool OnlyPlainNodes(const tinyxml2::XMLNode* node)
{
    for (const tinyxml2::XMLNode* n = node->FirstChild(); n != nullptr; n = n->NextSibling()) {
        if (n->ToDeclaration() != nullptr || n->ToUnknown() != nullptr) return false;
        // "--" in a comment, or one ending in "-", breaks strict readers.
        if (const tinyxml2::XMLComment* c = n->ToComment()) {
            const std::string_view text = c->Value();
            if (text.find("--") != std::string_view::npos || text.ends_with('-')) return false;
        }
        // The recursion applies the same rules at every depth, not just to the top nodes of the
        // fragment.
        if (!OnlyPlainNodes(n)) return false;
    }
    return true;
}

bool IsXmlChar(unsigned long c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Well-formed UTF-8 of characters XML allows: no control character but tab
// and line ends, no surrogate, no overlong form. tinyxml2 takes them all.
bool OnlyXmlCharacters(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        unsigned long c = b, least = 0;
        // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 only
        // codes past 0x10FFFF, so they fall through to the refusal below. An ASCII byte matches no
        // branch and keeps more at 0.
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            c = b & 0x1F;
            least = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            c = b & 0x0F;
            least = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            c = b & 0x07;
            least = 0x10000;
        } else if (b >= 0x80) {
            return false;
        }
        // The lead byte and all its followers must fit: with 2 bytes left and more at 2, the
        // sequence is cut off. This has to come before the loop, which reads up to text[i + more].
        if (text.size() - i <= more) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        // The bytes E2 82 AC give 2, then 0x82, then 0x20AC, which is above the least value 0x800
        // and passes. E0 80 80 gives 0, below 0x800, and is refused as overlong. IsXmlChar then
        // removes surrogates, control characters and codes beyond the range.
        if (c < least || !IsXmlChar(c)) return false;
        i += more + 1;
    }
    return true;
}

// What a namespace-aware reader asks of names: at most one colon, with a
// prefix and a local part around it, and every prefix declared on the
// element or above it ("xml" is always bound). No two attributes may have the
// same local name in the same namespace.
bool NamesAreBound(const XMLElement* element, std::vector<std::pair<std::string, std::string>>& scope)
{
    // Remembers how many bindings the ancestors have made, so that this element's own can be
    // removed at the end.
    const std::size_t outer = scope.size();
    // Declarations are gathered in a pass of their own, because an element may use a prefix in its
    // own name or in an attribute that stands before the declaration.
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        const std::string_view name = a->Name();
        if (!name.starts_with("xmlns:")) continue;
        const std::string_view prefix = name.substr(6);
        const std::string_view uri = a->Value();
        // An empty name for a prefix, or "xmlns" and "xml" bound elsewhere,
        // are errors to such a reader.
        if (prefix.empty() || prefix.find(':') != std::string_view::npos || uri.empty() || prefix == "xmlns" ||
            (prefix == "xml") != (uri == "http://www.w3.org/XML/1998/namespace"))
            return false;
        scope.emplace_back(prefix, uri);
    }
    // Splits at the first colon and returns whether the name is usable: "a" has an empty prefix,
    // "p:a" has prefix p, while ":a", "p:" and "p:a:b" are refused.
    auto split = [](std::string_view name, std::string_view& prefix, std::string_view& local) {
        const std::size_t colon = name.find(':');
        prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
        local = colon == std::string_view::npos ? name : name.substr(colon + 1);
        return colon == std::string_view::npos ||
               (colon > 0 && !local.empty() && local.find(':') == std::string_view::npos);
    };
    auto uriOf = [&](std::string_view prefix) -> std::optional<std::string> {
        if (prefix == "xml") return std::string("http://www.w3.org/XML/1998/namespace");
        // Searching from the back finds the innermost declaration first, so a prefix declared
        // again on a nested element hides the outer one.
        for (std::size_t i = scope.size(); i-- > 0;)
            if (scope[i].first == prefix) return scope[i].second;
        return std::nullopt;
    };
    std::string_view prefix, local;
    bool bound = split(element->Name(), prefix, local) && (prefix.empty() || uriOf(prefix).has_value());
    std::set<std::pair<std::string, std::string>> attributes;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); bound && a != nullptr; a = a->Next()) {
        const std::string_view name = a->Name();
        // Declarations were dealt with in the first pass and do not count as ordinary attributes.
        // A default namespace is not recorded, as it has no bearing on whether a prefix is bound.
        if (name == "xmlns" || name.starts_with("xmlns:")) continue;
        if (!split(name, prefix, local)) {
            bound = false;
            break;
        }
        const std::optional<std::string> uri = prefix.empty() ? std::string() : uriOf(prefix);
        // emplace reports false when the pair is already there. With p and q both bound to "u",
        // the attributes p:id and q:id clash. A plain id beside p:id does not: its namespace is
        // the empty text, which no prefix can be bound to.
        bound = uri.has_value() && attributes.emplace(*uri, std::string(local)).second;
    }
    for (const XMLElement* child = element->FirstChildElement(); bound && child != nullptr;
         child = child->NextSiblingElement())
        bound = NamesAreBound(child, scope);
    // Siblings must not see the prefixes declared on this element, so the scope shrinks back to
    // what the ancestors bound.
    scope.resize(outer);
    return bound;
}

} // namespace

// Works in three stages: scans of the raw text for things tinyxml2 lets through, a parse inside a
// wrapper element, then walks over the resulting tree. Empty markup and bare text both pass.
// Prefixes must be declared within the fragment itself, as the scope starts out empty.
bool IsWellFormedFragment(std::string_view markup)
{
    if (!OnlyXmlCharacters(markup) || !ReferencesAreWhole(markup) || !AttributeValuesHoldNoLt(markup)) return false;
    // A fragment may hold several elements side by side or just text, which is no document on its
    // own; the wrapper gives it the single root the parser needs.
    std::string wrapped = "<f>";
    wrapped += markup;
    wrapped += "</f>";
    // "]]>" may end a CDATA section only; tinyxml2 takes it in text.
    for (std::size_t at = 0; (at = markup.find("]]>", at)) != std::string_view::npos; at += 3) {
        // Finds the last CDATA opening before this end mark. If another end mark lies between the
        // two, that section was already closed and this one stands in ordinary text, so the second
        // end mark after a single opening is refused.
        const std::size_t open = markup.rfind("<![CDATA[", at);
        if (open == std::string_view::npos || markup.substr(open, at - open).find("]]>") != std::string_view::npos)
            return false;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(wrapped.data(), wrapped.size()) != tinyxml2::XML_SUCCESS) return false;
    // Exactly our wrapper: markup that closed it early and opened another
    // element would otherwise pass.
    const XMLElement* root = doc.RootElement();
    // The root must be both the first and the last node of the document, which also rules out a
    // comment or second element placed after an early end of the wrapper.
    if (root == nullptr || root != doc.FirstChild() || root != doc.LastChild() || !Is(root, "f") ||
        !OnlyPlainNodes(root))
        return false;
    std::vector<std::pair<std::string, std::string>> scope;
    return NamesAreBound(root, scope);
}

// Keeps the order but not the positions: with A valid, B not and C valid, the result is A, C, and
// C moves from index 2 to 1. An index into this list therefore can't be used on the form columns.
std::vector<std::u16string> ValidMaskFormNames(const MaskFormVectors& forms)
{
    std::vector<std::u16string> names;
    for (std::size_t i = 0; i < forms.size(); ++i)
        if (forms.MaskFormValid[i]) names.push_back(forms.MaskFormNames[i]);
    return names;
}

// The same shift of positions applies here. Names are not made unique, so two valid forms with one
// name appear twice.
std::vector<std::u16string> ValidGenericFormNames(const GenericFormVectors& forms)
{
    std::vector<std::u16string> names;
    for (std::size_t i = 0; i < forms.size(); ++i)
        if (forms.GenericFormValid[i]) names.push_back(forms.GenericFormNames[i]);
    return names;
}

} // namespace zembrik
