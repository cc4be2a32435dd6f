#pragma once
// Batch reading from the command line: logs in with -u and -p, then reads
// the images of -d. Runs without a display; messages go to `out` and,
// from the login on, to the run log in the working folder.

#include "shell/login_session.h"

#include "web/service_endpoint.h"

#include "model/store_status.h"

#include <filesystem>
#include <functional>
#include <ostream>

namespace zembrik {

enum BatchExit : int {
    kBatchParametersMismatch = 2,
    kBatchLoginFailed = 3,
    kBatchNoImage = 4,
    kBatchNoFolder = 5,
    // The run ended, but some scans were not read: set aside (junk/ by the
    // size limit, unread/ otherwise) and named on the console.
    kBatchScansLeft = 6,
    // The folder cannot be locked against a second run, or a side folder
    // it files into cannot be used: the run was stopped, and says why.
    kBatchFolderUnusable = 7,
};

// The line that names a -d folder that is not there ("NoForm","BatchRunTexts",0).
inline constexpr UiTextRef kBatchNoFolderText{"NoForm", "BatchRunTexts", 0, "s"};

struct BatchEnvironment {
    std::filesystem::path workFolder;
    LoginTransport transport;
    // Empty: read from the db folder's InternetConnections.xml, as the
    // login dialog's creation does.
    std::u16string serviceHost;
    std::u16string servicePath;
    // Seconds since 1970 for the reading counters; null: the system clock.
    std::function<long long()> clock;
    // The keyring of the cached users' seal key; null: a sealed cached user
    // cannot log in offline.
    SecretStore* rightsKeyring = nullptr;
};

// What the usage statistics post at the end of a batch run needs.
struct BatchStatistics {
    // The logged-in user; null: nothing is posted.
    const User* user = nullptr;
    ServiceEndpoint endpoint;
    std::filesystem::path logFolder;
    std::function<long long()> clock;
};

class HttpClient;

// Sends the login request through `client` on the calling thread, prepared
// with the proxy settings in force.
LoginTransport BlockingHttpTransport(HttpClient& client);

// The password's value is blanked in `argv` once read. Returns the exit code:
// 0 after a run over the folder's images.
int RunBatch(int argc, char** argv, std::ostream& out, const BatchEnvironment& env);

// After the login: reads every JPEG file of `folder` through the scanner
// road with the engine's handle of the working directory, printing the
// progress. The run's end starts the statistics post, which the exit right
// after ends (it waits for no reply). 0 after the run, kBatchScansLeft
// after a run that left scans unread, kBatchNoFolder when `folder` is no
// folder, kBatchNoImage when it holds no scan, kBatchFolderUnusable when it
// cannot be locked. Another run on the folder is waited for.
int ReadBatchFolder(int argc, char** argv, std::ostream& out, std::u16string_view folder,
                    const BatchStatistics& statistics = {});

} // namespace zembrik
