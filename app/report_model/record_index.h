#pragma once
// Id-to-record look-ups made once per page build: the students of the
// lists and the sheets and statistics of one sitting. Rows of a page look
// their records up here in constant time; each id keeps its first record,
// as a walk of the list from its head finds it. Other sittings a page
// reads (the cards' earlier results) are indexed the first time they are
// asked for.

#include "model/list_registry.h"
#include "scoring/instance_evaluation.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zembrik {

class RecordIndex : public StudentRecordLookup {
public:
    RecordIndex(const ListRegistry& lists, const ExamInstance* instance);

    Student* student(int id) const { return Get(students_, id); }
    Scan* scan(int id) const { return Get(scans_, id); }
    Class* cls(int id) const { return Get(classes_, id); }
    School* school(int id) const { return Get(schools_, id); }
    // A run of the evaluation during the build (a stale sitting read by a
    // card) makes the statistics anew: their look-up follows.
    Eval* eval(int id) const;

    // The students of the sitting's counted sheets in one class, once each,
    // in sheet order; null when the class has none.
    const std::vector<const Student*>* sheetStudentsOf(int classId) const;

    // The sitting's group statistics by id and section, the first record of
    // each.
    EvalClass* evalClass(int classId, int sectionId) const;
    EvalSchool* evalSchool(int schoolId, int sectionId) const;
    EvalGeneral* evalGeneral(int groupKey, int sectionId) const;
    bool of(const ExamInstance* instance) const { return instance == instance_; }
    const ListRegistry* lists() const { return lists_; }

    // The listed classes of the sitting's whole-exam class records, in
    // record order, of one school; null when it has none.
    const std::vector<const Class*>* recordedClassesOf(int schoolId) const;

    // The same in any sitting.
    Scan* scanIn(const ExamInstance* instance, int id) const override;
    Eval* evalIn(const ExamInstance* instance, int id) const override;
    Class* classOf(int id) const override { return cls(id); }

    // Made for these lists and this sitting (a page may read another).
    bool covers(const ListRegistry* lists, const ExamInstance* instance) const
    {
        return lists == lists_ && instance == instance_;
    }

private:
    template <class T>
    static T* Get(const std::unordered_map<int, T*>& map, int id)
    {
        const auto it = map.find(id);
        return it != map.end() ? it->second : nullptr;
    }

    struct Sitting {
        std::unordered_map<int, Scan*> scans;
        std::unordered_map<int, Eval*> evals;
        std::uint64_t evaluated = 0;
        bool evalsMade = false;
    };
    Sitting& other(const ExamInstance* instance) const;
    struct Groups {
        std::unordered_map<std::int64_t, EvalClass*> classes;
        std::unordered_map<std::int64_t, EvalSchool*> schools;
        std::unordered_map<std::int64_t, EvalGeneral*> generals;
        std::uint64_t evaluated = 0;
        bool made = false;
    };
    const Groups& groups() const;
    template <class T>
    static T* GetGroup(const std::unordered_map<std::int64_t, T*>& map, int id, int section);

    const ListRegistry* lists_;
    const ExamInstance* instance_;
    std::unordered_map<int, Student*> students_;
    std::unordered_map<int, Scan*> scans_;
    std::unordered_map<int, Class*> classes_;
    std::unordered_map<int, School*> schools_;
    mutable std::unordered_map<int, Eval*> evals_;
    mutable std::uint64_t evaluated_ = 0; // the sitting's evaluation the statistics are of
    mutable std::unordered_map<const ExamInstance*, Sitting> others_;
    mutable std::unordered_map<int, std::vector<const Student*>> byClass_;
    mutable bool byClassMade_ = false;
    mutable std::unordered_map<int, std::vector<const Class*>> recordedClasses_;
    mutable bool recordedClassesMade_ = false;
    mutable Groups groups_;
    mutable std::uint64_t recordedAt_ = 0; // the evaluation they are of
};

using RecordIndexPtr = std::shared_ptr<const RecordIndex>;

// A sitting's group statistics through `index` when it was made for that
// sitting, else by walking its lists (the same first record either way).
EvalClass* EvalClassOf(const RecordIndex* index, const ExamInstance* instance, int classId, int sectionId);
EvalSchool* EvalSchoolOf(const RecordIndex* index, const ExamInstance* instance, int schoolId, int sectionId);
EvalGeneral* EvalGeneralOf(const RecordIndex* index, const ExamInstance* instance, int groupKey, int sectionId);

// `given` when it was made for these lists and sitting, else a new index.
RecordIndexPtr IndexFor(const RecordIndexPtr& given, const ListRegistry& lists, const ExamInstance* instance);

} // namespace zembrik
