/* The public header compiles as C, and the records keep the layout the
 * program walks. */

#include <zembrik/zembrik_web_engine.h>

#include <stddef.h>

/* Failing asserts stop the build. With 4-byte ints the record takes 116 bytes, and index 28 below
   starts at byte 112, so OpenEndedKVal has to stay the last int. */
_Static_assert(sizeof(ADJUSTMENT_INFO) == 29 * sizeof(int), "29 ints");
_Static_assert(offsetof(ADJUSTMENT_INFO, ScannerKValue) == 8 * sizeof(int), "index 8");
_Static_assert(offsetof(ADJUSTMENT_INFO, OpenEndedKVal) == 28 * sizeof(int), "index 28");
_Static_assert(sizeof(THRESHOLD_RESULT_TYPE) == sizeof(int), "int-sized");
_Static_assert(sizeof(FORM_TYPE) == sizeof(int), "int-sized");
_Static_assert(sizeof(ANSWER_KEY_MODE) == sizeof(int), "int-sized");
_Static_assert(sizeof(TEMPLATE_LABEL_TYPE) == sizeof(int), "int-sized");
_Static_assert(sizeof(MyPoint) == 2 * sizeof(double), "two doubles");
/* Three 4-byte ints end at byte 12; the extra 4 bytes are the padding that puts the first double
   on an 8-byte boundary at 16. */
_Static_assert(offsetof(pix_track, meanX) == 3 * sizeof(int) + 4, "ints then doubles");
_Static_assert(offsetof(pix_track, choice) == offsetof(pix_track, centreY) + sizeof(double), "choice after centreY");
_Static_assert(offsetof(th_region, threshold) == 4 * sizeof(int), "four ints, then the threshold");
_Static_assert(offsetof(answer_key_choice, label) == offsetof(answer_key_choice, valueCode) + sizeof(int), "label");

int zembrik_c_header_check(void)
{
    /* The result is 1 only if the record holds the id and all three enum constants keep their
       numbers. */
    pix_track track = {0};
    track.id = 999999;
    return track.id == 999999 && THRESHOLD_NOT_READ == 7 && KEY_MODE_QUESTION_AUC == 16 && LABEL_TYPE_SECTION_NAME == 9;
}
