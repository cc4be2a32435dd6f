#pragma once
// The topic tables' column titles as short bracketed numbers ("[11]" ...),
// grade names "G<code>", and a node appended to a tree: what the topic
// import tests and the fuzz target share.

#include "imports/topic_table.h"
#include "model/number_text.h"
#include "model/topic_trees.h"

#include <string_view>

namespace zembrik::test {

inline TopicTableTexts BracketTopicTexts()
{
    TopicTableTexts t;
    for (int n = 11; n <= 18; ++n) t.titles[static_cast<std::size_t>(n)] = u"[" + FormatIntU(n) + u"]";
    for (int n = 19; n <= 22; ++n) t.titles[static_cast<std::size_t>(n)] = u"T" + FormatIntU(n - 16);
    t.titles[23] = u"[23]";
    t.titles[24] = u"[24]";
    t.words = {u"Hz", u"Pre", u"U"};
    t.titles[6] = t.words.preparatory;
    t.titles[7] = t.words.universityPreparatory;
    t.titles[8] = t.words.university;
    for (std::size_t code = 0; code < t.gradeNames.size(); ++code)
        t.gradeNames[code] = u"G" + FormatIntU(static_cast<int>(code));
    t.otherGrade = u"Diğer";
    t.levelTitle = u"[L]";
    t.storedTypeTitle = u"[T]";
    return t;
}

// A root when `parent` is null, else the parent's last child.
inline Topic* AddTopicNode(TopicTree* tree, Topic* parent, int id, int grade, std::u16string_view desc)
{
    Topic* n = NewTopicNode();
    n->ID = id;
    n->Grade = grade;
    n->Desc = desc;
    n->Level = parent == nullptr ? 1 : parent->Level + 1;
    if (parent == nullptr)
        AppendTopicRoot(tree, n);
    else
        AppendTopicChild(parent, n);
    return n;
}

} // namespace zembrik::test
