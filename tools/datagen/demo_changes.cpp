/*
 * Builds a fixed set of change lists in memory, two label changes and one grid change for the same
 * mask, and passes it to the change store's save function, whose error text goes back to the
 * caller.
 */
#include "datagen/demo_changes.h"

namespace zembrik::datagen {

ChangesStoreData DemoChanges()
{
    ChangesStoreData data;
    ChangeLabel hideClass;
    hideClass.TID = 1;
    hideClass.CID = kDemoChangesMask;
    hideClass.LBLID = 1;
    hideClass.TYPE = 0;
    data.labels.push_back(hideClass);
    ChangeLabel largeName;
    largeName.TID = 1;
    largeName.CID = kDemoChangesMask;
    largeName.LBLID = 2;
    largeName.TYPE = 1;
    largeName.FONTSZ = 40;
    largeName.FONTCL = 0; // black
    data.labels.push_back(largeName);
    // The school sheet's number column 3 (grid column 4), digits 0-9 on the
    // 'D' layout's rows 43-52.
    FormChange column;
    column.TID = 1;
    column.CID = kDemoChangesMask;
    column.XSTART = 4;
    column.XEND = 4;
    // Both ends count: 52 - 43 + 1 = 10 rows, one for each digit.
    column.YSTART = 43;
    column.YEND = 52;
    column.TYPE = 0;
    data.changes.push_back(column);
    return data;
}

std::string WriteDemoChanges(const std::filesystem::path& file)
{
    const StoreResult written = SaveChangesData(file, DemoChanges());
    // An empty string means success, so callers test the text itself.
    return written ? std::string() : written.error;
}

} // namespace zembrik::datagen
