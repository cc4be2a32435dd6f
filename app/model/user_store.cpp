/*
 * Turns the user list into the store's XML and back, enciphering some fields and deciding which
 * records' rights can be trusted. One FieldCipher runs through a whole file, so reading has to
 * decipher the same values in the same order as writing enciphered them. A save hashes clear
 * passwords, builds and seals the text, writes the file and then notes it as sealed. A read fills
 * the list first and settles trust for unsealed records only when the whole file has been seen,
 * since that depends on the other records too.
 */
#include "model/user_store.h"

#include "model/atomic_file.h"
#include "model/number_text.h"
#include "model/store_xml.h"
#include "model/user_rights_seal.h"
#include "model/xml_line_writer.h"

#include <ctime>
#include <exception>

namespace zembrik {

using tinyxml2::XMLElement;

namespace {

// Keeps the low eight bits and reads them as signed: 300 becomes 44, and 200 becomes -56.
std::int8_t LowByte(int v) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF)); }

// Good for one build: the cipher's position in the key stream and the sealed flag carry on from
// user to user and are not reset.
class UserWriter {
public:
    UserWriter(const StoreSecrets& secrets) { cipher_.keyWithText(secrets.storePassPhrase); }

    std::string build(const ListRegistry& r, std::uint32_t savedAt)
    {
        out_.declaration();
        out_.open("UsersDB", 0);
        out_.open("Users", 1);
        // The order of the enciphered elements fixes which part of the key stream each value gets.
        // Moving, adding or removing an enc or encInt call shifts the values after it, in this
        // user and the following ones, for readers that expect the present order. Elements written
        // through out_ directly take no key stream.
        for (const User* u = r.Users.head; u != nullptr; u = u->next) {
            out_.open("User", 2);
            encInt("UserID", u->UserID);
            out_.text("Name", 3, u->Name.view());
            out_.text("Last", 3, u->Last.view());
            out_.text("UserName", 3, u->UserName.view());
            enc("Password", u->Password.view());
            encInt("UserType", u->UserType);
            encInt("Position", u->Position);
            encInt("ScID", u->ScID);
            out_.text("School", 3, u->School.view());
            out_.text("SchoolNo", 3, u->SchoolNo.view());
            encInt("CID", u->CID);
            out_.integer("TownID", 3, u->TownID);
            out_.integer("CityID", 3, u->CityID);
            out_.text("City", 3, u->City.view());
            out_.text("Town", 3, u->Town.view());
            encInt("GradeID", u->GradeID);
            out_.integer("SubjectArea", 3, u->SubjectArea);
            encInt("ScreenAuthorized", u->ScreenAuthorized);
            encInt("MyExamAuthorized", u->MyExamAuthorized);
            encInt("SendExamResultsAuthorized", u->SendExamResultsAuthorized);
            encInt("SendMyExamResultsAuthorized", u->SendMyExamResultsAuthorized);
            encInt("IsAdvancedUser", u->IsAdvancedUser);
            encInt("IsMasterUser", u->IsMasterUser);
            encInt("ExamAuthorized", u->ExamAuthorized);
            encInt("ScannerAuthorized", u->ScannerAuthorized);
            out_.unsignedInteger("SavedAt", 3, savedAt);
            encInt("LoginTime", u->LoginTime);
            encInt("LoginDuration", u->LoginDuration);
            // In the clear and last, so readers that do not know it pass
            // over it and the cipher's key stream is the one they expect. A
            // run that cannot seal keeps the seal the store held.
            if (UserSealRenewedAtSave(*u)) {
                // The seal is computed from the record as it stands now. The list is const here,
                // so the user in memory keeps the Seal it was read with, and a later save computes
                // a new one again.
                out_.plain("Seal", 3, UserRightsSeal(*u, UserRightsKey()));
                sealed_ = true;
            } else if (!u->Seal.empty()) {
                out_.plain("Seal", 3, u->Seal.utf8());
            }
            out_.close("User", 2);
        }
        out_.close("Users", 1);
        out_.close("UsersDB", 0);
        return out_.take();
    }

private:
    // An empty value is written empty and takes no key stream.
    void enc(std::string_view name, std::u16string_view value)
    {
        if (value.empty())
            out_.plain(name, 3, {});
        else
            out_.plain(name, 3, cipher_.encryptString(value));
    }
    void encInt(std::string_view name, int value) { enc(name, FormatIntU(value)); }

public:
    // Whether a seal was made under this run's key.
    bool sealed() const { return sealed_; }

private:
    FieldCipher cipher_;
    XmlLineWriter out_;
    bool sealed_ = false;
};

