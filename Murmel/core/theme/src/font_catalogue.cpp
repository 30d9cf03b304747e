#include "murmel/theme/font_catalogue.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <set>

#include "murmel/log/logger.h"

namespace murmel {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::vector<std::string> listInstalledFamilies() {
  std::set<std::string> names;
  // The process's own configuration, which Pango uses too: loading a private one read every
  // configuration file and font cache a second time before the first frame.
  FcConfig* config = FcConfigReference(nullptr);
  if (!config) return {};
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                      FcObjectSetDestroy);
  if (FcFontSet* set = FcFontList(config, pattern.get(), objects.get())) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      // A font may carry several family names (localised ones among them); each is a valid choice.
      for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
        names.emplace(reinterpret_cast<const char*>(family));
      }
    }
    FcFontSetDestroy(set);
  }
  FcConfigDestroy(config);
  return {names.begin(), names.end()};
}

// Listed on the first question, not when made: the themes are built before the first frame, and with
// the program's own families (the usual case) nobody asks.
class InstalledFontCatalogue final : public FontCatalogue {
 public:
  std::vector<std::string> families() const override { return listed(); }

  std::optional<std::string> find(std::string_view family) const override {
    const std::vector<std::string>& families = listed();
    if (std::binary_search(families.begin(), families.end(), family, std::less<>()))
      return std::string(family);
    for (const std::string& name : families) {
      if (equalsIgnoringCase(name, family)) return name;
    }
    return std::nullopt;
  }

 private:
  const std::vector<std::string>& listed() const {
    std::call_once(once_, [this] { families_ = listInstalledFamilies(); });
    return families_;
  }

  mutable std::once_flag once_;
  mutable std::vector<std::string> families_;
};

}  // namespace

const FontCatalogue& installedFonts() {
  static const InstalledFontCatalogue catalogue;
  return catalogue;
}

ulo::TextStyle applyFontFamily(const ulo::TextStyle& style, std::string_view family,
                               const std::optional<std::string>& fallback, const FontCatalogue& catalogue) {
  ulo::TextStyle out = style;
  if (std::find(builtInFontFamilies.begin(), builtInFontFamilies.end(), family) !=
      builtInFontFamilies.end()) {
    out.fontFamily = std::string(family);
    return out;
  }
  try {
    if (auto found = catalogue.find(family)) {
      out.fontFamily = std::move(*found);
      return out;
    }
  } catch (const std::exception& error) {
    log::Logger::get("FontCatalogue").warning("font lookup failed", error.what());
  }
  if (fallback) out.fontFamily = *fallback;
  return out;
}

}  // namespace murmel
