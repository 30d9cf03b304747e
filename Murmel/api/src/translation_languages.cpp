/*
 * Holds the fixed table of language codes with their own names, and two lookups over it: from a
 * code to its name, and from an interface locale to a code in the table. The locale lookup uses
 * the name lookup as its membership test, so a code added to the table is also accepted as a
 * locale language.
 */
#include "murmel/api/translate_service.h"

#include <algorithm>

namespace murmel::api {

const std::vector<std::pair<std::string, std::string>>& translationLanguages() {
  // Built once, on the first call, and shared from then on; C++ makes this initialisation safe
  // across threads. Callers may keep the reference for the life of the program.
  static const std::vector<std::pair<std::string, std::string>> kTable = {
      {"af", "Afrikaans"},
      {"sq", "Shqip"},
      {"am", "አማርኛ"},
      {"ar", "العربية"},
      {"hy", "Հայերեն"},
      {"az", "Azərbaycan"},
      {"eu", "Euskara"},
      {"be", "Беларуская"},
      {"bn", "বাংলা"},
      {"bs", "Bosanski"},
      {"bg", "Български"},
      {"ca", "Català"},
      {"ceb", "Cebuano"},
      {"ny", "Chichewa"},
      {"zh-cn", "简体中文"},
      {"zh-tw", "繁體中文"},
      {"co", "Corsu"},
      {"hr", "Hrvatski"},
      {"cs", "Čeština"},
      {"da", "Dansk"},
      {"nl", "Nederlands"},
      {"en", "English"},
      {"eo", "Esperanto"},
      {"et", "Eesti"},
      {"tl", "Filipino"},
      {"fi", "Suomi"},
      {"fr", "Français"},
      {"fy", "Frysk"},
      {"gl", "Galego"},
      {"ka", "ქართული"},
      {"de", "Deutsch"},
      {"el", "Ελληνικά"},
      {"gu", "ગુજરાતી"},
      {"ht", "Kreyòl Ayisyen"},
      {"ha", "Hausa"},
      {"haw", "ʻŌlelo Hawaiʻi"},
      {"iw", "עברית"},
      {"hi", "हिन्दी"},
      {"hmn", "Hmong"},
      {"hu", "Magyar"},
      {"is", "Íslenska"},
      {"ig", "Igbo"},
      {"id", "Bahasa Indonesia"},
      {"ga", "Gaeilge"},
      {"it", "Italiano"},
      {"ja", "日本語"},
      {"jw", "Jawa"},
      {"kn", "ಕನ್ನಡ"},
      {"kk", "Қазақ"},
      {"km", "ភាសាខ្មែរ"},
      {"ko", "한국어"},
      {"ku", "Kurdî (Kurmancî)"},
      {"ky", "Кыргызча"},
      {"lo", "ລາວ"},
      {"la", "Latina"},
      {"lv", "Latviešu"},
      {"lt", "Lietuvių"},
      {"lb", "Lëtzebuergesch"},
      {"mk", "Македонски"},
      {"mg", "Malagasy"},
      {"ms", "Bahasa Melayu"},
      {"ml", "മലയാളം"},
      {"mt", "Malti"},
      {"mi", "Māori"},
      {"mr", "मराठी"},
      {"mn", "Монгол"},
      {"my", "မြန်မာ (ဗမာ)"},
      {"ne", "नेपाली"},
      {"no", "Norsk"},
      {"ps", "پښتو"},
      {"fa", "فارسی"},
      {"pl", "Polski"},
      {"pt", "Português"},
      {"ma", "ਪੰਜਾਬੀ"},
      {"ro", "Română"},
      {"ru", "Русский"},
      {"sm", "Gagana Samoa"},
      {"gd", "Gàidhlig"},
      {"sr", "Српски"},
      {"st", "Sesotho"},
      {"sn", "Shona"},
      {"sd", "سنڌي"},
      {"si", "සිංහල"},
      {"sk", "Slovenčina"},
      {"sl", "Slovenščina"},
      {"so", "Soomaali"},
      {"es", "Español"},
      {"su", "Basa Sunda"},
      {"sw", "Kiswahili"},
      {"sv", "Svenska"},
      {"tg", "Тоҷикӣ"},
      {"ta", "தமிழ்"},
      {"te", "తెలుగు"},
      {"th", "ไทย"},
      {"tr", "Türkçe"},
      {"uk", "Українська"},
      {"ur", "اردو"},
      {"uz", "Ўзбек"},
      {"vi", "Tiếng Việt"},
      {"cy", "Cymraeg"},
      {"xh", "isiXhosa"},
      {"yi", "ייִדיש"},
      {"yo", "Yorùbá"},
      {"zu", "isiZulu"},
  };
  return kTable;
}

// A linear search with an exact, case-sensitive match: "de" gives "Deutsch", "DE" gives none.
std::optional<std::string> translationLanguageName(std::string_view code) {
  for (const auto& [c, name] : translationLanguages())
    if (c == code) return name;
  return std::nullopt;
}

std::optional<std::string> translateLanguageFromLocale(std::string_view language, std::string_view script,
                                                       std::string_view country) {
  // Deprecated codes in their current form, as the platform normalises them.
  std::string code(language);
  if (code == "iw") code = "he";
  if (code == "in") code = "id";
  if (code == "ji") code = "yi";
  // Comes after the renaming, so the old code "in" is found and returned as "id". Script and
  // country play no part for a language found here.
  if (translationLanguageName(code)) return code;
  // Plain "zh" is not in the table, so it reaches this point and has to be resolved to one of the
  // two written forms.
  if (code == "zh") {
    // The script outranks the country: "zh" with "Hans" and "HK" gives "zh-cn", while "zh" with
    // "HK" alone gives "zh-tw". With neither script nor a listed country the result is "zh-cn".
    if (script == "Hans") return std::string("zh-cn");
    if (script == "Hant") return std::string("zh-tw");
    if (country == "HK" || country == "TW") return std::string("zh-tw");
    return std::string("zh-cn");
  }
  return std::nullopt;
}

}  // namespace murmel::api
