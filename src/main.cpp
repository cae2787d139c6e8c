/*
 * Builds the application package and hands control to `run_desktop`, which does not return.
 */
#include "desktop/desktop.hpp"
#include "package/app_package.hpp"

int main()
{
    velto::run_desktop(velto::create_app_package());
}
