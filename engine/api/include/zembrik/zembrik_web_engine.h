/* The form-reading engine's flat C interface: the exported functions and the
 * records that cross the library boundary. Texts cross as NUL-terminated
 * UTF-8; every function catches its own failures and answers with its
 * documented result. */
#ifndef ZEMBRIK_WEB_ENGINE_H
#define ZEMBRIK_WEB_ENGINE_H

#include <stdbool.h>
#include <stddef.h>

#if defined(ZEMBRIK_ENGINE_BUILD)
#define ZEMBRIK_API __attribute__((visibility("default")))
#else
#define ZEMBRIK_API
#endif

/* No exported function lets an exception out. */
#ifdef __cplusplus
#define ZEMBRIK_NOEXCEPT noexcept
#else
#define ZEMBRIK_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Records that cross the library boundary -----------------------------
 * Plain C structs; the desktop program walks them by their links. Field order
 * and widths are part of the interface. Lists returned by pointer belong to
 * the engine and stay valid until the next reading on the same engine or the
 * release of its handle. */

/* Result of the reading functions. */
typedef enum THRESHOLD_RESULT_TYPE {
    THRESHOLD_READ = 0,      /* read; result text set */
    THRESHOLD_NO_LAYOUT = 5, /* layout missing or its timing marks did not fit */
    THRESHOLD_NOT_READ = 7,  /* nothing read; also every reading call without its handle */
    THRESHOLD_REJECTED = 8   /* image rejected */
} THRESHOLD_RESULT_TYPE;

/* Form-type code: the number of a layout. Any int is a valid code. */
typedef enum FORM_TYPE {
    FORM_TYPE_GENERIC = 70,        /* base generic layout, and every converted template */
    FORM_TYPE_NONE = 71,           /* an engine's code before any reading */
    FORM_TYPE_GENERIC_BASE = 1000, /* the base generic layout once a template is switched in */
    FORM_TYPE_RANGE_END = 0x7fffffff
} FORM_TYPE;

/* Mode of a layout item (the id of a MODE element of a generic template).
 * Modes 4, 9, 10, 14 and 15 name no field of their own; every mode a layout
 * file or a template may carry lies in KEY_MODE_FIRST..KEY_MODE_LAST. */
typedef enum ANSWER_KEY_MODE {
    KEY_MODE_NONE = 0,
    KEY_MODE_QUESTION = 1,
    KEY_MODE_NUMBER = 2,
    KEY_MODE_SET = 3, /* booklet */
    KEY_MODE_4 = 4,
    KEY_MODE_BINARY = 5,
    KEY_MODE_ROW_TIMING = 6,
    KEY_MODE_COLUMN_TIMING = 7,
    KEY_MODE_LETTERS = 8,
    KEY_MODE_9 = 9,
    KEY_MODE_10 = 10,
    KEY_MODE_SESSION = 11,
    KEY_MODE_QUESTION_AUN = 12,
    KEY_MODE_QUESTION_AUT = 13,
    KEY_MODE_14 = 14,
    KEY_MODE_15 = 15,
    KEY_MODE_QUESTION_AUC = 16,
    KEY_MODE_FIRST = KEY_MODE_NONE,
    KEY_MODE_LAST = KEY_MODE_QUESTION_AUC,
    KEY_MODE_RANGE_END = 0x7fffffff
} ANSWER_KEY_MODE;

/* What a bubble or printed mark of a layout is: the `type` of an
 * answer_key_choice. Modes map onto types as zembrikChoiceTypeOfMode
 * gives. */
typedef enum CHOICE_TYPE {
    CHOICE_TYPE_NONE = 0,
    CHOICE_TYPE_PRINTED_2 = 2, /* printed reference marks: 2, 4, 6, 8, 10, 16 */
    CHOICE_TYPE_QUESTION = 3,
    CHOICE_TYPE_PRINTED_4 = 4,
    CHOICE_TYPE_NUMBER = 5, /* student-number digit */
    CHOICE_TYPE_PRINTED_6 = 6,
    CHOICE_TYPE_SET = 7, /* booklet */
    CHOICE_TYPE_PRINTED_8 = 8,
    CHOICE_TYPE_MODE_4 = 9,
    CHOICE_TYPE_PRINTED_10 = 10,
    CHOICE_TYPE_BINARY = 11,
    CHOICE_TYPE_ROW_TIMING = 12,
    CHOICE_TYPE_COLUMN_TIMING = 13,
    CHOICE_TYPE_LETTER = 14, /* one of the 29 letters */
    CHOICE_TYPE_PRINTED_16 = 16,
    CHOICE_TYPE_MODE_10 = 17,
    CHOICE_TYPE_SESSION = 18,
    CHOICE_TYPE_RANGE_END = 0x7fffffff
} CHOICE_TYPE;

