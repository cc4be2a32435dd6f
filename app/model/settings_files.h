#pragma once
// Adjustments.xml, ScannerAdjustments.xml and Settings.xml in the db folder.
// The two adjustment files are also read by the engine: element names and
// plain decimal values are the contract between the two. A reader changes
// the record only when the whole file was read.

#include "model/secret_store.h"
#include "model/settings_records.h"
#include "model/store_secrets.h"
#include "model/store_status.h"
#include "model/wtext.h"

#include <filesystem>
#include <string>

namespace zembrik {

using ScannerImagesDirText = WText<500>;

std::string BuildAdjustmentsXml(const AdjustmentInfo& a);
std::string BuildScannerAdjustmentsXml(const AdjustmentInfo& a, std::u16string_view scannerImagesDir);
// The password element is always empty: a remembered password lives in the
// keyring.
std::string BuildSettingsXml(const UserSettingsRecord& s);

StoreResult SaveAdjustments(const AdjustmentInfo& a, const std::filesystem::path& path);
StoreResult SaveScannerAdjustments(const AdjustmentInfo& a, std::u16string_view scannerImagesDir,
                                   const std::filesystem::path& path);

// Writes the file, then keeps the password in `keyring` when the user asked
// to be remembered (and drops it there when not). Without a keyring, or when
// it fails, the password is simply not kept; the file is written all the
// same.
StoreResult SaveSettings(const UserSettingsRecord& s, const std::filesystem::path& path, SecretStore* keyring);

// A root of another name reads nothing and is no error. An integer that is
// not one fails the read and changes nothing.
StoreResult ReadAdjustments(AdjustmentInfo& a, const std::filesystem::path& path);
StoreResult ReadScannerAdjustments(AdjustmentInfo& a, ScannerImagesDirText& scannerImagesDir,
                                   const std::filesystem::path& path);
// A password enciphered by an older program is deciphered with the pass
// phrase and held in memory until the next save moves it to the keyring;
// otherwise a remembered user's password comes from `keyring`.
StoreResult ReadSettings(UserSettingsRecord& s, const std::filesystem::path& path, const StoreSecrets& secrets,
                         SecretStore* keyring);

} // namespace zembrik
