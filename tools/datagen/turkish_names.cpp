/*
 * Holds fixed name tables and hands them out as read-only spans. The tables have static storage,
 * so the spans and the views in them stay valid for the whole run.
 */
#include "datagen/turkish_names.h"

namespace zembrik::datagen {

namespace {

constexpr std::string_view kFirst[] = {
    "Ahmet", "Mehmet",  "Mustafa", "Ayşe",  "Fatma", "Zeynep", "Elif",   "Emine", "Ali",   "Hüseyin",
    "Hasan", "İbrahim", "Merve",   "Şeyma", "Büşra", "Gülşen", "Çağrı",  "Oğuz",  "Ömer",  "Yusuf",
    "Eren",  "Burak",   "Deniz",   "Ece",   "İrem",  "Özge",   "Sıla",   "Tuğba", "Ümran", "Yağmur",
    "Emre",  "Furkan",  "Gökhan",  "Kübra", "Nazlı", "Rüya",   "Serkan", "Tolga", "Uğur",  "Zehra",
};

constexpr std::string_view kLast[] = {
    "Yılmaz", "Kaya",    "Demir", "Şahin", "Çelik", "Yıldız", "Yıldırım", "Öztürk", "Aydın",   "Özdemir",
    "Arslan", "Doğan",   "Kılıç", "Aslan", "Çetin", "Kara",   "Koç",      "Kurt",   "Özkan",   "Şimşek",
    "Polat",  "Erdoğan", "Güneş", "Aktaş", "Bulut", "Keskin", "Ünal",     "Güler",  "Türkmen", "Işık",
};

// Some entries are two words, so an entry is not the same as one word of a longer name.
constexpr std::string_view kPlaces[] = {
    "Atatürk",        "Cumhuriyet",      "Gazi",          "Fatih",   "Yunus Emre",   "Mimar Sinan",
    "Barbaros",       "Kazım Karabekir", "Şehitler",      "Çamlıca", "Bahçelievler", "Kızılay",
    "Ulubatlı Hasan", "Nene Hatun",      "Ertuğrul Gazi", "İnönü",
};

} // namespace

// Callers that pick by index depend on the order and number of entries: inserting a name changes
// what a given index yields.
std::span<const std::string_view> FirstNames() { return kFirst; }
std::span<const std::string_view> LastNames() { return kLast; }
std::span<const std::string_view> PlaceNames() { return kPlaces; }

} // namespace zembrik::datagen
