// The preset keyword lists of the mute keyword page: terms and phrases of adult spam and adult content,
// which the user can mute at once. Fixed data; each list holds every keyword once.

#include "murmel/filters/mute_keywords.h"

namespace murmel::filters {

namespace {

const char* const kHint = "tap to see the keywords of this list";

// Simplified Chinese.
const char* const kSimplifiedChinese =
    "色情,成人视频,成人影片,约炮,约啪,裸聊,真人裸聊,黄片,黄色网站,一夜情,援交,福利姬,福利群,成人直播,同城约,"
    "同城交友,上门服务,外围女,楼凤,特殊服务,免费看片,看片群,资源群,av女优,无码,自慰,做爱,性爱,啪啪,骚货,反差婊,"
    "口交,调教,裸照,私密视频,色图,涩图,线下约,#约炮,🔞,约吗 ,小姐姐陪聊 ";

// Traditional Chinese, with the English words the same accounts use.
const char* const kTraditionalChinese =
    "成人影片,約炮,約啪,裸聊,一夜情,援助交際,成人直播,同城約,外送茶,茶莊,上門服務,外圍女,無碼,做愛,性愛,騷貨,"
    "調教,色圖,私密影片,魚訊,兼職妹,叫小姐,定點服務,加賴約,#外送茶,#約砲,#援交妹,約砲,援交妹,onlyfans,nsfw,"
    "hookup,xxx,porn,🔞約,💋外約,外約";

// English.
const char* const kEnglish =
    "porn,porno,nsfw,nudes,send nudes,onlyfans,fansly,xxx,hookup,sexting,sex cam,camgirl,cam girl,escort service,"
    "adult content,18+ only,horny,milf,hentai,dm for content,sugar daddy,sugar baby,fetish,erotic,sex video,"
    "leaked video,nude pics,free nudes,naughty pics,🔞,#nsfw,#onlyfans,#porn,content creator 18+,lewd,xxx video,"
    "adult video";

}  // namespace

const std::vector<MuteList>& muteListItems() {
  static const std::vector<MuteList> items = [] {
    const auto now = std::chrono::system_clock::now();
    return std::vector<MuteList>{
        {"1", "Adult spam (Simplified Chinese)", kHint, kSimplifiedChinese, now},
        {"2", "Adult spam (Traditional Chinese)", kHint, kTraditionalChinese, now},
        {"30", "Adult content (English)", kHint, kEnglish, now},
    };
  }();
  return items;
}

}  // namespace murmel::filters