// Fields are found by name, but the enciphered ones still have to be deciphered in document order,
// because the cipher is shared by the users of the file. An element with an unknown name is passed
// over without touching the cipher, so an enciphered element must have a branch here, or the
// values after it would decipher wrongly.
void ReadUser(FieldCipher& cipher, const XMLElement* item, User& u)
{
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        std::string_view n = c->Name();
        auto text = [&](auto& field) { field.setUtf8(StoreValue(c)); };
        auto encInt = [&] { return StoreDecipherInt(cipher, c); };
        if (n == "UserID")
            u.UserID = encInt();
        else if (n == "Name")
            text(u.Name);
        else if (n == "Last")
            text(u.Last);
        else if (n == "UserName")
            text(u.UserName);
        else if (n == "Password")
            u.Password = StoreDecipher(cipher, c);
        else if (n == "UserType")
            u.UserType = LowByte(encInt());
        else if (n == "Position")
            u.Position = LowByte(encInt());
        else if (n == "ScID")
            u.ScID = encInt();
        else if (n == "School")
            text(u.School);
        else if (n == "SchoolNo")
            text(u.SchoolNo);
        else if (n == "CID")
            u.CID = encInt();
        else if (n == "TownID")
            u.TownID = StoreInt(c);
        else if (n == "CityID")
            u.CityID = StoreInt(c);
        else if (n == "Town")
            text(u.Town);
        else if (n == "GradeID")
            u.GradeID = encInt();
        else if (n == "SubjectArea")
            u.SubjectArea = LowByte(StoreInt(c));
        else if (n == "ScreenAuthorized")
            u.ScreenAuthorized = encInt();
        else if (n == "MyExamAuthorized")
            u.MyExamAuthorized = encInt();
        else if (n == "SendExamResultsAuthorized")
            u.SendExamResultsAuthorized = encInt();
        else if (n == "SendMyExamResultsAuthorized")
            u.SendMyExamResultsAuthorized = encInt();
        else if (n == "IsAdvancedUser")
            u.IsAdvancedUser = encInt();
        else if (n == "IsMasterUser")
            u.IsMasterUser = encInt();
        else if (n == "ExamAuthorized")
            u.ExamAuthorized = encInt();
        else if (n == "ScannerAuthorized")
            u.ScannerAuthorized = encInt();
        else if (n == "LoginTime")
            u.LoginTime = encInt();
        else if (n == "LoginDuration")
            u.LoginDuration = encInt();
        else if (n == "NatID")
            text(u.NatID);
    }
}

} // namespace

