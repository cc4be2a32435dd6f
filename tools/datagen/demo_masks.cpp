/*
 * Builds fixed model entries and per-question mask records in memory, then saves them through the
 * mask store and returns its error text, empty on success.
 */
#include "datagen/demo_masks.h"

namespace zembrik::datagen {

MasksStoreData DemoMasks()
{
    MasksStoreData data;
    data.forms.push(kDemoMakerMask, u"Havremont D 12", u"HVR-12_D_300dpi.jpg", u"HVR-12_D_72dpi.jpg", true);
    data.forms.push(14, u"Havremont D 14", u"HVR-14_D_300dpi.jpg", u"HVR-14_D_72dpi.jpg", false);
    // Question numbers start at 1, and each record covers one question.
    for (int q = 1; q <= 30; ++q) {
        FormMask mask;
        mask.TID = 1;
        mask.MID = kDemoMakerMask;
        mask.QID = q;
        mask.MAXC = 4;
        data.masks.push_back(mask);
    }
    return data;
}

std::string WriteDemoMasks(const std::filesystem::path& file)
{
    const StoreResult written = SaveMasksData(file, DemoMasks());
    return written ? std::string() : written.error;
}

} // namespace zembrik::datagen
