#pragma once
// The web service's replies for generated records: the schools reply of
// the roster lists and the exams or exam details reply of the catalogue
// exams, each booklet's key cut back into the per-section entries the
// service sends. Plain XML; the loopback enciphers it.

#include "model/list_registry.h"

#include <string>

namespace zembrik::datagen {

// The roster lists as one "ZembrikSchools" reply (Result 1 last).
std::string SchoolsReply(const ListRegistry& lists);

struct ExamsReplyOptions {
    bool details = false; // exam details: service fields, instances and sheets
    int copies = 1;       // every exam this many times, EIDs from firstEid on
    int firstEid = 0;     // 0: the exams' own ids (with one copy)
    int maxSheets = -1;   // sheets per instance, -1 all
};

// The catalogue exams as one "ZembrikExams" reply.
std::string ExamsReply(const ListRegistry& lists, const ExamsReplyOptions& options = {});

} // namespace zembrik::datagen
