/*
 * Builds the data, inputs and texts that answer report tests run on, and offers small independent
 * calculations to compare report results with. GenerateAnswerData fills the global lists and picks
 * out two exams; InputsFor then turns an exam and an instance into report inputs that point into
 * those lists, so the lists must outlive the inputs. The remaining helpers work out question
 * positions, fill-in judgements and essay credits straight from the records, or select frames by
 * class.
 */
#include "app/support/answer_fixture.h"

#include "model/utf.h"

#include <cctype>

namespace zembrik {

AnswerData GenerateAnswerData()
{
    AnswerData d;
    d.base = GenerateReportData(datagen::Preset::Answers);
    d.mapped = d.base.reportExam;
    d.mappedInstance = d.base.instance;
    // The loop does not stop at a match, so the last exam with this info text is taken. Without a
    // match the instance is left unset.
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
        if (e->Info.utf8() == datagen::kAnswerExamInfo) d.apart = e;
    if (d.apart != nullptr) d.apartInstance = d.apart->instances.head;
    return d;
}

AnswerReportInputs InputsFor(const Exam* exam, const ExamInstance* instance)
{
    AnswerReportInputs in;
    in.lists = &Lists();
    in.selections.exam = exam;
    in.selections.instance = instance;
    in.selections.context.currentExam = exam;
    in.population.lists = &Lists();
    in.population.exam = exam;
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) in.population.schoolIds.push_back(s->ScID);
    in.schoolSelectIds = in.population.schoolIds;
    for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next) in.classSelectIds.push_back(c->CID);
    // One entry more than there are class ids: three classes give 4.
    in.classSelectEntries = static_cast<int>(in.classSelectIds.size()) + 1;
    return in;
}

std::shared_ptr<TextTableSet> InstallAnswerTexts()
{
    std::string xml = "<Zembrik><Language><Form><Encoding>utf-8</Encoding><Name>NoForm</Name><Caption/>";
    for (const char* object : {"MiscItems", "Message", "MessageHdr", "ReportItems", "SittingScoreTexts"}) {
        xml += std::string("<Object><Name>") + object + "</Name>";
        for (int n = 0; n < 48; ++n) {
            // Each caption spells out its own place, such as NoForm/Message/7, so a report's
            // output shows which text was used.
            xml += "<Caption>NoForm/";
            xml += object;
            xml += Cat("/", n, "</Caption>");
        }
        xml += "</Object>";
    }
    xml += "</Form><Form><Encoding>utf-8</Encoding><Name>QuestionDetailReport</Name><Caption/>"
           "<Object><Name>ListColumn</Name>";
    for (int n = 0; n <= 16; ++n) {
        // The placeholders differ by column: 12 takes a string and a number, 15 two numbers, the
        // others one number, as in G3:%d.
        const char* values = n == 12 ? ":%s:%d" : n == 15 ? ":%d:%d" : ":%d";
        xml += Cat("<Caption>G", n, values) + "</Caption>";
    }
    xml += "</Object></Form></Language></Zembrik>";
    auto set = TextsFromXml(xml);
    InstallTextTables(set);
    return set;
}

const AnswerKey* KeyWithSet(const Exam* exam, int set)
{
    for (const AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == set) return k;
    return nullptr;
}

// Searches Order backwards, from question to position: with Order {2, 0, 1}, question 0 is at
// position 1. When OEs is 0, or the question is not in Order, the number is returned unchanged.
int MappedPosition(const AnswerKey& key, int questionOfA)
{
    if (key.OEs == 0) return questionOfA;
    for (int p = 0; p < key.Len; ++p)
        if (key.Order[p] == questionOfA) return p;
    return questionOfA;
}

namespace {

std::string Trimmed(std::u16string_view text)
{
    std::string s = Utf16ToUtf8(text);
    const auto a = s.find_first_not_of(' ');
    // Text of spaces only must return here, since substr would throw for a start of npos.
    if (a == std::string::npos) return {};
    s = s.substr(a, s.find_last_not_of(' ') - a + 1);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// Returns 0 for a blank or missing answer, 1 for a match and 2 for a wrong one. Outer spaces are
// ignored, and letter case as far as tolower handles single bytes.
int JudgeFib(const Scan* sheet, const Fib& question)
{
    for (const Fib* f = sheet->fibs.head; f != nullptr; f = f->next)
        if (f->Section == question.Section && f->Index == question.Index) {
            const std::string given = Trimmed(f->Answer.view());
            if (given.empty()) return 0;
            return given == Trimmed(question.Answer.view()) ? 1 : 2;
        }
    return 0;
}

int Credit(const Essay& essay, char16_t mark)
{
    if (mark < u'A' || mark > u'E') return 0;
    int field = 0;
    std::string value;
    // The added comma closes the last field. With "10,5,0" mark B is field 1 and gives 5; an empty
    // field, or a mark beyond the last field, gives 0.
    for (char c : essay.Answer.utf8() + ",") {
        if (c == ',') {
            if (field == mark - u'A') return value.empty() ? 0 : std::stoi(value);
            ++field;
            value.clear();
        } else {
            value += c;
        }
    }
    return 0;
}

std::string Cat(const char* prefix, long long n, const char* suffix)
{
    std::string s(prefix);
    s += std::to_string(n);
    s += suffix;
    return s;
}

// The result points into the given vector, so it is valid only while that vector lives and is not
// resized.
std::vector<const FrameModel*> OfClass(const std::vector<FrameModel>& frames, const std::string& cls)
{
    std::vector<const FrameModel*> out;
    for (const FrameModel& f : frames)
        if (f.className == cls) out.push_back(&f);
    return out;
}

} // namespace zembrik
