/*
 * Exercises the mask, label-change and generic template stores through real files: entries are
 * built in memory or written as raw XML, saved or loaded, then compared both as bytes and as
 * parsed lists. Several tests then load the same file with the engine's own readers, so the two
 * sides have to agree on the format. Hand-written XML covers dropped entries, failed parses and
 * refused fragments. File names are relative, so a test creates its TempWorkDir before it touches
 * a file.
 */
#include "model/template_stores.h"

#include "model/atomic_file.h"
#include "model/list_registry.h"

#include "analysis/layout_store.h"
#include "analysis/masks_changes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tinyxml2.h>

#include <fstream>
#include <sstream>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as given, with no newline translation. The stream closes when the
// function returns, so the text is flushed before the caller loads the file, and an existing file
// is replaced whole.
void WriteText(const fs::path& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A file that cannot be opened comes back as an empty string, not as an error, so the tests assert
// the save before they look at the text.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The braces value-initialise the record, so a field not set here is not left indeterminate. cto
// is narrowed to a char: where char is signed, 128 becomes -128 and 255 becomes -1, and the
// character test relies on such codes.
FormChange MakeChange(int tid, int cid, int x0, int x1, int y0, int y1, int type, int cto)
{
    FormChange c{};
    c.TID = tid;
    c.CID = cid;
    c.XSTART = x0;
    c.XEND = x1;
    c.YSTART = y0;
    c.YEND = y1;
    c.TYPE = static_cast<std::int8_t>(type);
    c.CTO = static_cast<char>(cto);
    return c;
}

// lblid and type shrink to a signed byte, so they must lie in -128 to 127 to survive, while size
// and colour keep int values such as 0xFF00.
ChangeLabel MakeLabel(int tid, int cid, int lblid, int type, int size, int colour)
{
    ChangeLabel l{};
    l.TID = tid;
    l.CID = cid;
    l.LBLID = static_cast<std::int8_t>(lblid);
    l.TYPE = static_cast<std::int8_t>(type);
    l.FONTSZ = size;
    l.FONTCL = colour;
    return l;
}

// Saves three masks and two forms, pins the exact bytes at the head of the file, then reads the
// file back with the store's reader and with the engine's.
TEST(TemplateStores, MasksFileRoundTripsWithEscapedNamesAndParallelVectors)
{
    test::TempWorkDir dir;
    MasksStoreData data;
    // The first two masks share TID 12 and MID 2, so only the question tells them apart. The third
    // has a negative TID to show that the sign survives.
    data.masks = {FormMask{12, 2, 3, 4}, FormMask{12, 2, 9, 5}, FormMask{-7, 0, 1, 0}};
    // An ampersand, angle brackets and a Turkish letter in one name exercise both escaping and the
    // UTF-8 conversion. The two forms differ in their valid flag, so entries swapped in one of the
    // parallel vectors would show.
    data.forms.push(2, u"Deneme & <Sınav>", u"a_hi.png", u"a_lo.png", true);
    data.forms.push(3, u"İkinci", u"b_hi.png", u"b_lo.png", false);
    ASSERT_TRUE(SaveMasksData("MasksData.xml", data));
    const std::string text = ReadText("MasksData.xml");
    // rfind with position 0 can match only at the very start, so it returns 0 exactly when the
    // text begins with this prefix. That fixes the declaration, the tab indentation and the order
    // TID, MID, QID, MAXC.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MasksDB>\n\t<Masks>\n\t\t<Mask>\n"
                         "\t\t\t<TID>12</TID>\n\t\t\t<MID>2</MID>\n\t\t\t<QID>3</QID>\n\t\t\t<MAXC>4</MAXC>\n",
                         0),
              0u);
    EXPECT_NE(text.find("<MaskName>Deneme &amp; &lt;Sınav&gt;</MaskName>"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);

    MasksStoreData back = ReadMasksData("MasksData.xml");
    ASSERT_EQ(back.masks.size(), 3u);
    EXPECT_EQ(back.masks[2].TID, -7);
    EXPECT_EQ(back.masks[1].QID, 9);
    EXPECT_EQ(back.masks[1].MAXC, 5);
    // One index describes one form across the vectors: index 0 is id 2 with the escaped name and
    // true, index 1 is id 3 with b_lo.png and false.
    EXPECT_EQ(back.forms.MaskFormIds, (std::vector<int>{2, 3}));
    EXPECT_EQ(back.forms.MaskFormNames[0], u"Deneme & <Sınav>");
    EXPECT_EQ(back.forms.MaskFormLoResNames[1], u"b_lo.png");
    EXPECT_EQ(back.forms.MaskFormValid, (std::vector<bool>{true, false}));

    // The engine reads the same file and takes the same masks.
    engine::MasksDB engineMasks;
    ASSERT_TRUE(engineMasks.load("MasksData.xml").ok);
    EXPECT_EQ(engineMasks.count, 3);
    // The lookup has to reach the second mask, whose MAXC of 5 the engine holds as maxChoices;
    // stopping at the first mask with TID 12 and MID 2 would give 4.
    ASSERT_NE(engineMasks.findMask(12, 2, 9), nullptr);
    EXPECT_EQ(engineMasks.findMask(12, 2, 9)->maxChoices, 5);
}

