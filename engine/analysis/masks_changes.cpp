/*
 * Loads the mask and change lists from XML files and looks records up in them. Both loads share
 * one walker, which calls back with null once the file has parsed and then with each record
 * element. The null call empties the store, so a file that fails to parse leaves the old contents
 * in place. Each created record ends either added to the list or released.
 */
#include "analysis/masks_changes.h"

#include "analysis/utf8.h"
#include "analysis/xml_values.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

namespace zembrik::engine {

namespace {

using tinyxml2::XMLElement;

// Ties a child element's name to the integer of the record it fills.
struct Field {
    const char* name;
    int* target;
};

// Reads the record's integer children; false (logged) when one of them is
// not a number.
bool readInts(const XMLElement* record, const Field* fields, size_t n, const std::string& path)
{
    // Children may come in any order, and names not in the table are passed over. A repeated child
    // overwrites the earlier value; a missing one leaves its integer as the record was created.
    for (const XMLElement* f = record->FirstChildElement(); f; f = f->NextSiblingElement()) {
        for (size_t i = 0; i < n; ++i) {
            if (std::strcmp(f->Name(), fields[i].name) != 0) continue;
            const auto v = parseDecimalInt(elementText(f));
            if (!v) {
                logResult(FileResult::failure(path, f->GetLineNum(),
                                              std::string("not a number: ") + f->Name() + "; the record is dropped"));
                return false;
            }
            *fields[i].target = *v;
            break;
        }
    }
    return true;
}

// Loads `path` and calls `take` for every element named `recordName` two
// levels below the top-level elements.
template <typename Take>
FileResult forEachRecord(const std::string& path, const char* recordName, Take take)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        FileResult failed = xmlLoadFailure(path, doc);
        logResult(failed);
        return failed;
    }
    take(nullptr); // the file is whole: the store may be emptied now
    for (const XMLElement* top = doc.FirstChildElement(); top; top = top->NextSiblingElement())
        for (const XMLElement* group = top->FirstChildElement(); group; group = group->NextSiblingElement())
            for (const XMLElement* e = group->FirstChildElement(recordName); e; e = e->NextSiblingElement(recordName))
                take(e);
    // The result tells only that the file parsed: it is ok even when records were dropped or none
    // were found.
    return FileResult{true, path, 0, {}};
}

} // namespace

FileResult MasksDB::load(const std::string& path)
{
    return forEachRecord(path, "Mask", [&](const XMLElement* e) {
        if (!e) {
            clear();
            return;
        }
        mask* m = createRecord();
        if (!m) return;
        const Field fields[] = {{"TID", &m->tid}, {"MID", &m->maskId}, {"QID", &m->qid}, {"MAXC", &m->maxChoices}};
        // A record without a positive question number is dropped without a log line, unlike one
        // whose number does not parse.
        if (!readInts(e, fields, std::size(fields), path) || m->qid <= 0) {
            releaseRecord(m);
            return;
        }
        add(m);
    });
}

// With duplicates, the first in list order wins.
mask* MasksDB::findMask(int tid, int maskId, int qid) const
{
    for (mask* m = first; m; m = m->next)
        if (m->tid == tid && m->maskId == maskId && m->qid == qid) return m;
    return nullptr;
}

FileResult ChangesDB::load(const std::string& path)
{
    return forEachRecord(path, "Change", [&](const XMLElement* e) {
        if (!e) {
            clear();
            return;
        }
        change* c = createRecord();
        if (!c) return;
        const Field fields[] = {{"TID", &c->tid},        {"CID", &c->changeId},  {"XSTART", &c->xStart},
                                {"XEND", &c->xEnd},      {"YSTART", &c->yStart}, {"YEND", &c->yEnd},
                                {"TYPE", &c->changeType}};
        if (!readInts(e, fields, std::size(fields), path)) {
            releaseRecord(c);
            return;
        }
        // The text is cut to fit the 8-byte field; of several CTO children the last one stays.
        for (const XMLElement* f = e->FirstChildElement("CTO"); f; f = f->NextSiblingElement("CTO"))
            copyTextBounded(c->changeTo, sizeof c->changeTo, std::string(elementText(f)).c_str());
        if (c->changeId <= 0) {
            releaseRecord(c);
            return;
        }
        add(c);
    });
}

// Both ends count: XSTART 3 and XEND 5 hold columns 3, 4 and 5, while a start beyond its end
// matches nothing. Where areas overlap, the earlier record in the list answers.
change* ChangesDB::findChangeAt(int layoutNumber, int tid, int changeId, int x, int y) const
{
    if (layoutNumber == 70) return nullptr;
    for (change* c = first; c; c = c->next)
        if (c->tid == tid && c->changeId == changeId && c->xStart <= x && x <= c->xEnd && c->yStart <= y &&
            y <= c->yEnd)
            return c;
    return nullptr;
}

} // namespace zembrik::engine
