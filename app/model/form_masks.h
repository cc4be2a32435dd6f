#pragma once
// The masks, changes and change labels that adapt a printed sheet template
// to a customer. The template-reload worker builds lists of its own and
// hands them over whole (ReplaceFormMasks, ReplaceFormChanges); only the UI
// thread touches the registry's lists.

#include "model/record_list.h"

#include <cstdint>

namespace zembrik {

struct ListRegistry;

// Sheets built from the maker's ready templates never meet a mask or change.
inline constexpr int kReadyTemplateKind = 70;

struct FormMask {
    int TID = 0;
    int MID = 0;
    int QID = 0;
    int MAXC = 0;
    FormMask* next = nullptr;
    FormMask* prev = nullptr;
};

struct FormChange {
    int TID = 0;
    int CID = 0;
    int XSTART = 0;
    int XEND = 0;
    int YSTART = 0;
    int YEND = 0;
    std::int8_t TYPE = 0;
    char CTO = 0;
    FormChange* next = nullptr;
    FormChange* prev = nullptr;
};

struct ChangeLabel {
    int TID = 0;
    int CID = 0;
    std::int8_t LBLID = 0;
    std::int8_t TYPE = 0;
    int FONTSZ = 0;
    int FONTCL = 0;
    ChangeLabel* next = nullptr;
    ChangeLabel* prev = nullptr;
};

// Nothing ever creates one; the list exists so the roll-call command can
// empty it.
struct OnlineContact {
    OnlineContact* next = nullptr;
    OnlineContact* prev = nullptr;
};

FormMask* NewFormMask();
void AppendFormMask(ListRegistry& r, FormMask* mask);
void ClearFormMasks(ListRegistry& r);
FormMask* FindFormMask(const ListRegistry& r, int templateKind, int tid, int mid, int qid);

FormChange* NewFormChange();
void AppendFormChange(ListRegistry& r, FormChange* change);
void ClearFormChanges(ListRegistry& r);
// The first change of that template and change set whose rectangle holds
// (x, y), borders included.
FormChange* FindFormChange(const ListRegistry& r, int templateKind, int tid, int cid, int x, int y);

ChangeLabel* NewChangeItem();
void AppendChangeItem(ListRegistry& r, ChangeLabel* label);
ChangeLabel* FindChangeItem(const ListRegistry& r, int tid, int cid, std::int8_t lblid, std::int8_t type);

// Frees the registry's list and takes `fresh` in its place (`fresh` is
// left empty).
void ReplaceFormMasks(ListRegistry& r, RecordList<FormMask>& fresh);
void ReplaceFormChanges(ListRegistry& r, RecordList<FormChange>& fresh);

void FreeOnlineContacts(ListRegistry& r);

} // namespace zembrik
