#pragma once
// The records a folder of generated scans is read into: one school, a class
// whose students carry the sheets' numbers (filled up to the class size),
// a catalogue exam of 20-question sections and booklets A-D whose instance
// id the sheets carry, and an own exam of the same shape.

#include "model/list_registry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zembrik::datagen {

struct ScanFixtureRequest {
    int schoolId = 1;
    int instanceId = 1;
    int questions = 60; // a multiple of 20
    int classSize = 40;
    // Student numbers that must exist (the sheets' ones), as written on them.
    std::vector<std::string> numbers;
    std::uint64_t seed = 1;
    // With a first instance (else the reading makes one).
    bool withInstance = true;
};

struct ScanFixture {
    School* school = nullptr;
    Class* cls = nullptr;
    Exam* exam = nullptr;
    Exam* ownExam = nullptr;
};

ScanFixture MakeScanFixture(ListRegistry& lists, const ScanFixtureRequest& request);

} // namespace zembrik::datagen
