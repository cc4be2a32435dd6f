/*
 * Fills a ListRegistry with invented schools, classes, students, exams and answer sheets from a
 * seed, and can save the result as a database file. Generate picks a preset and drives one
 * Generator: the roster comes first, because the sheets are drawn from the students it collects.
 * An exam is then built with its sections, booklet keys and items, and its sittings are drawn from
 * student ability and question difficulty. Exams with session plans can also yield scanner reads
 * cut from those sheets. Random draws are taken in a fixed order, so moving or adding one changes
 * the data after it.
 */
#include "datagen/datagen.h"

#include "datagen/draws.h"
#include "datagen/own_school.h"
#include "datagen/scanner_reads.h"
#include "datagen/turkish_names.h"
#include "model/database_save.h"
#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "model/topic_trees.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

namespace zembrik::datagen {

namespace {

// The presets fill this by position, so the order of the fields matters. When subsectionLengths is
// given it wins over subsections; otherwise the questions are shared out as evenly as whole
// numbers allow.
struct SectionSpec {
    int questions = 0;
    int subsections = 0;
    double weight = 0.0;
    const char* name = "";
    int scholarshipWeight = 0;            // course weight of the grade-level composite
    std::vector<int> subsectionLengths{}; // when given, the subsections' lengths in order
};

// A session group of an exam and the sections each of its sessions holds,
// as the generator means them; the reads follow these ranges.
struct SessionPlan {
    int key = 0;        // 0: no group, the whole exam in one read
    int layout = 0;     // the group's layout number
    bool pairs = false; // the ranges are written into the group as pairs
    // First and last section of a session, counted from 1 and both included: {4, 6} covers
    // sections 4, 5 and 6.
    std::vector<std::pair<int, int>> sessions{};
    bool unreadablePart = false; // some first-session reads carry '?'
};

// The presets set the leading fields by position: kind, grade, name, sections, numWpt, booklets,
// choices. So {1, grade, "SBS Deneme", ..., 3, 2, 4} means numWpt 3, two booklets and four
// choices. A new field belongs after these, or those lists shift without an error.
struct ExamSpec {
    int kind = 0;
    int grade = 10;
    const char* name = "";
    std::vector<SectionSpec> sections;
    int numWpt = 4;
    int booklets = 4;
    int choices = 5;
    bool topics = true;
    bool questionWeights = false;
    // The number of draws, not of different questions. Two draws can hit the same position, and
    // then fewer questions are cancelled.
    int cancelled = 1;
    bool extraItems = false;
    // Catalogue fields and sittings.
    int type = 0;
    int course = 0;
    bool published = false;
    int instances = 1;
    // The running question (from 0 over all sections) of the fill-in item of
    // extraItems; -1: the first question of the second section.
    int fibQuestion = -1;
    // When false the exam gets no sitting at all, whatever `instances` says.
    bool instance = true;
    bool subsectionLinksInEveryBooklet = false;
    // Booklets after A typed on their own (no order), each with its own
    // topic, subsection and weight lists.
    bool ownKeys = false;
    // Written to the exam as its topic tree id. In asLoaded runs a catalogue exam whose booklet A
    // has topic links gets 1 instead.
    int topicTree = 0;
    // When given, booklet A's topic links cycle through these ids.
    std::vector<int> topicIds{};
    std::vector<SessionPlan> sessions{}; // plans whose reads are made
    // An own exam (the my-exams list) of this own type, with its service
    // state and creator.
    bool own = false;
    int myType = 1;
    bool online = true; // on the web service (GlobalID > 0)
    bool locked = false;
    bool removed = false; // removed from the web service
    int createdBy = 0;
    const char* createdName = "";
    const char* createdLast = "";
    // The answer reports' items: a numeric and a text fill-in item, open-ended
    // items credited "100,50,0,0,0" and one whose best credit is E.
    bool answerItems = false;
    int keylessBooklets = 0; // the last booklets lose their keys after the sheets are drawn
    // Counted from 0 on the sheet as printed, so in shuffled booklets it falls on different
    // questions of booklet A.
    int unanswered = -1;     // a position no sheet answers
    std::uint32_t date = 0;  // when set, the sitting's time (seconds since 1970)
};

// Also filled by position: schools, classes, students, grades, weakShare. The grade list in use
// must not be empty, since the class index is taken modulo its size. `grades` itself may be empty
// when schoolPlans supplies the lists, as in the demo preset.
struct RosterSpec {
    int schools = 0;
    int classesPerSchool = 0;
    int studentsPerClass = 0;
    std::vector<int> grades;          // cycled over the classes of a school
    double weakShare = 0.0;           // students who answer almost nothing right
    bool compactClassNames = false;   // "10A" rather than "10-A"
    const char* firstSchoolCode = ""; // a bracketed code before the first school's name
    int schoolType = 0;               // the schools' level (5: high school)
    // No student's Include list narrows the exams they take (the draws stay
    // the same, so the rest of the data does not move).
    bool everyoneTakesEveryExam = false;
    // When given, school by school (cycled): its level and its classes'
    // grades, in place of `schoolType` and `grades`.
    struct SchoolPlan {
        int type = 0;
        std::vector<int> grades{};
    };
    std::vector<SchoolPlan> schoolPlans{};
    // Student numbers run on through a school's classes, as a school numbers
    // its students, rather than starting again at 100 in every class.
    bool numbersUniqueInSchool = false;
};

struct StudentInfo {
    Student* student = nullptr;
    int grade = 0;
    double ability = 0.0;
};

// Sheet anomalies, as shares of the sheets of an instance.
struct Anomalies {
    double undetectedBooklet = 0.0;
    double doubled = 0.0;
    double unresolved = 0.0;
    // An upper limit. Students of other grades are passed in roster order and taken with a chance
    // of one half until the limit is used up, so a small roster can yield fewer.
    int otherGrade = 0;
    // Extra sheets with student ids from 900000 up. Roster ids start at 1000 and stay far below
    // that in the presets.
    int unknown = 0;
    double stray = 0.0; // sheets with a mark outside A-E, '_' and '?'
};

// Holds what one run shares: the lists being filled, the parent random stream, the collected
// students and the id counters. It only refers to the lists and to the reads vector, which must
// outlive it; the vector may be null when no reads are wanted. Call roster before exam, and set
// listDates and asLoaded before the first exam, because both are read while exams are built.
class Generator {
public:
    Generator(ListRegistry& lists, std::uint64_t seed, std::vector<ScannerRead>* reads)
        : lists_(lists), draws_(seed), reads_(reads)
    {}

    // Instance dates in the lists' fixed form ("dd.MM.yyyy HH:mm:ss"), days apart.
    bool listDates = false;
    // Exams as the program keeps them after a load: a catalogue exam's
    // instance id a sheet can name, and every exam's topic and subsection
    // links and weights on every booklet, and subsections that count their
    // questions. A load and save then changes no byte.
    bool asLoaded = false;

    void roster(const RosterSpec& spec);
    Exam* exam(const ExamSpec& spec, const Anomalies& anomalies);
    Summary summary() const { return summary_; }

private:
    void sheets(Exam* exam, const ExamSpec& spec, const std::vector<double>& difficulty, const Anomalies& a);
    void scannerReads(const Exam* exam, const ExamSpec& spec, const std::vector<int>& trueSets, Draws& d);
    std::u16string answersOf(const Exam* exam, const AnswerKey* key, const ExamSpec& spec, double ability,
                             const std::vector<double>& difficulty, double unresolved, Draws& d);