StoreResult ReadUsersXml(ListRegistry& r, const std::filesystem::path& path, const StoreSecrets& secrets,
                         const StatusSink& status, const UserStoreOptions& options)
{
    ClearUsers(r);
    FieldCipher cipher(secrets.storePassPhrase);
    try {
        tinyxml2::XMLDocument doc;
        LoadStoreDocument(doc, path);
        const XMLElement* root = doc.RootElement();
        for (const XMLElement* users = root->FirstChildElement("Users"); users != nullptr;
             users = users->NextSiblingElement("Users")) {
            for (const XMLElement* item = users->FirstChildElement("User"); item != nullptr;
                 item = item->NextSiblingElement("User")) {
                User* user = NewUser();
                // The user is not on the list yet, so nothing else would free it if a field
                // throws. The rethrow reaches the outer handler, which leaves the users already
                // appended in place.
                try {
                    ReadUser(cipher, item, *user);
                } catch (...) {
                    FreeUser(user);
                    throw;
                }
                // Tested only after the whole record was read: skipping it earlier would leave its
                // enciphered values unconsumed and put the cipher out of step for the next user.
                if (user->UserID < 1) {
                    FreeUser(user);
                    continue;
                }
                const XMLElement* seal = item->FirstChildElement("Seal");
                if (seal != nullptr && seal->GetText() != nullptr) user->Seal.setUtf8(seal->GetText());
                // Checked once all fields are filled, since the seal covers many of them. Without
                // a key no seal fits, so the record starts out untrusted.
                user->RightsTrusted =
                    !user->Seal.empty() && UserRightsSealFits(*user, UserRightsKey(), user->Seal.utf8());
                AppendUser(r, user);
            }
        }
        // A store that holds no seal and was never sealed here (a fresh demo
        // folder, a store from before the seal) is taken as it is, and its
        // next save seals it. One seal in it, or the keyring's word that it
        // was sealed here, and a record without a seal lost it.
        bool anySeal = false, anyFits = false;
        for (const User* u = r.Users.head; u != nullptr; u = u->next) {
            anySeal = anySeal || !u->Seal.empty();
            anyFits = anyFits || u->RightsTrusted;
        }
        // A seal that fits can only have been made with this key, so the keyring is told even if
        // it held no note of the store.
        if (anyFits) NoteUsersStoreSealed(path);
        // With a key set, three users without seals and a keyring that knows nothing of this path,
        // all three become trusted. If one of them carries a seal, fitting or not, the other two
        // stay untrusted. A read that failed part-way does not get here, so its unsealed users
        // stay untrusted as well.
        if (!UserRightsKey().empty() && !anySeal && !UsersStoreWasSealed(path))
            for (User* u = r.Users.head; u != nullptr; u = u->next) u->RightsTrusted = true;
    } catch (const std::exception& e) {
        if (status)
            status(StatusMessage{kUsersReadFailedText, StatusLayout::QuotedHostThenText, {options.serviceHostName}});
        return StoreResult::failure(e.what());
    }
    return StoreResult::success();
}

std::string BuildUsersXml(const ListRegistry& r, const StoreSecrets& secrets, std::uint32_t savedAt)
{
    return UserWriter(secrets).build(r, savedAt);
}

bool HashClearPasswords(ListRegistry& r, int iterations)
{
    for (User* u = r.Users.head; u != nullptr; u = u->next) {
        // A value already in hash form is left alone, so repeated saves do not hash a hash.
        if (u->Password.empty() || IsPasswordHash(u->Password.view())) continue;
        std::u16string hash = HashPassword(u->Password.view(), iterations);
        // A hash longer than the field is refused rather than stored, as a shortened one could not
        // be verified. Users earlier in the list keep the hashes they have been given.
        if (hash.empty() || hash.size() > decltype(u->Password)::capacity) return false;
        u->Password = hash;
    }
    return true;
}

StoreResult SaveUsersXml(ListRegistry& r, const std::filesystem::path& path, const StoreSecrets& secrets,
                         const UserStoreOptions& options)
{
    if (r.Users.head == nullptr) return StoreResult::success();
    // Has to come before the text is built: the seal covers the password field, so hashing
    // afterwards would leave a seal that does not fit the record.
    if (!HashClearPasswords(r, options.hashIterations))
        return StoreResult::failure("a password could not be hashed; nothing was written");
    std::uint32_t now = options.now != 0 ? options.now : static_cast<std::uint32_t>(std::time(nullptr));
    try {
        UserWriter writer(secrets);
        StoreResult written = WriteFileAtomically(path, writer.build(r, now), NewFileAccess::OwnerOnly);
        // From now on a record without a seal in this store is not trusted.
        if (written.ok && writer.sealed()) NoteUsersStoreSealed(path);
        return written;
    } catch (const std::exception& e) {
        return StoreResult::failure(e.what());
    }
}

} // namespace zembrik
