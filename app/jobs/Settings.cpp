#include "app/jobs/Settings.h"

namespace ratedesk {

Settings Settings::load() { return {}; }

}  // namespace ratedesk