    ListRegistry& lists_;
    Draws draws_;
    std::vector<ScannerRead>* reads_;
    std::vector<StudentInfo> students_;
    Summary summary_;
    // Catalogue and own exams are numbered apart, so both lists start at 1 and an EID is unique
    // only within its list. Sittings share one counter over both.
    int nextExamId_ = 1;
    int nextMyExamId_ = 1;
    int nextInstanceId_ = 1;
};

// The grade as a class name starts: grade codes 3-10 are the 1st to 8th
// grade, 11 the preparatory year, 12-15 high school (9th to 12th).
std::string GradeLabel(int grade)
{
    // Grade 10 gives "8", 13 gives "10" and 15 gives "12". The max keeps codes below 3 at "1"
    // rather than zero or a negative number.
    if (grade <= 10) return std::to_string(std::max(grade - 2, 1));
    if (grade == 11) return "Hz";
    return std::to_string(grade - 3);
}

// Seconds since 1970 (UTC) as "dd.MM.yyyy HH:mm:ss".
std::string ListDateText(std::uint32_t seconds)
{
    // 1700000000 splits into 19675 whole days and 80000 seconds, which the last line prints as
    // 22:13:20.
    const std::int64_t days = seconds / 86400;
    const int rest = static_cast<int>(seconds % 86400);
    // Civil date from days since 1970 (proleptic Gregorian).
    const std::int64_t z = days + 719468;
    // The shifted count starts years on 1 March, so a leap day comes last and month lengths follow
    // one formula. 146097 is the number of days in 400 years. For 19675 days, z is 739143, era 5,
    // doe 8658, yoe 23 and doy 258.
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months run from 0 for March to 11 for February. With doy 258, mp is 8, so the day is 14, the
    // month 11 and the year 2023. January and February still count towards the previous
    // March-based year, which is why the year gains one for them.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", day, month, year, rest / 3600, rest / 60 % 60,
                  rest % 60);
    return text;
}

// Returns a reference into the span's own storage, so the table must outlive the use. The span
// must hold at least one item.
template <class T>
const T& Pick(std::span<const T> items, Draws& d)
{
    return items[d.below(static_cast<int>(items.size()))];
}

// Appends the schools with their classes and students, and keeps a StudentInfo for each student.
// Class and student ids run on across schools, so they are unique in the whole roster. Ability is
// a normal draw plus one shift shared by the school and one shared by the class, which makes group
// averages differ in the reports.
void Generator::roster(const RosterSpec& spec)
{
    Draws d = draws_.fork();
    int cid = 1;
    int sid = 1000;
    for (int s = 1; s <= spec.schools; ++s) {
        const RosterSpec::SchoolPlan* plan =
            spec.schoolPlans.empty() ? nullptr : &spec.schoolPlans[(s - 1) % spec.schoolPlans.size()];
        const std::vector<int>& grades = plan != nullptr ? plan->grades : spec.grades;
        int number = 100;
        School* school = NewSchool();
        school->ScID = s;
        school->Type = static_cast<std::int8_t>(plan != nullptr ? plan->type : spec.schoolType);
        std::string name = std::string(Pick(PlaceNames(), d)) + (s % 2 == 0 ? " Lisesi" : " Ortaokulu");
        if (s == 1 && *spec.firstSchoolCode != '\0') name = std::string(spec.firstSchoolCode).append(" ").append(name);
        school->Name.setUtf8(name);
        AppendSchool(lists_, school);
        ++summary_.schools;
        const double schoolEffect = 0.4 * d.normal();
        for (int c = 0; c < spec.classesPerSchool; ++c, ++cid) {
            Class* cls = NewClass();
            cls->CID = cid;
            cls->ScID = s;
            cls->GradeID = grades[c % grades.size()];
            // The letter moves on once every grade has had its class. Grades {13, 12} with three
            // classes and compact names give "10A", "9A" and "10B". After 26 letters it starts at
            // A again, so the list benchmark's 40 classes of one grade repeat names; CID is the
            // unique key.
            const std::string className = GradeLabel(cls->GradeID) + (spec.compactClassNames ? "" : "-") +
                                          static_cast<char>('A' + c / static_cast<int>(grades.size()) % 26);
            cls->ClassName.setUtf8(className);
            AppendClass(lists_, cls);
            ++summary_.classes;
            const double classEffect = 0.3 * d.normal();
            for (int k = 0; k < spec.studentsPerClass; ++k, ++sid) {
                Student* st = NewStudent();
                st->SID = sid;
                st->CID = cid;
                st->ScID = s;
                // The running number starts at 100 for each school. Without the flag, every class
                // starts again at 100, and a number then identifies a student only together with
                // the class.
                st->ZembrikID = spec.numbersUniqueInSchool ? number++ : 100 + k;
                st->Name.setUtf8(Pick(FirstNames(), d));
                st->Last.setUtf8(Pick(LastNames(), d));
                // Adding the id to an eleven-digit base keeps the number at eleven digits and
                // unique within the roster.
                st->NatID.setUtf8(std::to_string(10000000000LL + sid));
                // Most students take every own exam; some none, some a few.
                const double r = d.uniform();
                // One student in ten gets a single entry with exam id -1, and one in ten gets exam
                // 1 plus one of exams 2 to 6. The remaining eight in ten get no entries.
                if (r < 0.1) {
                    if (!spec.everyoneTakesEveryExam) {
                        IncludeEntry* none = NewIncludeEntry();
                        none->ExamID = -1;
                        AppendIncludeEntry(st, none);
                    }
                } else if (r < 0.2) {
                    // Drawn before the flag is looked at, so the random stream advances equally in
                    // both settings. Moving it inside the condition would change every later
                    // student when everyoneTakesEveryExam is switched on.
                    const int second = 2 + d.below(5);
                    if (!spec.everyoneTakesEveryExam)
                        for (int id : {1, second}) {
                            IncludeEntry* e = NewIncludeEntry();
                            e->ExamID = id;
                            AppendIncludeEntry(st, e);
                        }
                }
                AppendStudent(lists_, st);
                ++summary_.students;
                double ability = d.normal() + schoolEffect + classEffect;
                // Presses the ability to around -5, where a question of average difficulty is
                // answered right in less than 1 % of cases. With a share of zero the chance call
                // is skipped and takes no draw.
                if (spec.weakShare > 0.0 && d.chance(spec.weakShare)) ability = -5.0 + 0.2 * ability;
                // Keeps a pointer and not a copy, so the student must stay in the lists until the
                // last exam has been drawn. The grade is kept beside it because sheets picks its
                // students by grade.
                students_.push_back({st, cls->GradeID, ability});
            }
        }
    }
}

// Builds the exam in an order that its parts depend on: sections first, since item places are
// looked up in them, then the booklets with A at the head, the session groups and the special
// items. Only then are links settled, the exam appended and the sittings drawn. The returned
// pointer is the exam now in the lists, so a caller can still change it, as CombinedReportExams
// does.
Exam* Generator::exam(const ExamSpec& spec, const Anomalies& anomalies)
{
    Draws d = draws_.fork();
    Exam* exam = NewExam();
    exam->EID = spec.own ? nextMyExamId_++ : nextExamId_++;
    // Own exams on the service get ids from 501 up, so own exam 3 becomes 503, and an own exam
    // never sent gets 0. A catalogue exam uses its EID.
    exam->GlobalID = spec.own ? (spec.online ? 500 + exam->EID : 0) : exam->EID;
    if (spec.own) {
        exam->MyType = static_cast<std::int8_t>(spec.myType);
        exam->Locked = spec.locked ? 1 : 0;
        exam->DeletedFromInternet = spec.removed ? 1 : 0;
        exam->CreatedBy = spec.createdBy;
        exam->CreatedName.setUtf8(spec.createdName);
        exam->CreatedLastName.setUtf8(spec.createdLast);
    }
    exam->GradeID = static_cast<std::int8_t>(spec.grade);
    exam->Evaluation = static_cast<std::int8_t>(spec.kind);
    exam->NumWPT = spec.numWpt;
    char examName[16];
    std::snprintf(examName, sizeof examName, "D%d", exam->EID);
    exam->ExamName.setUtf8(examName);
    exam->Info.setUtf8(spec.name);
    exam->Type = static_cast<std::int8_t>(spec.type);
    exam->CrsID = static_cast<std::int8_t>(spec.course);
    exam->Published = spec.published ? 1 : 0;
    exam->ATTID = spec.topicTree;

    int total = 0;
    int sectionId = 1;
    for (const SectionSpec& s : spec.sections) {
        Section* section = NewSection();
        section->SectionID = sectionId;
        section->Name.setUtf8(s.name);
        section->NumQS = s.questions;
        section->Weight = s.weight;
        section->ScholarshipWeight = s.scholarshipWeight;
        const int subsections =
            s.subsectionLengths.empty() ? s.subsections : static_cast<int>(s.subsectionLengths.size());
        for (int k = 1; k <= subsections; ++k) {
            SubSect* sub = NewSubSect();
            // Section 2's third subsection is 203. The question links computed below use the same
            // formula and must change together with it.
            sub->ID = sectionId * 100 + k;
            sub->Name.setUtf8(std::string(s.name) + " " + std::to_string(k));
            if (!s.subsectionLengths.empty()) sub->NumQS = s.subsectionLengths[k - 1];
            AppendSubSect(section, sub);
        }
        AppendSection(exam, section);
        total += s.questions;
        ++sectionId;
    }
    // Cuts the question count to what an answer text can hold. The sections keep their full NumQS,
    // which is why later loops over sections also stop at total.
    total = std::min(total, static_cast<int>(decltype(AnswerKey::Answers)::capacity));

    // Booklet A: letters, difficulty, links, weights and cancellations.
    std::vector<double> difficulty(total);
    std::u16string a(total, u'A');
    for (int i = 0; i < total; ++i) {
        a[i] = static_cast<char16_t>(u'A' + d.below(spec.choices));
        difficulty[i] = d.normal();
    }
    // The mark '*' replaces the letter in booklet A before the other booklets are made, so it
    // travels with its question when they are shuffled.
    for (int c = 0; c < spec.cancelled && total > 0; ++c) a[d.below(total)] = u'*';

    std::vector<int> sectionOf(total);
    std::vector<int> firstOf;
    {
        int p = 0;
        int index = 0;
        for (const SectionSpec& s : spec.sections) {
            // The first running position of the section, counted from 0. Sections of 12, 10 and 8
            // questions start at 0, 12 and 22.
            firstOf.push_back(p);
            for (int k = 0; k < s.questions && p < total; ++k, ++p) sectionOf[p] = index;
            ++index;
        }
    }
    // Booklet A's subsection of every question.
    std::vector<int> subsectionOf(total, 0);
    bool anySubsections = false;
    for (const SectionSpec& s : spec.sections) anySubsections |= s.subsections > 0 || !s.subsectionLengths.empty();
    for (int i = 0; i < total; ++i) {
        const SectionSpec& sec = spec.sections[sectionOf[i]];
        const int within = i - firstOf[sectionOf[i]];
        int sub = 0;
        if (!sec.subsectionLengths.empty()) {
            // Adds up the lengths until the question falls below the running end. With lengths 24,
            // 10 and 6, question 24 of the section is not below 24 but is below 34, so it belongs
            // to the second subsection. The lengths must add up to the section's question count,
            // or the questions left over match no subsection.
            for (int end = 0; sub < static_cast<int>(sec.subsectionLengths.size()); ++sub) {
                end += sec.subsectionLengths[sub];
                if (within < end) break;
            }
            ++sub;
        } else if (sec.subsections > 0) {
            // Integer division spreads the remainder: 10 questions in 3 subsections become 4, 3
            // and 3.
            sub = 1 + within * sec.subsections / sec.questions;
        }
        // 0 marks a question without a subsection.
        subsectionOf[i] = sub > 0 ? (sectionOf[i] + 1) * 100 + sub : 0;
    }

    for (int b = 0; b < spec.booklets; ++b) {
        AnswerKey* key = NewAnswerKey();
        key->Set = b + 1;
        key->Section = 1;
        key->Len = total;
        // Maps a position in this booklet to the question's position in booklet A. Booklet A keeps
        // the identity.
        std::vector<int> order(total);
        std::iota(order.begin(), order.end(), 0);
        // Other booklets shuffle the questions within each section.
        if (b > 0) {
            for (std::size_t s = 0; s < firstOf.size(); ++s) {
                const int first = firstOf[s];
                const int last = s + 1 < firstOf.size() ? std::min(firstOf[s + 1], total) : total;
                // A backward shuffle that swaps each position with one from `first` up to itself,
                // so a question can't leave its section. A section of one question or none skips
                // the loop.
                for (int i = last - 1; i > first; --i) std::swap(order[i], order[first + d.below(i - first + 1)]);
            }
            key->OEs = 1;
        }
        std::u16string letters(total, u'A');
        for (int i = 0; i < total; ++i) {
            key->Order[i] = order[i];
            // The letter moves with its question: if position 0 holds booklet A's question 5, it
            // takes A's sixth letter.
            letters[i] = a[order[i]];
        }
        key->Answers.assign(letters);
        // Links and weights are written on booklet A alone here. Other booklets keep only their
        // order to reach them, unless one of the blocks below gives them lists of their own.
        if (b == 0) {
            if (spec.topics) {
                key->TEs = 1;
                // Without given ids, a topic id is the section number times 1000 plus 1 to 7,
                // cycling with the running question: question 8, counted from 0, in section 1 gets
                // 1002. Given ids are cycled over the questions instead, so the list can be
                // shorter than the exam.
                for (int i = 0; i < total; ++i)
                    key->Topics[i] = spec.topicIds.empty()
                                         ? (sectionOf[i] + 1) * 1000 + 1 + i % 7
                                         : spec.topicIds[static_cast<std::size_t>(i) % spec.topicIds.size()];
            }
            if (anySubsections) {
                key->SEs = 1;
                for (int i = 0; i < total; ++i) key->Subsects[i] = subsectionOf[i];
            }
            if (spec.questionWeights) {
                key->QWs = 1;
                // Gives weights of 1.0, 1.5 or 2.0.
                for (int i = 0; i < total; ++i) key->Qweights[i] = 1.0 + d.below(3) * 0.5;
            }
        }
        // The key drops its order, so nothing ties it to booklet A any more and its lists have to
        // be written out. The local `order` survives the clearing and still says which of A's
        // entries belongs at each position. Booklet A is already in the list, since it was
        // appended in the first pass.
        if (b > 0 && spec.ownKeys) {
            exam->SUC = 1;
            key->OEs = 0;
            std::fill(std::begin(key->Order), std::end(key->Order), 0);
            const AnswerKey* first = exam->answerKeys.head;
            key->TEs = first->TEs;
            key->SEs = first->SEs;
            key->QWs = first->QWs;
            for (int i = 0; i < total; ++i) {
                key->Topics[i] = first->Topics[order[i]];
                key->Subsects[i] = first->Subsects[order[i]];
                key->Qweights[i] = first->Qweights[order[i]];
            }
        }
        // Follows the same order as the letters, so a question keeps its subsection wherever it
        // lands.
        if (b > 0 && anySubsections && spec.subsectionLinksInEveryBooklet) {
            key->SEs = 1;
            for (int i = 0; i < total; ++i) key->Subsects[i] = subsectionOf[order[i]];
        }
        AppendAnswerKey(exam, key);
    }

    for (const SessionPlan& plan : spec.sessions) {
        // A plan without a key describes a read of the whole exam. It adds no group to the exam
        // but is still used when the reads are made.
        if (plan.key == 0) continue;
        SsnInfo* group = NewSession();
        group->SsnGrp = plan.key;
        group->SsnCnt = static_cast<std::int8_t>(plan.layout);
        if (plan.pairs)
            for (std::size_t k = 0; k < plan.sessions.size() && 2 * k + 1 < kSessionSectionSlots; ++k) {
                // Pairs are laid flat: sessions {4, 6} and {1, 3} become 4, 6, 1, 3. The loop
                // condition drops a pair whose second half would fall outside the slots.
                group->Sections[2 * k] = plan.sessions[k].first;
                group->Sections[2 * k + 1] = plan.sessions[k].second;
            }
        AppendSession(exam, group);
    }

    if (spec.extraItems && exam->sections.head != nullptr) {
        // An open-ended item at the end of the first section and a numeric
        // fill-in item, by default at the first question of the second.
        Essay* essay = NewEssay();
        essay->Section = 1;
        // Item numbers count from 1 within a section, so the question count is the number of its
        // last question.
        essay->Index = exam->sections.head->NumQS;
        essay->NumRubrikItems = 5;
        essay->Answer.setUtf8("100,75,50,25,0");
        AppendEssayQuestion(exam, essay);
        // Running questions count from 0, so the first section's length is the first question of
        // the second: 12 for sections of 12, 10 and 8. An exam with one section and no given
        // question ends up at -1 and gets no fill-in item.
        const int q = spec.fibQuestion >= 0       ? spec.fibQuestion
                      : exam->sections.count >= 2 ? exam->sections.head->NumQS
                                                  : -1;
        // Placed as the editors place it, so every lookup by running question finds it.
        const SectionNumber at = q >= 0 ? ItemPlaceOfQuestion(exam, q) : SectionNumber{};
        if (at.sectionId != 0) {
            Fib* fib = NewFib();
            fib->Section = at.sectionId;
            fib->Index = at.number;
            fib->Numblanks = 3;
            fib->Type = 1;
            fib->Answer.setUtf8("42");
            AppendFibQuestion(exam, fib);
        }
    }

    if (spec.answerItems) {
        // The running questions used below are fixed and reach 61, so an exam with answerItems
        // needs at least 62 questions. The report exam has 60 + 15, which puts 61 in the second
        // section.
        auto fib = [&](int q, int type, const char* answer) {
            const SectionNumber at = ItemPlaceOfQuestion(exam, q);
            Fib* item = NewFib();
            item->Section = at.sectionId;
            item->Index = at.number;
            item->Numblanks = 6;
            item->Type = type;
            item->Answer.setUtf8(answer);
            AppendFibQuestion(exam, item);
        };
        fib(3, 1, "42");
        fib(8, 0, "Ankara");
        auto essay = [&](int q, const char* credits) {
            const SectionNumber at = ItemPlaceOfQuestion(exam, q);
            Essay* item = NewEssay();
            item->Section = at.sectionId;
            item->Index = at.number;
            item->NumRubrikItems = 5;
            item->Answer.setUtf8(credits);
            AppendEssayQuestion(exam, item);
        };
        essay(12, "100,50,0,0,0");
        essay(61, "100,50,0,0,0");
        essay(20, "0,0,25,50,100");
    }

    // Own exams skip the copying. For catalogue exams, the links must be copied from A before the
    // settling step below works on the booklets, and all of this happens before the exam is
    // appended.
    if (asLoaded && !spec.own) {
        exam->IID = 1000 + exam->EID;
        if (exam->answerKeys.head != nullptr && exam->answerKeys.head->TEs != 0) {
            exam->ATTID = 1;
            CopyTopicLinksFromBookletA(exam);
        }
        CopySubsectLinksFromBookletA(exam);
    }
    if (asLoaded) SettleBookletLinks(exam);
    if (spec.own)
        AppendMyExam(lists_, exam);
    else
        AppendExam(lists_, exam);
    ++summary_.exams;
    // All sittings share one difficulty list, so a question that is hard in the first sitting is
    // hard in the next.
    if (spec.instance)
        for (int i = 0; i < spec.instances; ++i) sheets(exam, spec, difficulty, anomalies);
    // Must come after the sheets, which choose their booklet from the keys present. With three
    // booklets and one to drop, sheets of booklet C keep set 3 although its key is gone. Removal
    // starts at the tail, so booklet A goes last.
    for (int k = 0; k < spec.keylessBooklets && exam->answerKeys.tail != nullptr; ++k)
        RemoveAnswerKey(exam, exam->answerKeys.tail);
    return exam;
}

// Draws one sheet's answers in the booklet's own order. For each question the outcomes are tried
// in turn: right, blank, unresolved '?', then a wrong letter. The walk goes by section because
// late questions of a section are left blank more often. Positions beyond the sections' questions
// stay '_'.
std::u16string Generator::answersOf(const Exam* exam, const AnswerKey* key, const ExamSpec& spec, double ability,
                                    const std::vector<double>& difficulty, double unresolved, Draws& d)
{
    const int total = key->Len;
    std::u16string answers(total, u'_');
    int p = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        for (int k = 0; k < s->NumQS && p < total; ++k, ++p) {
            // A cancelled question has no right letter, so a random one stands in for it and the
            // sheet still carries a plausible mark.
            const char16_t right =
                key->Answers.buf[p] == u'*' ? static_cast<char16_t>(u'A' + d.below(spec.choices)) : key->Answers.buf[p];
            const double logit = ability - difficulty[key->Order[p]];
            // A logistic curve: ability equal to the difficulty gives a chance of 0.5, and one
            // unit above it gives about 0.73.
            if (d.chance(1.0 / (1.0 + std::exp(-logit)))) {
                answers[p] = right;
                continue;
            }
            // Weak students and late questions are left blank more often.
            const double late = static_cast<double>(k) / std::max(s->NumQS, 1);
            // Ability -1 halfway through a section gives 0.1 + 0.2 + 0.175 = 0.475. Abilities
            // above 0 don't lower the base of 0.1, and the upper limit of 0.9 leaves room for
            // other outcomes even on very weak sheets.
            const double blank = std::clamp(0.1 + 0.2 * std::max(0.0, -ability) + 0.35 * late, 0.0, 0.9);
            if (d.chance(blank)) continue;
            if (d.chance(unresolved)) {
                answers[p] = u'?';
                continue;
            }
            // The letter is drawn again until it differs from the right one, so an exam needs at
            // least two choices or this loop would not end.
            char16_t wrong = right;
            while (wrong == right) wrong = static_cast<char16_t>(u'A' + d.below(spec.choices));
            answers[p] = wrong;
        }
    }
    return answers;
}

