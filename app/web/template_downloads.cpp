/*
 * Fetches generic templates, masks and changes from the service, stores them as files and puts
 * them into memory. Each download runs its command through RunStep, which walks the reply with the
 * step's own lambda and settles the result as done, refused or failed. Pictures are fetched and
 * files written only after a done result, and `written` records that a data file changed.
 * RunTemplateDownloads runs the three steps in turn without touching the lists;
 * ApplyTemplateDownloads then moves in the data of steps that are both done and written.
 */
#include "web/template_downloads.h"

#include "model/atomic_file.h"
#include "model/list_registry.h"
#include "model/utf.h"
#include "platform/http_client.h"
#include "platform/whole_picture.h"
#include "web/http_status_text.h"
#include "web/reply_values.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <memory>

namespace zembrik {

using tinyxml2::XMLElement;

namespace {

bool Is(const XMLElement* e, std::string_view name) { return name == e->Name(); }

int Number(const XMLElement* e) { return ReplyNumber(ReplyValue(*e), e->Name()); }

std::vector<int> Values(std::string_view list)
{
    if (list.empty()) return {};
    // One more than the commas is the largest count the list can hold, so "3,4,5" gets room for
    // three. ReplyInts returns how many values it filled, and the rest is cut off.
    std::vector<int> values(static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1);
    values.resize(static_cast<std::size_t>(ReplyInts(values, list)));
    return values;
}

// Keeps the low eight bits and reads them as signed: 200 becomes -56, and 257 becomes 1.
std::int8_t LowByte(int v) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF)); }

// What one reply's walk leaves: the success mark and whether a Result of 0
// refused it.
struct Mark {
    int value = 0;
    bool refused = false;
};

// Handles a Result child; true when it refuses the reply.
bool ReadResult(const XMLElement* e, Mark& mark)
{
    // A Result of 0 refuses the reply even when an entry read before it had already set the mark,
    // since RunStep tests `refused` as well as the value.
    const int v = Number(e);
    if (v == 0) {
        mark.refused = true;
        return true;
    }
    mark.value = v;
    return false;
}

// Fetches a picture into `folder`; true when a usable picture was written.
// A failed or refused fetch is no error; a write that fails is (throws).
bool FetchPicture(const TemplateDownloadSettings& settings, const TemplateFetch& pictures,
                  const std::filesystem::path& folder, std::string_view name)
{
    const std::string url = PictureUrl(settings, name);
    if (url.empty() || !pictures) return false;
    HttpReply reply;
    try {
        reply = pictures(HttpRequest{url, false, {}, {}});
    } catch (const std::exception&) {
        return false;
    }
    // A status of 0 passes as well as 200, provided the reply is ok. The bytes are checked before
    // the write, so an unusable picture does not replace one already in the folder.
    if (!reply.ok || (reply.httpStatus != 0 && reply.httpStatus != 200) || !IsUsablePicture(reply.body)) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const FileWriteResult written = WriteWholeFile(folder / std::filesystem::u8path(name), reply.body);
    if (!written) throw WebError("a picture could not be saved: " + written.error);
    return true;
}

// Runs the request and the common walk; `walkRoot` fills the step's data.
template <class Step>
void RunStep(Step& step, const DownloadCommand& base, const TemplateDownloadSettings& settings,
             const TemplateFetch& fetch, const std::function<void(const XMLElement& root, Mark& mark)>& walkRoot)
{
    Mark mark;
    DownloadCommand command = base;
    command.walkRoot = [&](const XMLElement& root, DownloadWalk&) { walkRoot(root, mark); };
    DownloadWalk walk;
    // Preparing the request, fetching and walking share one handler, so an exception from any of
    // them ends as a Failed step and does not reach the caller.
    try {
        const HttpRequest request = DownloadRequest(command, settings.context);
        walk = WalkDownloadReply(fetch(request), command, settings.context);
    } catch (const std::exception& e) {
        walk.failed = true;
        walk.error = e.what();
    }
    if (walk.failed) {
        step.result = DownloadResult::Failed;
        step.error = walk.error;
        step.statusText = WebFailureText(settings.context.endpoint.ServiceHost.view(), false);
    } else if (walk.refused || mark.refused || mark.value == 0) {
        // A mark still at 0 means refusal too: a reply with neither a Result nor a usable entry is
        // not taken as success.
        step.result = DownloadResult::Refused;
    } else {
        step.result = DownloadResult::Done;
    }
}