/* The choice type a mark of an item of `mode` has; CHOICE_TYPE_NONE for
 * modes without one and for unknown modes. Timing items (modes 6 and 7) of
 * built-in layouts hold timing marks (12 and 13); this is the type of a
 * read mark on them. */
static inline CHOICE_TYPE zembrikChoiceTypeOfMode(int mode)
{
    switch (mode) {
    case KEY_MODE_QUESTION:
    case KEY_MODE_QUESTION_AUN:
    case KEY_MODE_14:
    case KEY_MODE_15:
        return CHOICE_TYPE_QUESTION;
    case KEY_MODE_NUMBER:
        return CHOICE_TYPE_NUMBER;
    case KEY_MODE_SET:
        return CHOICE_TYPE_SET;
    case KEY_MODE_4:
        return CHOICE_TYPE_MODE_4;
    case KEY_MODE_BINARY:
        return CHOICE_TYPE_BINARY;
    case KEY_MODE_ROW_TIMING:
    case KEY_MODE_COLUMN_TIMING:
    case KEY_MODE_9:
        return CHOICE_TYPE_PRINTED_16;
    case KEY_MODE_LETTERS:
    case KEY_MODE_QUESTION_AUT:
        return CHOICE_TYPE_LETTER;
    case KEY_MODE_10:
        return CHOICE_TYPE_MODE_10;
    case KEY_MODE_SESSION:
        return CHOICE_TYPE_SESSION;
    default:
        return CHOICE_TYPE_NONE;
    }
}

/* Whether `mode` is one of the modes above (KEY_MODE_FIRST..KEY_MODE_LAST). */
static inline int zembrikIsKeyMode(int mode) { return mode >= KEY_MODE_FIRST && mode <= KEY_MODE_LAST; }

/* Kind of a label area of a generic layout. */
typedef enum TEMPLATE_LABEL_TYPE {
    LABEL_TYPE_NONE = 0,
    LABEL_TYPE_QRCODE_1 = 1,
    LABEL_TYPE_QRCODE_2 = 2,
    LABEL_TYPE_QRCODE_3 = 3,
    LABEL_TYPE_QRCODE_4 = 4,
    LABEL_TYPE_SCHOOL_NAME = 5,
    LABEL_TYPE_CLASS_NAME = 6,
    LABEL_TYPE_STUDENT_NAME = 7,
    LABEL_TYPE_EXAM_NAME = 8,
    LABEL_TYPE_SECTION_NAME = 9,
    LABEL_TYPE_RANGE_END = 0x7fffffff
} TEMPLATE_LABEL_TYPE;

/* One point of the camera engine's reduced image, in pixels. */
typedef struct MyPoint {
    double x;
    double y;
} MyPoint;

/* The reading settings, in this fixed order. */
typedef struct ADJUSTMENT_INFO {
    int BrightRulerPosBase;
    int BrightRulerPos;
    int SuccReadCount;
    int DupDifference;
    int MinThMultPos;
    int ScannerBrightRulerPos;
    int ScannerBrightRulerPosBase;
    int ScannerDupDifference;
    int ScannerKValue;
    int AllowMaxStudentSent;
    int EmptyStdDevTh;
    int MaxInitialPlotCount;
    int DebugMode;
    int AllowPercentageNets;
    int UseMySchoolInfo;
    int topicTreeShowLevelStudents;
    int topicTreeShowLevelOthers;
    int subsectTreeShowLevelStudents;
    int subsectTreeShowLevelOthers;
    int showSubsects;
    int showStudentOrders;
    int showClassSchoolSuccess;
    int showGraphics;
    int showSubjectAnalysis;
    int orderCalcMethod;
    int scannerFileK;
    int formsEconoXDelta;
    int formsEconoYDelta;
    int OpenEndedKVal;
} ADJUSTMENT_INFO;

/* One bubble or printed mark of a layout; also the matched choice of a track. */
typedef struct answer_key_choice {
    int itemNumber;
    int gridX; /* timing column, 1-based */
    int gridY; /* timing row, 1-based */
    int type;  /* a CHOICE_TYPE */
    int mode;
    int attachedMode;
    int attachedItem;
    double centreX; /* fractions of the frame's width and height */
    double centreY;
    double width;
    double height;
    int valueCode;
    char label[8]; /* UTF-8, NUL-terminated, at most 7 bytes */
    struct answer_key_choice* next;
    struct answer_key_choice* prev;
} answer_key_choice;