// Adds one sitting to the exam and draws its sheets: the students of the exam's grade, a few of
// other grades, and ids that no student has. The exam must hold at least one key, because every
// sheet picks its booklet from them.
void Generator::sheets(Exam* exam, const ExamSpec& spec, const std::vector<double>& difficulty, const Anomalies& a)
{
    Draws d = draws_.fork();
    ExamInstance* instance = NewExamInstance();
    instance->InstanceID = nextInstanceId_++;
    instance->CTS = 1'700'000'000u + static_cast<std::uint32_t>(instance->InstanceID) * 3600u;
    if (listDates) {
        // Sittings lie three days apart in this mode, and an hour apart otherwise.
        instance->CTS = 1'700'000'000u + static_cast<std::uint32_t>(instance->InstanceID) * 3u * 86400u;
        instance->ITS.setUtf8(ListDateText(instance->CTS));
    } else {
        instance->ITS.setUtf8("2023-11-14 22:13:20");
    }
    // A given date overrides both modes above. The number and the text are set together so that
    // they agree.
    if (spec.date != 0) {
        instance->CTS = spec.date;
        instance->ITS.setUtf8(ListDateText(spec.date));
    }
    instance->LastModified = instance->CTS;
    AppendExamInstance(exam, instance);

    std::vector<int> trueSets;
    auto add = [&](int sid, double ability) {
        Scan* sheet = NewScan();
        sheet->SID = sid;
        sheet->Set = 1 + d.below(exam->answerKeys.count);
        // Noted before the set can be blanked below. The vector runs parallel to the sheets in the
        // order they are appended, which is how scannerReads finds the entry again.
        trueSets.push_back(sheet->Set);
        const AnswerKey* key = exam->answerKeys.head;
        // Sets count from 1 and the keys are in booklet order, so set 3 takes two steps from the
        // head.
        for (int i = 1; i < sheet->Set; ++i) key = key->next;
        std::u16string answers = answersOf(exam, key, spec, ability, difficulty, a.unresolved, d);
        if (spec.unanswered >= 0 && spec.unanswered < static_cast<int>(answers.size()))
            answers[static_cast<std::size_t>(spec.unanswered)] = u'_';
        if (a.stray > 0.0 && !answers.empty() && d.chance(a.stray))
            answers[static_cast<std::size_t>(d.below(static_cast<int>(answers.size())))] = u'X';
        sheet->Answers.assign(answers);
        // Done after the answers are drawn, so the sheet still fits its real booklet even though
        // it no longer names it.
        if (d.chance(a.undetectedBooklet)) sheet->Set = 0;
        for (const Fib* q = exam->fibs.head; q != nullptr; q = q->next) {
            Fib* answer = NewFib();
            *answer = Fib{q->Section, q->Index, q->Numblanks, q->Set, q->Type, {}, nullptr, nullptr};
            const std::string right = q->Answer.utf8();
            // A blank text answer fills its field, as the scanner hands it over.
            const char* blank = q->Type == 1 ? "   " : "          ";
            // Half of the answers are right, a quarter blank and a quarter wrong. The second
            // chance is drawn only when the first fails, so the number of draws differs from sheet
            // to sheet.
            answer->Answer.setUtf8(d.chance(0.5) ? right : d.chance(0.5) ? blank : q->Type == 1 ? "17" : "Ordu");
            AppendScanFib(sheet, answer);
        }
        AppendScan(instance, sheet);
        ++summary_.sheets;
    };

    int otherGrade = a.otherGrade;
    for (const StudentInfo& s : students_) {
        if (s.grade != spec.grade) {
            if (otherGrade > 0 && d.chance(0.5)) {
                add(s.student->SID, s.ability);
                --otherGrade;
            }
            continue;
        }
        add(s.student->SID, s.ability);
        // The second sheet draws its own booklet and answers, so the two sheets share the student
        // id but usually differ in content.
        if (d.chance(a.doubled)) add(s.student->SID, s.ability);
    }
    for (int u = 0; u < a.unknown; ++u) add(900000 + u, d.normal());
    // Comes after the sheets are complete, so asking for reads doesn't change the sheets of this
    // sitting.
    if (reads_ != nullptr && !spec.sessions.empty()) {
        Draws r = d.fork();
        scannerReads(exam, spec, trueSets, r);
    }
}

