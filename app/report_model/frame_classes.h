/*
 * Supplies the strings that mark what kind of frame a FrameModel is, as compile-time constants
 * with no logic of their own. A builder puts one into FrameModel::className, a std::string, and a
 * reader later compares that member with the same constant, so the two ends share nothing but the
 * text. Being inline, each constant is a single object however many sources include the header.
 * They are plain char arrays: compare them through a std::string or string_view, since == between
 * two arrays compares addresses.
 */
#pragma once
// The class names the report frames carry: the builders set them, and
// printing, the Reports tab and the exporters tell frames apart by them. One
// spelling for all: a name mistyped in one reader would silently skip that
// frame's rows.

namespace zembrik::frame_class {

// The closing 2 belongs to the value, here and in kSchoolItemsFrame2. Compare whole names:
// "ItemsFrame" also occurs inside this one, so a substring test meant for kItemsFrame could match
// it.
inline constexpr char kClassItemsFrame2[] = "TClassItemsFrame2";
inline constexpr char kClassTextFrame[] = "TClassTextFrame";
inline constexpr char kCombinedExamSummaryFrame[] = "TCombinedExamSummaryFrame";
inline constexpr char kCombinedExamSummaryHeaderFrame[] = "TCombinedExamSummaryHeaderFrame";
inline constexpr char kCombinedTYTAYTAvrgFrame[] = "TCombinedTYTAYTAvrgFrame";
inline constexpr char kCombinedTYTAYTFooterFrame[] = "TCombinedTYTAYTFooterFrame";
inline constexpr char kCombinedTYTAYTFrame[] = "TCombinedTYTAYTFrame";
inline constexpr char kCombinedTYTAYTHeaderFrame[] = "TCombinedTYTAYTHeaderFrame";
// Endings are not uniform: this name has Hdr and Frm where its neighbours have Header and Frame.
// Take the constant rather than composing a name from a pattern.
inline constexpr char kCombinedTYTAYTReportsHdrFrm[] = "TCombinedTYTAYTReportsHdrFrm";
inline constexpr char kCombinedTYTAYTSelectFrame[] = "TCombinedTYTAYTSelectFrame";
inline constexpr char kCombinedYGSLYSAvrgFrame[] = "TCombinedYGSLYSAvrgFrame";
inline constexpr char kCombinedYGSLYSFooterFrame[] = "TCombinedYGSLYSFooterFrame";
inline constexpr char kCombinedYGSLYSFrame[] = "TCombinedYGSLYSFrame";
inline constexpr char kCombinedYGSLYSHeaderFrame[] = "TCombinedYGSLYSHeaderFrame";
inline constexpr char kCombinedYGSLYSReportsHdrFrm[] = "TCombinedYGSLYSReportsHdrFrm";
inline constexpr char kCombinedYGSLYSSelectFrame[] = "TCombinedYGSLYSSelectFrame";
inline constexpr char kExamStatsFrame[] = "TExamStatsFrame";
inline constexpr char kItemsFrame[] = "TItemsFrame";
inline constexpr char kQuestionDifficultyFrame[] = "TQuestionDifficultyFrame";
inline constexpr char kQuestionDifficultyHeaderFrame[] = "TQuestionDifficultyHeaderFrame";
// Ignoring case, this value is also the tail of kStReportsHdrFrm ("TSt" + "ReportsHdrFrm"), so a
// loose suffix test would confuse the two.
inline constexpr char kReportsHdrFrm[] = "TReportsHdrFrm";
inline constexpr char kRootReportFrame[] = "TRootReportFrame";
inline constexpr char kRootReportHeaderFrame[] = "TRootReportHeaderFrame";
inline constexpr char kSchoolItemsFrame2[] = "TSchoolItemsFrame2";
inline constexpr char kSchoolTextFrame[] = "TSchoolTextFrame";
inline constexpr char kScoresAvrgFrame[] = "TScoresAvrgFrame";
inline constexpr char kScoresFooterFrame[] = "TScoresFooterFrame";
inline constexpr char kScoresFrame[] = "TScoresFrame";
inline constexpr char kScoresHeaderFrame[] = "TScoresHeaderFrame";
inline constexpr char kSelectItemFrame[] = "TSelectItemFrame";
inline constexpr char kSMSListFrame[] = "TSMSListFrame";
inline constexpr char kShowCSSubsectResultsFrm[] = "TShowCSSubsectResultsFrm";
inline constexpr char kShowCSTopicResultsFrm[] = "TShowCSTopicResultsFrm";
inline constexpr char kShowCoordCompSubsectResultsFrm[] = "TShowCoordCompSubsectResultsFrm";
inline constexpr char kShowCoordCompTopicResultsFrm[] = "TShowCoordCompTopicResultsFrm";
// Four names start with "TShowResultsSectioned", two of them with "TShowResultsSectionedCombined";
// a prefix test therefore selects a group, not one frame class.
inline constexpr char kShowResultsSectionedCombinedFrm[] = "TShowResultsSectionedCombinedFrm";
inline constexpr char kShowResultsSectionedCombinedTYTAYTFrm[] = "TShowResultsSectionedCombinedTYTAYTFrm";
inline constexpr char kShowResultsSectionedFrm[] = "TShowResultsSectionedFrm";
inline constexpr char kShowResultsSectionedYGSFrm[] = "TShowResultsSectionedYGSFrm";
inline constexpr char kShowSchoolCompSubsectResultsFrm[] = "TShowSchoolCompSubsectResultsFrm";
inline constexpr char kShowSchoolCompTopicResultsFrm[] = "TShowSchoolCompTopicResultsFrm";
inline constexpr char kShowSubsectResultsFrm[] = "TShowSubsectResultsFrm";
inline constexpr char kShowTopicResultsFrm[] = "TShowTopicResultsFrm";
inline constexpr char kStExamSummaryHdrFrm[] = "TStExamSummaryHdrFrm";
inline constexpr char kStReportsHdrFrm[] = "TStReportsHdrFrm";
inline constexpr char kStudentExamSummaryFrame[] = "TStudentExamSummaryFrame";
inline constexpr char kStudentExamSummaryHeaderFrame[] = "TStudentExamSummaryHeaderFrame";
inline constexpr char kTextItemFrm[] = "TTextItemFrm";
inline constexpr char kTopicDetailFrame[] = "TTopicDetailFrame";
inline constexpr char kTopicDetailHeaderFrame[] = "TTopicDetailHeaderFrame";
// Differs from kTopicDetailFrame only by "Item" in the middle, and both have a Header counterpart;
// check which of the four is meant when adding a reader.
inline constexpr char kTopicItemDetailFrame[] = "TTopicItemDetailFrame";
inline constexpr char kTopicItemDetailHeaderFrame[] = "TTopicItemDetailHeaderFrame";
inline constexpr char kYGSAvrgFrame[] = "TYGSAvrgFrame";
inline constexpr char kYGSFooterFrame[] = "TYGSFooterFrame";
inline constexpr char kYGSFrame[] = "TYGSFrame";
inline constexpr char kYGSHeaderFrame[] = "TYGSHeaderFrame";

} // namespace zembrik::frame_class