// A mask is kept only with a nonzero QID, and a form that leaves elements out still adds one entry
// to each parallel vector.
TEST(TemplateStores, MaskReaderDropsQuestionlessMasksAndKeepsFormsParallel)
{
    test::TempWorkDir dir;
    WriteText("MasksData.xml", "<MasksDB><Masks>"
                               "<Mask><TID>1</TID><MID>1</MID><MAXC>3</MAXC></Mask>"
                               "<Mask><QID>0</QID><TID>1</TID></Mask>"
                               "<Mask><QID>4</QID></Mask>"
                               "<Other><QID>5</QID></Other>"
                               "</Masks><HavremontForms>"
                               "<HavremontForm><MaskId>1</MaskId><MaskName>A</MaskName><FormValid>1</FormValid>"
                               "</HavremontForm>"
                               "<HavremontForm><MaskId>2</MaskId><MaskName>B</MaskName><FormValid>0</FormValid>"
                               "<HiResName>b.png</HiResName><LoResName>b_s.png</LoResName></HavremontForm>"
                               "<HavremontForm><FormValid>1</FormValid><MaskName>C</MaskName><MaskId>3</MaskId>"
                               "</HavremontForm>"
                               "</HavremontForms></MasksDB>");
    MasksStoreData data = ReadMasksData("MasksData.xml");
    // Only the third Mask survives: the first has no QID, the second has QID 0, and the Other
    // element is skipped although it holds a QID. The survivor's absent TID and MAXC read as 0.
    ASSERT_EQ(data.masks.size(), 1u);
    EXPECT_EQ(data.masks[0].QID, 4);
    EXPECT_EQ(data.masks[0].TID, 0);
    EXPECT_EQ(data.masks[0].MAXC, 0);
    const MaskFormVectors& f = data.forms;
    // Form 1 and form 3 carry no image names, and form 3 lists its elements in another order. Each
    // vector must still reach three entries: without an empty placeholder for form 1, b.png would
    // slide to index 0 and belong to the wrong form.
    EXPECT_EQ(f.MaskFormIds.size(), 3u);
    EXPECT_EQ(f.MaskFormNames.size(), 3u);
    EXPECT_EQ(f.MaskFormHiResNames.size(), 3u);
    EXPECT_EQ(f.MaskFormLoResNames.size(), 3u);
    EXPECT_EQ(f.MaskFormValid.size(), 3u);
    EXPECT_EQ(f.MaskFormHiResNames[0], u"");
    EXPECT_EQ(f.MaskFormHiResNames[1], u"b.png");
    // The flags are 1, 0 and 1, so the filter drops B and keeps the file order of the others.
    EXPECT_EQ(ValidMaskFormNames(f), (std::vector<std::u16string>{u"A", u"C"}));
}

