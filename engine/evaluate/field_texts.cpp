/*
 * Turns the marks found on a card into a student's items, and those items into text. A reading
 * starts by matching tracks to the key's items, settling marks that compete for one item through
 * compareMarks, and appending the outcome to the student key. The text builders then walk that
 * key, so they depend on its items and counts being filled already. Attached answers go in last,
 * because they replace characters of a finished answers text. Text is handled as whole UTF-8
 * characters throughout, so that a Turkish letter takes one position like any other.
 */
#include "evaluate/eval_image_processing.h"

#include "analysis/letter_codes.h"
#include "analysis/utf8.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zembrik::engine {

namespace {

constexpr int kAnswersLimit = 4095; // characters of the answers text
constexpr int kLettersLimit = 28;   // the width the program reads
constexpr int kGroupLimit = 99;     // characters of one attached group
constexpr const char* kUnknownCode = "?";

// Indexed by value code. Codes 1 to 5 are A to E and 6 to 15 the digits 0 to 9, which is why the
// digit cases below subtract 6: code 9 is "3" here and 9 - 6 = 3 there. Inserting an entry shifts
// every code after it.
const char* const kValueCodeTexts[55] = {
    "Tanımsız", "A",  "B",  "C",  "D",  "E",  "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A",  "B", "C",
    "D",        "B0", "B1", "B2", "B3", "B4", "A", "B", "C", "Ç", "D", "E", "F", "G", "Ğ", "H", "I",  "İ", "J",
    "K",        "L",  "M",  "N",  "O",  "Ö",  "P", "R", "S", "Ş", "T", "U", "Ü", "V", "Y", "Z", "Yok"};

// The text of a value code; codes outside the table read as unknown.
std::string valueCodeText(int code)
{
    if (code < 0 || code > 54) return kUnknownCode;
    return kValueCodeTexts[code];
}

// The characters of a UTF-8 text, each whole.
std::vector<std::string> characters(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        // At least one byte is taken per turn, so a length of 0 cannot stall the loop. The smaller
        // of n and the bytes left keeps a character cut off at the end of the text as a short last
        // piece.
        const size_t n = std::max(1, utf8CharLength(static_cast<unsigned char>(text[i])));
        out.push_back(text.substr(i, std::min(n, text.size() - i)));
        i += n;
    }
    return out;
}

// Cuts a label or code text down to the one position it has in a field: "B2" becomes "B", and a
// two-byte letter stays whole. Empty text stays empty, which buildFieldText takes as nothing to
// write.
std::string firstCharacter(const std::string& text)
{
    if (text.empty()) return {};
    const size_t n = std::max(1, utf8CharLength(static_cast<unsigned char>(text[0])));
    return text.substr(0, std::min(n, text.size()));
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string s;
    for (const std::string& p : parts) s += p;
    return s;
}

// The buffer starts zeroed, so an index for which no letter is written reads as an empty string
// and comes out as the unknown sign.
std::string letterOf(int index)
{
    char letter[8] = {};
    alphabetLetterAt(letter, index);
    return letter[0] ? std::string(letter) : std::string(kUnknownCode);
}

// A label on the choice wins over the text derived from its value code. The choice must not be
// null; callers test for that first.
std::string labelOr(const answer_key_choice* c, const std::string& otherwise)
{
    return c->label[0] ? std::string(c->label) : otherwise;
}

} // namespace

