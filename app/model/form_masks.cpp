/*
 * Records are made with new, linked at the tail of a registry list and freed with delete when that
 * list is cleared or replaced. Look-ups go through FindFirst and hand out pointers into the lists,
 * so such a pointer is good only until the next clear or replace.
 */
#include "model/form_masks.h"

#include "model/list_registry.h"

namespace zembrik {

namespace {
// Matches the plain new of the New functions; a record obtained in another way must not enter
// these lists.
template <class T>
void DeleteOne(T* record)
{
    delete record;
}
} // namespace

FormMask* NewFormMask() { return new FormMask{}; }
void AppendFormMask(ListRegistry& r, FormMask* mask) { LinkAtTail(r.FormMasks, mask); }
void ClearFormMasks(ListRegistry& r) { FreeAll(r.FormMasks, DeleteOne<FormMask>); }

FormMask* FindFormMask(const ListRegistry& r, int templateKind, int tid, int mid, int qid)
{
    // The kind is tested before the ids, so a ready template gets no mask even if a record carries
    // the same three ids.
    if (templateKind == kReadyTemplateKind) return nullptr;
    return FindFirst(r.FormMasks, [&](const FormMask& m) { return m.TID == tid && m.MID == mid && m.QID == qid; });
}

FormChange* NewFormChange() { return new FormChange{}; }
void AppendFormChange(ListRegistry& r, FormChange* change) { LinkAtTail(r.FormChanges, change); }
void ClearFormChanges(ListRegistry& r) { FreeAll(r.FormChanges, DeleteOne<FormChange>); }

FormChange* FindFormChange(const ListRegistry& r, int templateKind, int tid, int cid, int x, int y)
{
    if (templateKind == kReadyTemplateKind) return nullptr;
    return FindFirst(r.FormChanges, [&](const FormChange& c) {
        // With XSTART 10 and XEND 20, x = 20 matches and 21 does not; a rectangle whose start lies
        // past its end matches nothing.
        return c.TID == tid && c.CID == cid && c.XSTART <= x && x <= c.XEND && c.YSTART <= y && y <= c.YEND;
    });
}

ChangeLabel* NewChangeItem() { return new ChangeLabel{}; }
void AppendChangeItem(ListRegistry& r, ChangeLabel* label) { LinkAtTail(r.ChangeLabels, label); }

ChangeLabel* FindChangeItem(const ListRegistry& r, int tid, int cid, std::int8_t lblid, std::int8_t type)
{
    return FindFirst(r.ChangeLabels, [&](const ChangeLabel& l) {
        return l.TID == tid && l.CID == cid && l.LBLID == lblid && l.TYPE == type;
    });
}

void ReplaceFormMasks(ListRegistry& r, RecordList<FormMask>& fresh)
{
    // The old records go first, while the list still leads to them.
    ClearFormMasks(r);
    r.FormMasks = fresh;
    r.FormMasks.cursor = nullptr;
    // Emptying fresh leaves the registry as the one owner, so clearing fresh later cannot free
    // these records again.
    fresh = {};
}

void ReplaceFormChanges(ListRegistry& r, RecordList<FormChange>& fresh)
{
    ClearFormChanges(r);
    r.FormChanges = fresh;
    r.FormChanges.cursor = nullptr;
    fresh = {};
}

void FreeOnlineContacts(ListRegistry& r) { FreeAll(r.OnlineContacts, DeleteOne<OnlineContact>); }

} // namespace zembrik
