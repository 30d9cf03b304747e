#pragma once
// What every plug-in header needs to declare its registration: the registrar it registers with and the
// type of its registration name.

#include <string_view>

namespace engine {
class Registrar;
}
