/*
 * Turns a constant nested table into a linked topic tree and saves it through the topic store. The
 * table nests grades, courses, units and topics, and four nested loops walk it depth first, making
 * one node per entry through a shared helper. A single counter runs through all the loops, so node
 * ids follow the order of the table and a parent has a lower id than its children. The finished
 * tree is appended to a registry, which is what the store writes from.
 */
#include "datagen/demo_topics.h"

#include "model/topic_store.h"

#include <initializer_list>

namespace zembrik::datagen {

namespace {

// An initializer_list member refers to its array and does not own it, so copying a Unit copies no
// topic names. The same holds for Course and Grade below, which suits a constant table.
struct Unit {
    const char16_t* name;
    std::initializer_list<const char16_t*> topics;
};

struct Course {
    const char16_t* name;
    std::initializer_list<Unit> units;
};

struct Grade {
    int grade;
    const char16_t* name;
    std::initializer_list<Course> courses;
};

// The leading number is the grade id copied to each node under that root, and it is not the school
// year in the name: 9 goes with "7. Sınıf" and 12 with "Lise 1". Reordering or inserting entries
// renumbers the nodes that follow.
const std::initializer_list<Grade> kDemo = {
    {9,
     u"7. Sınıf",
     {{u"Matematik",
       {{u"Tam Sayılar", {u"Tam sayılarla toplama ve çıkarma", u"Tam sayılarla çarpma ve bölme"}},
        {u"Rasyonel Sayılar", {u"Rasyonel sayıları sıralama", u"Rasyonel sayılarla işlemler"}},
        {u"Cebirsel İfadeler", {u"Cebirsel ifadelerle toplama", u"Sayı örüntüleri"}}}},
      {u"Türkçe",
       {{u"Sözcükte Anlam", {u"Gerçek ve mecaz anlam", u"Deyimler ve atasözleri"}},
        {u"Fiiller", {u"Fiil kipleri", u"Ek fiil"}}}}}},
    {10,
     u"8. Sınıf",
     {{u"Matematik",
       {{u"Çarpanlar ve Katlar", {u"EBOB ve EKOK", u"Aralarında asal sayılar"}},
        {u"Üslü İfadeler", {u"Tam sayıların tam sayı kuvvetleri", u"Bilimsel gösterim"}},
        {u"Kareköklü İfadeler", {u"Tam kare sayılar", u"Kareköklü ifadelerle işlemler"}}}},
      {u"Fen Bilimleri",
       {{u"Mevsimler ve İklim", {u"Mevsimlerin oluşumu", u"İklim ve hava hareketleri"}},
        {u"DNA ve Genetik Kod", {u"DNA'nın yapısı", u"Kalıtım", u"Mutasyon ve modifikasyon"}}}}}},
    {12,
     u"Lise 1",
     {{u"Matematik",
       {{u"Kümeler", {u"Kümelerde temel kavramlar", u"Kümelerde işlemler"}},
        {u"Denklemler ve Eşitsizlikler", {u"Birinci dereceden denklemler", u"Mutlak değer"}}}},
      {u"Fizik",
       {{u"Madde ve Özellikleri", {u"Kütle ve hacim", u"Öz kütle"}},
        {u"Hareket ve Kuvvet", {u"Konum, yol ve yer değiştirme", u"Newton'un hareket yasaları"}}}}}},
    {0,
     u"Diğer",
     {{u"Genel Kültür",
       {{u"Tarih", {u"Kurtuluş Savaşı", u"Cumhuriyet dönemi"}},
        {u"Coğrafya", {u"Türkiye'nin yer şekilleri", u"Nüfus ve yerleşme"}}}}}},
};

// Makes one node, links it and advances the caller's id counter through the reference. A root gets
// level 1 and a child one more than its parent, so topics end at level 4. For the first table
// entry the root is 1, its first course 2, the first unit 3, that unit's two topics 4 and 5, and
// the next unit 6.
Topic* Node(TopicTree* tree, Topic* parent, int& id, int grade, const char16_t* name)
{
    Topic* n = NewTopicNode();
    n->ID = id++;
    n->Grade = grade;
    n->Desc = name;
    n->Level = parent != nullptr ? parent->Level + 1 : 1;
    if (parent != nullptr)
        AppendTopicChild(parent, n);
    else
        AppendTopicRoot(tree, n);
    return n;
}

} // namespace

TopicTree* AddDemoTopicTree(ListRegistry& r)
{
    TopicTree* tree = NewTopicTree();
    tree->ItemID = kDemoTopicTreeId;
    tree->ItemName = u"Örnek Konu Ağacı";
    int id = 1;
    for (const Grade& g : kDemo) {
        Topic* root = Node(tree, nullptr, id, g.grade, g.name);
        for (const Course& c : g.courses) {
            Topic* course = Node(tree, root, id, g.grade, c.name);
            for (const Unit& u : c.units) {
                Topic* unit = Node(tree, course, id, g.grade, u.name);
                // Topics are leaves, so the returned node is not needed.
                for (const char16_t* t : u.topics) Node(tree, unit, id, g.grade, t);
            }
        }
    }
    AppendTopicTree(r, tree);
    // Moves the counter past the demo tree's fixed id, from 2 to 3. The value is assigned
    // outright, whatever the registry held before.
    r.NextTopicTreeId = kDemoTopicTreeId + 1;
    return tree;
}

std::string WriteDemoTopics(const std::filesystem::path& file)
{
    // A local registry holds just this tree, which keeps other trees out of the file.
    ListRegistry r;
    AddDemoTopicTree(r);
    const StoreResult written = SaveTopicsXml(r, file);
    return written ? std::string() : written.error;
}

} // namespace zembrik::datagen