// Codes 1 to 127 must come back unchanged through both readers. Code 0 and the codes whose signed
// byte is negative go out as an empty CTO and come back as 0, but their records stay.
TEST(TemplateStores, ChangeCharactersRoundTripThroughOurReaderAndTheEngines)
{
    test::TempWorkDir dir;
    // Every code the file can carry, plus the ones it cannot.
    ChangesStoreData data;
    // The code doubles as the CID, so each change can be looked up by its own code further down.
    // TYPE -3 checks that a negative byte is written with its sign.
    for (int code = 1; code <= 127; ++code) data.changes.push_back(MakeChange(5, code, 0, 1, 0, 1, -3, code));
    // CIDs 200 to 202 lie outside the loop's range, so these three do not share a key with a
    // change above.
    data.changes.push_back(MakeChange(5, 200, 0, 1, 0, 1, 0, 0));
    data.changes.push_back(MakeChange(5, 201, 0, 1, 0, 1, 0, 128));
    data.changes.push_back(MakeChange(5, 202, 0, 1, 0, 1, 0, 255));
    data.labels.push_back(MakeLabel(5, 1, -2, 4, 12, 0xFF00));
    ASSERT_TRUE(SaveChangesData("ChangesData.xml", data));
    const std::string text = ReadText("ChangesData.xml");
    // Code 65 goes out as a plain letter, code 60 as an entity, and a code that cannot be carried
    // as an element with no text.
    EXPECT_NE(text.find("\t\t\t<CTO>A</CTO>\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t<CTO>&lt;</CTO>\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t<CTO></CTO>\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t<TYPE>-3</TYPE>\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t<LBLID>-2</LBLID>\n"), std::string::npos);

    ChangesStoreData back = ReadChangesData("ChangesData.xml");
    // The loop below indexes both vectors with the same i, so the sizes are asserted first. The
    // size is 127 + 3 = 130: a change whose character is lost still counts.
    ASSERT_EQ(back.changes.size(), data.changes.size());
    for (std::size_t i = 0; i < back.changes.size(); ++i) {
        // The code as a signed byte, which is what the store writes.
        const int written = static_cast<signed char>(data.changes[i].CTO); // NOLINT(bugprone-signed-char-misuse)
        // For 65 this gives 65. For 128 the signed byte is -128 and for 255 it is -1, so 0 is
        // expected for both.
        const int expected = written > 0 ? written : 0;
        EXPECT_EQ(static_cast<signed char>(back.changes[i].CTO), expected) << "code " << written;
        EXPECT_EQ(back.changes[i].TYPE, data.changes[i].TYPE);
    }
    ASSERT_EQ(back.labels.size(), 1u);
    EXPECT_EQ(back.labels[0].LBLID, -2);
    EXPECT_EQ(back.labels[0].FONTCL, 0xFF00);

    engine::ChangesDB engineChanges;
    ASSERT_TRUE(engineChanges.load("ChangesData.xml").ok);
    EXPECT_EQ(engineChanges.count, static_cast<int>(data.changes.size()));
    for (int code = 1; code <= 127; ++code) {
        // The changes start at 0 on both axes, so the zero coordinates hit each of them and the
        // CID alone selects the one for this code.
        const engine::change* c = engineChanges.findChangeAt(0, 5, code, 0, 0);
        ASSERT_NE(c, nullptr) << code;
        EXPECT_EQ(static_cast<unsigned char>(c->changeTo[0]), code);
        // The engine keeps the character as a terminated string, so the zero must follow it
        // directly.
        EXPECT_EQ(c->changeTo[1], '\0');
    }
    EXPECT_EQ(engineChanges.findChangeAt(0, 5, 201, 0, 0)->changeTo[0], '\0');
}

