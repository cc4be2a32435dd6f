#pragma once
// What the catalogue's exam details and the own exams replies read alike:
// sessions by group, fill-in and open-ended items, sittings and their
// sheets.

#include "web/reply_values.h"

#include "model/exam_records.h"

#include <tinyxml2.h>

#include <string_view>

namespace zembrik::exam_reply {

template <class F>
void ForChildren(const tinyxml2::XMLElement& parent, const char* name, F f)
{
    for (const tinyxml2::XMLElement* e = parent.FirstChildElement(name); e; e = e->NextSiblingElement(name)) f(*e);
}

// The exam's session record of `group`, appended when it has none.
SsnInfo* SessionOfGroup(Exam& exam, int group);

// A Fib or Essay: the same fields under a different count name. Null
// without an index and a section.
template <class T>
T* ReadItem(const tinyxml2::XMLElement& item, const char* countName, int T::*count)
{
    Owned<T> r(new T{}, [](T* p) { delete p; });
    for (const tinyxml2::XMLElement* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "Answer")
            r->Answer.setUtf8(v);
        else if (name == "Index")
            r->Index = ReplyNumber(v, name);
        else if (name == "Section")
            r->Section = ReplyNumber(v, name);
        else if (name == countName)
            (*r).*count = ReplyNumber(v, name);
        else if (name == "Set")
            r->Set = ReplyBooklet(v, name);
        else if (name == "Type")
            r->Type = ReplyNumber(v, name);
    }
    return r->Index >= 1 && r->Section >= 1 ? r.release() : nullptr;
}

// A sitting with its sheets, appended to `exam` when it has an id. Only the
// catalogue's sittings carry the exam's published flag.
enum class PublishedFlag { Read, Ignored };
void ReadInstance(const tinyxml2::XMLElement& item, Exam& exam, PublishedFlag published);

} // namespace zembrik::exam_reply
