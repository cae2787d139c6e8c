#include "platform/files.hpp"

#include "platform/environment.hpp"

// What is the same on both systems.
namespace velto::platform {

Result<> create_directories(std::string const& path, Access access)
{
    if (path.empty() || exists_as(FileKind::Directory, path))
        return {};
    if (auto const parent = paths.parent(path))
        TRY(create_directories(*parent, access));

    // Another process may have been quicker.
    auto created = create_directory(path, access);
    if (!created && exists_as(FileKind::Directory, path))
        return {};
    return created;
}

}