void FailWrite(TemplateStepResult& step, const TemplateDownloadSettings& settings, const std::string& why)
{
    step.result = DownloadResult::Failed;
    // Clears `written` as well, so a caller whose file did change has to set it again afterwards.
    step.written = false;
    step.error = why;
    step.statusText = WebFailureText(settings.context.endpoint.ServiceHost.view(), false);
}

DownloadCommand TemplateCommand(const char* cmd, const char* copy, const char* root)
{
    DownloadCommand c;
    c.cmd = cmd;
    c.debugCopyName = copy;
    c.root = root;
    return c;
}

} // namespace

bool IsPlainPictureName(std::string_view name)
{
    // The name comes from the reply and becomes a file name as well as a URL segment, so what
    // could lead out of the picture folder is refused: separators, a drive colon, a leading dot,
    // and two dots in a row, even inside a name such as "a..b.png".
    if (name.empty() || name.front() == '.' || name.size() > 255) return false;
    if (name.find("..") != std::string_view::npos) return false;
    // The cast matters where char is signed: bytes of a UTF-8 name from 0x80 up would be negative,
    // count as below 0x20 and get the name refused.
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

std::string PictureUrl(const TemplateDownloadSettings& settings, std::string_view name)
{
    // An empty result tells FetchPicture to skip the request. Otherwise "a.png" is asked for as
    // media/optik/a.png on the media host.
    if (!IsPlainPictureName(name) || settings.mediaHost.empty()) return {};
    return BuildHttpUrl(settings.mediaScheme, settings.mediaHost, {"media", "optik", std::string(name)}, {});
}

bool IsUsablePicture(const std::string& bytes)
{
    if (bytes.empty() || bytes.size() > kMaxPictureBytes) return false;
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is read ahead of the full decode, so an oversized picture is turned down before
    // memory is spent on its pixels. A picture whose reader reports no size is refused as well.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) return false;
    // A cut or damaged picture would print sheets without their answer area.
    return DecodeWholePicture(bytes).has_value();
}

DownloadCommand GenericTemplatesCommand()
{
    return TemplateCommand("generic_templates", "GenericTemplates_%s.xml", "ZembrikGenericTemplates");
}
DownloadCommand MasksCommand() { return TemplateCommand("masks", "Masks_%s.xml", "ZembrikMasks"); }
DownloadCommand ChangesCommand() { return TemplateCommand("changes", "Changes_%s.xml", "ZembrikChanges"); }

GenericTemplatesStep DownloadGenericTemplates(const TemplateDownloadSettings& settings, const TemplateFetch& fetch,
                                              const TemplateFetch& pictures)
{
    GenericTemplatesStep step;
    std::vector<GenericTemplateEntry> templates;
    std::vector<std::string> pictureNames;
    const auto folder = settings.workFolder / "ourforms";
    // templates and pictureNames grow together, one entry each per accepted template, because the
    // picture loop below pairs them by index. A refusal in the middle leaves them partly filled,
    // and the step then returns before using them.
    RunStep(step, GenericTemplatesCommand(), settings, fetch, [&](const XMLElement& root, Mark& mark) {
        for (const XMLElement* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (Is(e, "Result")) {
                if (ReadResult(e, mark)) return;
                continue;
            }
            if (!Is(e, "GenericTemplates")) continue;
            for (const XMLElement* g = e->FirstChildElement("GenericTemplate"); g;
                 g = g->NextSiblingElement("GenericTemplate")) {
                GenericTemplateEntry t;
                std::string picture;
                for (const XMLElement* f = g->FirstChildElement(); f; f = f->NextSiblingElement()) {
                    if (Is(f, "TID"))
                        t.TID = Number(f);
                    else if (Is(f, "INSTANCE_ID"))
                        t.INSTANCE_ID = Number(f);
                    else if (Is(f, "TEMPLATE_ID"))
                        t.TEMPLATE_ID = Number(f);
                    else if (Is(f, "TEMPLATE_MAX_QUESTIONS"))
                        t.TEMPLATE_MAX_QUESTIONS = Number(f);
                    else if (Is(f, "TEMPLATE_NAME"))
                        t.TEMPLATE_NAME = Utf8ToUtf16(ReplyValue(*f));
                    else if (Is(f, "TEMPLATE_FILE_HIGH_RES"))
                        picture = ReplyValue(*f);
                    else if (Is(f, "TEMPLATE_XML"))
                        t.TEMPLATE_XML = ReplyValue(*f);
                }
                // The engine drops such a template; so do we, before any
                // picture is fetched for it.
                if (t.TID < 1 || !IsWellFormedFragment(t.TEMPLATE_XML)) continue;
                t.TEMPLATE_FILE_NAME = Utf8ToUtf16(picture);
                templates.push_back(std::move(t));
                pictureNames.push_back(std::move(picture));
                mark.value = 1;
            }
        }
    });
    // A nonzero Result with no usable template is Done with `written` false: the existing files
    // stay and ApplyTemplateDownloads leaves the forms alone.
    if (step.result != DownloadResult::Done || templates.empty()) return step;
    // Pictures only for an accepted reply: a refused one changes no file.
    try {
        // FORM_VALID has to be settled before the templates are turned into file text and forms. A
        // missing picture just leaves it false; a failed save throws and ends the step before
        // either data file is touched.
        for (std::size_t i = 0; i < templates.size(); ++i)
            templates[i].FORM_VALID = FetchPicture(settings, pictures, folder, pictureNames[i]);
    } catch (const std::exception& e) {
        FailWrite(step, settings, e.what());
        return step;
    }
    const FileWriteResult data =
        WriteWholeFile(settings.dbFolder / "GenericTemplatesData.xml", GenericTemplatesDataText(templates));
    if (!data) {
        FailWrite(step, settings, data.error);
        return step;
    }
    // Set between the two writes because the first file has already changed if the second one
    // fails.
    step.written = true;
    const FileWriteResult form =
        WriteWholeFile(settings.dbFolder / "GenericTemplatesFormData.xml", GenericTemplatesFormDataText(templates));
    if (!form) {
        // The engine already reads the new templates: apply nothing, yet
        // the scanner handle must be made again.
        FailWrite(step, settings, form.error);
        step.written = true;
        return step;
    }
    step.forms = GenericFormsOf(templates);
    return step;
}

MasksStep DownloadMasks(const TemplateDownloadSettings& settings, const TemplateFetch& fetch,
                        const TemplateFetch& pictures)
{
    MasksStep step;
    const auto folder = settings.workFolder / "havremontforms";
    std::vector<std::pair<std::string, std::string>> pictureNames;
    RunStep(step, MasksCommand(), settings, fetch, [&](const XMLElement& root, Mark& mark) {
        for (const XMLElement* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (Is(e, "Result")) {
                if (ReadResult(e, mark)) return;
                continue;
            }
            if (!Is(e, "Masks")) continue;
            for (const XMLElement* m = e->FirstChildElement("Mask"); m; m = m->NextSiblingElement("Mask")) {
                int templateId = 0, maskId = 0;
                std::string_view data;
                std::u16string name;
                std::string hiRes, loRes;
                for (const XMLElement* f = m->FirstChildElement(); f; f = f->NextSiblingElement()) {
                    if (Is(f, "TEMPLATE_ID"))
                        templateId = Number(f);
                    else if (Is(f, "MASK_ID"))
                        maskId = Number(f);
                    else if (Is(f, "MASK_DATA"))
                        data = ReplyValue(*f);
                    else if (Is(f, "MASK_NAME"))
                        name = Utf8ToUtf16(ReplyValue(*f));
                    else if (Is(f, "MASK_FILE_HIGH_RES"))
                        hiRes = ReplyValue(*f);
                    else if (Is(f, "MASK_FILE_LOW_RES"))
                        loRes = ReplyValue(*f);
                }
                // One entry per form keeps the five vectors parallel; its
                // pictures are fetched once the reply is accepted.
                step.data.forms.push(maskId, std::move(name), Utf8ToUtf16(hiRes), Utf8ToUtf16(loRes), false);
                pictureNames.emplace_back(std::move(hiRes), std::move(loRes));
                // A mask without a template id keeps its form entry but adds no rows and does not
                // count as success.
                if (templateId <= 0) continue;
                mark.value = 1;
                const std::vector<int> values = Values(data);
                // Values are taken in pairs, and a pair whose second value is above 5 is skipped:
                // "10,2,11,7,12" yields one row with 10 and 2, drops 11 and 7, and ignores the 12
                // left over.
                for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
                    if (values[i + 1] > 5) continue;
                    step.data.masks.push_back(FormMask{templateId, maskId, values[i], values[i + 1]});
                }
            }
        }
    });
    if (step.result != DownloadResult::Done) {
        // Entries gathered before a refusal or failure are discarded, so the caller does not see
        // half a reply.
        step.data = {};
        return step;
    }
    try {
        for (std::size_t i = 0; i < pictureNames.size(); ++i) {
            // Index i fits both lists because the walk adds one entry to each per mask. The high
            // resolution picture alone decides validity; the low resolution one may be missing,
            // but a failed save of either ends the step.
            step.data.forms.MaskFormValid[i] = FetchPicture(settings, pictures, folder, pictureNames[i].first);
            (void)FetchPicture(settings, pictures, folder, pictureNames[i].second);
        }
    } catch (const std::exception& e) {
        step.data = {};
        FailWrite(step, settings, e.what());
        return step;
    }
    const StoreResult saved = SaveMasksData(settings.dbFolder / "MasksData.xml", step.data);
    if (saved.nothingWritten) {
        // Memory keeps what the old file holds.
        step.data = {};
        return step;
    }
    if (!saved) {
        step.data = {};
        FailWrite(step, settings, saved.error);
        return step;
    }
    step.written = true;
    return step;
}

