#pragma once

#include "model/read_sections.h"

namespace zembrik {

struct School;
struct Class;
struct Student;
struct Teacher;
struct Exam;
struct ExamInstance;

// The window's working context: records of the database lists, so every
// operation that frees those lists resets them.
struct CurrentSelections {
    School* CurrentSchool = nullptr;
    Exam* CurrentExam = nullptr;
    ExamInstance* CurrentInstance = nullptr;
    Class* CurrentClass = nullptr;
    Student* CurrentStudent = nullptr;
    Teacher* CurrentTeacher = nullptr;
    Exam* CurrentMyExam = nullptr;
    ExamInstance* CurrentMyInstance = nullptr;
    Class* CurrentMyClass = nullptr;
    Teacher* CurrentMyTeacher = nullptr;
    Student* CurrentMyStudent = nullptr;
    // The sections the reading roads read cards for.
    ReadSections SectionChoice{};

    bool empty() const
    {
        const void* all[] = {CurrentSchool,  CurrentExam,      CurrentInstance,  CurrentClass,
                             CurrentStudent, CurrentTeacher,   CurrentMyExam,    CurrentMyInstance,
                             CurrentMyClass, CurrentMyTeacher, CurrentMyStudent, SectionChoice.exam};
        for (const void* p : all)
            if (p != nullptr) return false;
        return true;
    }
};

} // namespace zembrik
