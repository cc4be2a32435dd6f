#pragma once
// Topic lists (the topics of one course, or of every course of a grade, one
// sheet per course) and course lists (the grades and courses of a tree's
// first two levels), from a tab-separated UTF-16 text or a workbook. They
// only append; nothing in the tree is matched. Every reader builds its nodes
// apart and links them only when the whole file was read.

#include "imports/topic_import_result.h"
#include "imports/topic_table.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {

class SpreadsheetReader;
struct TopicTree;

// Under `node` (a course node) of `tree`.
TopicImport LoadTopicInfo(const std::filesystem::path& path, TopicTree* tree, Topic* node,
                          const TopicTableTexts& texts);
TopicImport LoadTopicInfoLines(const std::vector<std::u16string>& lines, TopicTree* tree, Topic* node,
                               const TopicTableTexts& texts);
TopicImport LoadTopicInfoFromSheet(const std::filesystem::path& path, TopicTree* tree, Topic* node,
                                   const TopicTableTexts& texts);
TopicImport LoadTopicInfoFromSheet(SpreadsheetReader& reader, TopicTree* tree, Topic* node,
                                   const TopicTableTexts& texts);
// Sheet k (from 1) into the k-th child of `grade`; a workbook whose sheet
// count differs from the child count changes nothing.
TopicImport LoadTopicInfoAllCourses(const std::filesystem::path& path, TopicTree* tree, Topic* grade,
                                    const TopicTableTexts& texts);
TopicImport LoadTopicInfoAllCourses(SpreadsheetReader& reader, TopicTree* tree, Topic* grade,
                                    const TopicTableTexts& texts);

// Grade and course nodes appended to the tree's roots.
TopicImport LoadCourseInfo(const std::filesystem::path& path, TopicTree* tree, const TopicTableTexts& texts);
TopicImport LoadCourseInfoLines(const std::vector<std::u16string>& lines, TopicTree* tree,
                                const TopicTableTexts& texts);
TopicImport LoadCourseInfoFromSheet(const std::filesystem::path& path, TopicTree* tree, const TopicTableTexts& texts);
TopicImport LoadCourseInfoFromSheet(SpreadsheetReader& reader, TopicTree* tree, const TopicTableTexts& texts);

} // namespace zembrik
