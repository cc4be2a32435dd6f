#pragma once
// The four stores of the maker's answer-sheet models in the db folder:
// MasksData.xml, ChangesData.xml, GenericTemplatesData.xml (read by the
// engine only) and GenericTemplatesFormData.xml, with the form vectors the
// form selects and the sheet printing read. Readers parse into fresh data and
// apply it only after the whole file was read; writers go through the atomic
// writer, so a failure leaves the old file and the old lists.

#include "model/form_masks.h"
#include "model/store_status.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

struct ListRegistry;

// The maker's forms: element i of each vector describes form i.
struct MaskFormVectors {
    std::vector<int> MaskFormIds;
    std::vector<std::u16string> MaskFormNames;
    std::vector<std::u16string> MaskFormHiResNames;
    std::vector<std::u16string> MaskFormLoResNames;
    std::vector<bool> MaskFormValid;

    std::size_t size() const { return MaskFormIds.size(); }
    void push(int id, std::u16string name, std::u16string hiRes, std::u16string loRes, bool valid);
    void clear();
};

// The generic template forms: element i of each vector describes form i.
struct GenericFormVectors {
    std::vector<int> GenericFormTemplateIds;
    std::vector<int> GenericFormInstanceIds;
    std::vector<std::u16string> GenericFormNames;
    std::vector<std::u16string> GenericFormFileNames;
    std::vector<bool> GenericFormValid;

    std::size_t size() const { return GenericFormTemplateIds.size(); }
    void push(int templateId, int instanceId, std::u16string name, std::u16string fileName, bool valid);
    void clear();
};

struct TemplateFormVectors {
    MaskFormVectors masks;
    GenericFormVectors generic;
};

// The program's one set (the UI thread's; a download builds its own).
TemplateFormVectors& DownloadedForms();

// What MasksData.xml holds.
struct MasksStoreData {
    std::vector<FormMask> masks; // links unused
    MaskFormVectors forms;
};

// What ChangesData.xml holds.
struct ChangesStoreData {
    std::vector<FormChange> changes; // links unused
    std::vector<ChangeLabel> labels;
};

// The readers: the whole file or a StoreReadError. Masks with a QID below 1
// and changes and labels with a CID below 1 are dropped; a form record that
// lacks one of its elements takes 0, the empty text or false for it, so the
// vectors stay parallel.
MasksStoreData ReadMasksData(const std::filesystem::path& path);
ChangesStoreData ReadChangesData(const std::filesystem::path& path);
GenericFormVectors ReadGenericTemplatesFormData(const std::filesystem::path& path);

// Put read or downloaded data in place of the registry's lists and vectors.
void ApplyMasksData(ListRegistry& lists, MaskFormVectors& forms, MasksStoreData data);
// The changes replace the form change list; a label updates the item with
// its TID, CID, LBLID and TYPE in place, or is appended.
void ApplyChangesData(ListRegistry& lists, ChangesStoreData data);

// The login's readers: on failure nothing changes and the status shows
// "'host' <message 10>.".
StoreResult LoadMasksData(const std::filesystem::path& path, ListRegistry& lists, TemplateFormVectors& forms,
                          std::u16string_view host, const StatusSink& status);
StoreResult LoadChangesData(const std::filesystem::path& path, ListRegistry& lists, std::u16string_view host,
                            const StatusSink& status);
StoreResult LoadGenericTemplatesFormData(const std::filesystem::path& path, TemplateFormVectors& forms,
                                         std::u16string_view host, const StatusSink& status);
// The three in the login's order, each only when its file exists in `dbFolder`.
void LoadTemplateStores(const std::filesystem::path& dbFolder, ListRegistry& lists, TemplateFormVectors& forms,
                        std::u16string_view host, const StatusSink& status);

// The file texts. Texts are escaped; a CTO of 1 to 127 is its character.
std::string MasksDataText(const MasksStoreData& data);
std::string ChangesDataText(const ChangesStoreData& data);

// The registry's lists as store data (the writers' source).
MasksStoreData MasksDataOf(const ListRegistry& lists, const MaskFormVectors& forms);
ChangesStoreData ChangesDataOf(const ListRegistry& lists);

// Write the file atomically; with no mask (no change) nothing is written and
// the result says so (`nothingWritten`).
StoreResult SaveMasksData(const std::filesystem::path& path, const MasksStoreData& data);
StoreResult SaveChangesData(const std::filesystem::path& path, const ChangesStoreData& data);

// One template of the generic-template download, as the two generic files
// hold it.
struct GenericTemplateEntry {
    int TID = 0;
    int INSTANCE_ID = 0;
    int TEMPLATE_ID = 0;
    int TEMPLATE_MAX_QUESTIONS = 0;
    std::u16string TEMPLATE_NAME;
    std::u16string TEMPLATE_FILE_NAME;
    bool FORM_VALID = false;
    // Well-formed markup, inserted as it stands so it becomes elements.
    std::string TEMPLATE_XML;
};

// GenericTemplatesData.xml and GenericTemplatesFormData.xml of the templates.
std::string GenericTemplatesDataText(const std::vector<GenericTemplateEntry>& templates);
std::string GenericTemplatesFormDataText(const std::vector<GenericTemplateEntry>& templates);
// The form vectors the two files stand for.
GenericFormVectors GenericFormsOf(const std::vector<GenericTemplateEntry>& templates);

// True when `markup` parses as a well-formed sequence of elements and texts
// (what may stand between <TEMPLATE_XML> and its end tag).
bool IsWellFormedFragment(std::string_view markup);

// The names the form selects list, in vector order: the valid forms only.
std::vector<std::u16string> ValidMaskFormNames(const MaskFormVectors& forms);
std::vector<std::u16string> ValidGenericFormNames(const GenericFormVectors& forms);

inline constexpr UiTextRef kTemplateStoreFailedText{"NoForm", "Message", 10};

} // namespace zembrik