// Loads two files into one registry. The second load replaces the change list, while labels are
// told apart by TID, CID, LBLID and TYPE together, with one list entry for each combination.
TEST(TemplateStores, ReadingChangesTwiceUpdatesLabelsInPlace)
{
    test::TempWorkDir dir;
    WriteText("ChangesData.xml", "<ChangesDB><Changes>"
                                 "<Change><TID>1</TID><CID>1</CID><CTO>B</CTO><TYPE>300</TYPE></Change>"
                                 "<Change><TID>1</TID><CTO>C</CTO></Change>"
                                 "<Label><TID>1</TID><CID>1</CID><LBLID>2</LBLID><TYPE>3</TYPE>"
                                 "<FONTSZ>10</FONTSZ><FONTCL>7</FONTCL></Label>"
                                 "<Label><TID>1</TID><LBLID>2</LBLID></Label>"
                                 "</Changes></ChangesDB>");
    ListRegistry lists;
    ASSERT_TRUE(LoadChangesData("ChangesData.xml", lists, u"host", {}));
    // The second Change lacks a CID, and the second Label lacks both CID and TYPE. Such incomplete
    // entries are left out, so each list holds one record.
    ASSERT_EQ(lists.FormChanges.count, 1);
    EXPECT_EQ(lists.FormChanges.head->CTO, 'B');
    // 300 does not fit in a signed byte, so only its low eight bits remain: 300 - 256 = 44.
    EXPECT_EQ(lists.FormChanges.head->TYPE, 300 - 256);
    ASSERT_EQ(lists.ChangeLabels.count, 1);

    // A second file with the same label keys and a new size.
    WriteText("ChangesData.xml", "<ChangesDB><Changes>"
                                 "<Change><TID>2</TID><CID>4</CID></Change>"
                                 "<Label><TID>1</TID><CID>1</CID><LBLID>2</LBLID><TYPE>3</TYPE>"
                                 "<FONTSZ>14</FONTSZ><FONTCL>9</FONTCL></Label>"
                                 "<Label><TID>1</TID><CID>1</CID><LBLID>2</LBLID><TYPE>4</TYPE></Label>"
                                 "</Changes></ChangesDB>");
    ASSERT_TRUE(LoadChangesData("ChangesData.xml", lists, u"host", {}));
    // A count of 1 with TID 2 at the head shows that the first file's change is gone and was not
    // kept in front of the new one.
    ASSERT_EQ(lists.FormChanges.count, 1);
    EXPECT_EQ(lists.FormChanges.head->TID, 2);
    // The first label repeats the keys 1, 1, 2, 3 and brings size 14 and colour 9 in place of 10
    // and 7. The second differs only in TYPE 4, which makes it a label of its own at the tail.
    ASSERT_EQ(lists.ChangeLabels.count, 2);
    EXPECT_EQ(lists.ChangeLabels.head->FONTSZ, 14);
    EXPECT_EQ(lists.ChangeLabels.head->FONTCL, 9);
    EXPECT_EQ(lists.ChangeLabels.tail->TYPE, 4);
}

// A load must not touch the live lists until the whole file has parsed. Each bad text is loaded
// over the same good state, which has to stay as it was, with exactly one message shown.
TEST(TemplateStores, AFailedReadChangesNothingAndShowsTheHost)
{
    test::TempWorkDir dir;
    ListRegistry lists;
    TemplateFormVectors forms;
    // The state that the failing loads below must leave alone: one mask with QID 2 and one form
    // named A.
    WriteText("MasksData.xml", "<MasksDB><Masks><Mask><QID>2</QID></Mask></Masks><HavremontForms>"
                               "<HavremontForm><MaskId>1</MaskId><MaskName>A</MaskName><FormValid>1</FormValid>"
                               "</HavremontForm></HavremontForms></MasksDB>");
    ASSERT_TRUE(LoadMasksData("MasksData.xml", lists, forms, u"h", {}));
    ASSERT_EQ(lists.FormMasks.count, 1);

    struct Case {
        const char* name;
        const char* text;
    };
    // The first case puts a good mask ahead of the bad one, so a reader that appended straight to
    // the live list would raise its count to 2. In the last case 99999999999 is above 2147483647,
    // the largest 32-bit int.
    const Case cases[] = {
        {"letters in a number",
         "<MasksDB><Masks><Mask><QID>2</QID></Mask><Mask><QID>x1</QID></Mask></Masks></MasksDB>"},
        {"empty number", "<MasksDB><HavremontForms><HavremontForm><MaskId></MaskId></HavremontForm></HavremontForms>"
                         "</MasksDB>"},
        {"broken markup", "<MasksDB><Masks><Mask><QID>2</QID></Masks></MasksDB>"},
        {"out of range", "<MasksDB><Masks><Mask><QID>99999999999</QID></Mask></Masks></MasksDB>"},
    };
    for (const Case& c : cases) {
        WriteText("MasksData.xml", c.text);
        // A new vector for each case, so that the size check counts the messages of this load
        // alone.
        std::vector<StatusMessage> shown;
        StoreResult r = LoadMasksData("MasksData.xml", lists, forms, u"svc.example",
                                      [&](const StatusMessage& m) { shown.push_back(m); });
        EXPECT_FALSE(r) << c.name;
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].text, kTemplateStoreFailedText);
        EXPECT_EQ(shown[0].layout, StatusLayout::QuotedHostThenText);
        // The host passed to the load comes back as the only argument, separate from the fixed
        // message text.
        EXPECT_EQ(shown[0].args, (std::vector<std::u16string>{u"svc.example"}));
        EXPECT_EQ(lists.FormMasks.count, 1) << c.name;
        EXPECT_EQ(lists.FormMasks.head->QID, 2) << c.name;
        EXPECT_EQ(forms.masks.MaskFormNames, (std::vector<std::u16string>{u"A"})) << c.name;
    }
}