// Appends one item to the student for each key item of the mode, in key order. Each goes through
// three steps: marks that are not allowed are removed, a crowd of more than two is thinned, and
// the remaining marks are accepted or dropped against the first accepted one. Losing tracks leave
// the shared track list itself, so a second call no longer sees them.
void EvalImageProcessing::readItems(int mode, const answer_key* key, answer_key* student, bool useMasks, int maskId)
{
    if (mode == KEY_MODE_QUESTION) maskRefusedQuestions.clear();
    if (!key || !student) return;
    for (const answer_key_item* keyItem = key->firstItem; keyItem; keyItem = keyItem->next) {
        if (keyItem->mode != mode) continue;
        answer_key_item* own = AnswerKeyDB::newItem();
        if (!own) return;
        own->number = keyItem->number;
        own->attachedMode = keyItem->attachedMode;
        own->attachedItem = keyItem->attachedItem;
        own->mode = static_cast<ANSWER_KEY_MODE>(mode);
        auto next = [&](const pix_track* after) {
            return tracks.findTrackForItem(mode, keyItem->attachedMode, keyItem->attachedItem, keyItem->number, after);
        };

        std::vector<pix_track*> kept;
        for (pix_track* t = next(nullptr); t;) {
            const answer_key_choice* c = t->choice;
            bool keep;
            // The first rule that applies decides alone: a mask for the question, else a change
            // recorded for the cell, else the key item's own choices. With maxChoices 4, a mark on
            // D (code 4) stays and one on E (code 5) goes.
            if (const mask* m = useMasks ? masks.findMask(1, maskId, c->itemNumber) : nullptr) {
                keep = m->maxChoices >= c->valueCode;
                // A pupil's mark on a choice the mask leaves out (a printed
                // E of a four-choice question) is no blank: the question is
                // flagged as a double mark is.
                if (!keep && mode == KEY_MODE_QUESTION) maskRefusedQuestions.push_back(c->itemNumber);
            } else if (const change* ch = changes.findChangeAt(key->keyNumber, 1, maskId, c->gridX, c->gridY))
                keep = ch->changeType != 0;
            else
                keep = AnswerKeyDB::findChoiceInItem(keyItem, c->gridX, c->gridY) != nullptr;
            if (keep) {
                kept.push_back(t);
                t = next(t);
            } else {
                // The predecessor is taken while t is still linked, and the search resumes after
                // it. If it is null, the search begins again from the start, as in the first call.
                pix_track* before = t->prev;
                tracks.remove(t);
                t = next(before);
            }
        }

        // Sorting by rising mean grey puts the darkest mark first, and each lighter one is then
        // measured against the best so far. A result of 0 removes neither, so two real marks both
        // survive to the next pass. Up to two marks need no thinning, as the pass below compares
        // them directly.
        if (kept.size() > 2) {
            std::stable_sort(kept.begin(), kept.end(),
                             [](const pix_track* a, const pix_track* b) { return a->meanGrey < b->meanGrey; });
            pix_track* best = kept[0];
            for (size_t i = 1; i < kept.size(); ++i) {
                pix_track* cand = kept[i];
                if (!best || !cand) continue;
                const int r = compareMarks(const_cast<answer_key*>(key), cand, best);
                if (r > 0) {
                    // Slots of removed tracks are set to null so that the list keeps no pointer to
                    // a track that is gone.
                    std::replace(kept.begin(), kept.end(), best, static_cast<pix_track*>(nullptr));
                    tracks.remove(best);
                    best = cand;
                } else if (r < 0) {
                    kept[i] = nullptr;
                    tracks.remove(cand);
                }
            }
        }

        std::vector<pix_track*> accepted;
        for (pix_track* t = next(nullptr); t;) {
            const answer_key_choice* c = t->choice;
            // Checks the key item again, since a mask or a change may have let through a mark
            // whose cell is not among this item's choices.
            if (!AnswerKeyDB::findChoiceInItem(keyItem, c->gridX, c->gridY)) {
                pix_track* before = t->prev;
                tracks.remove(t);
                t = next(before);
                continue;
            }
            pix_track* prev = accepted.empty() ? nullptr : accepted.front();
            bool accept = true;
            if (prev) {
                // The earlier mark is the first argument here, so a positive result drops t. In
                // the camera engine two marks with the same value code give 10 and the later one
                // goes. A result of 0 keeps both, which leaves the item with more than one choice,
                // and the text builders write that as "?".
                const int r = compareMarks(const_cast<answer_key*>(key), prev, t);
                if (r > 0) {
                    pix_track* before = t->prev;
                    tracks.remove(t);
                    t = next(before);
                    continue;
                }
                // There is no continue in this branch: the earlier mark gives way and t goes on to
                // be accepted below.
                if (r < 0) {
                    AnswerKeyDB::removeSingleChoice(own);
                    accepted.erase(accepted.begin());
                    tracks.remove(prev);
                }
            }
            if (accept) {
                accepted.push_back(t);
                t->item = own;
                answer_key_choice* copy = AnswerKeyDB::newChoice();
                if (copy) AnswerKeyDB::appendChoice(own, AnswerKeyDB::copyChoice(copy, c));
            }
            t = next(t);
        }

        // These counts set the length of the texts in buildFieldText and the power of ten of each
        // number digit, so all items of a mode must be read before its text is built.
        if (own->mode == KEY_MODE_QUESTION || own->attachedMode == KEY_MODE_QUESTION)
            ++student->questionCount;
        else if (own->mode == KEY_MODE_NUMBER)
            ++student->numberCount;
        // An item without any mark is appended too. The text builders need it to write a blank in
        // its position.
        AnswerKeyDB::appendItem(student, own);
    }
}

