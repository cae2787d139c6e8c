#pragma once

#include "profiles/profile.hpp"
#include "rclone/runner.hpp"

namespace velto {

/// Runs `rclone authorize`, which has the user consent in the browser. Other commands run meanwhile.
///
/// The output of a run that succeeded holds the token, and must go into no report. That of one that failed is masked.
Result<DisplayedRun> ask_for_consent(Context const&, MountProfile const&);

}