/* One question or field of a layout. */
typedef struct answer_key_item {
    int number;
    ANSWER_KEY_MODE mode;
    int choiceCount;
    int attachedMode; /* mode of the item this one belongs to, 0 = none */
    int attachedItem;
    answer_key_choice* firstChoice;
    answer_key_choice* lastChoice;
    struct answer_key_item* prev;
    struct answer_key_item* next;
} answer_key_item;

/* A label area of a generic layout, in pixels of the form image. */
typedef struct template_label_info {
    TEMPLATE_LABEL_TYPE type;
    int fs; /* font size */
    int fc; /* font colour */
    int x;
    int y;
    int w;
    int h;
    struct template_label_info* next;
} template_label_info;

/* A question crop area: x in timing columns, y in timing rows. */
typedef struct crop_info {
    int qid;
    double x1;
    double y1;
    double x2;
    double y2;
    struct crop_info* next;
} crop_info;

/* One layout (answer key) of an answer sheet. */
typedef struct answer_key {
    int keyNumber; /* form-type code */
    int maxQuestions;
    int questionCount;
    int numberCount;
    int markCount;
    int columnCount;
    int rowCount;
    int itemCount;
    int labelCount;
    int cropCount;
    crop_info* firstCrop;
    crop_info* lastCrop;
    template_label_info* firstLabel;
    template_label_info* lastLabel;
    answer_key_item* firstItem;
    answer_key_item* lastItem;
    struct answer_key* next;
    struct answer_key* prev;
} answer_key;

/* One dark pixel. */
typedef struct pix_plot {
    int grey;
    int x;
    int y;
    struct pix_plot* next;
    struct pix_plot* prev;
} pix_plot;

/* One dark blob of a reading, or (id 999999) the frame track whose corner
 * fields hold the sheet's frame and whose distances hold its edge lengths. */
typedef struct pix_track {
    int id;
    int kind; /* 0 blob, 2 synthetic column mark, 16 synthetic row mark, 1 frame */
    int pixelCount;
    double meanX;
    double meanY;
    double distTop;
    double distLeft;
    double distBottom;
    double distRight;
    double meanGrey;
    double width;
    double height;
    double centreX;
    double centreY;
    answer_key_choice* choice;
    double topLeftX;
    double topLeftY;
    double topRightX;
    double topRightY;
    double bottomLeftX;
    double bottomLeftY;
    double bottomRightX;
    double bottomRightY;
    pix_plot* firstPixel;
    pix_plot* lastPixel;
    answer_key_item* item;
    struct pix_track* next;
    struct pix_track* prev;
} pix_track;

/* One line of the timing grid (type 1 horizontal, 2 vertical). */
typedef struct th_region {
    int x1;
    int x2;
    int y1;
    int y2;
    double threshold;
    int type;
    struct th_region* next;
    struct th_region* prev;
} th_region;

/* ---- Engine handles -------------------------------------------------------
 * Two process-wide engines: the scanner engine (image files) and the camera
 * engine (frames in memory). Creating an existing handle and releasing an
 * empty one do nothing. Creating a handle reads, relative to the working
 * directory, db/ScannerAdjustments.xml, db/Adjustments.xml,
 * templates/templeyt.tmt, db/GenericTemplatesData.xml, db/MasksData.xml and
 * db/ChangesData.xml; releasing and re-creating it reads them again. The
 * handles carry no lock: each engine serves one thread at a time. */
