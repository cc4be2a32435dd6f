// Writes a page of a pre-filled generic-template run, a page of the
// answer-key sheets and one test-data picture in the shipped languages, the
// PDF pages rendered by pdftoppm: sheet_pages_screenshots DATA_FOLDER OUT_FOLDER.

#include "sheets/generic_template_sheet.h"
#include "sheets/key_sheets.h"
#include "sheets/test_data_run.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"

#include "datagen/sheet_rosters.h"
#include "model/language_file.h"
#include "model/list_registry.h"

#include <zembrik/zembrik_web_engine.h>

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace zembrik;
namespace fs = std::filesystem;

namespace {

// Renders page 1 at 100 dpi and reports whether pdftoppm ended with status 0. With -singlefile the
// tool adds ".png" itself and no page number, so it is handed the target path without its
// extension.
bool RenderFirstPage(const fs::path& pdf, const fs::path& png)
{
    const fs::path stem = png.parent_path() / png.stem();
    const std::string command =
        "pdftoppm -r 100 -f 1 -l 1 -singlefile -png '" + pdf.string() + "' '" + stem.string() + "'";
    return std::system(command.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sheet_pages_screenshots DATA_FOLDER OUT_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    // Both folders are made absolute before the working folder changes below; relative arguments
    // would afterwards point inside the work folder.
    const fs::path data = fs::absolute(argv[1]), out = fs::absolute(argv[2]);
    fs::create_directories(out);
    const fs::path work = fs::temp_directory_path() / "zembrik_sheet_pages_screenshots";
    // Leftovers of an earlier run must go first, because copy_file without options throws when its
    // target exists.
    fs::remove_all(work);
    fs::create_directories(work / "templates");
    fs::create_directories(work / "db");
    fs::copy_file(data / "templates/templeyt.tmt", work / "templates/templeyt.tmt");
    fs::copy_file(data / "db/GenericTemplatesData.xml", work / "db/GenericTemplatesData.xml");
    // The engine is started with the work folder as current folder, after the templates and db
    // files have been laid out under it.
    fs::current_path(work);
    initialize_scanner_handle();
    switchTheGenericKey(50, 0);

    ListRegistry lists;
    const datagen::SheetRoster roster = datagen::SheetSchool(lists, 61, 321, 2);
    Exam* exam = datagen::SheetExam(lists, 62, 4567, 3, 3);
    datagen::SheetAnswerKey(exam, 63);
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;
    int failures = 0;
    for (const char* lang : {"tr", "en"}) {
        // A language file that fails to load ends the program at once with 1. Later failures are
        // counted instead, so that the remaining pictures are still written.
        if (!LoadLanguageFile(data / "db" / (std::string("Language_") + lang + ".xml"))) return 1;
        const fs::path log = work / lang;
        fs::create_directories(log);

        SheetChoice choice;
        choice.SheetFormType = kGenericFormType;
        choice.SheetLayoutNo = 50;
        choice.OurFormMarkFrame = kOurFormMarkFrame;
        PdfFormOptions options;
        options.session = 1;
        const fs::path picture = data / "ourforms/zembrik_form_70_300dpi.png";
        SheetRunInputs in = GenericTemplateRunInputs(choice, picture, options);
        // GenericTemplateRunInputs starts the inputs from the choice, picture and options; the
        // school, exam, students, log folder and helpers are added here before the run.
        in.context.CurrentSchool = roster.school;
        in.context.CurrentExam = exam;
        in.logFolder = log;
        in.lists = &lists;
        in.studentIds = roster.studentIds;
        in.opener = &opener;
        in.dialogs = &dialogs;
        const SheetRunResult run = RunSheetBatches(in);
        if (run.files.empty())
            std::fprintf(stderr, "%s\n", QString::fromStdU16String(run.message).toUtf8().constData());
        // The empty check comes first, so files[0] is not touched when the run wrote nothing. A
        // failed run and a failed rendering both count as one failure.
        if (run.files.empty() || !RenderFirstPage(run.files[0], out / (std::string("generic_page_") + lang + ".png")))
            ++failures;

        KeySheetInputs key;
        // Code, frame and layout must come from the same model, so all three are derived from
        // entry 13.
        const SheetModel* model = FindSheetModel(13);
        key.code = model->code;
        key.frame = model->frame;
        key.layout = returnAnswerKeyViaKeyNo(model->code);
        key.examIds = {exam->EID};
        key.lists = &lists;
        key.formsFolder = data / "forms";
        key.logFolder = log;
        key.opener = &opener;
        key.dialogs = &dialogs;
        const KeySheetResult keys = WriteKeySheetPdf(key);
        if (keys.file.empty())
            std::fprintf(stderr, "%s\n", QString::fromStdU16String(keys.message).toUtf8().constData());
        if (keys.file.empty() || !RenderFirstPage(keys.file, out / (std::string("key_page_") + lang + ".png")))
            ++failures;

        TestDataInputs test;
        // The test picture reuses the context of the generic run, so it has the same school, exam
        // and session, here for the first student alone.
        test.context = in.context;
        test.picture = picture;
        test.logFolder = log;
        test.lists = &lists;
        test.studentIds = {roster.studentIds.front()};
        test.seed = 7;
        test.minFileBytes = std::size_t{85} * 1024;
        const TestDataResult pictures = GenerateTestData(test);
        if (pictures.pictures.empty() ||
            !QImage(QString::fromStdString(pictures.pictures[0].string()))
                 .save(QString::fromStdString((out / (std::string("test_data_") + lang + ".png")).string())))
            ++failures;
    }
    // The engine and the lists are released once, after both languages, since each pass uses them.
    // The exit status is 0 when no picture failed, 1 after failures and 2 for wrong arguments.
    release_scanner_handle();
    FreeDatabase(lists);
    std::printf("%s\n", out.string().c_str());
    return failures == 0 ? 0 : 1;
}