// Lays out one placeholder per position, writes the items over them, then overwrites flagged
// positions with "?". For letters the incoming text is kept and added to; for the other modes
// handled here it is replaced. The value in number is added to, and the two flags are only ever
// raised, so the caller sets their starting values.
std::string EvalImageProcessing::buildFieldText(int mode, const answer_key* student, std::string& text, int changeId,
                                                int& number, bool& setFlag, bool& sessionFlag) const
{
    if (!student) return text;
    std::vector<std::string> chars;
    switch (mode) {
    case KEY_MODE_QUESTION: {
        int n = student->maxQuestions > 0 ? student->maxQuestions : student->questionCount;
        // A layout that leaves some of its sheet's questions out numbers the rest as printed, past
        // its count of items: without a template's maximum the text reaches the last one, so that
        // no marked answer falls off its end.
        if (student->maxQuestions <= 0)
            for (const answer_key_item* item = student->firstItem; item; item = item->next)
                if (item->mode == KEY_MODE_QUESTION) n = std::max(n, item->number);
        // With no template maximum, 40 items of which the last is numbered 45 give 45 underscores.
        chars.assign(std::clamp(n, 0, kAnswersLimit), "_");
        break;
    }
    case KEY_MODE_NUMBER:
        chars.assign(std::clamp(student->numberCount, 0, 47), "b");
        break;
    case KEY_MODE_SET:
        chars.assign(1, "b");
        break;
    case 4:
        chars.assign(8, "b");
        break;
    case KEY_MODE_BINARY:
        chars.assign(14, "n");
        break;
    case KEY_MODE_LETTERS:
        chars = characters(text);
        break;
    case KEY_MODE_SESSION:
        chars.assign(1, "o");
        break;
    default:
        return text;
    }
    // Only changeType 1 replaces the text. Type 0 is what makes readItems remove the mark where no
    // mask applies.
    auto changed = [&](const answer_key_choice* c, const std::string& s) {
        const change* ch = changes.findChangeAt(student->keyNumber, 1, changeId, c->gridX, c->gridY);
        return ch && ch->changeType == 1 ? std::string(ch->changeTo) : s;
    };
    for (const answer_key_item* item = student->firstItem; item; item = item->next) {
        if (item->mode != mode) continue;
        const int n = item->choiceCount;
        const answer_key_choice* c = item->firstChoice;
        if (mode == KEY_MODE_SET) setFlag = true;
        if (mode == KEY_MODE_SESSION) sessionFlag = true;
        std::string own;
        // Letters have no fixed positions: each item appends its text in list order. A marked A, a
        // blank and a double mark give "A ?", the blank becoming "?" as well when the field is
        // listed as doubtful.
        if (mode == KEY_MODE_LETTERS) {
            if (n == 0)
                own.assign(1, std::find(doubtfulFields.begin(), doubtfulFields.end(), std::pair(mode, item->number)) !=
                                      doubtfulFields.end()
                                  ? kUnknownCode[0]
                                  : ' ');
            else if (n > 1 || !c)
                own = "?";
            else
                own = changed(c, labelOr(c, letterOf(c->valueCode - 31)));
            for (const std::string& ch : characters(own))
                if (static_cast<int>(chars.size()) < kLettersLimit) chars.push_back(ch);
            continue;
        }
        if (n == 0 || !c) continue;
        if (n > 1) {
            own = "?";
        } else {
            switch (mode) {
            case KEY_MODE_QUESTION:
                own = changed(c, labelOr(c, valueCodeText(c->valueCode)));
                break;
            // The item's number sets its place value: of 5 digits, a 4 in item 2 has power 3 and
            // adds 4000. A power of 10 or more adds nothing to the number, though its digit still
            // goes into the text. The sum is held to the 32-bit range.
            case KEY_MODE_NUMBER: {
                const int digit = c->valueCode - 6;
                own = std::to_string(digit);
                const int power = student->numberCount - item->number;
                if (power >= 0 && power < 10) {
                    long long p = 1;
                    for (int i = 0; i < power; ++i) p *= 10;
                    number = static_cast<int>(std::clamp<long long>(number + digit * p, INT32_MIN, INT32_MAX));
                }
                break;
            }
            case KEY_MODE_SET:
                own = labelOr(c, valueCodeText(c->valueCode));
                break;
            case 4:
                own = changed(c, std::to_string(c->valueCode - 6));
                break;
            case KEY_MODE_BINARY:
                own = std::to_string(c->valueCode - 6);
                break;
            case KEY_MODE_SESSION:
                own = std::to_string(c->valueCode - 24);
                break;
            default:
                break;
            }
        }
        // The position comes from the choice's question number, not from the item's place in the
        // list. Numbers outside the field are skipped.
        const int at = c->itemNumber - 1;
        if (at >= 0 && at < static_cast<int>(chars.size()) && !own.empty()) chars[at] = firstCharacter(own);
    }
    // Runs after the items so that "?" replaces an answer already written. The same holds for the
    // digit and field lists below, which change the text only: number keeps what the items added.
    if (mode == KEY_MODE_QUESTION)
        for (const std::vector<int>* flagged : {&maskRefusedQuestions, &doubtfulQuestions})
            for (const int question : *flagged)
                if (question >= 1 && question <= static_cast<int>(chars.size()))
                    chars[static_cast<std::size_t>(question - 1)].assign(1, kUnknownCode[0]);
    if (mode == KEY_MODE_NUMBER || mode == KEY_MODE_BINARY)
        for (const int digit : mode == KEY_MODE_NUMBER ? doubtfulDigits : doubtfulExamDigits)
            if (digit >= 1 && digit <= static_cast<int>(chars.size()))
                chars[static_cast<std::size_t>(digit - 1)].assign(1, kUnknownCode[0]);
    if (mode == KEY_MODE_SET || mode == KEY_MODE_SESSION || mode == 4)
        for (const auto& [field, item] : doubtfulFields)
            if (field == mode && item >= 1 && item <= static_cast<int>(chars.size()))
                chars[static_cast<std::size_t>(item - 1)].assign(1, kUnknownCode[0]);
    text = joined(chars);
    return text;
}

