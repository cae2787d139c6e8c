// The application as it is shipped, except that its environment may loosen what the product keeps fixed:
//
//     VELTO_TEST_AUTOMATION            if set, WebDriver and the developer tools may reach the page
//     VELTO_TEST_UPDATE_ENDPOINT       the manifest's address
//     VELTO_TEST_UPDATE_KEY            the public key
//     VELTO_TEST_AUTHORITY             a PEM certificate to trust (see velto_test_authority)

#include "desktop/desktop.hpp"
#include "platform/environment.hpp"

int main()
{
    using namespace velto;
    using platform::environment_variable;

    auto package = create_app_package();
    package.updater.endpoint = environment_variable("VELTO_TEST_UPDATE_ENDPOINT").value_or("");
    package.updater.public_key = environment_variable("VELTO_TEST_UPDATE_KEY").value_or("");
    run_desktop(
        std::move(package), environment_variable("VELTO_TEST_AUTOMATION") ? Automation::Allowed : Automation::Refused);
}
