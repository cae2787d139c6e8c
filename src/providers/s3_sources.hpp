#pragma once

#include "base/json_fwd.hpp"

#include <string>
#include <vector>

namespace velto {

/// S3 storage that the user has set up outside the application. It holds no secret.
struct DetectedS3Source {
    std::string origin;
    std::string name;
    std::string detail;
    std::string provider;
    std::string region;
    std::string endpoint;
    std::string aws_profile;
    std::string rclone_remote;
};

/// Looks in the AWS files, the user's own rclone configuration and the environment. What cannot be read adds nothing.
std::vector<DetectedS3Source> detect_s3_sources();

void to_json(Json&, DetectedS3Source const&);

}
