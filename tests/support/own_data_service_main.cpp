// zembrik-own-data-service WORK_DIR [--port N] [--write-connections] [--move-pupil SID:CID]
//
// A developer's stand-in for the web service: reads WORK_DIR/db/ZembrikData.xml
// as the program's login does and serves it back on 127.0.0.1 as the service
// would, so that the program's reloads can be walked against its own data.
// --move-pupil gives that pupil back in another class, as when the school
// moved him on the service (the window has no editor for the catalogue
// roster). The replies are taken once, at the start. With --write-connections
// the working folder's db/InternetConnections.xml is pointed at it (its Site,
// and Scheme http); otherwise the <Site> line to put there is printed. Runs
// until interrupted, printing each request.

#include "support/loopback_service.h"

#include "datagen/own_service_replies.h"
#include "datagen/service_replies.h"
#include "model/database_load.h"
#include "model/list_registry.h"
#include "model/store_secrets.h"

#include <tinyxml2.h>

#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace {

using namespace zembrik;

void PrintUsage()
{
    std::fprintf(stderr,
                 "usage: zembrik-own-data-service WORK_DIR [--port N] [--write-connections] [--move-pupil SID:CID]\n");
}

bool ParseNumber(std::string_view text, int& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

// Only the service's address changes; the proxy and limits stay as set.
bool PointConnectionsAt(const std::filesystem::path& file, const std::string& host)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = nullptr;
    if (doc.LoadFile(file.c_str()) == tinyxml2::XML_SUCCESS) root = doc.RootElement();
    if (root == nullptr || std::string_view(root->Name()) != "InternetConnections") {
        doc.Clear();
        doc.InsertEndChild(doc.NewDeclaration());
        root = doc.NewElement("InternetConnections");
        doc.InsertEndChild(root);
    }
    for (const char* name : {"Site", "URL", "Scheme"})
        if (root->FirstChildElement(name) == nullptr) root->InsertNewChildElement(name);
    root->FirstChildElement("Site")->SetText(host.c_str());
    if (root->FirstChildElement("URL")->GetText() == nullptr) root->FirstChildElement("URL")->SetText("qb/zembrik");
    root->FirstChildElement("Scheme")->SetText("http");
    return doc.SaveFile(file.c_str()) == tinyxml2::XML_SUCCESS;
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path work;
    int port = 0;
    bool writeConnections = false;
    int movedPupil = 0, toClass = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], port) || port < 1 || port > 65535) {
                std::fprintf(stderr, "the port is not a number from 1 to 65535: %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--move-pupil" && i + 1 < argc) {
            const std::string_view text = argv[++i];
            const auto colon = text.find(':');
            if (colon == std::string_view::npos || !ParseNumber(text.substr(0, colon), movedPupil) ||
                !ParseNumber(text.substr(colon + 1), toClass)) {
                std::fprintf(stderr, "--move-pupil takes SID:CID: %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--write-connections") {
            writeConnections = true;
        } else if (work.empty() && !arg.starts_with("--")) {
            work = arg;
        } else {
            PrintUsage();
            return 2;
        }
    }
    if (work.empty()) {
        PrintUsage();
        return 2;
    }

    const std::filesystem::path database = work / "db" / "ZembrikData.xml";
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    const StoreResult read = ReadDatabaseXml(lists, database, DefaultStoreSecrets(), {});
    if (!read.ok) {
        std::fprintf(stderr, "could not read %s: %s\n", database.c_str(), read.error.c_str());
        return 1;
    }
    if (movedPupil != 0) {
        Student* pupil = FindStudent(lists, movedPupil);
        const Class* to = FindClass(lists, toClass);
        if (pupil == nullptr || to == nullptr) {
            std::fprintf(stderr, "no pupil %d or no class %d in %s\n", movedPupil, toClass, database.c_str());
            return 1;
        }
        std::printf("pupil %d goes from class %d to class %d\n", movedPupil, pupil->CID, toClass);
        pupil->CID = to->CID;
        pupil->ScID = to->ScID;
    }
    datagen::ExamsReplyOptions details;
    details.details = true;

    // Blocked before the server's thread starts, so that only the wait below takes them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    std::unique_ptr<test::LoopbackService> service;
    try {
        service = std::make_unique<test::LoopbackService>(nullptr, port);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // The reload of all service data, the login's downloads and the own
    // school's and own exams' reloads.
    const std::set<std::string> served = {"schools", "exams", "exams_detail", "my_school_detail", "my_exams_detail"};
    service->onGet("schools", {test::XmlReply(datagen::SchoolsReply(lists))});
    service->onGet("exams", {test::XmlReply(datagen::ExamsReply(lists))});
    service->onGet("exams_detail", {test::XmlReply(datagen::ExamsReply(lists, details))});
    service->onGet("my_school_detail", {test::XmlReply(datagen::MySchoolReply(lists))});
    service->onGet("my_exams_detail", {test::XmlReply(datagen::MyExamsReply(lists.MyExams))});
    FreeDatabase(lists);

    const std::filesystem::path connections = work / "db" / "InternetConnections.xml";
    if (writeConnections) {
        if (!PointConnectionsAt(connections, service->host())) {
            std::fprintf(stderr, "could not write %s\n", connections.c_str());
            return 1;
        }
        std::printf("%s points at http://%s/\n", connections.c_str(), service->host().c_str());
    } else {
        std::printf("put in %s: <Site>%s</Site>\n", connections.c_str(), service->host().c_str());
    }
    std::printf("serving %s; Ctrl-C ends\n", database.c_str());
    std::fflush(stdout);

    std::size_t shown = 0;
    const timespec second{1, 0};
    while (sigtimedwait(&stop, nullptr, &second) < 0) {
        const auto log = service->log();
        for (; shown < log.size(); ++shown) {
            const auto& r = log[shown];
            const auto cmd = r.query.find("cmd");
            const std::string what = cmd != r.query.end() ? cmd->second : r.path;
            std::printf("%s %s%s\n", r.method.c_str(), what.c_str(), served.count(what) ? "" : " (not served: 404)");
        }
        std::fflush(stdout);
    }
    return 0;
}