// Turns each sheet into one read for every session of every plan. The sheets come from the exam's
// first sitting while trueSets describes the one just drawn, so an exam with session plans must
// have a single sitting.
void Generator::scannerReads(const Exam* exam, const ExamSpec& spec, const std::vector<int>& trueSets, Draws& d)
{
    int index = 0;
    for (const Scan* sheet = exam->instances.head->scans.head; sheet != nullptr; sheet = sheet->next, ++index) {
        for (const SessionPlan& plan : spec.sessions) {
            for (std::size_t k = 0; k < plan.sessions.size(); ++k) {
                ScannerRead read;
                read.examId = exam->EID;
                read.groupKey = plan.key;
                read.sheet = index;
                read.trueSet = trueSets[static_cast<std::size_t>(index)];
                read.firstSection = plan.sessions[k].first;
                read.lastSection = plan.sessions[k].second;
                // Taken from the stored set, so a sheet with an undetected booklet reads '?' here
                // while trueSet still carries the real one.
                read.booklet = sheet->Set >= 1 && sheet->Set <= 4 ? static_cast<char16_t>(u'A' + sheet->Set - 1) : u'?';
                if (plan.sessions.size() == 1)
                    read.part = d.chance(0.5) ? u' ' : u'o';
                else
                    read.part = static_cast<char16_t>(u'1' + k);
                // The chance is drawn only for the first session of plans that ask for it, so
                // other plans use no random number here.
                if (k == 0 && plan.unreadablePart && d.chance(0.05)) read.part = u'?';
                read.text = ScannerReadText(exam, sheet, read.firstSection, read.lastSection);
                reads_->push_back(std::move(read));
            }
        }
    }
}