// A save can fail in two ways that callers can tell apart: its main list is empty, which sets
// nothingWritten, or the write itself fails, which leaves that flag false.
TEST(TemplateStores, WritersLeaveTheOldFileWhenTheirListIsEmptyOrTheWriteFails)
{
    test::TempWorkDir dir;
    WriteText("MasksData.xml", "old");
    WriteText("ChangesData.xml", "old");
    MasksStoreData masks;
    // A form without any mask still counts as nothing to save, because the masks list alone
    // decides it.
    masks.forms.push(1, u"A", u"a", u"b", true);
    StoreResult m = SaveMasksData("MasksData.xml", masks);
    EXPECT_FALSE(m);
    EXPECT_TRUE(m.nothingWritten);
    StoreResult c = SaveChangesData("ChangesData.xml", {});
    EXPECT_FALSE(c);
    EXPECT_TRUE(c.nothingWritten);
    EXPECT_EQ(ReadText("MasksData.xml"), "old");
    EXPECT_EQ(ReadText("ChangesData.xml"), "old");

    // With one mask present the save gets past the empty check, and the absent folder then makes
    // the write fail.
    masks.masks.push_back(FormMask{1, 1, 1, 1});
    StoreResult missing = SaveMasksData(fs::path("no_such_folder") / "MasksData.xml", masks);
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.nothingWritten);
}

// The form data goes through a file and the store loader, while the template data is checked as
// text and parsed with tinyxml2.
TEST(TemplateStores, GenericFilesAreWellFormedAndTheEngineReadsTheTemplate)
{
    test::TempWorkDir dir;
    fs::create_directories("db");
    std::vector<GenericTemplateEntry> templates(2);
    // The initialiser is positional, so the order of the numbers matters: 3 is read back as the
    // instance id, 51 as the template id, and 40 is written as the question maximum.
    templates[0] = {7,
                    3,
                    51,
                    40,
                    u"Form & Co",
                    u"f51.png",
                    true,
                    "<MODE name=\"m\" id=\"1\"><ITEM id=\"1\"><CHOICE x=\"3\" y=\"4\">A</CHOICE></ITEM></MODE>"};
    // No markup and a false flag: such an entry must still leave the whole text well formed and
    // keep its place in the loaded vectors.
    templates[1] = {8, 4, 52, 20, u"Second", u"f52.png", false, ""};
    ASSERT_TRUE(WriteFileAtomically("db/GenericTemplatesFormData.xml", GenericTemplatesFormDataText(templates)));
    const std::string data = GenericTemplatesDataText(templates);
    // The markup is embedded as elements and not escaped, which is why the MODE tag follows
    // TEMPLATE_XML directly.
    EXPECT_NE(data.find("\t\t\t<TEMPLATE_XML><MODE name=\"m\" id=\"1\">"), std::string::npos);
    // The question maximum has to come before the embedded markup. An absent maximum fails here
    // too, because find then returns npos, the largest possible position.
    EXPECT_LT(data.find("<TEMPLATE_MAX_QUESTIONS>40"), data.find("<TEMPLATE_XML><MODE"));
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(data.c_str()), tinyxml2::XML_SUCCESS);

    const std::string form = ReadText("db/GenericTemplatesFormData.xml");
    EXPECT_NE(form.find("\t\t<FORM_VALID>1</FORM_VALID>\n\t\t<TEMPLATE_FILE_NAME>f51.png</TEMPLATE_FILE_NAME>\n"),
              std::string::npos);
    TemplateFormVectors forms;
    ListRegistry lists;
    // The db folder holds just the one file written above. Its forms must load although the other
    // stores have no file there, and the mask vectors stay empty.
    LoadTemplateStores("db", lists, forms, u"h", {});
    EXPECT_EQ(forms.generic.GenericFormTemplateIds, (std::vector<int>{51, 52}));
    EXPECT_EQ(forms.generic.GenericFormInstanceIds, (std::vector<int>{3, 4}));
    EXPECT_EQ(forms.generic.GenericFormNames[0], u"Form & Co");
    EXPECT_EQ(forms.generic.GenericFormValid, (std::vector<bool>{true, false}));
    EXPECT_EQ(ValidGenericFormNames(forms.generic), (std::vector<std::u16string>{u"Form & Co"}));
    EXPECT_EQ(forms.masks.size(), 0u);
}

