# On Linux, `cmake --install` puts the program, its entry in the application menu and its icons under the prefix; for
# scripts/install, that is ~/.local. Nothing else is installed: the page and the settings are inside the program.
if(WIN32 OR NOT TARGET velto)
    return()
endif()

# The menu knows the program by the application's identifier: the entry, the icons, and the window that shows.
set(velto_id "${VELTO_BUNDLE_IDENTIFIER}")

install(TARGETS velto RUNTIME DESTINATION bin)

set(icons "${PROJECT_SOURCE_DIR}/icons")
set(hicolor share/icons/hicolor)
install(FILES "${icons}/32x32.png" DESTINATION ${hicolor}/32x32/apps RENAME ${velto_id}.png)
install(FILES "${icons}/128x128.png" DESTINATION ${hicolor}/128x128/apps RENAME ${velto_id}.png)
install(FILES "${icons}/128x128@2x.png" DESTINATION ${hicolor}/256x256/apps RENAME ${velto_id}.png)
install(FILES "${icons}/icon.svg" DESTINATION ${hicolor}/scalable/apps RENAME ${velto_id}.svg)

install(CODE "
    set(velto_id [[${velto_id}]])
    set(velto_template [[${PROJECT_SOURCE_DIR}/packaging/linux/velto.desktop.in]])
    set(velto_work_folder [[${PROJECT_BINARY_DIR}/packaging]])
")
install(SCRIPT packaging/linux/desktop-entry.cmake)