// Names are taken in step with the lengths, so the array must hold at least as many entries as
// there are lengths. Callers pass kGenericNames + 1 and the like to start at a later name.
std::vector<SectionSpec> Sections(std::initializer_list<int> lengths, int subsections, const char* const* names)
{
    std::vector<SectionSpec> out;
    int i = 0;
    for (int n : lengths) out.push_back({n, subsections, 0.0, names[i++]});
    return out;
}

constexpr const char* kTableNames[] = {"Türkçe",    "Matematik", "Fen",      "Sosyal",
                                       "İngilizce", "Din",       "Geometri", "Edebiyat"};
constexpr const char* kYgsNames[] = {"Türkçe", "Sosyal Bilimler", "Temel Matematik", "Fen Bilimleri"};
constexpr const char* kAytNames[] = {"Türk Dili ve Edebiyatı-Sosyal Bilimler-1", "Sosyal Bilimler-2", "Matematik",
                                     "Fen Bilimleri"};
constexpr const char* kSbsNames[] = {"Türkçe",          "Matematik", "Fen ve Teknoloji",
                                     "Sosyal Bilgiler", "İngilizce", "Din Kültürü"};
// One row for each LYS exam, padded with empty strings. A row needs a name for every length in the
// same row of LysLengths.
constexpr const char* kLysNames[][3] = {{"Matematik", "", ""},
                                        {"Fizik", "Kimya", "Biyoloji"},
                                        {"Edebiyat", "Coğrafya-1", ""},
                                        {"Tarih", "Coğrafya-2", "Felsefe Grubu"},
                                        {"Yabancı Dil", "", ""}};
constexpr const char* kDilNames[] = {"Yabancı Dil"};
constexpr const char* kGenericNames[] = {"Türkçe", "Matematik", "Fen", "Sosyal", "İngilizce", "Din Kültürü"};

// What the national and combined presets add to the plain national exams.
struct NationalExtras {
    bool aytSubTests = false; // AYT tests 1, 2 and 4 split into the coefficient table's sub-tests
    bool wholeReads = false;  // scanner reads of the whole sheet
};

// Reads the current number of sections, so call it once the sections are filled in.
SessionPlan WholeExam(const ExamSpec& spec)
{
    return {0, 0, false, {{1, static_cast<int>(spec.sections.size())}}, false};
}

// The LYS exams' national test lengths.
const std::vector<std::vector<int>>& LysLengths()
{
    static const std::vector<std::vector<int>> lengths = {{80}, {30, 30, 30}, {56, 24}, {44, 14, 32}, {80}};
    return lengths;
}

// `number` runs from 1 to 5 and indexes both tables from 0; the exam kinds are 3 to 7. Number 4
// gives kind 6 with sections of 44, 14 and 32 questions.
ExamSpec LysSpec(int number, int grade, const char* name)
{
    ExamSpec spec{2 + number, grade, name, {}};
    const std::vector<int>& lengths = LysLengths()[static_cast<std::size_t>(number - 1)];
    for (std::size_t j = 0; j < lengths.size(); ++j)
        spec.sections.push_back({lengths[j], 0, 0.0, kLysNames[number - 1][j]});
    return spec;
}

// The demo user's own exams: several own types, grades, service states and
// creators (one locked, one published, one removed from the service, one
// never sent).
void OwnDemoExams(Generator& g)
{
    const Anomalies none{};
    ExamSpec quiz{0, 9, "Kendi Deneme Türkçe", Sections({20}, 0, kGenericNames), 4, 2};
    quiz.own = true;
    quiz.myType = 1;
    quiz.instances = 2;
    g.exam(quiz, none);
    ExamSpec mixed{0, 10, "Ortak Deneme", Sections({15, 15}, 0, kGenericNames + 1), 4, 2};
    mixed.own = true;
    mixed.myType = 2;
    mixed.published = true;
    mixed.createdBy = 7;
    mixed.createdName = "Ayşe";
    mixed.createdLast = "Kaya";
    g.exam(mixed, none);
    ExamSpec course{0, 12, "Fen Ders Testi", Sections({40}, 0, kGenericNames + 2), 4, 1};
    course.own = true;
    course.myType = 3;
    course.locked = true;
    course.createdBy = 9;
    course.createdName = "Mehmet";
    course.createdLast = "Demir";
    g.exam(course, none);
    ExamSpec topic{0, 7, "Kesirler Konu Testi", Sections({12}, 0, kGenericNames + 1), 4, 1};
    topic.own = true;
    topic.myType = 4;
    topic.online = false;
    topic.instance = false;
    g.exam(topic, none);
    ExamSpec removed{0, 15, "Eski Deneme", Sections({30}, 0, kGenericNames), 4, 1};
    removed.own = true;
    removed.myType = 1;
    removed.removed = true;
    removed.instance = false;
    g.exam(removed, none);
}

// Every national kind, SBS and SBS-700, at their national lengths.
void NationalExams(Generator& g, int highGrade, int sbsGrade, const Anomalies& a, const NationalExtras& extras = {})
{
    // Takes the spec by value so the added plan stays local. The two SBS exams below call the
    // generator directly and therefore get no whole-sheet read.
    auto exam = [&](ExamSpec spec) {
        if (extras.wholeReads) spec.sessions.push_back(WholeExam(spec));
        g.exam(spec, a);
    };
    exam({2, highGrade, "YGS Deneme", Sections({40, 40, 40, 40}, 2, kYgsNames)});
    for (int e = 1; e <= 5; ++e) exam(LysSpec(e, highGrade, "LYS Deneme"));
    exam({9, highGrade, "TYT Deneme", Sections({40, 20, 40, 20}, 2, kYgsNames)});
    ExamSpec ayt{10, highGrade, "AYT Deneme", Sections({40, 40, 40, 40}, 0, kAytNames)};
    if (extras.aytSubTests) {
        // Each list adds up to its test's 40 questions. The third test keeps no subsections.
        ayt.sections[0].subsectionLengths = {24, 10, 6};
        ayt.sections[1].subsectionLengths = {11, 11, 12, 6};
        ayt.sections[3].subsectionLengths = {14, 13, 13};
        ayt.subsectionLinksInEveryBooklet = true;
    }
    exam(ayt);
    exam({11, highGrade, "YDT Deneme", Sections({80}, 0, kDilNames)});
    ExamSpec sbs{1, sbsGrade, "SBS Deneme", Sections({20, 10, 10, 10, 20, 20}, 0, kSbsNames), 3, 2, 4};
    g.exam(sbs, a);
    // The same spec is used again with another kind and name. The generator builds a new exam from
    // it, with its own letters and sheets.
    sbs.kind = 8;
    sbs.name = "SBS-700 Deneme";
    g.exam(sbs, a);
}

