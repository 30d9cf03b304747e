// File names from media addresses: taken as the service names them, then made safe and unique for the
// downloads folder whatever the address holds.

#include <gtest/gtest.h>

#include <set>

#include "murmel/download/file_names.h"

namespace murmel {
namespace {

TEST(FileNames, NameFromTheAddress) {
  struct Case {
    std::string url;
    std::optional<std::string> name;
  };
  for (const auto& c : std::vector<Case>{
           {"https://video.twimg.com/ext_tw_video/1/pu/vid/1280x720/abc.mp4?tag=12", "abc.mp4"},
           {"https://pbs.twimg.com/media/F1.jpg", "F1.jpg"},
           {"abc.mp4?x=1", "abc.mp4"},
           {"https://host/a?b/c.mp4", std::nullopt},
           {"https://host/dir/", ""},
       }) {
    EXPECT_EQ(filenameFromUrl(c.url), c.name) << c.url;
  }
}

TEST(FileNames, HostileNamesBecomePlainFilesInTheFolder) {
  struct Case {
    std::string raw;
    std::string safe;
  };
  for (const auto& c : std::vector<Case>{
           {"abc.mp4", "abc.mp4"},
           {"..", "media"},
           {".", "media"},
           {"", "media"},
           {".bashrc", "bashrc"},
           {"...hidden.mp4", "hidden.mp4"},
           {"a..b.mp4", "a.b.mp4"},
           {"..\\..\\evil.mp4", "_._evil.mp4"},
           {"a/b.mp4", "a_b.mp4"},
           {"line\nbreak\t.mp4", "line_break_.mp4"},
           {std::string("nul\0byte.mp4", 12), "nul_byte.mp4"},
           {"trailing. . ", "trailing"},
           {"caf\xc3\xa9.mp4", "caf\xc3\xa9.mp4"},
           {"bad\xff.mp4", "bad\xef\xbf\xbd.mp4"},
       }) {
    EXPECT_EQ(safeFileName(c.raw), c.safe) << c.raw;
  }
}

// Format controls show nothing and change how the rest of a name shows: with a right-to-left override
// "clip\u202E4pm.exe" is shown as "clipexe.mp4". Every one (Unicode's Cf) is taken out, before the
// checks for dots, so that none hides a leading dot or a ".." either.
TEST(FileNames, FormatControlsAreTakenOut) {
  struct Case {
    std::string raw;
    std::string safe;
  };
  for (const auto& c : std::vector<Case>{
           {"clip\u202E4pm.exe", "clip4pm.exe"},
           {"\u202Dleft\u202C\u202Aembed\u202Bded\u202C.mp4", "leftembedded.mp4"},
           {"\u2066isolated\u2067both\u2068ways\u2069.jpg", "isolatedbothways.jpg"},
           {"marks\u200E\u200F\u061C.png", "marks.png"},
           {"zero\u200Bwidth\u200C\u200Djoin\u2060.mp4", "zerowidthjoin.mp4"},
           {"\uFEFFbom.mp4", "bom.mp4"},
           {"soft\u00ADhyphen.mp4", "softhyphen.mp4"},
           {"tag\U000E0041\U000E007F.mp4", "tag.mp4"},
           {"\u202E.bashrc", "bashrc"},
           {"a.\u200B.b.mp4", "a.b.mp4"},
           {"\u202E\u2069\uFEFF", "media"},
           // Letters of right-to-left scripts are no controls.
           {"\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645.mp4", "\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645.mp4"},
       }) {
    EXPECT_EQ(safeFileName(c.raw), c.safe) << c.raw;
  }
}

TEST(FileNames, LongNamesAreCutOnCharactersAndKeepTheirExtension) {
  std::string longName;
  for (int i = 0; i < 100; ++i) longName += "\xc3\xa9";  // 200 bytes of "é"
  const std::string safe = safeFileName(longName + ".mp4");
  EXPECT_LE(safe.size(), kMaxFileNameBytes);
  EXPECT_EQ(safe.substr(safe.size() - 4), ".mp4");
  EXPECT_NE(safe, "media");
  // Whole characters only: what is left is valid UTF-8.
  EXPECT_EQ(safeFileName(safe), safe);
  EXPECT_EQ(safeFileName(std::string(500, 'a')).size(), kMaxFileNameBytes);
}

TEST(FileNames, UniqueAmongWhatIsTaken) {
  std::set<std::string> taken{"abc.mp4", "abc (2).mp4"};
  const auto isTaken = [&](const std::string& n) { return taken.contains(n); };
  EXPECT_EQ(uniqueFileName("new.mp4", isTaken), "new.mp4");
  EXPECT_EQ(uniqueFileName("abc.mp4", isTaken), "abc (3).mp4");
  taken.insert("media");
  EXPECT_EQ(uniqueFileName("media", isTaken), "media (2)");
}

}  // namespace
}  // namespace murmel
