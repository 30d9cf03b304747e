#pragma once
// The toolkit's own texts (a text field's menu, the file chooser) in the interface language: GTK takes
// them from gettext, which follows LANGUAGE. The desktop's own setting is kept aside on the first change:
// the system language is still read from it, and programs started for the user get it back.

#include <string>

#include "murmel/l10n/locale.h"

typedef struct _GAppLaunchContext GAppLaunchContext;

namespace murmel::l10n {

// The gettext language list for a locale: "de", "zh_TW", "pt_BR:pt"; Norwegian is found as Bokmål too.
[[nodiscard]] std::string gettextLanguages(const Locale& locale);

// Makes the toolkit's texts follow `locale` from now on.
void useToolkitLanguage(const Locale& locale);

// Gives a program started through `context` the desktop's language setting, not the interface's.
void keepDesktopLanguage(GAppLaunchContext* context);

}  // namespace murmel::l10n