// The reports' exams: two shorter exams of the kind and grade, then the
// report exam of four sections of 30 questions with booklets A-D, topics,
// subsections, cancellations, a fill-in and an open-ended item.
void ReportExams(Generator& g, const Anomalies& a)
{
    constexpr int kTenthGrade = 13;
    for (const char* name : {"Ön Deneme 1", "Ön Deneme 2"}) {
        ExamSpec early{0, kTenthGrade, name, Sections({20, 20}, 0, kGenericNames)};
        early.topics = false;
        g.exam(early, a);
    }
    ExamSpec report{0, kTenthGrade, kReportExamInfo.data(), Sections({30, 30, 30, 30}, 2, kYgsNames)};
    report.cancelled = 2;
    report.extraItems = true;
    report.published = true;
    g.exam(report, a);
}

// The combined reports' exams: the national exams of the 12th grade, three
// dated exams of five sections, a removed YGS exam and one of another grade.
void CombinedReportExams(Generator& g, const Anomalies& a, bool bench)
{
    constexpr int kTwelfthGrade = 15;
    NationalExams(g, kTwelfthGrade, 10, a);
    auto dated = [&](const char* name, std::uint32_t date) {
        ExamSpec spec{0, kTwelfthGrade, name, Sections({20, 20, 20, 20}, 0, kYgsNames)};
        spec.topics = false;
        spec.date = date;
        g.exam(spec, a);
    };
    // The names and dates are parallel arrays, so an entry added to one needs its partner in the
    // other.
    for (std::size_t i = 0; i < std::size(kDatedExamInfo); ++i) dated(kDatedExamInfo[i].data(), kDatedExamDates[i]);
    // The benchmarks' six exams: April, May and June as well.
    if (bench)
        for (auto [name, date] : {std::pair{"Nisan Denemesi", 1775001600u}, std::pair{"Mayıs Denemesi", 1777593600u},
                                  std::pair{"Haziran Denemesi", 1780272000u}})
            dated(name, date);
    ExamSpec removed{2, kTwelfthGrade, "YGS Kaldırılan", Sections({40, 40, 40, 40}, 2, kYgsNames)};
    removed.instance = false;
    // The spec's `removed` field is applied to own exams only, so for this catalogue exam the flag
    // is set on the returned exam.
    g.exam(removed, a)->DeletedFromInternet = 1;
    ExamSpec younger{2, 14, "YGS 11. Sınıf", Sections({40, 40, 40, 40}, 2, kYgsNames)};
    younger.instance = false;
    g.exam(younger, a);
}

// The answer reports' exam: booklets keyed each in its own order, the third
// without a key, a 60-question section, fill-in and open-ended items, a
// question nobody answers and sheets with stray marks.
void AnswerReportExam(Generator& g)
{
    ExamSpec spec{0, 13, kAnswerExamInfo.data(), Sections({60, 15}, 0, kYgsNames), 4, 3};
    spec.ownKeys = true;
    spec.topics = false;
    spec.cancelled = 2;
    spec.answerItems = true;
    spec.keylessBooklets = 1;
    // Positions count from 0, so this is the last of the 60 + 15 questions.
    spec.unanswered = 74;
    // By position: 15 % of sheets without a booklet, no doubles, 5 % unresolved marks, no sheets
    // from other grades or unknown ids, and a stray mark on 20 %.
    g.exam(spec, {0.15, 0.0, 0.05, 0, 0, 0.2});
}

// A seven-level topic tree: two roots, two children per node on the first
// two levels, one child below; ids in pre-order from 1. Returns the ids of
// the nodes below the first level, in pre-order, for the questions' links.
constexpr const char16_t* kTreeNames[] = {u"Sayılar",      u"Cebir",      u"Geometri", u"Olasılık",
                                          u"Fonksiyonlar", u"Denklemler", u"Üçgenler"};

// Each root carries 1 + 2 + 4 nodes on its first three levels and 4 on each of the four below, 23
// in all. The tree thus has 46 nodes, with roots 1 and 24, and 44 ids are returned.
std::vector<int> AddSevenLevelTree(ListRegistry& lists)
{
    TopicTree* tree = NewTopicTree();
    tree->ItemID = kReportTreeId;
    tree->ItemName = u"Rapor Konu Ağacı";
    std::vector<int> linked;
    int id = 1;
    // The lambda receives itself as a parameter because it can't name itself. The id is taken
    // before the children are visited, which is what makes the numbering pre-order.
    const auto add = [&](auto& self, Topic* parent, int level) -> void {
        Topic* n = NewTopicNode();
        n->ID = id++;
        n->Level = level;
        n->Grade = 13;
        n->Desc =
            std::u16string(kTreeNames[(n->ID - 1) % 7]) + u" " + std::u16string(1, static_cast<char16_t>(u'0' + level));
        if (parent != nullptr)
            AppendTopicChild(parent, n);
        else
            AppendTopicRoot(tree, n);
        if (level >= 2) linked.push_back(n->ID);
        if (level >= 7) return;
        const int children = level <= 2 ? 2 : 1;
        for (int c = 0; c < children; ++c) self(self, n, level + 1);
    };
    for (int r = 0; r < 2; ++r) add(add, nullptr, 1);
    AppendTopicTree(lists, tree);
    // The tree's id is fixed, so the counter is moved past it to keep the next tree from getting
    // the same id. The max leaves a counter that is already higher alone.
    lists.NextTopicTreeId = std::max(lists.NextTopicTreeId, kReportTreeId + 1);
    return linked;
}

// The standard four-test shape: test 1 without subsections, then 4, 2 and 3.
std::vector<SectionSpec> StandardShape()
{
    std::vector<SectionSpec> s = Sections({40, 40, 40, 40}, 0, kYgsNames);
    s[1].subsectionLengths = {10, 10, 10, 10};
    s[2].subsectionLengths = {20, 20};
    s[3].subsectionLengths = {14, 13, 13};
    return s;
}

} // namespace

namespace {

struct PresetName {
    std::string_view name;
    Preset preset;
};

// Both the lookup and the printed list come from this table, so a new preset needs an entry here
// to be selectable by name. The order here is the order in which the names are listed.
constexpr PresetName kPresetNames[] = {
    {"small", Preset::Small},
    {"bench", Preset::Bench},
    {"bench-small", Preset::BenchSmall},
    {"bench-large", Preset::BenchLarge},
    {"national", Preset::National},
    {"combined", Preset::Combined},
    {"demo", Preset::Demo},
    {"list-bench", Preset::ListBench},
    {"own-list-bench", Preset::OwnListBench},
    {"own-exam-table", Preset::OwnExamTable},
    {"reports", Preset::Reports},
    {"report-bench", Preset::ReportBench},
    {"answer-reports", Preset::Answers},
    {"report-trees", Preset::ReportTrees},
    {"report-tree-bench", Preset::ReportTreeBench},
    {"report-cards", Preset::ReportCards},
    {"report-full-bench", Preset::ReportFullBench},
    {"combined-reports", Preset::CombinedReports},
    {"combined-report-bench", Preset::CombinedReportBench},
};

} // namespace

// The match is exact, including case. On an unknown name `preset` is left as it was.
bool PresetFromName(std::string_view name, Preset& preset)
{
    for (const PresetName& entry : kPresetNames) {
        if (entry.name == name) {
            preset = entry.preset;
            return true;
        }
    }
    return false;
}

std::string PresetNameList()
{
    std::string list;
    for (const PresetName& entry : kPresetNames) {
        if (!list.empty()) list += '|';
        list += entry.name;
    }
    return list;
}

