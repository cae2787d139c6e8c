#include "profiles/rclone_config.hpp"

#include "platform/files.hpp"
#include "profiles/config_dir.hpp"

#include <chrono>
#include <thread>

namespace velto {

namespace {

/// Whether "<name>.old" was moved aside by a save that may still be putting the new file in place. The move set its
/// change time. One that was moved longer ago was left by an rclone that was killed meanwhile, or long before the user
/// removed the file, and its remotes count for nothing: a change written from them would bring back remotes that the
/// user has deleted since.
bool is_being_saved(Context const& context, std::string const& old_path)
{
    auto const old = platform::inspect(old_path);
    if (!old || old->kind != platform::FileKind::Regular)
        return false;
    auto const now = std::chrono::system_clock::now().time_since_epoch();
    auto const since_move = now - old->changed;
    // A time ahead of the clock is no save under way either, or the wait would have no bound.
    return since_move < context.limits.config_save && since_move > -context.limits.config_save;
}

}

Result<std::string> read_rclone_config(Context const& context, std::string const& path)
{
    using namespace std::chrono_literals;
    auto const old_path = path + ".old";
    for (;;) {
        auto text = read_config_file(path);
        if (text && !text->empty())
            return text;
        // Nothing read may be a file that was not there then, but has been put in place since: read what is there now.
        if (!platform::is_missing(path))
            return read_config_file(path);
        if (!is_being_saved(context, old_path))
            return text;
        std::this_thread::sleep_for(2ms);
    }
}

Result<bool> rclone_config_still_holds(Context const& context, std::string const& path, std::string_view text)
{
    // A file that cannot be read now may be one that rclone is putting in place, and is no sign that nothing changed.
    // A save that had begun by the end of the read may be about to put another file in place.
    auto const now = read_config_file(path);
    return now && *now == text && !is_being_saved(context, path + ".old");
}

}
