// The three store readers of the answer-sheet models on the same bytes: each
// refuses the file or takes it whole, and what it takes writes into a file
// that reads back into the same text.

#include "fuzz_support.h"

#include "model/store_xml.h"
#include "model/template_stores.h"

#include <cstdint>
#include <string>

using namespace zembrik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzz::WriteScratchFile("store.xml", data, size);
    try {
        const std::string text = MasksDataText(ReadMasksData(path));
        const auto again =
            fuzz::WriteScratchFile("masks.xml", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        fuzz::Check(MasksDataText(ReadMasksData(again)) == text, "a written MasksData.xml reads back the same");
    } catch (const StoreReadError&) {}
    try {
        const std::string text = ChangesDataText(ReadChangesData(path));
        const auto again =
            fuzz::WriteScratchFile("changes.xml", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        fuzz::Check(ChangesDataText(ReadChangesData(again)) == text, "a written ChangesData.xml reads back the same");
    } catch (const StoreReadError&) {}
    try {
        const GenericFormVectors forms = ReadGenericTemplatesFormData(path);
        fuzz::Check(forms.GenericFormNames.size() == forms.size() && forms.GenericFormValid.size() == forms.size() &&
                        forms.GenericFormFileNames.size() == forms.size() &&
                        forms.GenericFormInstanceIds.size() == forms.size(),
                    "the generic form vectors stay parallel");
    } catch (const StoreReadError&) {}
    return 0;
}
