// The answer-sheet model downloads against the loopback service: what each
// step writes and hands over, and that a refused or failed step leaves the
// stores and lists as they were.

#include "web/template_downloads.h"

#include "datagen/template_replies.h"
#include "model/list_registry.h"
#include "support/temp_dir.h"
#include "web_test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <fstream>
#include <sstream>

namespace zembrik {
namespace {

namespace fs = std::filesystem;
using datagen::ChangeItem;
using datagen::GenericTemplateItem;
using datagen::MaskItem;
using datagen::ReplyFrame;

// Encodes a white picture in memory, so the loopback service can serve real PNG bytes without a
// file on disk. The size is a parameter so that m1_s.png (4 by 3) differs in its bytes from the
// full-size m1.png.
std::string Png(int w = 8, int h = 6)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Reads in binary, so no line-end translation hides a difference when two contents are compared. A
// file that can't be opened gives an empty string rather than an error, so a caller that compares
// two results must first make sure that something was there.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One question with one choice, and one crop rectangle. The good run looks for exactly these
// characters inside TEMPLATE_XML of the written store, so the text must stay free of anything that
// saving would reformat.
const char* kMarkup = "<MODE name=\"QUESTION\" id=\"1\"><ITEM id=\"1\"><CHOICE x=\"3\" y=\"4\">A</CHOICE>"
                      "</ITEM></MODE><CROP qid=\"1\"><x1>1.5</x1><y1>2</y1><x2>3</x2><y2>4</y2></CROP>";

// The instance id is the template id plus 1000, so 60 gives 1060 and a mix-up of the two ids
// shows. The name carries an ampersand on purpose: it has to survive the XML reply and come back
// as "Form 60 & Co".
GenericTemplateItem Template(int tid, int templateId, std::string picture, std::string markup = kMarkup)
{
    GenericTemplateItem t;
    t.TID = tid;
    t.INSTANCE_ID = templateId + 1000;
    t.TEMPLATE_ID = templateId;
    t.TEMPLATE_MAX_QUESTIONS = 30;
    t.TEMPLATE_NAME = "Form " + std::to_string(templateId) + " & Co";
    t.TEMPLATE_FILE_HIGH_RES = std::move(picture);
    t.TEMPLATE_XML = std::move(markup);
    return t;
}

MaskItem Mask(int templateId, int maskId, std::string data, std::string hi, std::string lo)
{
    return MaskItem{templateId,    maskId,       std::move(data), "Maske " + std::to_string(maskId),
                    std::move(hi), std::move(lo)};
}

class TemplateDownloadsTest : public ::testing::Test {
protected:
    // Every picture name used by the tests gets its reply here, except those that are meant to be
    // missing. Names such as missing.png and x.png have no path on purpose, and text.png answers
    // with bytes that are no image.
    void SetUp() override
    {
        test::LoadEnglishTexts();
        fs::create_directories(work.path() / "db");
        fs::create_directories(work.path() / "log");
        settings.context.endpoint = test::LoopbackEndpoint(service);
        settings.context.sessionId = u"S3CR3T";
        settings.context.logFolder = work.path() / "log";
        settings.workFolder = work.path();
        settings.dbFolder = work.path() / "db";
        // The media host is the same loopback service as the command endpoint, so picture requests
        // and commands end up in one log and the tests tell them apart by the /media/optik/
        // prefix.
        settings.mediaHost = service.host();
        service.onPath("/media/optik/t1.png", RawReply(Png()));
        service.onPath("/media/optik/m1.png", RawReply(Png()));
        service.onPath("/media/optik/m1_s.png", RawReply(Png(4, 3)));
        service.onPath("/media/optik/text.png", RawReply("not a picture"));
        service.onPath("/media/optik/a b%.png", RawReply(Png()));
    }

