#pragma once
// The sections of an exam an operator reads cards for ("by sections"): a
// read changes only these sections of a pupil's sheet and keeps the others.

#include <cstdint>

namespace zembrik {

struct Exam;

struct ReadSections {
    // The exam the choice was made for; none: every section is read.
    const Exam* exam = nullptr;
    // Bit n-1 stands for SectionID n.
    std::uint32_t ids = 0;

    // Whether a read of `readExam` may change its section `sectionId`. A
    // choice made for another exam, or none, leaves every section to the read.
    bool covers(const Exam* readExam, int sectionId) const
    {
        if (exam == nullptr || exam != readExam || ids == 0) return true;
        return sectionId >= 1 && sectionId <= 32 && ((ids >> (sectionId - 1)) & 1U) != 0;
    }

    bool operator==(const ReadSections&) const = default;
};

} // namespace zembrik