// Adds the chosen preset's data to `lists` and returns the counts. Within a preset, the order of
// the exam calls decides their ids and their random draws, so a new exam is best added at the end.
Summary Generate(ListRegistry& lists, const Options& options)
{
    Generator g(lists, options.seed, options.reads);
    int removedSheets = 0;
    switch (options.preset) {
    case Preset::Small: {
        // 3 x 3 x 12 = 108 students, 36 in each grade. No exam below is for grade 9, so those
        // students can appear only as the other-grade sheets.
        g.roster({3, 3, 12, {10, 15, 9}});
        const Anomalies a{0.05, 0.03, 0.01, 2, 2};
        ExamSpec weighted{0, 10, "Karma Deneme", Sections({12, 10, 8}, 2, kGenericNames)};
        weighted.sections[0].weight = 40;
        weighted.sections[1].weight = 35;
        weighted.sections[2].weight = 25;
        weighted.questionWeights = true;
        weighted.extraItems = true;
        g.exam(weighted, a);
        NationalExams(g, 15, 10, a);
        ExamSpec level{12, 10, "Düzey Belirleme", Sections({15, 15}, 0, kGenericNames)};
        g.exam(level, a);
        ExamSpec other{13, 10, "Yazılı Hazırlık", Sections({10}, 0, kGenericNames), 0, 1};
        g.exam(other, a);
        break;
    }
    case Preset::Bench:
    case Preset::BenchSmall:
    case Preset::BenchLarge: {
        const int schools = options.preset == Preset::BenchSmall   ? 10
                            : options.preset == Preset::BenchLarge ? 1000
                                                                   : 100;
        // 5 classes of 20 give 100 students in a school, so the three sizes have 1000, 10000 and
        // 100000 students.
        g.roster({schools, 5, 20, {10}});
        const Anomalies none{};
        // 6 sections, 200 questions: the most an answer text holds.
        ExamSpec big{0, 10, "Kapsamlı Deneme", Sections({34, 34, 33, 33, 33, 33}, 3, kGenericNames)};
        big.questionWeights = true;
        for (SectionSpec& s : big.sections) s.weight = 100.0 / 6;
        g.exam(big, none);
        g.exam({2, 10, "YGS Deneme", Sections({40, 40, 40, 40}, 2, kYgsNames)}, none);
        break;
    }
    case Preset::Combined: {
        // All 5000 students are in grade 15, and the anomalies are empty, so the two SBS exams for
        // grade 10 get sittings without sheets.
        g.roster({50, 5, 20, {15}, 0.05});
        const Anomalies none{};
        NationalExams(g, 15, 10, none, {true, false});
        ExamSpec level{12, 15, "Düzey Belirleme", Sections({20, 15, 15, 10}, 0, kGenericNames)};
        const int weights[] = {4, 3, 3, 2};
        for (int i = 0; i < 4; ++i) level.sections[i].scholarshipWeight = weights[i];
        level.extraItems = true;
        g.exam(level, none);
        break;
    }
    case Preset::Demo: {
        g.listDates = true;
        g.asLoaded = true;
        RosterSpec roster{2, 5, 12, {}};
        // A middle school (5th to 8th grade) and a high school.
        roster.schoolPlans = {{3, {7, 9, 10}}, {5, {12, 15}}};
        roster.numbersUniqueInSchool = true;
        g.roster(roster);
        const Anomalies a{0.08, 0.0, 0.02, 1, 1};
        const Anomalies none{};
        // A weighted exam with a fill-in and an open-ended item, two cancelled
        // questions and sheets without a detected booklet, in two sittings.
        // The fill-in item sits on section 1's fourth question, which booklet
        // A keeps (the draws cancel its third and twentieth).
        ExamSpec weighted{0, 10, "Karma Deneme", Sections({12, 10, 8}, 2, kGenericNames)};
        weighted.sections[0].weight = 40;
        weighted.sections[1].weight = 35;
        weighted.sections[2].weight = 25;
        weighted.extraItems = true;
        weighted.cancelled = 2;
        weighted.fibQuestion = 3;
        weighted.type = 5;
        weighted.published = true;
        weighted.instances = 2;
        g.exam(weighted, a);
        ExamSpec ygs{2, 15, "YGS Deneme", Sections({40, 40, 40, 40}, 2, kYgsNames)};
        ygs.type = 4;
        ygs.published = true;
        g.exam(ygs, a);
        ExamSpec leaf{13, 7, "Yaprak Test Matematik", Sections({20}, 0, kGenericNames + 1), 4, 2};
        leaf.type = 2;
        leaf.course = 2;
        leaf.published = true;
        g.exam(leaf, none);
        ExamSpec bank{13, 9, "Soru Bankası Türkçe", Sections({15}, 0, kGenericNames), 4, 1};
        bank.type = 3;
        bank.course = 1;
        g.exam(bank, none);
        ExamSpec scan{0, 12, "Ders Tarama Fen", Sections({25}, 0, kGenericNames + 2), 4, 2};
        scan.type = 6;
        scan.course = 3;
        scan.published = true;
        g.exam(scan, none);
        ExamSpec process{13, 9, "Süreç Değerlendirme İngilizce", Sections({20}, 0, kGenericNames + 4), 0, 1};
        process.type = 1;
        process.course = 5;
        process.published = true;
        g.exam(process, none);
        ExamSpec level{12, 10, "Düzey Belirleme", Sections({15, 15}, 0, kGenericNames)};
        level.type = 5;
        level.published = true;
        g.exam(level, none);
        OwnDemoExams(g);
        OwnDemoSchool(lists, options.seed);
        break;
    }
    case Preset::OwnListBench: {
        g.roster({1, 1, 2, {10}});
        const Anomalies none{};
        static const char* const kCreators[][2] = {{"", ""}, {"Ayşe", "Kaya"}, {"Mehmet", "Demir"}, {"Elif", "Şahin"}};
        // The remainders by different numbers mix the states, so most combinations of type,
        // service state, lock and creator occur. The roster has two students of grade 10, so most
        // sittings stay empty and the load is the exam list itself.
        for (int i = 0; i < 5000; ++i) {
            ExamSpec e{0, 3 + i % 13, "Kendi Sınavı", Sections({10 + i % 40}, 0, kGenericNames), 4, 1};
            e.own = true;
            e.myType = 1 + i % 5;
            e.online = i % 4 != 0;
            e.published = i % 7 == 0;
            e.locked = i % 11 == 0;
            e.createdBy = i % 4;
            e.createdName = kCreators[i % 4][0];
            e.createdLast = kCreators[i % 4][1];
            e.topics = false;
            e.cancelled = 0;
            e.instance = i % 2 == 0;
            g.exam(e, none);
        }
        break;
    }
    case Preset::OwnExamTable: {
        const Anomalies none{};
        // No roster is built and no sitting is drawn, so this preset holds exams alone, each with
        // 13 x 4 + 12 x 4 = 100 questions.
        for (int i = 0; i < 1000; ++i) {
            ExamSpec e{0, 3 + i % 18, "Tablo Sınavı", Sections({13, 13, 13, 13, 12, 12, 12, 12}, 2, kTableNames), 4, 4};
            for (std::size_t s = 0; s < e.sections.size(); ++s) {
                e.sections[s].weight = 0.25 * static_cast<double>(1 + (i + s) % 4);
                e.sections[s].scholarshipWeight = static_cast<int>((i + s) % 3);
            }
            e.own = true;
            e.myType = 1 + i % 5;
            e.online = false;
            e.questionWeights = true;
            e.ownKeys = i % 3 == 0;
            e.topicTree = 1 + i % 4;
            e.course = i % 9;
            e.instance = false;
            g.exam(e, none);
        }
        break;
    }
    case Preset::Reports: {
        // Three classes cycle through two grades, so each school has two classes of grade 13 and
        // one of grade 12. That makes 40 students for the report exams and 20 others.
        RosterSpec roster{2, 3, 10, {13, 12}};
        roster.compactClassNames = true;
        roster.firstSchoolCode = "[123]";
        roster.schoolType = 5;
        g.roster(roster);
        ReportExams(g, {0.05, 0.0, 0.02, 1, 1});
        break;
    }
    case Preset::ReportBench: {
        RosterSpec roster{3, 5, 100, {13}};
        roster.compactClassNames = true;
        roster.firstSchoolCode = "[123]";
        roster.schoolType = 5;
        g.roster(roster);
        ReportExams(g, {});
        break;
    }
    case Preset::Answers: {
        RosterSpec roster{2, 3, 10, {13, 12}};
        roster.compactClassNames = true;
        roster.firstSchoolCode = "[123]";
        roster.schoolType = 5;
        g.roster(roster);
        ReportExams(g, {0.05, 0.0, 0.02, 1, 1});
        AnswerReportExam(g);
        break;
    }
    case Preset::ReportTrees: {
        RosterSpec roster{3, 2, 8, {13}};
        roster.compactClassNames = true;
        roster.firstSchoolCode = "[123]";
        roster.schoolType = 5;
        g.roster(roster);
        // The tree has to exist before the exams, because its node ids become their questions'
        // topic links.
        const std::vector<int> links = AddSevenLevelTree(lists);
        ExamSpec exam{0, 13, kTreeExamInfo.data(), StandardShape()};
        exam.topicTree = kReportTreeId;
        exam.topicIds = links;
        exam.extraItems = true;
        exam.cancelled = 2;
        exam.booklets = 2;
        g.exam(exam, {0.1, 0.0, 0.02, 0, 0});
        ExamSpec plain{0, 13, kTreeExamNoPenaltyInfo.data(), StandardShape(), 0, 2};
        plain.topicTree = kReportTreeId;
        plain.topicIds = links;
        g.exam(plain, {});
        ExamSpec national{2, 13, kTreeYgsExamInfo.data(), StandardShape()};
        national.topicTree = kReportTreeId;
        national.topicIds = links;
        national.booklets = 2;
        g.exam(national, {});
        break;
    }
    case Preset::ReportTreeBench: {
        RosterSpec roster{30, 1, 50, {13}};
        roster.compactClassNames = true;
        roster.schoolType = 5;
        g.roster(roster);
        const std::vector<int> links = AddSevenLevelTree(lists);
        ExamSpec exam{0, 13, kTreeExamInfo.data(), Sections({34, 33, 33, 33, 33, 33}, 2, kGenericNames)};
        exam.topicTree = kReportTreeId;
        exam.topicIds = links;
        exam.booklets = 1;
        g.exam(exam, {});
        break;
    }
    case Preset::ReportCards: {
        g.listDates = true;
        RosterSpec roster{2, 2, 6, {13}};
        roster.compactClassNames = true;
        roster.firstSchoolCode = "[123]";
        roster.schoolType = 5;
        g.roster(roster);
        const std::vector<int> links = AddSevenLevelTree(lists);
        ExamSpec generic{0, 13, kCardGenericExamInfo.data(), Sections({20, 20}, 0, kGenericNames)};
        generic.topics = false;
        g.exam(generic, {});
        ExamSpec national{2, 13, kCardYgsExamInfo.data(), StandardShape()};
        national.topicTree = kReportTreeId;
        national.topicIds = links;
        national.booklets = 2;
        g.exam(national, {});
        ExamSpec report{0, 13, kReportExamInfo.data(), Sections({30, 30, 30, 30}, 2, kYgsNames)};
        report.cancelled = 2;
        report.topicTree = kReportTreeId;
        report.topicIds = links;
        report.instances = 2;
        g.exam(report, {});
        // The last student's sheets go: he sat nothing.
        const int absent = lists.Students.tail->SID;
        for (Exam* e = lists.Exams.head; e != nullptr; e = e->next)
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next)
                while (Scan* sheet = FindScan(i, absent)) {
                    RemoveScan(i, sheet);
                    ++removedSheets;
                }
        break;
    }
    case Preset::ReportFullBench: {
        RosterSpec roster{1, 15, 100, {13}};
        roster.compactClassNames = true;
        roster.firstSchoolCode = "[123]";
        roster.schoolType = 5;
        g.roster(roster);
        ReportExams(g, {});
        break;
    }
    case Preset::CombinedReports:
    case Preset::CombinedReportBench: {
        const bool bench = options.preset == Preset::CombinedReportBench;
        // The benchmark has 5 x 10 x 30 = 1500 students, the plain preset 2 x 2 x 6 = 24.
        RosterSpec roster{bench ? 5 : 2, bench ? 10 : 2, bench ? 30 : 6, {15}};
        roster.compactClassNames = true;
        roster.firstSchoolCode = "[123]";
        roster.schoolType = 5;
        // The benchmark's load is every student of the roster in every exam.
        roster.everyoneTakesEveryExam = bench;
        g.roster(roster);
        CombinedReportExams(g, bench ? Anomalies{} : Anomalies{0.05, 0.0, 0.02, 0, 0}, bench);
        break;
    }
    case Preset::ListBench: {
        g.roster({1, 40, 50, {10}});
        ExamSpec exam{0, 10, "Liste Denemesi", Sections({30, 30, 30, 30}, 2, kGenericNames)};
        for (SectionSpec& s : exam.sections) s.weight = 25;
        exam.questionWeights = true;
        exam.extraItems = true;
        exam.cancelled = 2;
        exam.published = true;
        g.exam(exam, {0.05, 0.0, 0.01, 0, 0});
        break;
    }
    case Preset::National: {
        // 1000 students, half in grade 15 and half in grade 10, so the SBS exams have takers as
        // well. About 8 % of them are weak.
        g.roster({10, 4, 25, {15, 10}, 0.08});
        const Anomalies a{0.05, 0.02, 0.01, 3, 3};
        NationalExams(g, 15, 10, a, {true, true});
        ExamSpec level{12, 15, "Düzey Belirleme", Sections({20, 15, 10}, 0, kGenericNames)};
        const int weights[] = {4, 3, 2};
        for (int i = 0; i < 3; ++i) level.sections[i].scholarshipWeight = weights[i];
        level.extraItems = true;
        g.exam(level, a);
        // A second LYS-4 exam set up but never sat.
        ExamSpec unsat = LysSpec(4, 15, "LYS Deneme (yapılmadı)");
        unsat.instance = false;
        g.exam(unsat, a);
        // Sessions of every layout and of explicit section pairs.
        ExamSpec sessions{0, 15, "Oturumlu Deneme", Sections({15, 12, 20, 10, 18, 14}, 0, kGenericNames)};
        sessions.topics = false;
        // Each sheet yields 1 + 3 + 6 + 2 + 2 = 14 reads. The last plan lists the later sections
        // first, so its session order differs from the section order.
        sessions.sessions = {
            {1, 0, false, {{1, 6}}, true},
            {2, 1, false, {{1, 2}, {3, 4}, {5, 6}}, true},
            {3, 2, false, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}, true},
            {4, 3, false, {{1, 3}, {4, 6}}, true},
            {5, 0, true, {{4, 6}, {1, 3}}, false},
        };
        g.exam(sessions, a);
        break;
    }
    }
    Summary summary = g.summary();
    // The generator counted these sheets when it drew them, before the report card preset took
    // them out of the lists.
    summary.sheets -= removedSheets;
    return summary;
}

