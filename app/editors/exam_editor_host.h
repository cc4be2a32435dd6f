#pragma once
// What the exam editor reads and sets of the window that opens it: the own
// exam list, its filters and selection, and the editor flags. The opener
// fills it; tests fill it by hand.

#include "model/list_registry.h"

#include <functional>

namespace zembrik {

class AnswerKeyFields;
class FrameSink;
class MyExamEditForm;

struct ExamEditorHost {
    ListRegistry* lists = nullptr;
    Exam* currentMyExam = nullptr;
    // The own exam list's filter boxes (item 0: all).
    int myExamTypeFilter = 0;
    int myGradeFilter = 0;
    bool hasCurrentSchool = false;

    MyExamEditForm* currentExamEditor = nullptr;
    bool examEditorOpen = false;
    bool keyReading = false;

    // Rebuilds the own exam list.
    std::function<void()> fillMyExamList;
    // Selects the exam's row and sorts its students by score, descending;
    // false when the list has no row for it.
    std::function<bool(int eid)> selectMyExamRow;
    // Starts the camera picture (the main window's start timer).
    std::function<void()> startVideo;
    // The camera road's key reading: the open editor's picture and key
    // fields (both null once it closes), and key reading on or off.
    std::function<void(FrameSink* view, AnswerKeyFields* fields)> attachKeyReader;
    std::function<void(bool on)> setKeyReading;
    // The Topics tab's tree (0: none), which an exam without a tree takes in
    // the topic pairing dialog.
    std::function<int()> currentTopicTreeId;
};

} // namespace zembrik
