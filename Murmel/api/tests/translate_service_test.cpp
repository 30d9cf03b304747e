// Translation against the fake service: both engines' requests and answers, no cookie or service
// header, failures, and the language table.

#include <gtest/gtest.h>

#include "murmel/api/translate_service.h"
#include "murmel/http/error.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel::api {
namespace {

using testing::FakeService;
using testing::Reply;

// Members are initialised in declaration order, so the directory must come before the store that
// loads prefs.json from it, and the store before the preferences built on it. Each test gets a new
// set, so no test sees settings written by another.
class TranslateTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "prefs.json");
  ulo::Preferences prefs{store};
  FakeService service;
};

TEST_F(TranslateTest, GoogleEngineJoinsTheSegments) {
  // Element 0 holds the segments, translated text first and source text second; element 2 is the
  // language code expected below.
  service.on("GET", "/translate_a/single",
             Reply::json(R"([[["Hello ","Hallo ",null],["world","Welt",null]],null,"de",null,null,null,null,[["de"],null,[1.0],["de"]]])"));
  (void)prefs.setString(kGoogleHostKey, service.url());
  TranslateServiceNotifier translator(prefs);
  EXPECT_EQ(translator.state().translateType, "google");
  const auto t = testing::runSync(translator.translate("Hallo Welt", "en"));
  EXPECT_EQ(t.original, "Hallo Welt");
  // "Hello " and "world" are joined as they stand, without an added space, and two line breaks
  // close the text. The other engine closes its text with one.
  EXPECT_EQ(t.text, "Hello world\n\n");
  EXPECT_EQ(t.languageCode, "de");
  EXPECT_EQ(t.language, "Deutsch");
  EXPECT_TRUE(t.isTranslated());

  const auto requests = service.requests();
  const auto& request = requests.at(0);
  // The whole list is compared, so an extra or missing parameter fails the test too.
  EXPECT_EQ(request.queryParameters,
            (http::QueryParameters{{"client", "gtx"}, {"sl", "auto"}, {"tl", "en"}, {"dt", "t"}, {"q", "Hallo Welt"},
                                   {"ie", "UTF-8"}, {"oe", "UTF-8"}}));
  EXPECT_FALSE(request.header("cookie"));
  EXPECT_FALSE(request.header("authorization"));
  EXPECT_FALSE(request.header("x-csrf-token"));
}

TEST_F(TranslateTest, UnchangedTextIsNotShownAsTranslatedAndUnknownCodeHasNoName) {
  // The translated segment equals its source, which is what makes isTranslated() false although
  // the request itself succeeds.
  service.on("GET", "/translate_a/single", Reply::json(R"([[["Shalom","Shalom",null]],null,"he",null,null,null,null,[["he"],null,[1.0],["he"]]])"));
  (void)prefs.setString(kGoogleHostKey, service.url());
  const auto t = testing::runSync(TranslateServiceNotifier(prefs).translate("Shalom", "en"));
  EXPECT_FALSE(t.isTranslated());
  EXPECT_EQ(t.languageCode, "he");
  EXPECT_FALSE(t.language);  // the table keeps Hebrew under "iw"
}

TEST_F(TranslateTest, DeeplxEngineSendsJsonAsTextAndFoldsChinese) {
  service.on("POST", "/translate", Reply::json(R"({"code":200,"data":"你好"})"));
  (void)prefs.setString(kDeeplxUrlKey, service.url());
  TranslateServiceNotifier translator(prefs);
  translator.setTranslateType("deepl");
  // Choosing an engine must also write it to the preferences, not only change this notifier.
  EXPECT_EQ(prefs.getString(kTranslateTypeKey, ""), "deepl");
  const auto t = testing::runSync(translator.translate("Hello", "zh-TW"));
  EXPECT_EQ(t.text, "你好\n");
  EXPECT_EQ(t.original, "Hello");
  EXPECT_EQ(t.languageCode, "auto");
  EXPECT_EQ(t.language, "zh");
  const auto requests = service.requests();
  const auto& request = requests.at(0);
  // The requested "zh-TW" goes out as plain "zh", and the same folded code comes back as the
  // result's language above.
  EXPECT_EQ(request.body, R"({"text":"Hello","source_lang":"auto","target_lang":"zh"})");
  // The body is JSON, yet the header says plain text; the test holds the two together.
  EXPECT_EQ(request.header("content-type"), "text/plain; charset=utf-8");
  EXPECT_FALSE(request.header("cookie"));
}

TEST_F(TranslateTest, FailuresFailTheTranslation) {
  (void)prefs.setString(kGoogleHostKey, service.url());
  (void)prefs.setString(kDeeplxUrlKey, service.url());
  service.enqueue("GET", "/translate_a/single", Reply::code(503));
  TranslateServiceNotifier google(prefs);
  EXPECT_THROW((void)testing::runSync(google.translate("x", "en")), http::RequestError);
  // The request succeeds, but an object stands where the list of segments belongs; this must throw
  // instead of giving an empty translation.
  service.enqueue("GET", "/translate_a/single", Reply::json(R"({"not":"a list"})"));
  EXPECT_THROW((void)testing::runSync(google.translate("x", "en")), std::runtime_error);

  (void)prefs.setString(kTranslateTypeKey, "deepl");
  TranslateServiceNotifier deeplx(prefs);
  // A code of 200 without "data" still counts as a failure.
  service.enqueue("POST", "/translate", Reply::json(R"({"code":200})"));
  EXPECT_THROW((void)testing::runSync(deeplx.translate("x", "en")), std::runtime_error);
  (void)prefs.setString(kTranslateTypeKey, "");
  EXPECT_EQ(TranslateServiceNotifier(prefs).state().translateType, "");  // any other value: Google
}

TEST(TranslationLanguagesTest, TableAndLocales) {
  // The size and the first entry are fixed here, so a change of the table needs a change of these
  // lines.
  EXPECT_EQ(translationLanguages().size(), 104U);
  EXPECT_EQ(translationLanguages().front().first, "af");
  EXPECT_EQ(translationLanguageName("zh-tw"), "繁體中文");
  EXPECT_EQ(translateLanguageFromLocale("de"), "de");
  // Script "Hant" or region "HK" is each enough for traditional Chinese; with neither, plain "zh"
  // becomes "zh-cn".
  EXPECT_EQ(translateLanguageFromLocale("zh", "Hant"), "zh-tw");
  EXPECT_EQ(translateLanguageFromLocale("zh", "", "HK"), "zh-tw");
  EXPECT_EQ(translateLanguageFromLocale("zh"), "zh-cn");
  EXPECT_FALSE(translateLanguageFromLocale("he"));
  // A code the table itself uses is not accepted as a locale here.
  EXPECT_FALSE(translateLanguageFromLocale("iw"));
}

}  // namespace
}  // namespace murmel::api