// Puts the answers of attached items in the place of the question they belong to. For "AB_D",
// digits 1 and 2 attached to question 3 give "AB<12>D", and a single 1 gives "AB1D". A bracketed
// group counts as one unit, so a later call for another mode still finds D as question 4. Recorded
// changes are not applied here, unlike in buildFieldText.
std::string EvalImageProcessing::insertAttachedAnswers(int mode, const answer_key* student, std::string& answers) const
{
    if (!student) return answers;
    // Units: one character, or one group in angle brackets.
    std::vector<std::string> units;
    {
        const std::vector<std::string> chars = characters(answers);
        for (size_t i = 0; i < chars.size(); ++i) {
            if (chars[i] == "<") {
                std::string group;
                size_t j = i;
                while (j < chars.size() && chars[j] != ">") group += chars[j++];
                // A "<" that is never closed falls through and stands as an ordinary character.
                if (j < chars.size()) {
                    group.push_back('>');
                    units.push_back(group);
                    i = j;
                    continue;
                }
            }
            units.push_back(chars[i]);
        }
    }
    auto place = [&](int question, const std::vector<std::string>& group) {
        if (group.empty()) return;
        std::string text;
        if (group.size() < 2) {
            text = group[0];
        } else {
            text.push_back('<');
            text.append(joined(group));
            text.push_back('>');
        }
        // A question number outside the text adds its group at the end.
        if (question >= 1 && question <= static_cast<int>(units.size()))
            units[question - 1] = text;
        else
            units.push_back(text);
    };
    std::vector<std::string> group;
    int groupOf = -1;
    for (const answer_key_item* item = student->firstItem; item; item = item->next) {
        if (item->mode != mode) continue;
        // A group ends when the attached question changes, so the items of one question must
        // follow each other in the list; a second run for it would overwrite the first.
        if (groupOf != -1 && item->attachedItem != groupOf) {
            place(groupOf, group);
            group.clear();
        }
        groupOf = item->attachedItem;
        const int n = item->choiceCount;
        const answer_key_choice* c = item->firstChoice;
        std::string own;
        if (n > 1)
            own = "?";
        else if (n == 0 || !c)
            own.assign(1, mode == KEY_MODE_QUESTION_AUN ? 'n' : ' ');
        else if (mode == KEY_MODE_QUESTION_AUN)
            own = std::to_string(c->valueCode - 6);
        else if (mode == KEY_MODE_QUESTION_AUT)
            own = labelOr(c, letterOf(c->valueCode - 31));
        else
            own = labelOr(c, valueCodeText(c->valueCode));
        for (const std::string& ch : characters(own))
            if (static_cast<int>(group.size()) < kGroupLimit) group.push_back(ch);
    }
    // The loop places a group only when the next one begins, so the last is placed here.
    if (groupOf != -1) place(groupOf, group);
    answers = joined(units);
    return answers;
}

// Keeps a choice only if its centre lies less than 0.03 from its cell's column mark and row mark:
// with a column mark at 0.50, a centre at 0.52 passes and one at 0.54 does not. Cells count from
// 1, and the range test comes first because it guards the table lookups.
void EvalImageProcessing::dropOffGridChoices(answer_key_item* item)
{
    if (!item) return;
    for (answer_key_choice* c = item->firstChoice; c;) {
        answer_key_choice* next = c->next;
        const bool inTable = c->gridX >= 1 && c->gridX <= kTableSize && c->gridY >= 1 && c->gridY <= kTableSize;
        if (!inTable || !(std::abs(columnMarkX[c->gridX - 1] - c->centreX) < 0.03 &&
                          std::abs(rowMarkY[c->gridY - 1] - c->centreY) < 0.03)) {
            // The track is looked up through the choice, so it has to go before the choice does.
            if (pix_track* t = tracks.findTrackAtChoice(c)) tracks.remove(t);
            AnswerKeyDB::removeChoice(item, c);
        }
        c = next;
    }
}

} // namespace zembrik::engine
