#pragma once
// The toolkit's theme recipe: a colour scheme, a shape theme and a spacing theme give the complete
// theme. The application replaces a few parts of `data` afterwards and leaves the rest.

#include "ulo/theme/theme_data.h"

namespace ulo {

class UloTheme {
 public:
  UloTheme(const ColorScheme& colorScheme, const UloShapeTheme& shape, const UloSpacingTheme& spacing);

  const ThemeData data;
};

}  // namespace ulo
