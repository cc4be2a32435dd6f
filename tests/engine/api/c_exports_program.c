/* A C program linked against the engine library at load time calls every
 * export: without the handles, with them, and after releasing them. It
 * exits 0 when every answer is the documented one. */

#include <zembrik/zembrik_web_engine.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Becomes the exit status in main. */
static int failures = 0;

/* Reports a failed expectation and carries on, so one run lists all the failures instead of
   stopping at the first. */
static void check(int ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

static int lines = 0;
/* The sink receives its counter through the context pointer; main registers it with the address of
   lines. */
static void countLine(const char* line, void* context)
{
    (void)line;
    ++*(int*)context;
}

/* Has to run before any initialize call. Without handles, numeric getters answer -1, pointer
   getters answer NULL and text getters return the caller's buffer emptied; getCycoFlag and
   getParsedSet differ, with 0 and a space. */
static void withoutHandles(void)
{
    /* Starts as "x", and is reset to it before later calls, so that a buffer the call emptied can
       be told from one it never touched. */
    char text[16] = "x";
    ADJUSTMENT_INFO info;
    /* The value -7 is a marker: the coordinate conversion below must leave both outputs alone when
       there is no handle. */
    double rx = -7, ry = -7;
    check(getCheckTimeLines() == -1, "getCheckTimeLines");
    check(getTimelineBorders_x() == -1, "getTimelineBorders_x");
    check(getRatioofSqueezing_y() == -1.0, "getRatioofSqueezing_y");
    check(getRatioofSqueezing_x() == -1.0, "getRatioofSqueezing_x");
    check(getCycoFlag() == 0, "getCycoFlag");
    check(getDirName(text, sizeof text) == text && text[0] == '\0', "getDirName");
    strcpy(text, "x");
    check(getFileNameWoExt(text, sizeof text) == text && text[0] == '\0', "getFileNameWoExt");
    strcpy(text, "x");
    check(getExtention(text, sizeof text) == text && text[0] == '\0', "getExtention");
    check(getHeadTrkScanner() == NULL, "getHeadTrkScanner");
    check(getHeadTrk() == NULL, "getHeadTrk");
    check(getFrameTrkScanner() == NULL, "getFrameTrkScanner");
    check(getFrameTrk() == NULL, "getFrameTrk");
    check(getHeadRegionScanner() == NULL, "getHeadRegionScanner");
    check(getHeadRegion() == NULL, "getHeadRegion");
    check(getHeadAnswerKeyScanner() == NULL, "getHeadAnswerKeyScanner");
    check(getZembrikInsiderFrame() == NULL, "getZembrikInsiderFrame");
    check(getImageBits() == NULL, "getImageBits");
    {
        char code[32] = "x";
        strcpy(text, "x");
        /* This call empties both texts even though nothing was read. */
        check(evaluate_scanner_image("missing.jpg", text, sizeof text, code, sizeof code) == THRESHOLD_NOT_READ &&
                  text[0] == '\0' && code[0] == '\0',
              "evaluate_scanner_image without the handle");
    }
    {
        char code[32] = "keep", web[32] = "keep";
        int counter = 3;
        strcpy(text, "keep");
        /* Unlike evaluate_scanner_image, this call without a handle changes nothing: the three
           texts and the counter keep their values. With a handle, a refused file empties the texts
           instead, as withHandles shows. */
        check(perform_scanner_job_whole_single_file("missing.jpg", text, sizeof text, code, sizeof code, "r.txt",
                                                    "c.txt", &counter, web, sizeof web, false,
                                                    true) == THRESHOLD_NOT_READ &&
                  strcmp(text, "keep") == 0 && strcmp(code, "keep") == 0 && strcmp(web, "keep") == 0 && counter == 3,
              "perform_scanner_job_whole_single_file without the handle");
    }
    {
        /* The getters share one signature, so a table and a loop cover them. A new text getter of
           the same shape only needs an entry here, since the loop bound follows the array size. */
        char* (*const getters[])(char*, size_t) = {getBarcodeText, getParsedNameLast, getParsedAnswersString,
                                                   getParsedExamCode};
        for (size_t i = 0; i < sizeof getters / sizeof getters[0]; ++i) {
            strcpy(text, "x");
            check(getters[i](text, sizeof text) == text && text[0] == '\0', "scanner text getter");
        }
        int (*const numbers[])(void) = {getBarcodeSchoolId, getBarcodeInstanceId, getBarcodeStudentNumber,
                                        getBarcodeSession,  getBarcodeMaskId,     getBarcodeTemplateId,
                                        getParsedSchoolId,  getParsedInstanceId,  getParsedStudentNumber,
                                        getParsedSession,   getParsedMaskId,      getParsedTemplateId};
        for (size_t i = 0; i < sizeof numbers / sizeof numbers[0]; ++i)
            check(numbers[i]() == -1, "scanner number getter");
        check(getParsedSet() == ' ', "getParsedSet");
    }
    {
        unsigned char pixels[4 * 4 * 3];
        /* Three bytes for each of the 4 by 4 pixels, so the buffer matches the size passed to the
           call. */
        memset(pixels, 200, sizeof pixels);
        strcpy(text, "x");
        check(evaluate_zembrik_image(pixels, 4, 4, 66, 0, NULL, text, sizeof text) == THRESHOLD_NOT_READ &&
                  text[0] == '\0',
              "evaluate_zembrik_image without the handle");
    }
    check(returnAnswerKeyViaKeyNo(70) == NULL, "returnAnswerKeyViaKeyNo");
    /* Returns nothing to compare; the check is that the program gets past the call. */
    switchTheGenericKey(1, 0);
    check(returnTemplateLabelInfoViaType(NULL, LABEL_TYPE_QRCODE_1) == NULL, "returnTemplateLabelInfoViaType");
    check(returnAnswerKeyItemViaQuestionNumber(NULL, KEY_MODE_QUESTION, 1) == NULL,
          "returnAnswerKeyItemViaQuestionNumber");
    convertFormCoordinatesToRelative(1, 1, &rx, &ry);
    check(rx == -7 && ry == -7, "convertFormCoordinatesToRelative");
    /* Without a handle the structure comes back with ScannerKValue 0, whereas an initialised
       scanner reports 47. The setter is then called only to show that it returns. */
    info = getAdjustmentInfo();
    check(info.ScannerKValue == 0, "getAdjustmentInfo");
    setAdjustmentInfo(info);
    info = getAdjustmentInfoZembrik();
    check(info.BrightRulerPos == 0, "getAdjustmentInfoZembrik");
    setAdjustmentInfoZembrik(info);
    strcpy(text, "x");
    check(encryptString("abc", text, sizeof text) == text && text[0] == '\0', "encryptString");
    strcpy(text, "x");
    check(decryptString("abc", text, sizeof text) == text && text[0] == '\0', "decryptString");
}

/* Runs after withoutHandles and with the log sink already installed, because the initialisers
   themselves produce the messages counted here. The empty working folder matters too: a settings
   or template file in it could change the defaults expected below. */
static void withHandles(void)
{
    char text[256];
    char back[256];
    ADJUSTMENT_INFO info;
    initialize_scanner_handle();
    initialize_zembrik_handle();
    initialize_cipher_handle();
    /* The working folder is empty: the settings files are missing, and say so. */
    check(lines > 0, "setEngineLogSink routes the messages");
    /* The same getters answered -1 before; 0 now shows that the value comes from the handle. */
    check(getCheckTimeLines() == 0, "getCheckTimeLines with the handle");
    check(getRatioofSqueezing_x() == 0.0, "getRatioofSqueezing_x with the handle");
    /* Reading index 3 relies on the returned pointer leading to at least four points. */
    check(getZembrikInsiderFrame() != NULL && getZembrikInsiderFrame()[3].x == 0.0, "getZembrikInsiderFrame");
    check(getImageBits() == NULL, "getImageBits before a reading");
    {
        /* A blank grey frame holds no card: rejected, and the text stays. */
        static unsigned char pixels[640 * 480 * 3];
        /* The frame takes 640 * 480 * 3 = 921,600 bytes, which is why it is static and not on the
           stack. */
        memset(pixels, 128, sizeof pixels);
        strcpy(text, "x");
        /* With a handle the answer is THRESHOLD_REJECTED, not the THRESHOLD_NOT_READ given without
           one, so callers can tell the two apart. */
        check(evaluate_zembrik_image(pixels, 640, 480, 66, 0, NULL, text, sizeof text) == THRESHOLD_REJECTED &&
                  strcmp(text, "x") == 0,
              "evaluate_zembrik_image of a blank frame");
        check(evaluate_zembrik_image(NULL, 640, 480, 66, 0, NULL, text, sizeof text) == THRESHOLD_REJECTED,
              "evaluate_zembrik_image without pixels");
    }
    {
        /* A missing file and a folder named like a scan are refused; the
         * three texts are emptied and the folder stays as it was. */
        char code[32] = "x", web[32] = "x";
        /* Must still be 2 after the refusal: a rejected file does not advance the counter. */
        int counter = 2;
        strcpy(text, "x");
        check(perform_scanner_job_whole_single_file("missing.jpg", text, sizeof text, code, sizeof code, "r.txt",
                                                    "c.txt", &counter, web, sizeof web, false,
                                                    true) == THRESHOLD_REJECTED &&
                  text[0] == '\0' && code[0] == '\0' && web[0] == '\0' && counter == 2,
              "perform_scanner_job_whole_single_file of a missing file");
        check(mkdir("folder.jpg", 0755) == 0, "mkdir");
        /* Neither r.txt nor c.txt may exist afterwards, so a refused job must not even create its
           output files. */
        check(perform_scanner_job_whole_single_file("folder.jpg", text, sizeof text, code, sizeof code, "r.txt",
                                                    "c.txt", &counter, web, sizeof web, false,
                                                    true) == THRESHOLD_REJECTED &&
                  access("folder.jpg", F_OK) == 0 && access("r.txt", F_OK) != 0 && access("c.txt", F_OK) != 0,
              "perform_scanner_job_whole_single_file of a folder");
        /* The folder must go, since the rmdir at the end of main only removes an empty directory. */
        rmdir("folder.jpg");
    }
    check(getHeadAnswerKeyScanner() == NULL, "no layouts without a template file");
    info = getAdjustmentInfo();
    /* The structure is returned by value, so changing info has no effect on the engine until it is
       passed to the setter. The default 47 is replaced by 50 and read back through a fresh call. */
    check(info.ScannerKValue == 47, "getAdjustmentInfo defaults");
    info.ScannerKValue = 50;
    setAdjustmentInfo(info);
    check(getAdjustmentInfo().ScannerKValue == 50, "setAdjustmentInfo");
    info = getAdjustmentInfoZembrik();
    info.DupDifference = 33;
    setAdjustmentInfoZembrik(info);
    check(getAdjustmentInfoZembrik().DupDifference == 33, "setAdjustmentInfoZembrik");
    /* Only a non-empty result is required of the encrypted text; correctness is proved by
       decrypting it into a second buffer and getting "merhaba" back. */
    check(encryptString("merhaba", text, sizeof text) == text && text[0] != '\0', "encryptString");
    check(decryptString(text, back, sizeof back) == back && strcmp(back, "merhaba") == 0, "decryptString");
    release_cipher_handle();
    release_zembrik_handle();
    release_scanner_handle();
    /* The repeated call is deliberate: releasing a handle that is already gone must do no harm.
       The getter then answers -1 again, as it did before initialisation. */
    release_scanner_handle();
    check(getCheckTimeLines() == -1, "released");
}

int main(void)
{
    /* An array and not a pointer to a literal, because mkdtemp overwrites the X characters in
       place. */
    char folder[] = "/tmp/zembrik_c_exports_XXXXXX";
    /* Exit status 2 marks a failed set-up, apart from the 1 used for failed checks. */
    if (!mkdtemp(folder) || chdir(folder) != 0) return 2;
    withoutHandles();
    /* Installed only now, so the count starts with the messages from withHandles. */
    setEngineLogSink(countLine, &lines);
    withHandles();
    setEngineLogSink(NULL, NULL);
    /* The path is absolute, so it still names the folder after the chdir into it. */
    rmdir(folder);
    return failures == 0 ? 0 : 1;
}