ChangesStep DownloadChanges(const TemplateDownloadSettings& settings, const TemplateFetch& fetch)
{
    ChangesStep step;
    // Starts from the labels already known, because a reply updates or adds to them, whereas the
    // changes hold just what this reply brings.
    step.data.labels = settings.labels;
    RunStep(step, ChangesCommand(), settings, fetch, [&](const XMLElement& root, Mark& mark) {
        for (const XMLElement* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (Is(e, "Result")) {
                if (ReadResult(e, mark)) return;
                continue;
            }
            if (!Is(e, "Changes")) continue;
            for (const XMLElement* c = e->FirstChildElement("Change"); c; c = c->NextSiblingElement("Change")) {
                int templateId = 0, changeId = 0;
                std::string_view changeData, labelData;
                for (const XMLElement* f = c->FirstChildElement(); f; f = f->NextSiblingElement()) {
                    if (Is(f, "TEMPLATE_ID"))
                        templateId = Number(f);
                    else if (Is(f, "CHANGE_ID"))
                        changeId = Number(f);
                    else if (Is(f, "CHANGE_DATA"))
                        changeData = ReplyValue(*f);
                    else if (Is(f, "LABEL_DATA"))
                        labelData = ReplyValue(*f);
                }
                if (templateId <= 0) continue;
                mark.value = 1;
                const std::vector<int> v = Values(changeData);
                // Six numbers make one change and a shorter rest is ignored: "1,2,30,40,1,65,9"
                // gives one change from (1,2) to (30,40) with TYPE 1 and CTO 'A', and the 9 is
                // dropped.
                for (std::size_t i = 0; i + 5 < v.size(); i += 6) {
                    FormChange change{};
                    change.TID = templateId;
                    change.CID = changeId;
                    change.XSTART = v[i];
                    change.YSTART = v[i + 1];
                    change.XEND = v[i + 2];
                    change.YEND = v[i + 3];
                    change.TYPE = LowByte(v[i + 4]);
                    change.CTO = static_cast<char>(LowByte(v[i + 5]));
                    step.data.changes.push_back(change);
                }
                const std::vector<int> l = Values(labelData);
                for (std::size_t i = 0; i + 3 < l.size(); i += 4) {
                    // Narrowed before the search so that the comparison uses the stored form: 257
                    // and 1 both find label 1.
                    const std::int8_t lblid = LowByte(l[i]), type = LowByte(l[i + 1]);
                    // Template, change, label id and type together identify a label. A match has
                    // its font values overwritten, so when a reply repeats a label the last one
                    // wins.
                    auto found =
                        std::find_if(step.data.labels.begin(), step.data.labels.end(), [&](const ChangeLabel& x) {
                            return x.TID == templateId && x.CID == changeId && x.LBLID == lblid && x.TYPE == type;
                        });
                    if (found == step.data.labels.end()) {
                        ChangeLabel fresh{};
                        fresh.TID = templateId;
                        fresh.CID = changeId;
                        fresh.LBLID = lblid;
                        fresh.TYPE = type;
                        step.data.labels.push_back(fresh);
                        // push_back invalidates the old end iterator and may move the storage, so
                        // found is taken anew.
                        found = step.data.labels.end() - 1;
                    }
                    found->FONTSZ = l[i + 2];
                    found->FONTCL = l[i + 3];
                }
            }
        }
    });
    if (step.result != DownloadResult::Done) {
        step.data = {};
        return step;
    }
    const StoreResult saved = SaveChangesData(settings.dbFolder / "ChangesData.xml", step.data);
    if (saved.nothingWritten) {
        step.data = {};
        return step;
    }
    if (!saved) {
        step.data = {};
        FailWrite(step, settings, saved.error);
        return step;
    }
    step.written = true;
    return step;
}