    // Runs all three steps with one client for the commands and another for the pictures. The
    // lambdas refer to clients that live only until this function returns, so nothing may call
    // them later; the returned result is all the tests go on with.
    TemplateDownloads Run()
    {
        HttpClient main(LoginHttpOptions("TemplatesHTTP"));
        HttpClient pictures(LoginHttpOptions("PicturesHTTP"));
        return RunTemplateDownloads(
            settings, [&](const HttpRequest& r) { return main.perform(r); },
            [&](const HttpRequest& r) { return pictures.perform(r); });
    }

    static test::LoopbackReply RawReply(std::string bytes) { return test::RawReply(std::move(bytes)); }

    // Scripts one reply for each command, each with a complete item and an odd one: a template
    // whose picture is missing, a mask form with template id 0 and no low-resolution name, and a
    // change with template id 0. The expected counts in the good run depend on these exact items.
    void ServeGood()
    {
        service.onGet("generic_templates", {test::XmlReply(datagen::GenericTemplatesReply(
                                               {Template(1, 60, "t1.png"), Template(2, 61, "missing.png")}))});
        // The mask data is a flat list of pairs, question then number of choices: "3,4,7,6,9,5"
        // means question 3 with 4, question 7 with 6 and question 9 with 5.
        service.onGet("masks", {test::XmlReply(datagen::MasksReply({Mask(60, 2, "3,4,7,6,9,5", "m1.png", "m1_s.png"),
                                                                    Mask(0, 3, "1,2", "x.png", "")}))});
        service.onGet(
            "changes",
            {test::XmlReply(datagen::ChangesReply({ChangeItem{60, 1, "10,20,30,40,0,65", "1,2,12,255,1,255,14,0"},
                                                   ChangeItem{0, 2, "1,1,1,1,1,66", ""}}))});
    }

