/*
 * Turns two parsed service replies into topic trees held by a walk object, whose destructor frees
 * what was not taken out of it. The first reply brings enciphered text in numbered chunks, which
 * are checked for order, deciphered, joined, optionally written to a file and only then parsed
 * into trees. The second lists grades, courses and flat items, which are nested by their type. In
 * both, a zero Result stops the walk and complete is set last, so a refusal or an exception leaves
 * it false.
 */
#include "web/topic_tree_reply.h"

#include "model/atomic_file.h"
#include "model/store_xml.h"
#include "model/topic_store.h"
#include "model/topic_tree_upload.h"
#include "model/utf.h"
#include "web/own_exam_reply.h"
#include "web/reply_values.h"
#include "web/service_endpoint.h"

#include <climits>

namespace zembrik {

namespace {

using Element = tinyxml2::XMLElement;

void FreeTrees(RecordList<TopicTree>& trees)
{
    while (TopicTree* t = trees.head) {
        Unlink(trees, t);
        FreeTopicTree(t);
    }
}

// Chunks of one tree follow one another, numbered 1 to their total.
class ChunkSequence {
public:
    // For a total of 3, the pairs 1/3, 2/3, 3/3 move next_ from 0 to 2, to 3 and back to 0, where
    // a new tree may begin. 3/3 straight after 1/3 throws, and so does 2/3 while next_ is 0.
    void next(int seq, int total)
    {
        if (seq < 1 || total < 1 || seq > total) throw WebError("a topic chunk without a place");
        if (seq == 1) {
            if (next_ != 0) throw WebError("a topic chunk is missing");
            total_ = total;
        } else if (seq != next_ || total != total_) {
            throw WebError("a topic chunk is missing");
        }
        next_ = seq == total ? 0 : seq + 1;
    }
    void finish() const
    {
        if (next_ != 0) throw WebError("a topic chunk is missing");
    }

private:
    int next_ = 0;
    int total_ = 0;
};

} // namespace

TopicTreesWalk::~TopicTreesWalk() { FreeTrees(trees); }

void WalkTopicTreesReply(const tinyxml2::XMLElement& root, std::u16string_view keyText,
                         const std::filesystem::path& myTopicsPath, TopicTreesWalk& out)
{
    out.joined = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Topics>\n";
    ChunkSequence sequence;
    for (const Element* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name();
        if (name == "Result") {
            if (ReplyNumber(ReplyValue(*e), name) == 0) {
                out.refused = true;
                return;
            }
            // A non-zero Result counts as data by itself, so a reply without topics still goes on,
            // with an empty Topics element, instead of stopping at the haveData test.
            out.haveData = true;
            continue;
        }
        if (name != "TopicListItem") continue;
        // Absent elements count as 0: without SeqNum or TotalSeqNum the sequence check throws,
        // without Deleted the text is kept.
        int deleted = 0, seq = 0, total = 0;
        for (const Element* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            const std::string_view cn = c->Name(), v = ReplyValue(*c);
            if (cn == "ItemId") {
                const int id = ReplyNumber(v, cn);
                if (id == INT_MAX) throw WebError("ItemId leaves no id after it");
                if (id > out.maxItemId) out.maxItemId = id;
            } else if (cn == "TotalSeqNum")
                total = ReplyNumber(v, cn);
            else if (cn == "SeqNum")
                seq = ReplyNumber(v, cn);
            else if (cn == "Locked" || cn == "GlobalID")
                (void)ReplyNumber(v, cn);
            else if (cn == "Deleted")
                deleted = ReplyNumber(v, cn);
            else if (cn == "ChunkData") {
                // Chunks of deleted trees are deciphered and counted too, so a damaged one still
                // fails the reply; only their text is left out. Deleted has to precede ChunkData
                // within the item to have this effect.
                std::optional<std::u16string> plain = DecipherTopicChunk(v, keyText);
                if (!plain) throw WebError("a topic chunk does not decipher");
                if (deleted == 0) out.joined += *plain;
            }
        }
        sequence.next(seq, total);
        out.haveData = true;
    }
    sequence.finish();
    if (!out.haveData) return;
    out.joined += u"</Topics>\n";
    // Whole pieces only now: one may have ended inside a surrogate pair.
    const std::string text = Utf16ToUtf8(out.joined);
    // The file is written before the text is parsed, so it stays even when the read below throws.
    if (!myTopicsPath.empty()) {
        const StoreResult kept = WriteFileAtomically(myTopicsPath, text);
        if (!kept) throw WebError("MyTopics.xml could not be written");
    }
    RecordList<TopicTree> read;
    try {
        ReadTopicTreesText(text, read);
    } catch (const std::exception&) {
        throw WebError("the joined topic text does not read");
    }
    while (TopicTree* t = read.head) {
        Unlink(read, t);
        t->next = t->prev = nullptr;
        if (t->ItemID == INT_MAX) {
            // t is already off the list, so it is freed apart from the rest; trees already linked
            // into out go with its destructor.
            FreeTopicTree(t);
            FreeTrees(read);
            throw WebError("a topic tree's ItemID leaves no id after it");
        }
        if (t->Deleted == 0 && t->GlobalID > 0)
            LinkAtTail(out.trees, t);
        else
            FreeTopicTree(t);
    }
    out.complete = true;
}

CourseTreeWalk::~CourseTreeWalk()
{
    if (tree != nullptr) FreeTopicTree(tree);
}

namespace {

constexpr std::u16string_view kItemTypes[] = {u"ÖA", u"AÖA", u"[KONU]", u"KAZANIM"};

void ReadCourseItems(const Element& topics, Topic* course)
{
    // The last item of types 1, 2 and 3 within this Topics element.
    Topic* last[3] = {};
    for (const Element* t = topics.FirstChildElement("Topic"); t; t = t->NextSiblingElement("Topic")) {
        int type = 0, id = 0;
        std::string_view desc;
        for (const Element* c = t->FirstChildElement(); c; c = c->NextSiblingElement()) {
            const std::string_view cn = c->Name(), v = ReplyValue(*c);
            if (cn == "Deleted")
                (void)ReplyNumber(v, cn);
            else if (cn == "Desc")
                desc = v;
            else if (cn == "ItemType")
                type = ReplyNumber(v, cn);
            else if (cn == "TopicId")
                id = ReplyNumber(v, cn);
        }
        // Drops items without a type as well, and keeps the indexes into last and kItemTypes in
        // range.
        if (type < 1 || type > 4) continue;
        Topic* parent = course;
        // Take types 1, 3, 2, 3, 4 in a row: the first 3 finds no 2 and goes under the 1, the 2
        // also goes under the 1, the next 3 under the 2, and the 4 under that 3. Type 1 skips the
        // loop and stays under the course.
        for (int k = type - 2; k >= 0; --k)
            if (last[k] != nullptr) {
                parent = last[k];
                break;
            }
        Topic* node = NewTopicNode();
        // Level follows the real depth, not the type: a type 4 directly under a course (Level 2)
        // gets 3.
        node->Level = parent->Level + 1;
        node->ID = id;
        node->Desc.setUtf8(desc);
        node->Grade = parent->Grade;
        node->altType.assign(kItemTypes[type - 1]);
        AppendTopicChild(parent, node);
        if (type <= 3) last[type - 1] = node;
    }
}

void ReadGrade(const Element& item, TopicTree& tree)
{
    Topic* grade = NewTopicNode();
    grade->Level = 1;
    // Linked before its fields are read, so that a bad number further on leaves no node without an
    // owner.
    AppendTopicRoot(&tree, grade);
    for (const Element* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "Grade")
            grade->Desc.setUtf8(v);
        else if (name == "GradeID") {
            grade->ID = ReplyNumber(v, name);
            grade->Grade = grade->ID;
        } else if (name == "Courses") {
            for (const Element* c = e->FirstChildElement("Course"); c; c = c->NextSiblingElement("Course")) {
                Topic* course = NewTopicNode();
                course->Level = 2;
                // Copied at this moment, so GradeID has to come before Courses; the items below
                // take the value over in turn.
                course->Grade = grade->Grade;
                AppendTopicChild(grade, course);
                for (const Element* f = c->FirstChildElement(); f; f = f->NextSiblingElement()) {
                    const std::string_view fn = f->Name(), fv = ReplyValue(*f);
                    if (fn == "CourseID")
                        course->ID = ReplyNumber(fv, fn);
                    else if (fn == "Name")
                        course->Desc.setUtf8(fv);
                    else if (fn == "Topics")
                        ReadCourseItems(*f, course);
                }
            }
        }
    }
}

} // namespace

void WalkCourseTreeReply(const tinyxml2::XMLElement& root, CourseTreeWalk& out)
{
    // `out` must be fresh, as an earlier tree would be overwritten without being freed.
    out.tree = NewTopicTree();
    out.tree->ItemID = 1;
    out.tree->ItemName.assign(kCourseTreeName);
    for (const Element* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name();
        if (name == "Grade")
            ReadGrade(*e, *out.tree);
        else if (name == "Result") {
            if (ReplyNumber(ReplyValue(*e), name) == 0) {
                out.refused = true;
                return;
            }
            out.succeeded = true;
        }
    }
    // Also reached when no Result came, so succeeded has to be looked at separately.
    out.complete = true;
}

} // namespace zembrik