TemplateDownloads RunTemplateDownloads(const TemplateDownloadSettings& settings, const TemplateFetch& fetch,
                                       const TemplateFetch& pictures)
{
    TemplateDownloads d;
    // The steps do not depend on each other's outcome: a refused or failed one is recorded in its
    // own result and the next still runs.
    d.generic = DownloadGenericTemplates(settings, fetch, pictures);
    d.masks = DownloadMasks(settings, fetch, pictures);
    d.changes = DownloadChanges(settings, fetch);
    return d;
}

bool ApplyTemplateDownloads(TemplateDownloads& downloads, ListRegistry& lists, TemplateFormVectors& forms)
{
    // Both conditions are needed: a generic step whose second file failed has `written` true but
    // is Failed, and its forms were not filled. The data is moved out of downloads, so apply each
    // set just once.
    if (downloads.generic.result == DownloadResult::Done && downloads.generic.written)
        forms.generic = std::move(downloads.generic.forms);
    if (downloads.masks.result == DownloadResult::Done && downloads.masks.written)
        ApplyMasksData(lists, forms.masks, std::move(downloads.masks.data));
    if (downloads.changes.result == DownloadResult::Done && downloads.changes.written)
        ApplyChangesData(lists, std::move(downloads.changes.data));
    return downloads.anyWritten();
}

} // namespace zembrik