ZEMBRIK_API void initialize_scanner_handle(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API void release_scanner_handle(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API void initialize_zembrik_handle(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API void release_zembrik_handle(void) ZEMBRIK_NOEXCEPT;

/* ---- Results of the last scanner reading ----------------------------------
 * Without the scanner handle: -1, -1, -1.0, -1.0 and 0. */
ZEMBRIK_API int getCheckTimeLines(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API int getTimelineBorders_x(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API double getRatioofSqueezing_y(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API double getRatioofSqueezing_x(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API int getCycoFlag(void) ZEMBRIK_NOEXCEPT;

/* Folder, name without extension and extension (with the dot) of the last
 * scanned file. `dst` (holding `dstSize` bytes) first becomes the empty text;
 * with the handle the engine's text is copied in when it fits with its
 * terminator, else `dst` stays empty. Returns `dst`. */
ZEMBRIK_API char* getDirName(char* dst, size_t dstSize) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API char* getFileNameWoExt(char* dst, size_t dstSize) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API char* getExtention(char* dst, size_t dstSize) ZEMBRIK_NOEXCEPT;

/* ---- Records and pictures (null without the handle) ----------------------- */
ZEMBRIK_API pix_track* getHeadTrkScanner(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API pix_track* getHeadTrk(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API pix_track* getFrameTrkScanner(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API pix_track* getFrameTrk(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API th_region* getHeadRegionScanner(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API th_region* getHeadRegion(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API answer_key* getHeadAnswerKeyScanner(void) ZEMBRIK_NOEXCEPT;
/* Reads one camera frame: `height` rows of `width` blue-green-red pixels,
 * rows packed, which the engine reads but never writes; the caller keeps them
 * unchanged until it has taken the results (getImageBits included).
 * `formType` >= 0 fixes the layout; a negative one tries the first
 * `typeCount` codes of `types` (typeCount 0 keeps the previous list). On 0
 * the result text is copied into `out` when it fits `outSize` bytes with its
 * terminating zero; a text that does not fit leaves `out` empty and gives 7.
 * Without the handle `out` becomes empty and the result is 7. Null pixels, a
 * size of 0 or less, or null `types` with a negative `formType` and a
 * positive `typeCount` give 8, as does any failure inside. On any result but
 * 0 `out` is left as it was, except as said above. */
ZEMBRIK_API THRESHOLD_RESULT_TYPE evaluate_zembrik_image(const unsigned char* pixels, int width, int height,
                                                         int formType, int typeCount, const FORM_TYPE* types, char* out,
                                                         int outSize) ZEMBRIK_NOEXCEPT;
/* Reads one scanned image file (relative paths from the working directory);
 * a file read is rewritten upright and straightened as the reading needs,
 * always whole; one not read is left as it was found, byte for byte, where
 * it was found (a file under the size limit is not read, and not moved). On 0
 * the reading's text goes into `output` and the barcode text into
 * `barcodeText`, each only when it fits its buffer with its terminating
 * zero (else that buffer is left empty); on any other result both buffers
 * are left as they were. Without the handle both become empty and
 * the result is 7; a null path or any failure inside gives 8. */
ZEMBRIK_API THRESHOLD_RESULT_TYPE evaluate_scanner_image(const char* path, char* output, size_t outputSize,
                                                         char* barcodeText, size_t barcodeTextSize) ZEMBRIK_NOEXCEPT;
/* Reads one scanned image file and files it beside itself by the outcome:
 * the result line appended to `resultLogPath` (a sheet whose code can name
 * files) or to `correctionLogPath` (one whose code cannot, which is put back
 * at its path), check copies, the overlay picture under web/, question crops
 * under crops/ and the scan under success/; a scan not read keeps the bytes
 * it was found with, where it stays or is set aside. `preview` appends no
 * line and puts every sheet back; `verifyCorners` refuses sheets whose
 * corners are not verified. `*sheetCounter` grows by one per sheet filed and numbers
 * duplicate names. On 0 the reading's text, the barcode text and the
 * overlay's path go into `output`, `barcodeText` and `webImagePath`, each
 * only when it fits its buffer with its terminating zero (else it is left
 * empty); on any other result all three become empty. Without the handle
 * the result is 7 and nothing is touched. A path that is no regular file,
 * a null path or any failure inside gives 8. */
ZEMBRIK_API THRESHOLD_RESULT_TYPE perform_scanner_job_whole_single_file(
    const char* path, char* output, size_t outputSize, char* barcodeText, size_t barcodeTextSize,
    const char* resultLogPath, const char* correctionLogPath, int* sheetCounter, char* webImagePath,
    size_t webImagePathSize, bool preview, bool verifyCorners) ZEMBRIK_NOEXCEPT;
/* Texts of the last scanner reading: the barcode text, the name field, the
 * answers with blanks for unmarked questions, and the exam code when it is
 * all digits. `dst` first becomes empty; the text is copied in when it fits
 * `dstSize` bytes with its terminator. Empty without the handle, and after a
 * reading or job that did not give 0: no text of an earlier sheet is left. */
ZEMBRIK_API char* getBarcodeText(char* dst, size_t dstSize) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API char* getParsedNameLast(char* dst, size_t dstSize) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API char* getParsedAnswersString(char* dst, size_t dstSize) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API char* getParsedExamCode(char* dst, size_t dstSize) ZEMBRIK_NOEXCEPT;
/* Ids of the last barcode text and of the code string read from the marks;
 * -1 when absent, of the wrong length, without the handle, or after a
 * reading or job that did not give 0. */
ZEMBRIK_API int getBarcodeSchoolId(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API int getBarcodeInstanceId(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API int getBarcodeStudentNumber(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API int getBarcodeSession(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API int getBarcodeMaskId(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API int getBarcodeTemplateId(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API int getParsedSchoolId(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API int getParsedInstanceId(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API int getParsedStudentNumber(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API int getParsedSession(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API int getParsedMaskId(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API int getParsedTemplateId(void) ZEMBRIK_NOEXCEPT;
/* The booklet letter of the last reading; a blank without the handle, a
 * zero after a reading or job that did not give 0. */
ZEMBRIK_API char getParsedSet(void) ZEMBRIK_NOEXCEPT;
/* Four points of the inner frame of the last camera reading; zero before it. */
ZEMBRIK_API MyPoint* getZembrikInsiderFrame(void) ZEMBRIK_NOEXCEPT;
/* The camera engine's current image in red-green-blue order, rows × columns × 3
 * bytes, in a buffer the engine owns (2,396,160 bytes) and overwrites on each
 * call. Null without the handle, before the first reading, and for an image
 * larger than the buffer. */
ZEMBRIK_API unsigned char* getImageBits(void) ZEMBRIK_NOEXCEPT;

/* ---- Layouts of the scanner engine ------------------------------------------ */
ZEMBRIK_API answer_key* returnAnswerKeyViaKeyNo(int keyNo) ZEMBRIK_NOEXCEPT;
/* Switches in generic template (templateId, instanceId), or failing that
 * (templateId, 0): it then answers to layout 70 and the base generic layout
 * to 1000. Nothing changes when neither is stored. */
ZEMBRIK_API void switchTheGenericKey(int templateId, int instanceId) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API template_label_info* returnTemplateLabelInfoViaType(answer_key* key,
                                                                TEMPLATE_LABEL_TYPE type) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API answer_key_item* returnAnswerKeyItemViaQuestionNumber(answer_key* key, ANSWER_KEY_MODE mode,
                                                                  int number) ZEMBRIK_NOEXCEPT;
/* Sets *rx, *ry to the frame fractions of the centre of the choice at grid
 * cell (x, y) of layout 1000; leaves them untouched when there is none.
 * Either pointer may be null. */
ZEMBRIK_API void convertFormCoordinatesToRelative(int x, int y, double* rx, double* ry) ZEMBRIK_NOEXCEPT;

/* ---- Settings ------------------------------------------------------------------
 * The get functions answer an all-zero record without their handle; the set
 * functions do nothing without it. New values take effect at the engine's
 * next reading. */
ZEMBRIK_API ADJUSTMENT_INFO getAdjustmentInfo(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API void setAdjustmentInfo(ADJUSTMENT_INFO info) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API ADJUSTMENT_INFO getAdjustmentInfoZembrik(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API void setAdjustmentInfoZembrik(ADJUSTMENT_INFO info) ZEMBRIK_NOEXCEPT;

/* ---- Messages ---------------------------------------------------------------
 * Every message of the library (a settings file or store that does not load,
 * a record dropped, a file not written) is one line of UTF-8 text without its
 * line end, handed to `sink` with `context`; a null sink sends them to the
 * standard error stream again, as before the first call. The sink is called
 * from whichever thread runs an engine, one line at a time, and must not call
 * back into the library. Nothing of the library writes to standard output. */
typedef void (*ZEMBRIK_LOG_SINK)(const char* line, void* context);
ZEMBRIK_API void setEngineLogSink(ZEMBRIK_LOG_SINK sink, void* context) ZEMBRIK_NOEXCEPT;

/* ---- String cipher of the web exchange ------------------------------------
 * One process-wide cipher, safe to use from several threads. Each
 * initialize_cipher_handle is matched by one release_cipher_handle; the
 * cipher lives while any caller holds it. */
ZEMBRIK_API void initialize_cipher_handle(void) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API void release_cipher_handle(void) ZEMBRIK_NOEXCEPT;

/* Write the cipher text of `in` (or the plain text of the cipher text `in`)
 * with its terminator into `out`, which holds `outSize` bytes. Without a
 * cipher `out` becomes the empty text. On failure (malformed cipher text, a
 * result that does not fit) `out` is left as it was and a line is appended
 * to ./encryptString.txt or ./decryptString.txt. Returns `out`. */
ZEMBRIK_API char* encryptString(const char* in, char* out, size_t outSize) ZEMBRIK_NOEXCEPT;
ZEMBRIK_API char* decryptString(const char* in, char* out, size_t outSize) ZEMBRIK_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