    test::TempWorkDir work;
    test::LoopbackService service;
    TemplateDownloadSettings settings;
};

TEST_F(TemplateDownloadsTest, AGoodRunWritesEveryStoreAndHandsOverParallelVectors)
{
    ServeGood();
    // An item of the changes download that the new labels update in place.
    ChangeLabel old{};
    // These four key values match the label group 1,2,12,255 that ServeGood sends for change 1 of
    // template 60. Only the font size differs, 8 here and 12 there, so a match shows as a changed
    // size and not as a further label.
    old.TID = 60;
    old.CID = 1;
    old.LBLID = 1;
    old.TYPE = 2;
    old.FONTSZ = 8;
    settings.labels = {old};
    TemplateDownloads d = Run();
    EXPECT_EQ(d.generic.result, DownloadResult::Done);
    EXPECT_EQ(d.masks.result, DownloadResult::Done);
    EXPECT_EQ(d.changes.result, DownloadResult::Done);
    EXPECT_TRUE(d.anyWritten());

    // Pictures: the fetched ones saved, the missing one listed as invalid.
    EXPECT_EQ(ReadText(work.path() / "ourforms/t1.png"), Png());
    EXPECT_TRUE(fs::exists(work.path() / "havremontforms/m1_s.png"));
    EXPECT_FALSE(fs::exists(work.path() / "ourforms/missing.png"));

    ListRegistry lists;
    TemplateFormVectors forms;
    EXPECT_TRUE(ApplyTemplateDownloads(d, lists, forms));
    // Form 61 stays in the vectors although its picture is missing; only its valid flag is false.
    // Dropping it from one vector alone would shift the positions of the others, which is why the
    // sizes are checked next.
    EXPECT_EQ(forms.generic.GenericFormTemplateIds, (std::vector<int>{60, 61}));
    EXPECT_EQ(forms.generic.GenericFormValid, (std::vector<bool>{true, false}));
    EXPECT_EQ(forms.generic.GenericFormNames.size(), 2u);
    EXPECT_EQ(forms.generic.GenericFormFileNames.size(), 2u);
    EXPECT_EQ(forms.generic.GenericFormInstanceIds.size(), 2u);
    EXPECT_EQ(ValidGenericFormNames(forms.generic), (std::vector<std::u16string>{u"Form 60 & Co"}));
    EXPECT_EQ(forms.masks.MaskFormIds, (std::vector<int>{2, 3}));
    EXPECT_EQ(forms.masks.MaskFormValid, (std::vector<bool>{true, false}));
    // The form without a low-resolution picture keeps an empty name in its place, so index 1 still
    // means form 3 in each of the mask vectors.
    EXPECT_EQ(forms.masks.MaskFormLoResNames, (std::vector<std::u16string>{u"m1_s.png", u""}));

    // Mask pairs above five choices are skipped.
    ASSERT_EQ(lists.FormMasks.count, 2);
    // Of the three pairs for template 60, 7,6 is left out, so the head is question 3 with 4
    // choices and the tail question 9 with 5. The pair 1,2 of the form with template id 0 adds
    // nothing, though that form is still listed in MaskFormIds.
    EXPECT_EQ(lists.FormMasks.head->QID, 3);
    EXPECT_EQ(lists.FormMasks.head->MAXC, 4);
    EXPECT_EQ(lists.FormMasks.tail->QID, 9);
    ASSERT_EQ(lists.FormChanges.count, 1);
    const FormChange& c = *lists.FormChanges.head;
    // The data "10,20,30,40,0,65" gives the rectangle with its first four numbers and the new
    // letter with its last, as a character code: 65 is 'A'. The change with template id 0 is not
    // taken over, hence the count of one.
    EXPECT_EQ(c.XSTART, 10);
    EXPECT_EQ(c.YSTART, 20);
    EXPECT_EQ(c.XEND, 30);
    EXPECT_EQ(c.YEND, 40);
    EXPECT_EQ(c.CTO, 'A');
    ASSERT_EQ(lists.ChangeLabels.count, 2);
    // The old item (8 points) took the new size in place; TYPE 255 is -1.
    EXPECT_EQ(lists.ChangeLabels.head->FONTSZ, 12);
    EXPECT_EQ(lists.ChangeLabels.head->FONTCL, 255);
    EXPECT_EQ(lists.ChangeLabels.tail->TYPE, -1);
    EXPECT_EQ(lists.ChangeLabels.tail->FONTSZ, 14);

    // The files read back to the same data.
    const MasksStoreData masks = ReadMasksData(work.path() / "db/MasksData.xml");
    EXPECT_EQ(masks.masks.size(), 2u);
    EXPECT_EQ(masks.forms.MaskFormNames, forms.masks.MaskFormNames);
    EXPECT_NE(ReadText(work.path() / "db/ChangesData.xml").find("<CTO>A</CTO>"), std::string::npos);
    EXPECT_EQ(ReadGenericTemplatesFormData(work.path() / "db/GenericTemplatesFormData.xml").GenericFormValid,
              forms.generic.GenericFormValid);
    const std::string data = ReadText(work.path() / "db/GenericTemplatesData.xml");
    // The markup is expected back character for character, with its tags unescaped inside
    // TEMPLATE_XML. Writing it as escaped text would fail here even if it read back to the same
    // data.
    EXPECT_NE(data.find(std::string("<TEMPLATE_XML>") + kMarkup + "</TEMPLATE_XML>"), std::string::npos);

    // The requests: the three commands with the session, each picture once
    // by its plain name; no debug copy without debug mode.
    int pictureRequests = 0;
    for (const test::LoopbackRequest& r : service.log()) {
        if (r.path.rfind("/media/optik/", 0) == 0)
            ++pictureRequests;
        else
            EXPECT_EQ(r.query.at("session_id"), "S3CR3T");
    }
    // The five are t1.png and missing.png for the templates, and m1.png, m1_s.png and x.png for
    // the masks. The empty low-resolution name causes no request.
    EXPECT_EQ(pictureRequests, 5);
    EXPECT_TRUE(fs::is_empty(work.path() / "log"));
}

// Holds the full text of the four stores. The defaulted comparison covers each of them, so a
// single changed byte in one store makes two snapshots unequal.
struct StoreSnapshot {
    std::string masks, changes, generic, forms;
    bool operator==(const StoreSnapshot&) const = default;
};

// The values are given by position and must follow the member order masks, changes, generic,
// forms. A missing store reads as empty text, so the deletion of a filled store also shows as a
// difference.
StoreSnapshot Snapshot(const fs::path& db)
{
    return {ReadText(db / "MasksData.xml"), ReadText(db / "ChangesData.xml"), ReadText(db / "GenericTemplatesData.xml"),
            ReadText(db / "GenericTemplatesFormData.xml")};
}

TEST_F(TemplateDownloadsTest, ARefusedOrFailedStepLeavesStoresAndListsAsTheyWere)
{
    // A first good run gives the stores and lists something to keep.
    ServeGood();
    TemplateDownloads first = Run();
    ListRegistry lists;
    TemplateFormVectors forms;
    ApplyTemplateDownloads(first, lists, forms);
    const StoreSnapshot before = Snapshot(settings.dbFolder);
    // Without these checks a first run that wrote nothing would make the later comparisons hold
    // trivially, empty text against empty text.
    ASSERT_FALSE(before.masks.empty());
    ASSERT_FALSE(before.generic.empty());

    // These items would be accepted in a normal frame, so in the cases that use them the refusal
    // can come only from the frame around them. Mask 5, change 9 and template 70 do not occur in
    // the first run and would be noticed if they got through.
    const std::vector<MaskItem> goodMasks{Mask(60, 5, "1,3", "m1.png", "m1_s.png")};
    const std::vector<ChangeItem> goodChanges{ChangeItem{60, 9, "1,1,2,2,0,67", ""}};
    struct Case {
        const char* name;
        test::LoopbackReply generic, masks, changes;
        DownloadResult expected;
    };
    // The first two cases differ only in where the result stands. With result 0 after the
    // container the items have already been read when the refusal arrives, so they must be held
    // back until the whole reply is known.
    const std::vector<Case> cases = {
        {"result 0 before the container",
         test::XmlReply(datagen::GenericTemplatesReply({Template(1, 70, "t1.png")}, ReplyFrame{"", 0, true})),
         test::XmlReply(datagen::MasksReply(goodMasks, ReplyFrame{"", 0, true})),
         test::XmlReply(datagen::ChangesReply(goodChanges, ReplyFrame{"", 0, true})), DownloadResult::Refused},
        {"result 0 after the container",
         test::XmlReply(datagen::GenericTemplatesReply({Template(1, 70, "t1.png")}, ReplyFrame{"", 0, false})),
         test::XmlReply(datagen::MasksReply(goodMasks, ReplyFrame{"", 0, false})),
         test::XmlReply(datagen::ChangesReply(goodChanges, ReplyFrame{"", 0, false})), DownloadResult::Refused},
        {"wrong root",
         test::XmlReply(datagen::GenericTemplatesReply({Template(1, 70, "t1.png")}, ReplyFrame{"ZembrikMasks"})),
         test::XmlReply(datagen::MasksReply(goodMasks, ReplyFrame{"ZembrikChanges"})),
         test::XmlReply(datagen::ChangesReply(goodChanges, ReplyFrame{"ZembrikMasks"})), DownloadResult::Refused},
        {"404", test::StatusReply(404), test::StatusReply(404), test::StatusReply(404), DownloadResult::Failed},
        {"no TID and broken markup",
         test::XmlReply(datagen::GenericTemplatesReply({[] {
                                                            // The three items fail in different ways: one has no
                                                            // TID, one has tags left open, and one has markup
                                                            // that closes TEMPLATE_XML itself and goes on with a
                                                            // TID of its own.
                                                            GenericTemplateItem t = Template(1, 70, "t1.png");
                                                            t.withTid = false;
                                                            return t;
                                                        }(),
                                                        Template(3, 71, "t1.png", "<MODE><ITEM>"),
                                                        Template(4, 72, "t1.png", "</TEMPLATE_XML><TID>9</TID>")},
                                                       ReplyFrame{"", -1})),
         // Only a form without a template id: nothing counts.
         test::XmlReply(datagen::MasksReply({Mask(0, 5, "1,3", "m1.png", "m1_s.png")}, ReplyFrame{"", -1})),
         test::XmlReply(datagen::ChangesReply({ChangeItem{0, 1, "1,1,2,2,0,67", ""}}, ReplyFrame{"", -1})),
         DownloadResult::Refused},
        {"number that is no number",
         test::XmlReply("<ZembrikGenericTemplates><GenericTemplates><GenericTemplate><TID>x</TID>"
                        "</GenericTemplate></GenericTemplates></ZembrikGenericTemplates>"),
         test::XmlReply("<ZembrikMasks><Masks><Mask><TEMPLATE_ID>1x</TEMPLATE_ID></Mask></Masks></ZembrikMasks>"),
         test::XmlReply("<ZembrikChanges><Changes><Change><CHANGE_ID></CHANGE_ID></Change></Changes></ZembrikChanges>"),
         DownloadResult::Failed},
    };
    // All cases work on the stores, lists and forms of the first good run. Each expects them
    // unchanged, so a case that altered something would also make the following ones fail; the
    // case name in the message shows where it began.
    for (const Case& c : cases) {
        service.onGet("generic_templates", {c.generic});
        service.onGet("masks", {c.masks});
        service.onGet("changes", {c.changes});
        // Counts over the whole log, which still holds the picture requests of the first run. That
        // is why the count is taken before and after each run and compared, not expected to be
        // zero.
        const auto pictureRequests = [this] {
            int n = 0;
            for (const test::LoopbackRequest& r : service.log()) n += r.path.rfind("/media/optik/", 0) == 0;
            return n;
        };
        const int picturesBefore = pictureRequests();
        TemplateDownloads d = Run();
        // No picture is fetched for a reply that is not accepted.
        EXPECT_EQ(pictureRequests(), picturesBefore) << c.name;
        EXPECT_EQ(d.generic.result, c.expected) << c.name;
        EXPECT_EQ(d.masks.result, c.expected) << c.name;
        EXPECT_EQ(d.changes.result, c.expected) << c.name;
        EXPECT_EQ(!d.generic.statusText.empty(), c.expected == DownloadResult::Failed) << c.name;
        EXPECT_FALSE(ApplyTemplateDownloads(d, lists, forms)) << c.name;
        EXPECT_EQ(Snapshot(settings.dbFolder), before) << c.name;
        EXPECT_EQ(lists.FormMasks.count, 2) << c.name;
        EXPECT_EQ(lists.FormChanges.count, 1) << c.name;
        EXPECT_EQ(forms.generic.GenericFormTemplateIds, (std::vector<int>{60, 61})) << c.name;
        EXPECT_EQ(forms.masks.MaskFormIds, (std::vector<int>{2, 3})) << c.name;
    }
    EXPECT_FALSE(fs::exists(work.path() / "ourforms/x.png"));
}

TEST_F(TemplateDownloadsTest, PicturesAreFetchedOnlyByPlainNamesAndKeptOnlyWhenTheyDecode)
{
    // The two flags are separate because a picture can be asked for and still not count: text.png
    // is requested, but its bytes do not decode. The reverse, valid without a request, does not
    // occur in the table.
    struct Case {
        std::string name;
        bool valid;
        bool requested;
    };
    const Case cases[] = {
        {"t1.png", true, true},        {"text.png", false, true},
        {"a b%.png", true, true},      {"../db/MasksData.xml", false, false},
        {"sub/t1.png", false, false},  {"..\\t1.png", false, false},
        {".hidden.png", false, false}, {"", false, false},
    };
    std::vector<GenericTemplateItem> items;
    int tid = 1;
    for (const Case& c : cases) {
        items.push_back(Template(tid, 100 + tid, c.name));
        ++tid;
    }
    service.onGet("generic_templates", {test::XmlReply(datagen::GenericTemplatesReply(items))});
    // The other two steps fail with 404, so the picture requests in the log can come only from the
    // template step.
    service.onGet("masks", {test::StatusReply(404)});
    service.onGet("changes", {test::StatusReply(404)});
    TemplateDownloads d = Run();
    ASSERT_EQ(d.generic.result, DownloadResult::Done);
    ASSERT_EQ(d.generic.forms.size(), std::size(cases));
    std::vector<std::string> requested;
    // The prefix /media/optik/ has 13 characters, so "/media/optik/t1.png" leaves "t1.png". The
    // name with a blank and a percent sign is compared in its plain form too, so it must reach the
    // service correctly encoded.
    for (const test::LoopbackRequest& r : service.log())
        if (r.path.rfind("/media/optik/", 0) == 0) requested.push_back(r.path.substr(13));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(d.generic.forms.GenericFormValid[i], cases[i].valid) << cases[i].name;
        const bool asked = std::find(requested.begin(), requested.end(), cases[i].name) != requested.end();
        EXPECT_EQ(asked, cases[i].requested) << cases[i].name;
    }
    EXPECT_TRUE(fs::exists(work.path() / "ourforms/a b%.png"));
    EXPECT_FALSE(fs::exists(work.path() / "ourforms/text.png"));
    EXPECT_FALSE(fs::exists(work.path() / "db/sub"));
}

TEST_F(TemplateDownloadsTest, AnUnwritableStoreFailsTheStepAndChangesNothing)
{
    ServeGood();
    // The folder has to go first, since a file can't be created under the name of an existing
    // folder.
    fs::remove_all(settings.dbFolder);
    // A file where the folder should be: no store can be written there.
    std::ofstream(work.path() / "db") << "x";
    TemplateDownloads d = Run();
    // The three results are of different types. The casts bring them to their common base, so that
    // one list can hold them and the same checks run for each step.
    for (const TemplateStepResult* s :
         {static_cast<TemplateStepResult*>(&d.generic), static_cast<TemplateStepResult*>(&d.masks),
          static_cast<TemplateStepResult*>(&d.changes)}) {
        EXPECT_EQ(s->result, DownloadResult::Failed);
        EXPECT_FALSE(s->written);
        EXPECT_FALSE(s->statusText.empty());
    }
    ListRegistry lists;
    TemplateFormVectors forms;
    // An entry that no download made. It must still be there after the failed run, which shows
    // that a failed step does not clear its vectors before it has something to put in them.
    forms.masks.push(9, u"kept", u"k.png", u"k_s.png", true);
    EXPECT_FALSE(ApplyTemplateDownloads(d, lists, forms));
    EXPECT_EQ(forms.masks.MaskFormIds, std::vector<int>{9});
    EXPECT_EQ(forms.generic.size(), 0u);
}

TEST_F(TemplateDownloadsTest, DebugModeKeepsACopyOfEachReply)
{
    ServeGood();
    settings.context.debugMode = 1;
    Run();
    int copies = 0;
    // Counts by the beginning of the name, so other files in the log folder do not matter. With
    // three different prefixes and one run, the total of three stands for one copy per reply.
    for (const auto& entry : fs::directory_iterator(work.path() / "log")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("GenericTemplates_", 0) == 0 || name.rfind("Masks_", 0) == 0 || name.rfind("Changes_", 0) == 0)
            ++copies;
    }
    EXPECT_EQ(copies, 3);
}

} // namespace
} // namespace zembrik
