#pragma once
// The signed-in user is the application's user record.

#include "murmel/data/user_data.h"

namespace murmel {

using data::UserData;
using data::UserProfileImage;

}  // namespace murmel
