#pragma once
// The three downloads of the maker's answer-sheet models (generic templates,
// masks, changes) with their pictures from the media host. They run on the
// template worker: each builds store data of its own and writes its store
// files atomically, and only a step that returned Done is applied, on the UI
// thread, in place of the lists and form vectors.

#include "model/template_stores.h"
#include "web/service_download.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zembrik {

// A picture larger than this (bytes or pixels per side) is not a form.
inline constexpr std::size_t kMaxPictureBytes = 64u << 20;
inline constexpr int kMaxPictureSide = 20000;

struct TemplateDownloadSettings {
    DownloadContext context; // endpoint, session, proxy, log folder, debug mode
    std::filesystem::path workFolder;
    std::filesystem::path dbFolder;
    std::string mediaScheme = "http";
    std::string mediaHost = ServiceEndpoint{}.MediaHost;
    // The change items when the worker started; the changes step updates
    // its own copy.
    std::vector<ChangeLabel> labels;
};

// Sends one request and returns the reply; may block.
using TemplateFetch = std::function<HttpReply(const HttpRequest&)>;

struct TemplateStepResult {
    DownloadResult result = DownloadResult::Failed;
    // Whether the store files of the step were rewritten (only when Done).
    bool written = false;
    std::u16string statusText; // for the status bar; empty when none
    std::string error;         // for the log
};

struct GenericTemplatesStep : TemplateStepResult {
    GenericFormVectors forms;
};
struct MasksStep : TemplateStepResult {
    MasksStoreData data;
};
struct ChangesStep : TemplateStepResult {
    ChangesStoreData data;
};

struct TemplateDownloads {
    GenericTemplatesStep generic;
    MasksStep masks;
    ChangesStep changes;
    bool anyWritten() const { return generic.written || masks.written || changes.written; }
};

// A name from the service used as a file name: plain, no separator, no
// "..", no leading dot, no control character.
bool IsPlainPictureName(std::string_view name);
// The picture's address on the media host (the name percent-encoded);
// empty when the name is not plain or the host makes no address.
std::string PictureUrl(const TemplateDownloadSettings& settings, std::string_view name);
// Whether the bytes decode as an image within the limits.
bool IsUsablePicture(const std::string& bytes);

// The three requests (throws WebError when no address can be made).
DownloadCommand GenericTemplatesCommand();
DownloadCommand MasksCommand();
DownloadCommand ChangesCommand();

// The steps. `fetch` carries the service request, `pictures` the picture
// requests (a client of its own).
GenericTemplatesStep DownloadGenericTemplates(const TemplateDownloadSettings& settings, const TemplateFetch& fetch,
                                              const TemplateFetch& pictures);
MasksStep DownloadMasks(const TemplateDownloadSettings& settings, const TemplateFetch& fetch,
                        const TemplateFetch& pictures);
ChangesStep DownloadChanges(const TemplateDownloadSettings& settings, const TemplateFetch& fetch);

// The three in order, each whatever the one before returned.
TemplateDownloads RunTemplateDownloads(const TemplateDownloadSettings& settings, const TemplateFetch& fetch,
                                       const TemplateFetch& pictures);

// UI thread: puts each Done step's data in place. True when a store file
// was rewritten (the scanner handle must then read the stores again).
bool ApplyTemplateDownloads(TemplateDownloads& downloads, ListRegistry& lists, TemplateFormVectors& forms);

inline constexpr UiTextRef kTemplatesReloadedText{"NoForm", "Message", 104};
inline constexpr UiTextRef kTemplatesNotReloadedText{"NoForm", "Message", 105};

} // namespace zembrik