std::vector<ReportOptionSet> ReportCardOptionSets()
{
    std::vector<ReportOptionSet> sets;
    const std::pair<const char*, int> kinds[] = {{"groups 1", 1}, {"groups 0", 0}, {"groups -1", -1}};
    for (const auto& [name, success] : kinds) {
        ReportOptionSet s{name, {}};
        // The defaults go in first, since they would otherwise overwrite the single setting that
        // each option set varies.
        SetDefaultAdjustments(s.adjustments);
        s.adjustments.showClassSchoolSuccess = success;
        sets.push_back(std::move(s));
    }
    ReportOptionSet hidden{"orders hidden", {}};
    SetDefaultAdjustments(hidden.adjustments);
    hidden.adjustments.showStudentOrders = 0;
    sets.push_back(std::move(hidden));
    return sets;
}

// Returns an empty string on success and the store's error text otherwise. The summary is filled
// in before saving, so the caller has it even when the save fails. Status messages from the save
// are dropped.
std::string WriteDatabase(const std::filesystem::path& file, const Options& options, Summary* summary)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    const Summary s = Generate(lists, options);
    if (summary != nullptr) *summary = s;
    const StoreResult result = SaveDatabaseXml(lists, file, DefaultStoreSecrets(), [](const StatusMessage&) {});
    return result.ok ? std::string() : result.error;
}

} // namespace zembrik::datagen