// Wraps the shipped markup in an entry with template id 160 and instance id 7, writes it the way
// the store does, and has the engine switch to it.
TEST(TemplateStores, TheEngineSwitchesToATemplateWrittenByTheDownload)
{
    test::TempWorkDir dir;
    // The shipped template's markup, as a download would carry it under new ids.
    const fs::path source(ZEMBRIK_SOURCE_DIR);
    tinyxml2::XMLDocument shipped;
    ASSERT_EQ(shipped.LoadFile((source / "data/db/GenericTemplatesData.xml").c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* g =
        shipped.RootElement()->FirstChildElement("GenericTemplates")->FirstChildElement("GenericTemplate");
    ASSERT_NE(g, nullptr);
    std::string markup;
    // TEMPLATE_XML can have several children, so each is printed on its own and the pieces are
    // joined. Printing the parent instead would repeat the TEMPLATE_XML tags that the writer adds
    // itself. The printer runs in compact mode, so it adds no line breaks or indentation.
    for (const tinyxml2::XMLNode* n = g->FirstChildElement("TEMPLATE_XML")->FirstChild(); n; n = n->NextSibling()) {
        tinyxml2::XMLPrinter printer(nullptr, true);
        n->Accept(&printer);
        markup += printer.CStr();
    }
    // The markup goes into the file unescaped, so it has to pass the same check that a fragment
    // from elsewhere would.
    ASSERT_TRUE(IsWellFormedFragment(markup));
    const int questions = std::stoi(g->FirstChildElement("TEMPLATE_MAX_QUESTIONS")->GetText());
    std::vector<GenericTemplateEntry> templates(1);
    templates[0] = {1, 7, 160, questions, u"İndirilen form", u"f160.png", true, markup};
    ASSERT_TRUE(WriteFileAtomically("GenericTemplatesData.xml", GenericTemplatesDataText(templates)));

    engine::LayoutStore store;
    ASSERT_TRUE(store.loadTemplateFile((source / "data/templates").string()).ok);
    ASSERT_TRUE(store.loadGenericTemplates("GenericTemplatesData.xml").ok);
    // The template id comes first here and the instance id second, the reverse of their order in
    // the entry. The pair 50 and 0 is not in the written file and must be refused.
    EXPECT_TRUE(store.switchTemplate(160, 7));
    EXPECT_FALSE(store.switchTemplate(50, 0));
}

// A table of fragments with the verdict each must get, then a cross-check by a second parser. The
// check has to be stricter than tinyxml2, because accepted markup is embedded as it stands and one
// bad fragment would make the whole store file unreadable to a strict reader.
TEST(TemplateStores, FragmentCheck)
{
    struct Case {
        const char* markup;
        bool ok;
    };
    // A fragment is element content, not a document, so it may be empty, bare text or several
    // elements side by side. Text that closes its surrounding element and opens it again must fail
    // even though it would balance once wrapped. Among the byte cases, C3 96 is a proper two-byte
    // sequence, C3 alone is cut short, C0 AF is an overlong form, ED A0 80 encodes a surrogate and
    // EF BF BE is U+FFFE, which XML does not allow.
    const Case cases[] = {
        {"", true},
        {"<MODE id=\"1\"><ITEM id=\"2\"/></MODE><LABEL id=\"3\"><x>1</x></LABEL>", true},
        {"text &amp; more", true},
        {"<MODE>", false},
        {"</TEMPLATE_XML><TID>9</TID><TEMPLATE_XML>", false},
        {"</f><f>", false},
        {"a & b", false},
        {"<a></b>", false},
        // What strict readers refuse although tinyxml2 takes it.
        {"<!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>", false},
        {"<x>&a;</x>", false},
        {"<x>&#0;</x>", false},
        {"<x>&#xZZ;</x>", false},
        {"<x>a ]]> b</x>", false},
        {"<x><![CDATA[a]]></x>", true},
        {"<x><![CDATA[a]]>]]></x>", false},
        {"<?xml version=\"1.0\"?><x/>", false},
        {"<x><!-- a -- b --></x>", false},
        {"<x><!-- fine --></x>", true},
        {"<x a=\"&quot;&#x41;&#66;\">&lt;&gt;&apos;</x>", true},
        // "<" in an attribute value, which tinyxml2 also takes.
        {"<MODE attr='<'/>", false},
        {"<x a=\"1\"><y b=\"a<b\">t</y></x>", false},
        {"<x a=\"&lt;\" b='>' c='\"'/>", true},
        {"<x><!-- <y a='<'/> --><![CDATA[<y a='<'>]]></x>", true},
        // Control characters and broken UTF-8, which tinyxml2 also takes.
        {"<x>a\x01b</x>", false},
        {"<x a=\"\x1f\"/>", false},
        {"<x>\x7f \t\r\n</x>", true},
        {"<x>\xC3\x96z\xC3\xBC</x>", true},
        {"<x>\xC3</x>", false},
        {"<x>\xC0\xAF</x>", false},
        {"<x>\xED\xA0\x80</x>", false},
        {"<x>\xEF\xBF\xBE</x>", false},
        // Prefixes a namespace-aware reader cannot bind.
        {"<p:x/>", false},
        {"<x p:a=\"1\"/>", false},
        {"<p:x xmlns:p=\"urn:a\"><p:y q:b=\"2\"/></p:x>", false},
        {"<p:x xmlns:p=\"urn:a\"><p:y p:b=\"2\"/></p:x>", true},
        {"<x xmlns=\"urn:d\" xml:lang=\"tr\"/>", true},
        {"<y><p:x xmlns:p=\"urn:a\"/><p:z/></y>", false},
        {"<x xmlns:p=\"\"/>", false},
        {"<x xmlns:=\"urn:a\"/>", false},
        {"<x:/>", false},
        {"<a:b:c xmlns:a=\"urn:a\"/>", false},
        {"<x xmlns:p=\"urn:a\" xmlns:q=\"urn:a\" p:a=\"1\" q:a=\"2\"/>", false},
    };
    // The cases have no names, so the markup itself identifies a failure. In the last one p and q
    // are bound to the same urn:a, which makes p:a and q:a one attribute given twice.
    for (const Case& c : cases) EXPECT_EQ(IsWellFormedFragment(c.markup), c.ok) << c.markup;

    // Every markup the check lets pass makes a store file that Python's
    // strict reader parses.
    test::TempWorkDir dir;
    std::vector<GenericTemplateEntry> templates;
    // Filters by the check's own answer and not by the ok column, so the Python parse covers
    // exactly what the check accepts, even where a verdict above did not match. The ids start at
    // 1.
    for (const Case& c : cases)
        if (IsWellFormedFragment(c.markup))
            templates.push_back({static_cast<int>(templates.size()) + 1, 1, 50, 10, u"form", u"f.png", true, c.markup});
    ASSERT_TRUE(WriteFileAtomically("GenericTemplatesData.xml", GenericTemplatesDataText(templates)));
    // ElementTree raises on the first error anywhere in the file, and Python then exits with a
    // nonzero status. The test needs an interpreter at /usr/bin/python3.
    const std::string check = "/usr/bin/python3 -c \"import xml.etree.ElementTree as E; E.parse('" +
                              (dir.path() / "GenericTemplatesData.xml").string() + "')\"";
    EXPECT_EQ(std::system(check.c_str()), 0);
}

} // namespace
} // namespace zembrik
